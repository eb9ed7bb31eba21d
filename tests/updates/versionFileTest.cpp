#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestBundle.h"
#include "updates/address.h"
#include "updates/versionFile.h"

namespace tessarin {
namespace {

using testing::HasSubstr;

const std::string hash(64, 'a');
const std::string where = "https://example.org/tessarin/version.json";

// A version file with one key in the place of its usual value; "" leaves the key out.
std::string fileWith(const std::string& key, const std::string& value) {
  std::string text;
  const std::pair<const char*, std::string> usual[] = {
      {"format", "1"},  {"version", "\"1.2.3\""},       {"address", "\"tessarin-1.2.3.zip\""},
      {"size", "1000"}, {"sha256", "\"" + hash + "\""}, {"notes", "\"Better.\""}};
  for (const auto& [name, normal] : usual) {
    const std::string& chosen = name == key ? value : normal;
    if (!chosen.empty())
      text += (text.empty() ? "" : ",") + ("\"" + std::string(name) + "\":" + chosen);
  }
  return "{" + text + "}";
}

class VersionFile : public testing::Test {
 protected:
  std::string reasonOf(const std::string& bytes, const std::string& address = where) {
    const auto release = parseVersionFile(bytes, address, "en");
    return release ? "no failure" : release.reason();
  }

  test::TestBundle bundle;
};

TEST_F(VersionFile, SaysWhatIsNewAndWhere) {
  const auto release = parseVersionFile(fileWith("", ""), where, "en");
  ASSERT_TRUE(release) << release.reason();
  EXPECT_EQ(release.value().version, parseVersion("1.2.3"));
  EXPECT_EQ(release.value().address, "https://example.org/tessarin/tessarin-1.2.3.zip");
  EXPECT_EQ(release.value().size, 1000u);
  EXPECT_EQ(release.value().sha256, hash);
  EXPECT_EQ(release.value().notes, "Better.");

  // Capitals in the checksum, keys that nobody knows yet, no notes.
  const auto other = parseVersionFile(
      fileWith("sha256", "\"" + std::string(64, 'A') + "\",\"later\":[1,{}]"), where, "en");
  ASSERT_TRUE(other) << other.reason();
  EXPECT_EQ(other.value().sha256, hash);
  EXPECT_TRUE(parseVersionFile(fileWith("notes", ""), where, "en"));
}

TEST_F(VersionFile, TellsNotesInTheUsersLanguage) {
  const std::string file =
      fileWith("notes", R"({"en":"New\u0007\nthings","de":"Neues","fr":["no text"]})");
  EXPECT_EQ(parseVersionFile(file, where, "de").value().notes, "Neues");
  EXPECT_EQ(parseVersionFile(file, where, "en").value().notes, "New\nthings");
  EXPECT_EQ(parseVersionFile(file, where, "fr").value().notes, "New\nthings");
  const std::string longNotes = fileWith("notes", "\"" + std::string(9000, 'x') + "\"");
  EXPECT_LT(parseVersionFile(longNotes, where, "en").value().notes.size(), 5000u);
}

TEST_F(VersionFile, IsRefusedWithTheKeyThatIsWrong) {
  for (const char* bytes : {"", "<html>", "[]", "{\"format\":1", "\xff\xfe"})
    EXPECT_THAT(reasonOf(bytes), HasSubstr("JSON")) << bytes;
  const std::pair<const char*, std::vector<const char*>> wrong[] = {
      {"format", {"", "0", "\"1\"", "-1", "1.0"}},
      {"version", {"", "1.2", "\"new\"", "\"../../1.2\""}},
      {"size", {"", "0", "-5", "1.5", "\"1000\"", "1073741825", "1e30"}},
      {"sha256", {"", "12", "\"abc\"", "\"zz\""}}};
  for (const auto& [key, values] : wrong)
    for (const char* value : values)
      EXPECT_THAT(reasonOf(fileWith(key, value)), HasSubstr(std::string("(") + key + ")")) << value;
  EXPECT_THAT(reasonOf(fileWith("format", "2")), HasSubstr("newer programs"));
}

TEST_F(VersionFile, LeadsToNoOtherKindOfAddress) {
  for (const char* address : {"file:///etc/passwd", "ftp://example.org/a.zip", "", "https://",
                              "https://user:word@example.org/a.zip", "javascript:alert(1)"})
    EXPECT_THAT(reasonOf(fileWith("address", "\"" + std::string(address) + "\"")),
                HasSubstr("no address"))
        << address;
  const std::string plain = "\"http://example.org/a.zip\"";
  EXPECT_THAT(reasonOf(fileWith("address", plain)), HasSubstr("not safe"));
  // Who asks without safety gets none.
  EXPECT_EQ(reasonOf(fileWith("address", plain), "http://localhost/version.json"), "no failure");
}

TEST_F(VersionFile, AddressesOfTheUserAreLookedAt) {
  EXPECT_EQ(askableAddress("  https://example.org/v.json \n").value(),
            "https://example.org/v.json");
  EXPECT_TRUE(askableAddress("HTTP://127.0.0.1:8080/v"));
  for (const char* address : {"", "example.org/v.json", "file:///tmp/v.json", "/tmp/v.json",
                              "https://a:b@example.org/", "http://"})
    EXPECT_FALSE(askableAddress(address)) << address;
}

}  // namespace
}  // namespace tessarin
