/*
 * Compares the string table and the version record of the kelvane library with a fixture list and
 * with texts written out here. ReadStringList loads the fixture into a map from identifier to
 * text, and the first test matches the table against it in full. The tests after it copy the table
 * into a map of their own and look up single identifiers, to pin down exact bytes and the
 * constants of message_ids.h.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/resource_ids/message_ids.h"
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
    // A line without a tab carries no identifier and is skipped, which includes empty lines.
    if (tab == std::string::npos) continue;
    std::string text;
    for (size_t i = tab + 1; i < line.size(); ++i) {
      // The two characters '\' and 'n' become one line break, and the extra ++i steps over the
      // 'n'. A backslash before any other character, or at the end of the line, is kept as it is.
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
        text += '\n';
        ++i;
      } else {
        text += line[i];
      }
    }
    // A repeated identifier overwrites the earlier text, so the size of the map counts distinct
    // identifiers. Text before the tab that does not start with a number makes stoul throw, which
    // fails the test.
    list[static_cast<unsigned>(std::stoul(line.substr(0, tab)))] = text;
  }
  return list;
}

TEST(StringTableTest, HoldsExactlyTheListedIdentifiersAndTexts) {
  const std::map<unsigned, std::string> expected = ReadStringList();
  // Stops here when the fixture is missing or cut short; an empty list would make the loop over it
  // pass without checking anything.
  ASSERT_EQ(expected.size(), 468u);

  std::map<unsigned, std::string> actual;
  for (const StringEntry& entry : kelvane::Strings()) {
    // emplace keeps the first text of an identifier and reports the second, so a duplicate is seen
    // here instead of silently replacing an entry.
    EXPECT_TRUE(actual.emplace(entry.id, entry.text).second) << "duplicate id " << entry.id;
  }
  // Equal sizes, together with finding every expected identifier below, mean that the table holds
  // no extra ones.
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
  // Looking up with [] gives an empty string for a missing identifier, so the comparisons below
  // then fail with a readable difference.
  for (const StringEntry& entry : kelvane::Strings()) actual[entry.id] = entry.text;
  EXPECT_EQ(actual[7985], "Please Pick Reference Point. ");
  EXPECT_EQ(actual[15055], "Pick next:  Esc - Abort; Enter - End;  Bksp - Undo; Tab - Next; DblClk - Up to ");
  EXPECT_EQ(actual[50510], "Unexpected end of file reached.\nData may be Corrupt");
  EXPECT_EQ(actual[30330], "DXF Files(*.dxf)|*.dxf|Tape Files(*.tap)|*.tap|All Files(*.*)|*.*|");
  // Steps through the seven even command numbers 4060 to 4072 and expects a prompt at the odd
  // number behind each, from 4061 to 4073.
  for (unsigned command = 4060; command <= 4072; command += 2) {
    EXPECT_EQ(actual.count(command + 1), 1u) << command;
  }
}

TEST(StringTableTest, SharedMessageIdsNameTheirTexts) {
  std::map<unsigned, std::string> actual;
  for (const StringEntry& entry : kelvane::Strings()) actual[entry.id] = entry.text;
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {kPromptMenuFile, "File Operations"},
      {kPromptMenuEdit, "Edit existing elements"},
      {kPromptMenuQuery, "Query functions"},
      {kPromptMenuPoints, "Point Definitions"},
      {kPromptMenuLines, "Line definitions"},
      {kPromptMenuCircles, "Circle definitions"},
      {kPromptMenuProfiles, "Profile definition"},
      {kPromptMenuComponents, "Component definition"},
      {kPromptMenuDebug, "*** For Orvane use only ***"},
      {kPromptMenuHelp, "Help commands"},
      {kPromptMenuAnnotation, "Annotation functions"},
      {kPromptMenuRepeat, "Repeat active components across nest"},
      {kPromptMenuCutting, "Change cut information for nest"},
      {kPromptMenuOptions, "Change parameters for mouse, display etc"},
      {kPromptMenuDirections, "Change directions of components on nest"},
      {kPromptMenuGroups, "Group Definition"},
      {kPromptDragElement, "Drag element to required position (SPACE to add boundary)"},
      {kPromptPrintArea, "Pick area to print"},
      {kStatusProfileCompleted, "Profile completed"},
      {kErrorNoElement, "Can't find an element"},
      {kErrorNotPossible, "Construction not possible"},
      {kErrorNoPoint, "Can't find a point"},
      {kErrorNoIntersection, "Can't find an intersection"},
      {kErrorNoComponent, "Can't find a component"},
      {kErrorNoProfile, "Can't find a profile"},
      {kErrorUnsupportedPostProcessor, "Unsupported Post Processor type\nAbandoning Post Processing"},
      {kErrorNoHoleSet, "Can't find a hole set"},
      {kStringShapeLibraryMenu, "Shape Development Library."},
      {kStringPlateSize, "Plate Size"},
      {kStringHardcopyHeading, "H A R B I S O L   H A R D C O P Y"},
      {kStringCompensatedProgram, "Compensated program.  A Nozzle Size of"},
      {kStringCompensatedUnit, "MM must be used"},
  };
  // Ties a constant to its text, so renumbering one side without the other fails here, with the
  // number in the message.
  for (const auto& c : cases) EXPECT_EQ(actual[static_cast<unsigned>(c.id)], c.text) << c.id;
}

TEST(VersionRecordTest, NamesTheCommonLibrary) {
  const kelvane::VersionRecord& version = kelvane::Version();
  EXPECT_STREQ(version.fileDescription, "Common Resource Library.");
  EXPECT_STREQ(version.fileVersion, "2.00");
  EXPECT_STREQ(version.productVersion, "2.00");
  // The numeric versions are held apart from the text ones and differ from them: 1, 1, 0, 0 beside
  // "2.00". Changing one to match the other fails this test. The loop goes through pointers, which
  // carry no length, so both arrays need at least four elements.
  for (const unsigned* number : {version.fileVersionNumber, version.productVersionNumber}) {
    EXPECT_EQ(number[0], 1u);
    EXPECT_EQ(number[1], 1u);
    EXPECT_EQ(number[2], 0u);
    EXPECT_EQ(number[3], 0u);
  }
}

}  // namespace
}  // namespace korv
