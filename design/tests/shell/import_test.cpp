// File/Import in the running program: a DSTV plate offered by "*.nc*",
// detected, imported and named after its file; nothing at all without the
// DSTV plug-in; a DXF drawing with an inserted block; a drawing too big for
// the memory at hand.
#include <gtest/gtest.h>

#include "common/resource_ids/command_ids.h"
#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "common/model/element_spares.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/process/address_space.h"
#include "platform/testing/memory_budget.h"
#include "platform/win/room_for_windows.h"

namespace korv::testing {
namespace {

class ImportTest : public DesignProgramTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(install_.driveC() / "dxf");
    std::filesystem::copy_file(TestDataPath("design/exchange/dstv/plate.nc1"), install_.driveC() / "dxf" / "PLATE.NC1");
    ASSERT_TRUE(Start());
  }
  void TearDown() override {
    PretendAddressSpaceLeft(std::nullopt);
    DesignProgramTest::TearDown();
  }

  // c:\dxf\BIG.DXF: a drawing of `count` lines.
  void WriteBigDrawing(int count) {
    std::string lines = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
      lines += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(i) + "\n 20\n0\n 11\n" + std::to_string(i) + "\n 21\n50\n";
    }
    lines += "  0\nENDSEC\n  0\nEOF\n";
    WriteFileBytes(install_.driveC() / "dxf" / "BIG.DXF", lines);
  }
};

TEST_F(ImportTest, ADstvPlateIsImportedAndNamedAfterItsFile) {
  ScriptFileDialog(true, "c:\\dxf\\PLATE.NC1", 1);  // "DSTV Files(*.nc*)"
  Command(1600);
  EXPECT_EQ(CountKind(CurrentDesign(), kProfileKind), 1);
  EXPECT_EQ(CountKind(CurrentDesign(), kTextKind), 2);
  EXPECT_EQ(CurrentDesign().proposedName, "PLATE");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(ImportTest, ADxfDrawingIsImportedWithItsBlocks) {
  std::filesystem::copy_file(TestDataPath("design/exchange/dxf/insert_base_point.dxf"),
                             install_.driveC() / "dxf" / "BRACKET.DXF");
  ScriptFileDialog(true, "c:\\dxf\\BRACKET.DXF", 2);  // "DXF Files(*.dxf)"
  Command(1600);
  ASSERT_EQ(CountKind(CurrentDesign(), kLineKind), 1);
  EXPECT_NEAR(CurrentDesign().first->line.end.y, 70, 1e-9);
  EXPECT_EQ(CurrentDesign().proposedName, "BRACKET");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// A drawing of splines only: the reader lists what it left out, then the
// command names the file that gave the design nothing.
TEST_F(ImportTest, ADxfDrawingOfSplinesOnlySaysWhatWasLeftOutAndThatNothingCameIn) {
  std::filesystem::copy_file(TestDataPath("design/exchange/dxf/splines_only.dxf"),
                             install_.driveC() / "dxf" / "SPLINES.DXF");
  const std::size_t before = ShownMessageBoxes().size();
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  ScriptFileDialog(true, "c:\\dxf\\SPLINES.DXF", 2);  // "DXF Files(*.dxf)"
  Command(1600);
  EXPECT_EQ(CurrentDesign().first, nullptr);
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), before + 2);
  EXPECT_EQ(boxes[before].text, "Not imported: 2 SPLINE.");
  EXPECT_EQ(boxes[before].caption, "DXF Import");
  EXPECT_EQ(boxes[before + 1].text, "No elements were imported from file\nc:\\dxf\\SPLINES.DXF");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// Files from other programs that the importers once read in part without
// a word: a 3D polyline in a tilted plane, plates and tapes whose line
// ends change part-way, tapes with lines no reader uses, macros with a
// line too long. Each comes in whole, or says what it left out, read in
// part or could not read, in the one box its importer gives.
TEST_F(ImportTest, EveryImporterSaysWhatItLeavesOutOrReadsInPart) {
  struct Gain {
    int lines, circles, profiles, sets;
  };
  struct Case {
    const char* fixture;  // under design/ of the test data
    const char* name;     // the file the user picks in c:\dxf
    int command;
    UINT filter;
    Gain gain;
    std::vector<std::string> boxes;
  } cases[] = {
      {"exchange/dxf/tilted_3d_polyline.dxf", "TILTED.DXF", kCommandImport, 2, {0, 0, 0, 0},
       {"Not imported: 1 3D polyline.\n"
        "To bring in the 3D lines and polylines, flatten them in the program that made the drawing.",
        "No elements were imported from file\nc:\\dxf\\TILTED.DXF"}},
      {"exchange/dstv/mixed_line_ends.nc1", "GUSSET.NC1", kCommandImport, 1, {9, 0, 2, 1}, {}},
      {"exchange/dstv/lf_tail.nc1", "TAIL.NC1", kCommandImport, 1, {4, 0, 1, 1},
       {"Line # 36,\r\nTop or Bottom view for plate type profiles is invalid. View ignored.",
        "Line # 37,\r\nTop or Bottom view for plate type profiles is invalid. View ignored.",
        "Line # 38,\r\nTop or Bottom view for plate type profiles is invalid. View ignored.",
        "Line # 39,\r\nTop or Bottom view for plate type profiles is invalid. View ignored."}},
      {"exchange/essi/mixed_line_ends.tap", "SQUARE.TAP", kCommandImport, 3, {4, 0, 0, 0}, {}},
      {"exchange/essi/passed_over.tap", "CUT.TAP", kCommandImport, 3, {2, 0, 0, 0},
       {"Not imported: 1 line longer than 79 characters (line 5), left out with what it holds. "
        "Shorten the line to 79 characters to bring it in."}},
      {"macro/mixed_line_ends.gtl", "SQUARE.GTL", kCommandRunMacro, 1, {4, 0, 1, 0}, {}},
      {"macro/long_line.gtl", "LONG.GTL", kCommandRunMacro, 1, {0, 0, 0, 0},
       {"Line longer than 255 characters in line 4 of macro"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::filesystem::copy_file(TestDataPath(std::string("design/") + c.fixture), install_.driveC() / "dxf" / c.name);
    const DesignDatabase& design = CurrentDesign();
    const Gain before{CountKind(design, kLineKind), CountKind(design, kCircleKind), CountKind(design, kProfileKind),
                      CountKind(design, kSetKind)};
    const std::size_t boxesBefore = ShownMessageBoxes().size();
    for (std::size_t i = 0; i < c.boxes.size(); ++i) ScriptMessageBoxAnswer(IDOK);
    ScriptFileDialog(true, std::string("c:\\dxf\\") + c.name, c.filter);
    Command(c.command);
    const DesignDatabase& after = CurrentDesign();
    EXPECT_EQ(CountKind(after, kLineKind) - before.lines, c.gain.lines);
    EXPECT_EQ(CountKind(after, kCircleKind) - before.circles, c.gain.circles);
    EXPECT_EQ(CountKind(after, kProfileKind) - before.profiles, c.gain.profiles);
    EXPECT_EQ(CountKind(after, kSetKind) - before.sets, c.gain.sets);
    std::vector<std::string> shown;
    const auto boxes = ShownMessageBoxes();
    for (std::size_t i = boxesBefore; i < boxes.size(); ++i) shown.push_back(boxes[i].text);
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(UnusedScriptEntries(), 0);
  }
}

// An import that runs out of memory part way says so, and the design is
// as it was before: what the import had made goes again. With the memory,
// the same file comes in whole.
TEST_F(ImportTest, AnImportThatRunsOutOfMemorySaysSoAndLeavesTheDesignAsItWas) {
  std::filesystem::copy_file(TestDataPath("design/exchange/dxf/insert_base_point.dxf"),
                             install_.driveC() / "dxf" / "BRACKET.DXF");
  ScriptFileDialog(true, "c:\\dxf\\BRACKET.DXF", 2);
  Command(1600);
  constexpr int kLines = 20000;
  WriteBigDrawing(kLines);

  DesignDatabase& design = CurrentDesign();
  const Element* last = design.last;
  const int elements = design.elementCount;
  const int lineCount = CountKind(design, kLineKind);
  const auto modified = design.modified;
  const std::string proposed = design.proposedName;
  const std::size_t boxesBefore = ShownMessageBoxes().size();
  ScriptMessageBoxAnswer(IDOK);
  ScriptFileDialog(true, "c:\\dxf\\BIG.DXF", 2);
  // Room an earlier run in this process emptied would take the records
  // without asking the limit.
  GiveSpareElementBlocksBack();
  {
    ScopedMemoryBudget limit(1 << 20);
    Command(1600);
    EXPECT_GT(limit.Refused(), 0u);
  }
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), boxesBefore + 1);
  EXPECT_EQ(boxes.back().text,
            "Not enough memory to import the file\nFree memory by closing other applications and try again.");
  EXPECT_EQ(&CurrentDesign(), &design);
  EXPECT_EQ(design.last, last);
  EXPECT_EQ(design.elementCount, elements);
  EXPECT_EQ(CountKind(design, kLineKind), lineCount);
  EXPECT_EQ(design.modified, modified);
  EXPECT_EQ(design.proposedName, proposed);

  ScriptFileDialog(true, "c:\\dxf\\BIG.DXF", 2);
  Command(1600);
  EXPECT_EQ(CountKind(design, kLineKind), lineCount + kLines);
  EXPECT_EQ(design.proposedName, "BIG");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// Under a limit on the address space, an import that would leave less of
// it than the windows need for their own drawing (the box that says so
// included) stops as one that ran out of memory does, and the design stays
// as it was; with the room, the same file comes in whole. Short of that
// room the toolkit's drawing after the import failed unchecked and ended
// the program.
TEST_F(ImportTest, AnImportThatWouldLeaveTheWindowsNoRoomStopsAndSaysMemoryRanOut) {
  constexpr int kLines = 2000;
  WriteBigDrawing(kLines);
  const struct {
    const char* what;
    std::size_t left;
    bool imports;
  } cases[] = {
      {"short of the room", kRoomForWindowsBytes - 1, false},
      {"with room to spare", kRoomForWindowsBytes + (std::size_t{256} << 20), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesignDatabase& design = CurrentDesign();
    const Element* last = design.last;
    const int lineCount = CountKind(design, kLineKind);
    const auto modified = design.modified;
    const std::size_t boxesBefore = ShownMessageBoxes().size();
    if (!c.imports) ScriptMessageBoxAnswer(IDOK);
    ScriptFileDialog(true, "c:\\dxf\\BIG.DXF", 2);
    PretendAddressSpaceLeft(c.left);
    Command(1600);
    PretendAddressSpaceLeft(std::nullopt);
    const auto boxes = ShownMessageBoxes();
    if (c.imports) {
      EXPECT_EQ(boxes.size(), boxesBefore);
      EXPECT_EQ(CountKind(design, kLineKind), lineCount + kLines);
    } else {
      ASSERT_EQ(boxes.size(), boxesBefore + 1);
      EXPECT_EQ(boxes.back().text,
                "Not enough memory to import the file\nFree memory by closing other applications and try again.");
      EXPECT_EQ(design.last, last);
      EXPECT_EQ(CountKind(design, kLineKind), lineCount);
      EXPECT_EQ(design.modified, modified);
    }
    EXPECT_EQ(UnusedScriptEntries(), 0);
  }
}

TEST_F(ImportTest, WithoutTheDstvPluginTheFileImportsNothing) {
  UiResources().plugins[kModuleDstv].available = false;
  const std::size_t boxesBefore = ShownMessageBoxes().size();
  ScriptFileDialog(true, "c:\\dxf\\PLATE.NC1", 3);  // "All Files(*.*)"
  Command(1600);
  EXPECT_EQ(CurrentDesign().first, nullptr);
  EXPECT_EQ(ShownMessageBoxes().size(), boxesBefore);
  UiResources().plugins[kModuleDstv].available = true;
}

}  // namespace
}  // namespace korv::testing
