#include "platform/profile/profile.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

using korv::testing::TempDir;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

// The fixtures hold the same settings: with CR LF line ends, with LF only and
// no line end after the last line, and with lone CRs.
const char* const kFixtures[] = {"platform/profile/settings.ini", "platform/profile/lf_only.ini",
                                 "platform/profile/cr_only.ini"};

TEST(GetPrivateProfileString, ReadsTheFixturesAsTheProgramsExpect) {
  struct Case {
    const char* section;
    const char* key;
    const char* defaultValue;
    std::string expected;
  };
  const Case cases[] = {
      {"UserInfo", "UserNumber", "?", "3"},
      {"userinfo", "USERNAME", "?", "Ann Smith"},        // names match in any case, blanks trimmed
      {"COMMS", "flowcontrol", "?", "Xon"},              // tabs and blanks around '=' trimmed
      {"comms", "Empty", "dflt", ""},                    // "Key=" is an empty text, not the default
      {"comms", "Quoted", "?", "  spaced  "},            // quotes removed, blanks inside kept
      {"comms", "Single", "?", "x"},
      {"comms", "Lone", "?", "\""},                      // a lone quote is the value itself
      {"comms", "Mixed", "?", "\"a'"},                   // quotes that do not match stay
      {"comms", "Commented", "no", "no"},                // ';' lines are comments
      {"comms", ";Commented", "no", "no"},
      {"comms", "Angle", "?", "45\xb0"},                 // Windows-1252 bytes come back unchanged
      {"comms", "Missing", "dflt", "dflt"},
      {"comms", "Shadowed", "dflt", "dflt"},             // a repeated section is not read
      {"Database", "ActiveEntities", "?", "256"},        // the first of repeated keys wins
      {"NoSuchSection", "UserNumber", "dflt", "dflt"},
      {"Spaced Name", "key", "?", "v"},
      {"Last", "Tail", "?", "end"},                      // last line, with or without a line end
      {"UserInfo", "", "dflt", "dflt"},
      {"", "UserNumber", "dflt", "dflt"},
  };
  for (const char* fixture : kFixtures) {
    for (const Case& c : cases) {
      EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultValue, TestDataPath(fixture)), c.expected)
          << fixture << " [" << c.section << "] " << c.key;
    }
  }
}

TEST(GetPrivateProfileString, AMissingFileGivesTheDefault) {
  TempDir dir;
  EXPECT_EQ(GetPrivateProfileString("system", "NestRootDir", "\\nest", dir / "dedever32.ini"), "\\nest");
  EXPECT_EQ(GetPrivateProfileInt("UserInfo", "UserNumber", 1, dir / "nest.ini"), 1);
  EXPECT_TRUE(GetPrivateProfileSectionNames(dir / "nest.ini").empty());
  EXPECT_TRUE(GetPrivateProfileKeyNames("UserInfo", dir / "nest.ini").empty());
}

TEST(GetPrivateProfileInt, ReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* key;
    int defaultValue;
    int expected;
  };
  const Case cases[] = {
      {"UserNumber", 9, 3}, {"Count", 9, 12}, {"Negative", 9, -7}, {"Word", 9, 0},
      {"Empty", 9, 9},      {"Missing", 42, 42},
  };
  for (const char* fixture : kFixtures) {
    for (const Case& c : cases) {
      std::string section = std::string(c.key) == "UserNumber" ? "UserInfo" : "Comms";
      EXPECT_EQ(GetPrivateProfileInt(section, c.key, c.defaultValue, TestDataPath(fixture)), c.expected)
          << fixture << " " << c.key;
    }
  }
}

TEST(GetPrivateProfileInt, ClampsNumbersBeyondTheIntRange) {
  TempDir dir;
  WriteFileBytes(dir / "a.ini", "[s]\r\nbig=99999999999\r\nsmall=-99999999999\r\n");
  EXPECT_EQ(GetPrivateProfileInt("s", "big", 0, dir / "a.ini"), 2147483647);
  EXPECT_EQ(GetPrivateProfileInt("s", "small", 0, dir / "a.ini"), -2147483647 - 1);
}

TEST(GetPrivateProfileSectionNames, ListsEachSectionOnceInFileOrder) {
  for (const char* fixture : kFixtures) {
    EXPECT_EQ(GetPrivateProfileSectionNames(TestDataPath(fixture)),
              (std::vector<std::string>{"UserInfo", "comms", "Database", "Spaced Name", "Last"}))
        << fixture;
  }
}

TEST(GetPrivateProfileSection, ListsTheKeysOfTheFirstSectionOfThatName) {
  for (const char* fixture : kFixtures) {
    EXPECT_EQ(GetPrivateProfileKeyNames("COMMS", TestDataPath(fixture)),
              (std::vector<std::string>{"Settings", "FlowControl", "Empty", "Quoted", "Single", "Lone", "Mixed",
                                        "Angle", "Count", "Negative", "Word"}))
        << fixture;
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(GetPrivateProfileSection("database", TestDataPath(fixture)), (Pairs{{"ActiveEntities", "256"}}));
    EXPECT_EQ(GetPrivateProfileSection("userinfo", TestDataPath(fixture)),
              (Pairs{{"UserNumber", "3"}, {"UserName", "Ann Smith"}}));
    EXPECT_TRUE(GetPrivateProfileSection("nosuch", TestDataPath(fixture)).empty());
  }
}

TEST(GetPrivateProfileString, ReadsTheFileAnewOnEveryCall) {
  // Several programs share these files: a change made by another program is
  // seen by the next call.
  TempDir dir;
  WriteFileBytes(dir / "nest.ini", "[Comms]\r\nPort=COM1\r\n");
  EXPECT_EQ(GetPrivateProfileString("Comms", "Port", "", dir / "nest.ini"), "COM1");
  WriteFileBytes(dir / "nest.ini", "[Comms]\r\nPort=COM2\r\n");
  EXPECT_EQ(GetPrivateProfileString("Comms", "Port", "", dir / "nest.ini"), "COM2");
}

}  // namespace
}  // namespace korv
