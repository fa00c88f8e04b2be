#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/testing/test_files.h"
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv {
namespace {

// testdata/resources/strings.txt: "id<TAB>text" per line, Windows-1252,
// with "\n" standing for a line break as in the list it was taken from.
std::map<unsigned, std::string> ReadStringList() {
  std::map<unsigned, std::string> list;
  std::istringstream in(testing::ReadFileBytes(testing::TestDataPath("resources/strings.txt")));
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string text;
    for (size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
        text += '\n';
        ++i;
      } else {
        text += line[i];
      }
    }
    list[static_cast<unsigned>(std::stoul(line.substr(0, tab)))] = text;
  }
  return list;
}

TEST(StringTableTest, HoldsExactlyTheListedIdentifiersAndTexts) {
  const std::map<unsigned, std::string> expected = ReadStringList();
  ASSERT_EQ(expected.size(), 464u);

  std::map<unsigned, std::string> actual;
  for (const StringEntry& entry : kelvane::Strings()) {
    EXPECT_TRUE(actual.emplace(entry.id, entry.text).second) << "duplicate id " << entry.id;
  }
  EXPECT_EQ(actual.size(), expected.size());
  for (const auto& [id, text] : expected) {
    auto found = actual.find(id);
    ASSERT_NE(found, actual.end()) << "missing string " << id;
    EXPECT_EQ(found->second, text) << "string " << id;
  }
  for (unsigned missing : {0u, 1005u, 8501u, 99999u}) EXPECT_EQ(actual.count(missing), 0u) << missing;
}

TEST(StringTableTest, PromptsFollowTheirCommands) {
  // A few texts whose exact bytes other code depends on: trailing blanks,
  // doubled blanks, line breaks, the hole-set prompts at N + 1.
  std::map<unsigned, std::string> actual;
  for (const StringEntry& entry : kelvane::Strings()) actual[entry.id] = entry.text;
  EXPECT_EQ(actual[7985], "Please Pick Reference Point. ");
  EXPECT_EQ(actual[15055], "Pick next:  Esc - Abort; Enter - End;  Bksp - Undo; Tab - Next; DblClk - Up to ");
  EXPECT_EQ(actual[50510], "Unexpected end of file reached.\nData may be Corrupt");
  EXPECT_EQ(actual[30330], "DXF Files(*.dxf)|*.dxf|Tape Files(*.tap)|*.tap|All Files(*.*)|*.*|");
  for (unsigned command = 4060; command <= 4072; command += 2) {
    EXPECT_EQ(actual.count(command + 1), 1u) << command;
  }
}

TEST(VersionRecordTest, NamesTheCommonLibrary) {
  const kelvane::VersionRecord& version = kelvane::Version();
  EXPECT_STREQ(version.fileDescription, "Common Resource Library.");
  EXPECT_STREQ(version.fileVersion, "2.00");
  EXPECT_STREQ(version.productVersion, "2.00");
  for (const unsigned* number : {version.fileVersionNumber, version.productVersionNumber}) {
    EXPECT_EQ(number[0], 1u);
    EXPECT_EQ(number[1], 1u);
    EXPECT_EQ(number[2], 0u);
    EXPECT_EQ(number[3], 0u);
  }
}

}  // namespace
}  // namespace korv
