#include "common/tests/support/sink_fakes.h"
#include "design/exchange/dstv_importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/files/design_file.h"
#include "common/holes/hole_set.h"
#include "common/model/design_database.h"
#include "common/model/hole_sets.h"
#include "design/tests/exchange/line_ends.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

class DstvImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.messages = &boxes_;
    ConstructDesign(design_, &program_);
  }
  void TearDown() override { DestroyDesign(design_); }

  void ImportBytes(const std::string& bytes, bool drilling) {
    testing::WriteFileBytes(dir_ / "in.nc1", bytes);
    ImportPath(dir_ / "in.nc1", drilling);
  }
  // The importer opens its file without sharing, as the program does, so
  // each test reads its own copy: tests running side by side would collide.
  void ImportFixture(const std::string& name, bool drilling) {
    ImportBytes(testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/" + name)),
                drilling);
  }
  void ImportPath(const std::filesystem::path& path, bool drilling) {
    TextFile file;
    ASSERT_EQ(OpenTextFileHost(file, path, kOpenRead), FileCause::None);
    DstvImporter importer(&file, nullptr, drilling);
    EXPECT_EQ(importer.Import(nullptr, design_), 1);
    CloseTextFile(file);
  }
  // Reads a design file's bytes into `into`, made here on `program`; why
  // it was refused, or empty. The caller destroys it.
  static std::string Reload(const std::string& bytes, DesignDatabase& into, ProgramContext& program) {
    ConstructDesign(into, &program);
    PartFileContext context;
    return LoadDesignFileBytes(into, bytes, context);
  }
  std::vector<Element*> Of(int kind) {
    std::vector<Element*> out;
    for (Element* e = design_.first; e != nullptr; e = e->next) {
      if (e->kind == kind) out.push_back(e);
    }
    return out;
  }

  testing::TempDir dir_;
  testing::ScriptedMessageSink boxes_;
  ProgramContext program_;
  DesignDatabase design_;
};

TEST(DstvLines, ClassesAndFields) {
  EXPECT_EQ(ClassifyDstvLine("** note").lineClass, DstvLineClass::Comment);
  EXPECT_EQ(ClassifyDstvLine("").lineClass, DstvLineClass::Empty);
  EXPECT_EQ(ClassifyDstvLine("  v 1").lineClass, DstvLineClass::Data);
  EXPECT_EQ(ClassifyDstvLine("AK").block, kDstvOuter);
  EXPECT_EQ(ClassifyDstvLine("ZZ").lineClass, DstvLineClass::Unknown);
  EXPECT_EQ(ClassifyDstvLine("AK").rest, "");
  const DstvFields f = ParseDstvFields("v   100.00u     0.00   -20.00", false);
  ASSERT_EQ(f.count, 3);
  EXPECT_EQ(f.flags[0], 'v');
  EXPECT_EQ(f.flags[1], 'u');
  EXPECT_EQ(f.flags[2], ' ');
  EXPECT_DOUBLE_EQ(f.values[0], 100.0);
  EXPECT_DOUBLE_EQ(f.values[2], -20.0);
  // The character after the fourth value is the text's flag, not text.
  struct TextCase {
    const char* line;
    char flag;
    const char* text;
  };
  const TextCase texts[] = {
      {"v 10 20 0 5   PART 7   ", ' ', "PART 7"},
      {"v   100.00u   50.00   0.00  10r POS12", 'r', "POS12"},
      {"v 10 20 0 5rPOS12", 'r', "POS12"},
      {"v 10 20 0 5r", 'r', ""},
  };
  for (const TextCase& c : texts) {
    const DstvFields t = ParseDstvFields(c.line, true);
    EXPECT_EQ(t.count, 5) << c.line;
    EXPECT_EQ(t.flags[4], c.flag) << c.line;
    EXPECT_EQ(t.text, c.text) << c.line;
  }
  // Runs no double holds, and empty runs, read as 0.
  EXPECT_EQ(ReadDstvNumber(std::string(400, '9')), 0.0);
  EXPECT_EQ(ReadDstvNumber(""), 0.0);
  EXPECT_EQ(ReadDstvNumber("-"), 0.0);
}

std::string Message(long line, const char* text) { return FormatC("Line # %li,\r\n%s", line, text); }

TEST_F(DstvImportTest, EveryMessageNamesItsLine) {
  struct Case {
    const char* fixture;
    bool drilling;
    std::vector<std::string> messages;
  } cases[] = {
      {"plate.nc1", true, {}},
      {"two_starts.nc1", true, {Message(26, kDstvSecondStart)}},
      {"profile_i.nc1", true, {Message(9, kDstvInvalidProfile)}},
      {"header_23.nc1", true, {Message(25, kDstvHeaderLength)}},
      {"holes_drawn.nc1", false, {Message(26, kDstvDrillingAsElements)}},
      {"holes_drawn.nc1", true, {}},
      {"sawing.nc1", true, {Message(26, kDstvSawing)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportFixture(c.fixture, c.drilling);
    EXPECT_EQ(boxes_.Texts(), c.messages);
    for (const std::string& caption : boxes_.Captions()) EXPECT_EQ(caption, "DSTV Import");
  }
}

TEST_F(DstvImportTest, APlateWithoutContoursGetsItsOutlineAndHeaderTexts) {
  ImportFixture("plate.nc1", true);
  const auto profiles = Of(kProfileKind);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0]->profile.flags & 1, 1) << "closed";
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 4u);
  const Point corners[] = {{0, 0}, {0, 500}, {1000, 500}, {1000, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(lines[i]->line.start.x, corners[i].x, 1e-9);
    EXPECT_NEAR(lines[i]->line.start.y, corners[i].y, 1e-9);
  }
  const auto texts = Of(kTextKind);
  ASSERT_EQ(texts.size(), 2u);
  const double h = 1000.0 / 15.0;
  EXPECT_EQ(texts[0]->text,
            "Job Number: ORDER1   Drawing Number: DRAW12\r\n"
            "WorkPiece Number: P1   Position Number: POS7\r\n"
            "Material: S355   Quantity: 2\r\n"
            "Profile: PL10   Type: B\r\n"
            "Length: 1000.00mm   Width: 500.00mm   Thickness: 10.00mm\r\n"
            "Left Mitre: 0.00\xBA   Right Mitre: 0.00\xBA");
  EXPECT_NEAR(texts[0]->textData.height, h, 1e-9);
  EXPECT_NEAR(texts[0]->textData.position.y, -h, 1e-9);
  EXPECT_EQ(texts[1]->text, "CUT WITH CARE");
  EXPECT_NEAR(texts[1]->textData.position.y, -7 * h, 1e-9);
}

TEST_F(DstvImportTest, ALeftMitreMovesTheBottomLeftCorner) {
  ImportFixture("left_mitre.nc1", true);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 4u);
  // Degrees turn into radians with the geometry's nine-decimal π: tan 45°
  // is then 1 within 2e-10, 1e-7 mm over the 500 mm height.
  EXPECT_NEAR(lines[0]->line.start.x, 500.0, 1e-6);
  EXPECT_NEAR(lines[0]->line.start.y, 0.0, 1e-9);
}

TEST_F(DstvImportTest, AnOuterContourWithAnArcIsAClosedProfile) {
  ImportFixture("outer_arc.nc1", true);
  const auto arcs = Of(kCircleKind);
  ASSERT_EQ(arcs.size(), 1u);
  const CircleData& a = arcs[0]->circle;
  EXPECT_NEAR(a.radius, 20.0, 1e-9);
  EXPECT_NEAR(a.centre.x, 120.0, 1e-6);
  EXPECT_NEAR(a.centre.y, 0.0, 1e-6);
  EXPECT_NEAR(a.start.x, 120.0, 1e-9);
  EXPECT_NEAR(a.start.y, 20.0, 1e-9);
  EXPECT_NEAR(a.end.x, 100.0, 1e-9);
  EXPECT_NEAR(a.end.y, 0.0, 1e-9);
  const auto profiles = Of(kProfileKind);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0]->profile.count, 3);
  EXPECT_EQ(profiles[0]->profile.flags & 1, 1) << "closed";
}

TEST_F(DstvImportTest, WithoutDrillingSlotsAndThreadsAreDrawn) {
  ImportFixture("slot_drawn.nc1", false);
  std::vector<std::string> made;
  for (Element* e = design_.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      made.push_back(FormatC("LINE %.3f %.3f %.3f %.3f", e->line.start.x, e->line.start.y, e->line.end.x, e->line.end.y));
    } else if (e->kind == kCircleKind) {
      const CircleData& c = e->circle;
      made.push_back(c.arc ? FormatC("ARC %.3f %.3f %.3f %.3f %.3f %.3f %.3f", c.centre.x, c.centre.y, c.radius,
                                     c.start.x, c.start.y, c.end.x, c.end.y)
                           : FormatC("CIRCLE %.3f %.3f %.3f", c.centre.x, c.centre.y, c.radius));
    }
  }
  // The figures, then the plate outline the end block makes.
  ASSERT_GE(made.size(), 10u);
  const std::vector<std::string> figures(made.begin(), made.begin() + 6);
  EXPECT_EQ(figures, (std::vector<std::string>{
                         "LINE 100.000 40.000 160.000 40.000",
                         "ARC 160.000 50.000 10.000 160.000 40.000 160.000 60.000",
                         "LINE 160.000 60.000 100.000 60.000",
                         "ARC 100.000 50.000 10.000 100.000 60.000 100.000 40.000",
                         "ARC 400.000 100.000 6.000 405.796 101.553 405.796 98.447",
                         "CIRCLE 400.000 100.000 5.000",
                     }));
}

TEST_F(DstvImportTest, WithDrillingHolesBecomeOneRandomSetPerSize) {
  ImportFixture("hole_sets.nc1", true);
  const auto sets = Of(kSetKind);
  // 20 (twice), 22, 18, threaded 12, punch mark, countersunk, slot, rectangle.
  ASSERT_EQ(sets.size(), 8u);
  EXPECT_EQ(CountSetHoles(sets[0]), 2);
  for (Element* set : sets) {
    EXPECT_EQ(set->set.params.setKind, kRandomSet);
    for (int excluded : set->set.excluded) EXPECT_EQ(excluded, 0);
  }
  EXPECT_FLOAT_EQ(sets[0]->set.params.hole.round.diameter, 20.0f);
  EXPECT_EQ(sets[3]->set.params.hole.round.tapped, 1);
  EXPECT_EQ(sets[4]->set.params.hole.round.markOnly, 1);
  // A countersunk hole: its bore as the line gives it, a 90 degree cone as
  // deep as the line says.
  EXPECT_EQ(sets[5]->set.params.hole.round.countersink, 1);
  EXPECT_FLOAT_EQ(sets[5]->set.params.hole.round.diameter, 16.0f);
  EXPECT_FLOAT_EQ(sets[5]->set.params.hole.round.countersinkDiameter, 24.0f);
  EXPECT_FLOAT_EQ(sets[5]->set.params.hole.round.countersinkDepth, 4.0f);
  ASSERT_EQ(sets[6]->set.params.holeKind, kSlotHole);
  EXPECT_EQ(sets[7]->set.params.holeKind, kRectangleHole);
  // The slot's centre: half its length along 30 degrees from the point.
  const Element* slot = GetSetHole(sets[6], 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_NEAR(slot->setElem.position.x, 100.0 + 30.0 * std::cos(M_PI / 6), 1e-6);
  EXPECT_NEAR(slot->setElem.position.y, 300.0 + 30.0 * std::sin(M_PI / 6), 1e-6);
  // No loose circles or points are left: the holes took them over.
  EXPECT_TRUE(Of(kCircleKind).empty());
  EXPECT_TRUE(Of(kPointKind).empty());
  const auto texts = Of(kTextKind);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back()->text, "PART 7");
  // The extents hold the holes.
  EXPECT_LE(sets[0]->set.lowerLeft.x, 90.0 + 1e-6);
  EXPECT_GE(sets[0]->set.upperRight.x, 210.0 - 1e-6);
}

TEST_F(DstvImportTest, HoleSetsSurviveASaveAndReloadByteForByte) {
  ImportFixture("hole_sets.nc1", true);
  const ViewWindow view{};
  const std::string first = BuildDesignFileBytes(design_, view);
  DesignDatabase reloaded;
  ProgramContext program;
  ASSERT_EQ(Reload(first, reloaded, program), "");
  EXPECT_EQ(BuildDesignFileBytes(reloaded, view), first);
  int sets = 0;
  for (Element* e = reloaded.first; e != nullptr; e = e->next) sets += e->kind == kSetKind;
  EXPECT_EQ(sets, 8);
  DestroyDesign(reloaded);
}

// The header's thickness and grade stay with the design, through a save and
// a load of its file; a design no file told of its plate keeps the header's
// first bytes zero.
TEST_F(DstvImportTest, ThePlatesThicknessAndGradeStayWithTheDesign) {
  const ViewWindow view{};
  const std::string unknown = BuildDesignFileBytes(design_, view);
  EXPECT_EQ(unknown.substr(0, 23), std::string(23, '\0'));

  ImportFixture("drilled_plate.nc1", true);
  EXPECT_DOUBLE_EQ(design_.plateThickness, 15.0);
  EXPECT_EQ(design_.plateGrade, "S355");
  const std::string saved = BuildDesignFileBytes(design_, view);
  DesignDatabase reloaded;
  ProgramContext program;
  ASSERT_EQ(Reload(saved, reloaded, program), "");
  EXPECT_DOUBLE_EQ(reloaded.plateThickness, 15.0);
  EXPECT_EQ(reloaded.plateGrade, "S355");
  EXPECT_EQ(BuildDesignFileBytes(reloaded, view), saved);
  ResetDesign(reloaded);
  EXPECT_EQ(reloaded.plateThickness, 0.0) << "a new design knows no plate";
  EXPECT_EQ(reloaded.plateGrade, "");
  DestroyDesign(reloaded);
}

// Cancels once it has been asked for progress `cancelAfter` times.
class CancelAfterLines : public ImportProgress {
 public:
  explicit CancelAfterLines(int lines) : lines_(lines) {}
  void Open(HWND, const char* text) override { opened = text; }
  void Update(int) override { cancelled_ = --lines_ <= 0; }
  bool Cancelled() const override { return cancelled_; }
  void Close() override {}
  std::string opened;

 private:
  int lines_;
  bool cancelled_ = false;
};

TEST_F(DstvImportTest, CancelKeepsWhatWasMade) {
  testing::WriteFileBytes(
      dir_ / "in.nc1", testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/holes_drawn.nc1")));
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir_ / "in.nc1", kOpenRead), FileCause::None);
  CancelAfterLines progress(27);  // the header, BO and its first hole
  DstvImporter importer(&file, &progress, false);
  EXPECT_EQ(importer.Import(nullptr, design_), 1);
  CloseTextFile(file);
  EXPECT_EQ(progress.opened, "Importing DSTV File");
  EXPECT_EQ(Of(kCircleKind).size(), 1u);
  EXPECT_TRUE(Of(kProfileKind).empty());
}

// A plate's file: the header with the given length, width and mitres, then
// `blocks` and EN.
std::string PlateFile(const std::string& length, const std::string& width, const std::string& leftMitre,
                      const std::string& blocks) {
  std::string bytes = "ST\r\n  O1\r\n  D1\r\n  P1\r\n  N1\r\n  S235\r\n  1\r\n  FL10\r\n  B\r\n";
  bytes += "  " + length + "\r\n  " + width + "\r\n";
  for (int i = 0; i < 6; ++i) bytes += "  0\r\n";
  bytes += "  " + leftMitre + "\r\n";
  for (int i = 0; i < 3; ++i) bytes += "  0\r\n";
  for (int i = 0; i < 4; ++i) bytes += "  \r\n";
  return bytes + blocks + "EN\r\n";
}

// A hole line that cannot be made in its plate is refused at its line,
// whether holes become hole sets or drawn figures: a countersink deeper
// than the plate or with a mouth wider than it, a slot of no or negative
// length, a hole off the plate. The line that can be made is made.
TEST_F(DstvImportTest, HoleLinesThatCannotBeMadeInThePlateAreRefusedAtTheirLine) {
  // A plate 1000 x 500 x 10: its header's thirteenth field is the thickness.
  std::string plate = "ST\r\n  O1\r\n  D1\r\n  P1\r\n  N1\r\n  S235\r\n  1\r\n  FL10\r\n  B\r\n  1000\r\n  500\r\n";
  plate += "  0\r\n  0\r\n  10\r\n";
  for (int i = 0; i < 7; ++i) plate += "  0\r\n";
  for (int i = 0; i < 4; ++i) plate += "  \r\n";
  struct Line {
    const char* text;
    std::string refusal;  // empty: made
  } lines[] = {
      {"  v 100 50 20 0", ""},
      {"  v 200 50s 18 12", FormatC(kDstvCountersinkTooDeepFormat, 12.0, 10.0)},
      {"  v 300 250s 490 8", FormatC(kDstvCountersinkTooWideFormat, 506.0, 500.0)},
      {"  v 400 50 18 0l 0 0 0", kDstvSlotNoLength},
      {"  v 450 50 18 0l -30 0 0", kDstvSlotNoLength},
      {"  v 500 400 18 0l 20 -10 0", kDstvSlotNoLength},
      {"  v 1200 50 20 0", FormatC(kDstvHoleOffPlateFormat, 1200.0, 50.0, 1000.0, 500.0)},
      {"  v 500 -5 20 0", FormatC(kDstvHoleOffPlateFormat, 500.0, -5.0, 1000.0, 500.0)},
  };
  std::string bytes = plate + "BO\r\n";
  for (const Line& line : lines) bytes += std::string(line.text) + "\r\n";
  bytes += "EN\r\n";
  for (const bool drilling : {true, false}) {
    SCOPED_TRACE(drilling ? "hole sets" : "drawn");
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(bytes, drilling);
    std::vector<std::string> expected;
    if (!drilling) expected.push_back(Message(26, kDstvDrillingAsElements));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
      if (!lines[i].refusal.empty()) expected.push_back(Message(27 + static_cast<long>(i), lines[i].refusal.c_str()));
    }
    EXPECT_EQ(boxes_.Texts(), expected);
    if (drilling) {
      const std::vector<Element*> sets = Of(kSetKind);
      ASSERT_EQ(sets.size(), 1u);
      EXPECT_EQ(sets[0]->set.params.hole.round.diameter, 20);
      EXPECT_EQ(CountSetHoles(sets[0]), 1);
    } else {
      ASSERT_EQ(Of(kCircleKind).size(), 1u);
      EXPECT_EQ(Of(kCircleKind)[0]->circle.radius, 10);
    }
  }
}

// A hole is on the plate when it lies on the outline the file draws, its
// openings taken out, whatever the header's length and width say: a header
// whose width is the plate's thickness, a round flange with a bore, a
// triangle whose header rectangle holds a hole its outline does not. The
// holes are read as drawn, as hole sets and as drawn figures alike.
TEST_F(DstvImportTest, HolesAreJudgedByTheOutlineTheFileDraws) {
  struct Case {
    const char* fixture;
    long holesLine;  // BO
    std::vector<Point> kept;
    std::vector<std::string> refused;
  } cases[] = {
      {"thin_header_plate.nc1", 34, {{83.84, 167.62}, {204.38, 28.83}}, {}},
      {"round_flange.nc1", 35,
       {{116.85, 206.85}, {31.25, 144.66}, {63.95, 44.04}, {169.75, 44.04}, {202.45, 144.66}},
       {}},
      {"triangle_hole_off.nc1", 32,
       {{50, 50}, {150, 100}},
       {Message(35, FormatC(kDstvHoleOffOutlineFormat, 250.0, 150.0, 0.0, 300.0, 0.0, 200.0).c_str())}},
  };
  for (const Case& c : cases) {
    for (const bool drilling : {true, false}) {
      SCOPED_TRACE(std::string(c.fixture) + (drilling ? " as hole sets" : " drawn"));
      TearDown();
      boxes_ = testing::ScriptedMessageSink{};
      SetUp();
      ImportFixture(c.fixture, drilling);
      std::vector<std::string> expected = c.refused;
      if (!drilling) expected.insert(expected.begin(), Message(c.holesLine, kDstvDrillingAsElements));
      std::vector<Point> read;
      if (drilling) {
        for (Element* set : Of(kSetKind)) {
          for (int i = 1; i <= CountSetHoles(set); ++i) read.push_back(GetSetHole(set, i)->setElem.position);
        }
      } else {
        for (Element* circle : Of(kCircleKind)) {
          if (circle->circle.arc == 0) read.push_back(circle->circle.centre);
        }
      }
      EXPECT_EQ(boxes_.Texts(), expected);
      ASSERT_EQ(read.size(), c.kept.size());
      for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_NEAR(read[i].x, c.kept[i].x, 1e-9) << i;
        EXPECT_NEAR(read[i].y, c.kept[i].y, 1e-9) << i;
      }
    }
  }
}

// Where the holes stand in the file does not matter: holes read before the
// outline are judged by it once it is drawn, or at the end by the header's
// rectangle when none is; a hole in an opening is off the plate.
TEST_F(DstvImportTest, HolesBeforeTheOutlineAndInItsOpeningsAreJudgedByIt) {
  const std::string triangle = "AK\r\n  v 0 0 0\r\n  v 300 0 0\r\n  v 0 200 0\r\n  v 0 0 0\r\n";
  const std::string holes = "BO\r\n  v 50 50 18\r\n  v 250 150 18\r\n";
  // Header 300 x 200; the header's lines end at 25.
  const auto off = [](long line, double x, double y, double highX, double highY) {
    return Message(line, FormatC(kDstvHoleOffOutlineFormat, x, y, 0.0, highX, 0.0, highY).c_str());
  };
  struct Case {
    const char* name;
    std::string blocks;
    std::size_t kept;
    std::vector<std::string> said;
  } cases[] = {
      {"holes before the outline", holes + triangle, 1, {off(28, 250, 150, 300, 200)}},
      {"no outline: the header's rectangle", holes, 2, {}},
      {"a hole in the opening",
       "AK\r\n  v 0 0 0\r\n  v 300 0 0\r\n  v 300 200 0\r\n  v 0 200 0\r\n  v 0 0 0\r\n"
       "IK\r\n  v 100 50 0\r\n  v 200 50 0\r\n  v 200 150 0\r\n  v 100 150 0\r\n  v 100 50 0\r\n"
       "BO\r\n  v 50 50 18\r\n  v 150 100 18\r\n  v 100 100 18\r\n",
       2, {off(40, 150, 100, 300, 200)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(PlateFile("300", "200", "0", c.blocks), true);
    EXPECT_EQ(boxes_.Texts(), c.said);
    std::size_t kept = 0;
    for (Element* set : Of(kSetKind)) kept += static_cast<std::size_t>(CountSetHoles(set));
    EXPECT_EQ(kept, c.kept);
  }
}

// One hole listed twice (or within 0.01 mm) is one hole, said once the
// block ends with where it lies; a hole of another diameter at that place
// is said and kept.
TEST_F(DstvImportTest, HolesOfOneSizeAtOnePlaceAreOneAndOtherDiametersThereAreSaid) {
  ImportBytes(PlateFile("600", "300", "0",
                        "BO\r\n"
                        "  v   300.00s    50.00    14.00\r\n"
                        "  v   300.00s    50.00    14.00\r\n"
                        "  v   300.004s   50.005   14.00\r\n"
                        "  v   300.00s    50.00    18.00\r\n"
                        "  v   300.02s    50.00    14.00\r\n"
                        "  v   100.00s    50.00    14.00\r\n"),
              true);
  const auto sets = Of(kSetKind);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(CountSetHoles(sets[0]), 3) << "300 50, 300.02 50 and 100 50";
  EXPECT_EQ(CountSetHoles(sets[1]), 1);
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{"3 holes at X 300 Y 50 are one.\r\n"
                                     "Holes (hole 14 mm, through) and (hole 18 mm, through) lie at X 300 Y 50; "
                                     "both are kept."});
  EXPECT_EQ(boxes_.Captions(), std::vector<std::string>{"DSTV Import"});
}

// A plate whose 600 holes are each listed twice: the box names the first
// twenty places and counts the rest, where it had a line for each place
// and ran off the screen with its OK button.
TEST_F(DstvImportTest, ASummaryOfManyPlacesNamesTwentyAndCountsTheRest) {
  std::string holes = "BO\r\n";
  for (int i = 0; i < 600; ++i) {
    const std::string line = FormatC("  v %8.2fs %8.2f    14.00\r\n", 10.0 + (i % 30) * 20, 10.0 + (i / 30) * 20);
    holes += line + line;
  }
  ImportBytes(PlateFile("620", "420", "0", holes), true);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  const std::vector<std::string> lines = LinesOf(boxes_.Texts()[0]);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines.front(), "2 holes at X 10 Y 10 are one.");
  EXPECT_EQ(lines[19], "2 holes at X 390 Y 10 are one.");
  EXPECT_EQ(lines.back(), "and 580 more.");
  EXPECT_EQ(CountSetHoles(Of(kSetKind).at(0)), 600);
}

// Holes read from a generated BO block, and what reading them one by one
// against every set and hole before them makes of them: the sets in the
// order made, each hole's place, and the summary of each block.
struct HoleModel {
  struct Set {
    HoleSetParams params{};
    std::vector<Point> holes;
  };
  std::vector<Set> sets;
  std::vector<std::string> said;

  // Sizes within 0.0005 mm (or `within`), the same flags: holes of one size.
  static bool OneSize(const HoleSetParams& a, const HoleSetParams& b, double within = 0.0005) {
    const auto near = [&](float x, float y) { return std::fabs(static_cast<double>(x) - y) <= within; };
    if (a.holeKind != b.holeKind) return false;
    const auto& r = a.hole.round;
    const auto& q = b.hole.round;
    const auto& s = a.hole.slot;
    const auto& t = b.hole.slot;
    const auto& e = a.hole.rectangle;
    const auto& f = b.hole.rectangle;
    switch (a.holeKind) {
      case kRoundHole:
        return near(r.diameter, q.diameter) && near(r.countersinkDiameter, q.countersinkDiameter) &&
               near(r.countersinkDepth, q.countersinkDepth) && near(r.depth, q.depth) && r.tapped == q.tapped &&
               r.countersink == q.countersink && r.markOnly == q.markOnly;
      case kSlotHole:
        return near(s.centreDistance, t.centreDistance) && near(s.width, t.width) && near(s.angle, t.angle);
      default:
        return near(e.length, f.length) && near(e.height, f.height) && near(e.cornerSize, f.cornerSize) &&
               near(e.angle, f.angle) && e.cornerType == f.cornerType;
    }
  }
  static double Drilled(const HoleSetParams& p) {
    if (p.holeKind != kRoundHole || p.hole.round.markOnly != 0) return 0;
    return p.hole.round.diameter > 0 ? p.hole.round.diameter : p.hole.round.countersinkDiameter;
  }
  static bool OnePlace(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y) <= 0.01; }

  std::vector<std::pair<Point, int>> merged;
  struct Shared {
    Point at;
    std::string first, second;
  };
  std::vector<Shared> shared;

  void Add(const HoleSetParams& p, const Point& at) {
    Set* set = nullptr;
    for (Set& s : sets) {
      if (set == nullptr && OneSize(s.params, p)) set = &s;
    }
    if (set != nullptr) {
      for (const Point& hole : set->holes) {
        if (!OnePlace(hole, at)) continue;
        auto m = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return OnePlace(m.first, hole); });
        if (m == merged.end()) m = merged.insert(merged.end(), {hole, 1});
        ++m->second;
        return;
      }
    }
    const double d = Drilled(p);
    for (const Set& s : sets) {
      const double other = Drilled(s.params);
      if (d <= 0 || other <= 0 || std::fabs(other - d) <= 0.0005) continue;
      const auto hole = std::find_if(s.holes.begin(), s.holes.end(), [&](const Point& h) { return OnePlace(h, at); });
      if (hole != s.holes.end()) {
        shared.push_back({*hole, DescribeHole(s.params), DescribeHole(p)});
        break;
      }
    }
    if (set == nullptr) set = &sets.emplace_back(Set{p, {}});
    set->holes.push_back(at);
  }
  // Twenty places are named, the rest counted.
  void EndBlock() {
    std::vector<std::string> lines;
    for (const auto& [at, count] : merged) lines.push_back(FormatC(kDstvHolesMergedFormat, count, at.x, at.y));
    for (const Shared& p : shared) {
      lines.push_back(FormatC(kDstvHolesSharePlaceFormat, p.first.c_str(), p.second.c_str(), p.at.x, p.at.y));
    }
    merged.clear();
    shared.clear();
    if (lines.empty()) return;
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
    if (lines.size() > 20) text += FormatC("\r\nand %zu more.", lines.size() - 20);
    said.push_back(text);
  }
};

// The hole sets the import makes and what it says of holes made one or
// sharing a place are what reading each hole against every one before it
// makes: plates of holes crowded within and just beyond 0.01 mm of each
// other, across the borders of 0.01 and 0.02 mm cells, of sizes within and
// just beyond 0.0005 mm of each other (a hole between two sets joins the
// first made), of every kind, in one block or two; past twenty places the
// summary counts the rest.
TEST_F(DstvImportTest, HolesAreMadeOneAsReadingEachAgainstEveryHoleBeforeItMakesThem) {
  struct Kind {
    char type;
    const char* d;
    const char* depth;
    char shape;
    const char* length;
    const char* width;
    const char* angle;
  };
  const Kind kinds[] = {
      {' ', "14", "0", ' ', "0", "0", "0"},        {' ', "14.0003", "0", ' ', "0", "0", "0"},
      {' ', "14.0006", "0", ' ', "0", "0", "0"},   {' ', "14.0011", "0", ' ', "0", "0", "0"},
      {' ', "18", "0", ' ', "0", "0", "0"},        {'g', "14", "0", ' ', "0", "0", "0"},
      {'g', "12.0004", "0", ' ', "0", "0", "0"},   {'m', "0", "0", ' ', "0", "0", "0"},
      {'s', "14", "4", ' ', "0", "0", "0"},        {'s', "16.0004", "4.0006", ' ', "0", "0", "0"},
      {' ', "20", "0", 'l', "0.006", "0", "30"},   {' ', "20", "0", 'l', "0.006", "0", "30.0004"},
      {' ', "10", "0", 'l', "0.008", "0.004", "0"}, {' ', "0", "0", 'l', "0.008", "0.004", "45"},
  };
  const double jitters[] = {0, 0.004, -0.0049, 0.009, -0.009, 0.0101, 0.015, -0.02};
  std::mt19937_64 random(2026);
  int merges = 0, shares = 0, capped = 0;
  for (int plate = 0; plate < 40; ++plate) {
    SCOPED_TRACE(plate);
    const int placesCount = plate % 2 == 0 ? 8 : 40;
    std::vector<Point> places;
    std::uniform_int_distribution<int> cell(0, 300);
    for (int i = 0; i < placesCount; ++i) {
      // On the borders of 0.01 and 0.02 mm cells and between them, inside
      // the plate.
      places.push_back({100 + cell(random) * 0.01 + (i % 3) * 0.005, 100 + cell(random) * 0.01 + (i % 5) * 0.0025});
    }
    std::uniform_int_distribution<std::size_t> pickPlace(0, places.size() - 1);
    std::uniform_int_distribution<std::size_t> pickKind(0, plate % 4 == 0 ? std::size(kinds) - 1 : 4);
    std::uniform_int_distribution<std::size_t> pickJitter(0, std::size(jitters) - 1);
    std::string blocks;
    HoleModel model;
    for (int block = 0; block < 1 + plate % 2; ++block) {
      blocks += "BO\r\n";
      for (int i = 0; i < 150; ++i) {
        const Point base = places[pickPlace(random)];
        const std::string x = FormatC("%.4f", base.x + jitters[pickJitter(random)]);
        const std::string y = FormatC("%.4f", base.y + (i % 2 == 0 ? 0 : jitters[pickJitter(random)]));
        const Kind& k = kinds[pickKind(random)];
        blocks += FormatC("  v %12s%c%12s%c%10s %10s%c%10s %10s %10s\r\n", x.c_str(), 's', y.c_str(), k.type, k.d,
                          k.depth, k.shape, k.length, k.width, k.angle);
        // The hole as the file gives it, read back.
        const Point at{StrToDoubleC(x), StrToDoubleC(y)};
        const double d = StrToDoubleC(k.d), length = StrToDoubleC(k.length), width = StrToDoubleC(k.width);
        const double angle = StrToDoubleC(k.angle);
        HoleSetParams p{};
        p.setKind = kRandomSet;
        Point position = at;
        const double radians = DegreesToRadians(angle);
        const auto turned = [&](double u, double v) {
          return Point{at.x + u * std::cos(radians) - v * std::sin(radians),
                       at.y + u * std::sin(radians) + v * std::cos(radians)};
        };
        if (k.shape == 'l' && width == 0) {
          p.holeKind = kSlotHole;
          p.hole.slot = {static_cast<float>(length), static_cast<float>(d), static_cast<float>(angle), 0};
          position = turned(length / 2, 0);
        } else if (k.shape == 'l') {
          p.holeKind = kRectangleHole;
          p.hole.rectangle.length = static_cast<float>(length + d);
          p.hole.rectangle.height = static_cast<float>(width + d);
          p.hole.rectangle.cornerSize = static_cast<float>(d / 2);
          p.hole.rectangle.angle = static_cast<float>(angle);
          p.hole.rectangle.cornerType = d != 0 ? 1 : 0;
          position = turned(length / 2, width / 2);
        } else {
          p.holeKind = kRoundHole;
          auto& r = p.hole.round;
          // A countersink's bore is the diameter, its 90 degree cone as deep
          // as the depth.
          const double depth = StrToDoubleC(k.depth);
          r.diameter = k.type == 'm' ? 0.0f : static_cast<float>(d);
          r.countersinkDiameter = k.type == 's' ? static_cast<float>(d + 2 * depth) : 0.0f;
          r.countersinkDepth = k.type == 's' ? static_cast<float>(depth) : 0.0f;
          r.tapped = k.type == 'g';
          r.countersink = k.type == 's';
          r.markOnly = k.type == 'm';
        }
        model.Add(p, position);
      }
      model.EndBlock();
    }
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(PlateFile("600", "300", "0", blocks), true);

    const auto sets = Of(kSetKind);
    ASSERT_EQ(sets.size(), model.sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const HoleSetParams& got = sets[i]->set.params;
      const HoleSetParams& want = model.sets[i].params;
      EXPECT_TRUE(HoleModel::OneSize(got, want, 0.0)) << "set " << i;
      std::vector<Point> holes;
      for (const Element* h = sets[i]->set.first; h != nullptr; h = h->next) holes.push_back(h->setElem.position);
      ASSERT_EQ(holes.size(), model.sets[i].holes.size()) << "set " << i;
      for (std::size_t j = 0; j < holes.size(); ++j) {
        EXPECT_TRUE(holes[j].x == model.sets[i].holes[j].x && holes[j].y == model.sets[i].holes[j].y)
            << "set " << i << " hole " << j;
      }
    }
    EXPECT_TRUE(Of(kCircleKind).empty());
    EXPECT_TRUE(Of(kPointKind).empty());
    EXPECT_EQ(boxes_.Texts(), model.said);
    for (const std::string& text : model.said) {
      merges += text.find("are one.") != std::string::npos;
      shares += text.find("both are kept.") != std::string::npos;
      capped += text.find("\r\nand ") != std::string::npos;
    }
  }
  // Every road was taken.
  EXPECT_GT(merges, 10);
  EXPECT_GT(shares, 10);
  EXPECT_GT(capped, 5);
}

TEST_F(DstvImportTest, NumbersBeyondAnyPlateAreRefusedAtTheirLine) {
  const std::string huge = "1" + std::string(200, '0');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;
    std::size_t lines;  // of the outline
    std::size_t circles;
  } cases[] = {
      {"a width of 1e200", PlateFile("1000", huge, "0", ""), {Message(11, kDstvInvalidWidth)}, 0, 0},
      {"a length of two kilometres", PlateFile("2000000", "500", "0", ""), {Message(10, kDstvInvalidLength)}, 0, 0},
      {"a mitre that throws a corner kilometres away", PlateFile("1000", "500", "89.9999999", ""),
       {Message(26, kDstvValueOutOfRange)}, 0, 0},
      {"a hole of 1e39 among good ones",
       PlateFile("1000", "500", "0", "BO\r\n  v 10 20 " + ("1" + std::string(39, '0')) + "\r\n  v 50 50 10\r\n"),
       {Message(26, kDstvDrillingAsElements), Message(27, kDstvValueOutOfRange)}, 4, 1},
      {"a contour point far away",
       PlateFile("1000", "500", "0", "AK\r\n  v 0 0 0\r\n  v 0 " + huge + " 0\r\n  v 100 0 0\r\n"),
       {Message(28, kDstvValueOutOfRange)}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(c.bytes, false);
    EXPECT_EQ(boxes_.Texts(), c.messages);
    EXPECT_EQ(Of(kLineKind).size(), c.lines);
    EXPECT_EQ(Of(kCircleKind).size(), c.circles);
    for (Element* e = design_.first; e != nullptr; e = e->next) {
      if (e->kind == kLineKind) {
        EXPECT_TRUE(std::isfinite(e->line.start.x) && std::isfinite(e->line.end.y));
      }
    }
  }
}

TEST_F(DstvImportTest, DamagedInputIsReadSafely) {
  std::string bytes = "ST\r\n";
  // Header fields longer than their widths, a digit run no double holds,
  // bytes above 127.
  bytes += "  " + std::string(100, 'O') + "\r\n";
  bytes += "  " + std::string(100, 'D') + "\r\n  PPPPPPPPPP\r\n  QQQQQQQQQQ\r\n  GGGGGGGGGG\r\n";
  bytes += "  " + std::string(400, '9') + "\r\n";
  bytes += "  " + std::string(60, 'R') + "\r\n  B\r\n  1000\r\n  500\r\n";
  for (int i = 0; i < 10; ++i) bytes += "  0\r\n";
  bytes += "  \xE9\xFC" + std::string(200, 'T') + "\r\n  \r\n  \r\n  \r\n";
  bytes += "SI\r\n  v 10 20 0 5 " + std::string(100, 'X') + "\r\n";
  bytes += "PU\r\n";
  for (int i = 0; i < 40000; ++i) bytes += "  v " + std::string(30, '1') + " 2 0\r\n";
  // No EN.
  ImportBytes(bytes, true);
  ASSERT_GE(Of(kTextKind).size(), 2u);
  // The header's fields were cut to their widths; the quantity's digits
  // (cut with the line at 255 characters) saturate the count.
  const std::string header = Of(kTextKind)[0]->text;
  EXPECT_NE(header.find("Job Number: " + std::string(12, 'O') + "   "), std::string::npos);
  EXPECT_NE(header.find("Quantity: 2147483647"), std::string::npos);
  EXPECT_EQ(Of(kTextKind)[1]->text.size(), 72u);
  EXPECT_EQ(Of(kTextKind).back()->text, std::string(40, 'X'));
}

TEST(DstvLines, BlanksAndTabsAroundFields) {
  struct Case {
    const char* line;
    bool inHeader;
    DstvLineClass lineClass;
    DstvBlock block;
    const char* rest;
  };
  const Case cases[] = {
      // The layout the format describes reads as it always did.
      {"  ORDER1", true, DstvLineClass::Data, kDstvNoBlock, "ORDER1"},
      {"   X", true, DstvLineClass::Data, kDstvNoBlock, " X"},
      {"  EN", true, DstvLineClass::Data, kDstvNoBlock, "EN"},
      {"AK", false, DstvLineClass::Block, kDstvOuter, ""},
      {"ZZ", false, DstvLineClass::Unknown, kDstvNoBlock, ""},
      {"ENDE", false, DstvLineClass::Block, kDstvEnd, ""},
      {"XYZ", false, DstvLineClass::Unknown, kDstvNoBlock, ""},
      // Block codes with blanks or tabs around them.
      {" AK", false, DstvLineClass::Block, kDstvOuter, ""},
      {"\tBO\t", false, DstvLineClass::Block, kDstvHoles, ""},
      {"  EN", false, DstvLineClass::Block, kDstvEnd, ""},
      {"EN  ", true, DstvLineClass::Block, kDstvEnd, ""},
      {"\tKA", false, DstvLineClass::Unknown, kDstvNoBlock, ""},
      // Header fields flush left or after a tab, whatever they start with.
      {"ST37-2", true, DstvLineClass::Data, kDstvNoBlock, "ST37-2"},
      {"EN 10025", true, DstvLineClass::Data, kDstvNoBlock, "EN 10025"},
      {"B", true, DstvLineClass::Data, kDstvNoBlock, "B"},
      {"\tPL10*200", true, DstvLineClass::Data, kDstvNoBlock, "PL10*200"},
      {"  \t400.00", true, DstvLineClass::Data, kDstvNoBlock, "400.00"},
      {"\t", true, DstvLineClass::Data, kDstvNoBlock, ""},
      // Data lines of the blocks flush left or after one blank or a tab.
      {"v 10.00u 20.00 0.00", false, DstvLineClass::Data, kDstvNoBlock, "v 10.00u 20.00 0.00"},
      {" v 10.00", false, DstvLineClass::Data, kDstvNoBlock, "v 10.00"},
      {"\tv\t10.00", false, DstvLineClass::Data, kDstvNoBlock, "v\t10.00"},
      {"-5.00 10.00", false, DstvLineClass::Data, kDstvNoBlock, "-5.00 10.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.line)));
    const ClassifiedDstvLine classified = ClassifyDstvLine(c.line, c.inHeader);
    EXPECT_EQ(classified.lineClass, c.lineClass);
    EXPECT_EQ(classified.block, c.block);
    if (c.lineClass == DstvLineClass::Data) {
      EXPECT_EQ(classified.rest, c.rest);
    }
  }
  // Tabs part fields as blanks do.
  const DstvFields tabs = ParseDstvFields("v\t100.00u\t\t0.00\t-20.00", false);
  const DstvFields blanks = ParseDstvFields("v   100.00u     0.00   -20.00", false);
  ASSERT_EQ(tabs.count, blanks.count);
  for (int i = 0; i < tabs.count; ++i) {
    EXPECT_EQ(tabs.flags[i], blanks.flags[i]) << i;
    EXPECT_EQ(tabs.values[i], blanks.values[i]) << i;
  }
  // A line without a view letter starts with its first number.
  const DstvFields bare = ParseDstvFields("-100.00u 50.00", false);
  ASSERT_EQ(bare.count, 2);
  EXPECT_EQ(bare.flags[0], ' ');
  EXPECT_DOUBLE_EQ(bare.values[0], -100.0);
  EXPECT_EQ(bare.flags[1], 'u');
  EXPECT_DOUBLE_EQ(bare.values[1], 50.0);
  const DstvFields text = ParseDstvFields("v\t10\t20\t0\t5\tPOS12\t", true);
  EXPECT_EQ(text.flags[4], ' ');
  EXPECT_EQ(text.text, "POS12");
}

// What an import made and said: the design file's bytes and the boxes.
struct DstvOutcome {
  std::string bytes;
  std::vector<std::string> messages;
};

class DstvLayoutTest : public DstvImportTest {
 protected:
  DstvOutcome Outcome(const std::string& fixture, bool drilling) {
    return OutcomeOf(testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/" + fixture)), drilling);
  }
  // Layouts of one plate put its holes on other lines: the file line each
  // hole keeps is left out of the design compared unless `keepLines`.
  DstvOutcome OutcomeOf(const std::string& bytes, bool drilling, bool keepLines = false) {
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(bytes, drilling);
    if (!keepLines) {
      for (Element* set : Of(kSetKind)) {
        for (Element* hole = set->set.first; hole != nullptr; hole = hole->next) hole->setElem.sourceLine = 0;
      }
    }
    return {BuildDesignFileBytes(design_, ViewWindow{}), boxes_.Texts()};
  }
};

// A plate reads alike whatever its lines end with: CR LF, LF or CR alone,
// CR CR LF or LF CR as a file converted twice has them, or mixed as a file
// edited on several systems mixes them. Read with the
// first line end as the only one, a body or a tail in LF after a header in
// CR LF was one line, cut short, and the plate's contours and holes were
// gone without a word.
TEST_F(DstvLayoutTest, APlateReadsAlikeWhateverItsLinesEndWith) {
  struct Case {
    const char* fixture;  // a header in CR LF, the rest in LF
    bool drilling;
    std::size_t profiles, lines, circles, sets;
    std::vector<std::string> messages;
  } cases[] = {
      {"mixed_line_ends.nc1", false, 2, 9, 7, 0, {Message(39, kDstvDrillingAsElements)}},
      {"lf_tail.nc1", true, 1, 4, 0, 1,
       {Message(36, kDstvTopBottomView), Message(37, kDstvTopBottomView), Message(38, kDstvTopBottomView),
        Message(39, kDstvTopBottomView)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string file = testing::ReadFileBytes(testing::TestDataPath(std::string("design/exchange/dstv/") + c.fixture));
    const std::vector<std::string> lines = testing::LinesOf(file);
    const DstvOutcome crLf = OutcomeOf(testing::Joined(lines, {"\r\n"}), c.drilling);
    EXPECT_EQ(Of(kProfileKind).size(), c.profiles);
    EXPECT_EQ(Of(kLineKind).size(), c.lines);
    EXPECT_EQ(Of(kCircleKind).size(), c.circles);
    EXPECT_EQ(Of(kSetKind).size(), c.sets);
    EXPECT_EQ(crLf.messages, c.messages);
    // CR CR LF and LF CR: a file converted twice.
    const std::pair<const char*, std::string> variants[] = {
        {"as the file has them", file},          {"LF", testing::Joined(lines, {"\n"})},
        {"CR", testing::Joined(lines, {"\r"})},  {"CR CR LF", testing::Joined(lines, {"\r\r\n"})},
        {"LF CR", testing::Joined(lines, {"\n\r"})}};
    for (const auto& [ends, bytes] : variants) {
      SCOPED_TRACE(ends);
      const DstvOutcome outcome = OutcomeOf(bytes, c.drilling);
      EXPECT_TRUE(outcome.bytes == crLf.bytes);
      EXPECT_EQ(outcome.messages, crLf.messages);
    }
  }
}

std::vector<std::string> WithoutLineNumbers(std::vector<std::string> messages) {
  for (std::string& m : messages) m.erase(0, m.find(",\r\n"));
  return messages;
}

// A blank line is no data line, wherever it stands: files of one detailing
// program end each block with an empty line, others with blanks or a tab.
// The plate reads as it does without them, and nothing is said: no hole of
// size 0 at the plate's corner after a hole block, no word about marking
// after a text block.
TEST_F(DstvLayoutTest, ABlankLineMakesNothingAndSaysNothing) {
  const std::vector<std::string> lines =
      testing::LinesOf(testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/hole_sets.nc1")));
  for (bool drilling : {true, false}) {
    SCOPED_TRACE(drilling ? "hole sets" : "drawn holes");
    const DstvOutcome plain = OutcomeOf(testing::Joined(lines, {"\r\n"}), drilling);
    const std::size_t sets = Of(kSetKind).size();
    const std::size_t circles = Of(kCircleKind).size();
    const std::size_t points = Of(kPointKind).size();
    const std::size_t texts = Of(kTextKind).size();
    for (const char* blank : {"", "  ", "\t", " \t "}) {
      SCOPED_TRACE(FormatC("blank line \"%s\"", blank));
      // After the header's 24 fields and before and after every block line.
      std::vector<std::string> spaced;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool blockLine = !lines[i].empty() && lines[i][0] >= 'A' && lines[i][0] <= 'Z';
        if (blockLine && i > 1) spaced.push_back(blank);
        spaced.push_back(lines[i]);
        if (blockLine && lines[i] != "ST") spaced.push_back(blank);
      }
      spaced.push_back(blank);
      // The same elements and words; only the line numbers move.
      const DstvOutcome outcome = OutcomeOf(testing::Joined(spaced, {"\r\n"}), drilling);
      EXPECT_EQ(WithoutLineNumbers(outcome.messages), WithoutLineNumbers(plain.messages));
      EXPECT_EQ(Of(kSetKind).size(), sets);
      EXPECT_EQ(Of(kCircleKind).size(), circles);
      EXPECT_EQ(Of(kPointKind).size(), points);
      EXPECT_EQ(Of(kTextKind).size(), texts);
      for (const Element* set : Of(kSetKind)) EXPECT_NE(DescribeHole(set->set.params), "hole 0 mm, through");
    }
  }
}

// Each hole keeps what its line says beyond a round through hole: the
// blind depth, the thread, the countersink's bore and cone, and the line
// it came from, through a save and a load of the design. A hole as deep as
// the plate goes through it; a line that cannot be made as it says is
// refused at its line.
TEST_F(DstvLayoutTest, HolesKeepTheirDepthThreadCountersinkAndLine) {
  std::vector<std::string> lines =
      testing::LinesOf(testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/hole_sets.nc1")));
  const auto bo = std::find(lines.begin(), lines.end(), "BO");
  ASSERT_NE(bo, lines.end());
  const int first = static_cast<int>(bo - lines.begin()) + 2;  // the 1-based line after BO
  lines.erase(bo + 1, std::find(lines.begin(), lines.end(), "SI"));
  const std::vector<std::string> holes = {
      "  v   100.00s    50.00    20.00     8.00",          // blind, 8 deep in the 10 mm plate
      "  v   200.00s    50.00g   17.50     6.00",          // a thread, 6 deep
      "  v   300.00s    50.00    20.00    10.00",          // as deep as the plate: through
      "  v   250.00o   240.00s   24.00     6.00",          // countersunk
      "  v   400.00s    50.00s   24.00     0.00",          // a countersink of no depth
      "  v   500.00s    50.00    18.00     5.00l    22.00     0.00     0.00",  // a blind slot
      "  v   600.00s    50.00    20.00    -1.00",          // a negative depth
  };
  lines.insert(std::find(lines.begin(), lines.end(), "SI"), holes.begin(), holes.end());
  const DstvOutcome outcome = OutcomeOf(testing::Joined(lines, {"\r\n"}), true, true);
  EXPECT_EQ(outcome.messages, (std::vector<std::string>{Message(first + 4, kDstvCountersinkNoDepth),
                                                        Message(first + 5, kDstvBlindSlot),
                                                        Message(first + 6, kDstvValueOutOfRange)}));
  DesignDatabase reloaded;
  ProgramContext program;
  ASSERT_EQ(Reload(outcome.bytes, reloaded, program), "");
  std::vector<const Element*> sets;
  for (const Element* e = reloaded.first; e != nullptr; e = e->next) {
    if (e->kind == kSetKind) sets.push_back(e);
  }
  ASSERT_EQ(sets.size(), 4u);
  struct Want {
    float diameter, depth;
    int tapped, countersink;
    float countersinkDiameter, countersinkDepth;
    int line;
    const char* said;
  } want[] = {
      {20, 8, 0, 0, 0, 0, first, "hole 20 mm, 8 mm deep"},
      {17.5f, 6, 1, 0, 0, 0, first + 1, "threaded hole 17.5 mm, 6 mm deep"},
      {20, 0, 0, 0, 0, 0, first + 2, "hole 20 mm, through"},
      {24, 0, 0, 1, 36, 6, first + 3, "countersunk hole 24 mm, through, countersink 36 mm x 6 mm deep"},
  };
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(want[i].said);
    const auto& r = sets[i]->set.params.hole.round;
    EXPECT_EQ(r.diameter, want[i].diameter);
    EXPECT_EQ(r.depth, want[i].depth);
    EXPECT_EQ(r.tapped, want[i].tapped);
    EXPECT_EQ(r.countersink, want[i].countersink);
    EXPECT_EQ(r.countersinkDiameter, want[i].countersinkDiameter);
    EXPECT_EQ(r.countersinkDepth, want[i].countersinkDepth);
    EXPECT_EQ(DescribeHole(sets[i]->set.params), want[i].said);
    ASSERT_EQ(CountSetHoles(sets[i]), 1);
    EXPECT_EQ(GetSetHole(sets[i], 1)->setElem.sourceLine, want[i].line);
  }
  DestroyDesign(reloaded);
}

// A line longer than the reader takes is read in part, and data that no
// block takes is passed over: each is said at its line. Blank lines say
// nothing.
TEST_F(DstvLayoutTest, ALineReadInPartAndDataOutsideABlockAreSaid) {
  std::vector<std::string> lines = testing::LinesOf(testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/plate_ak.nc1")));
  ASSERT_EQ(lines.size(), 35u);
  ASSERT_EQ(lines[33], "  v     50.00u     50.00     22.00");
  lines[33] += std::string(300, ' ') + "u";  // the hole, padded past the reader
  lines.insert(lines.end(), {"", "   ", "  v 10.00u 20.00 5.00"});
  const DstvOutcome outcome = OutcomeOf(testing::Joined(lines, {"\r\n"}), false);
  EXPECT_EQ(Of(kCircleKind).size(), 1u) << "the hole is read from what fits";
  EXPECT_EQ(outcome.messages, (std::vector<std::string>{Message(33, kDstvDrillingAsElements), Message(34, kDstvLineTooLong),
                                                        Message(38, kDstvDataOutsideBlock)}));
}

TEST_F(DstvLayoutTest, FieldsFlushLeftOrPartedByTabsReadAsTheFormatsOwnLayout) {
  for (bool drilling : {true, false}) {
    SCOPED_TRACE(drilling ? "hole sets" : "drawn holes");
    const DstvOutcome twoBlanks = Outcome("plate_ak.nc1", drilling);
    EXPECT_EQ(twoBlanks.messages,
              drilling ? std::vector<std::string>{} : std::vector<std::string>{Message(33, kDstvDrillingAsElements)});
    for (const char* fixture : {"flush_left.nc1", "tab_fields.nc1"}) {
      SCOPED_TRACE(fixture);
      const DstvOutcome other = Outcome(fixture, drilling);
      EXPECT_EQ(other.messages, twoBlanks.messages);
      EXPECT_EQ(other.bytes, twoBlanks.bytes);
    }
  }
  // What the twins read: a closed outline of four lines with the header
  // below it.
  Outcome("tab_fields.nc1", true);
  const auto profiles = Of(kProfileKind);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0]->profile.flags & 1, 1) << "closed";
  EXPECT_EQ(profiles[0]->profile.count, 4);
  const auto lines = Of(kLineKind);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_DOUBLE_EQ(lines[1]->line.start.x, 400.0);
  EXPECT_DOUBLE_EQ(lines[2]->line.start.y, 200.0);
  ASSERT_FALSE(Of(kTextKind).empty());
  EXPECT_NE(Of(kTextKind)[0]->text.find("Job Number: ORDER1   Drawing Number: DRAW12"), std::string::npos);
  EXPECT_EQ(Of(kSetKind).size(), 1u);
}

TEST_F(DstvLayoutTest, EveryProfileButAPlateIsRefusedHoweverItsHeaderIsWritten) {
  struct Case {
    const char* fixture;
    long line;  // of the profile code
  } cases[] = {{"beam_u.nc1", 9}, {"beam_i.nc1", 9}, {"beam_m.nc1", 9}, {"profile_i.nc1", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const DstvOutcome outcome = Outcome(c.fixture, true);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(c.line, kDstvInvalidProfile)});
    EXPECT_EQ(design_.first, nullptr);
  }
}

// Marking and engraving, punch marks and countersinks belong on the front
// view: each block met in another view says so at its line.
TEST_F(DstvImportTest, MarkingInAnotherViewThanTheFrontIsReported) {
  const std::string plate = testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/plate_ak.nc1"));
  const std::string head = plate.substr(0, plate.find("BO\r\n"));
  const long after = static_cast<long>(std::count(head.begin(), head.end(), '\n'));
  struct Case {
    const char* what;
    const char* block;
    std::vector<std::string> messages;
    long holes;  // the line of its BO block after the contour, 0: none
  } cases[] = {
      {"line marking", "PU\r\n  h     10.00u     10.00      0.00\r\n  h     50.00u     10.00      0.00\r\n",
       {Message(after + 2, kDstvMarkingFront), Message(after + 3, kDstvMarkingFront)}, 0},
      {"engraving", "KO\r\n  h     10.00u     10.00      0.00\r\n        50.00u     10.00      0.00\r\n",
       {Message(after + 2, kDstvEngravingFront)}, 0},
      {"a punch mark", "BO\r\n  h     60.00u     60.00m     0.00\r\n", {Message(after + 2, kDstvPunchFront)}, 1},
      {"a countersink", "BO\r\n  h     60.00u     60.00s    12.00     3.00\r\n",
       {Message(after + 2, kDstvCountersinkFront)}, 1},
      {"all on the front",
       "PU\r\n  v     10.00u     10.00      0.00\r\n  v     50.00u     10.00      0.00\r\n"
       "BO\r\n  v     60.00u     60.00m     0.00\r\n  v     60.00u     60.00s    12.00     3.00\r\n",
       {}, 4},
  };
  for (bool drilling : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (drilling ? " as a hole set" : " drawn"));
      TearDown();
      boxes_ = testing::ScriptedMessageSink{};
      SetUp();
      ImportBytes(head + c.block + "EN\r\n", drilling);
      std::vector<std::string> expected = c.messages;
      if (!drilling && c.holes != 0) {
        expected.insert(expected.begin(), Message(after + c.holes, kDstvDrillingAsElements));
      }
      EXPECT_EQ(boxes_.Texts(), expected);
    }
  }
}

// A detailing program writes the profile code after more blanks than the
// other fields: it is a plate all the same.
TEST_F(DstvImportTest, AProfileCodeIsReadWhateverBlanksPrecedeIt) {
  const std::string plate = testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/plate.nc1"));
  const std::size_t code = plate.find("\r\n  B\r\n");
  ASSERT_NE(code, std::string::npos);
  for (const char* written : {"   B", "\t  B", "     B  "}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(written)));
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(plate.substr(0, code + 2) + written + plate.substr(code + 5), true);
    EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
    EXPECT_EQ(Of(kProfileKind).size(), 1u);
  }
}

TEST_F(DstvLayoutTest, AHeaderCutShortIsCheckedAsIfItsMissingFieldsWereEmpty) {
  struct Case {
    const char* name;
    int lines;  // header lines before the contour
    std::vector<std::string> messages;
  } cases[] = {
      {"up to the material", 5, {Message(7, kDstvHeaderLength), Message(7, kDstvInvalidProfile)}},
      {"up to the profile code", 8, {Message(10, kDstvHeaderLength), Message(10, kDstvInvalidLength)}},
      {"up to the length", 9, {Message(11, kDstvHeaderLength), Message(11, kDstvInvalidWidth)}},
  };
  const char* fields[] = {"O1", "D1", "P1", "N1", "S235", "1", "FL10", "B", "1000"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "ST\r\n";
    for (int i = 0; i < c.lines; ++i) bytes += std::string("  ") + fields[i] + "\r\n";
    bytes += "AK\r\n  v 0 0 0\r\n  v 100 0 0\r\n  v 0 0 0\r\nEN\r\n";
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(bytes, true);
    EXPECT_EQ(boxes_.Texts(), c.messages);
    EXPECT_EQ(design_.first, nullptr);
  }
}

TEST_F(DstvLayoutTest, ARearViewThatRepeatsTheFrontViewIsLeftOut) {
  const DstvOutcome front = Outcome("plate_ak.nc1", true);
  const DstvOutcome both = Outcome("rear_view_repeat.nc1", true);
  // Left out with the message of the other views a plate does not have, at
  // the rear view's first point.
  EXPECT_EQ(both.messages, std::vector<std::string>{Message(34, kDstvTopBottomView)});
  EXPECT_EQ(both.bytes, front.bytes);
  EXPECT_EQ(Of(kProfileKind).size(), 1u);
  EXPECT_EQ(Of(kLineKind).size(), 4u);

  // A rear view of its own, and an inner contour that repeats an outer
  // one, are kept.
  const std::string header = PlateFile("1000", "500", "0", "");
  const std::string square = "  v 0 0 0\r\n  v 100 0 0\r\n  v 100 100 0\r\n  v 0 0 0\r\n";
  std::string rearOwn = square;
  rearOwn.replace(rearOwn.find("100 100"), 7, "100 50 ");
  for (const auto& [name, blocks] : std::vector<std::pair<std::string, std::string>>{
           {"rear view of its own", "AK\r\n" + square + "AK\r\n" + std::string(rearOwn).replace(2, 1, "h")},
           {"inner repeats outer", "AK\r\n" + square + "IK\r\n" + std::string(square).replace(2, 1, "h")},
       }) {
    SCOPED_TRACE(name);
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(header.substr(0, header.size() - 4) + blocks + "EN\r\n", true);
    EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts()[0];
    EXPECT_EQ(Of(kProfileKind).size(), 2u);
  }
}

TEST_F(DstvLayoutTest, AHeaderOfTwentyFourFieldsIsWholeThoughOneStartsLikeAComment) {
  // The fixture's first text field is "**HOT DIP GALVANISED**".
  const std::string fixture = testing::ReadFileBytes(testing::TestDataPath("design/exchange/dstv/header_24.nc1"));
  const std::string starred = "**HOT DIP GALVANISED**\r\n";
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string bytes = fixture;
    return bytes.replace(bytes.find(from), from.size(), to);
  };
  // The same in bytes already edited.
  auto editedIn = [](std::string bytes, const std::string& from, const std::string& to) {
    return bytes.replace(bytes.find(from), from.size(), to);
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;
    const char* firstText;  // the header's first text field as made
  } cases[] = {
      {"a field that starts with **", fixture, {}, "**HOT DIP GALVANISED**"},
      {"the same field after two blanks", edited(starred, "  HOT DIP GALVANISED\r\n"), {}, "HOT DIP GALVANISED"},
      {"a comment before the first field", edited("ST\r\n", "ST\r\n** written by hand\r\n"), {},
       "**HOT DIP GALVANISED**"},
      // Other counts are still reported.
      {"23 fields", edited(starred, ""), {Message(25, kDstvHeaderLength)}, nullptr},
      {"25 fields", editedIn(edited(starred, "  HOT DIP GALVANISED\r\n  EXTRA\r\n"), "  \r\nAK", "  LAST\r\nAK"),
       {Message(26, kDstvExtraHeader), Message(27, kDstvHeaderLength)}, nullptr},
      // A blank line after the 24 fields is no field.
      {"24 fields and a blank line", edited(starred, "  HOT DIP GALVANISED\r\n  EXTRA\r\n"), {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(c.bytes, true);
    EXPECT_EQ(boxes_.Texts(), c.messages);
    EXPECT_EQ(Of(kProfileKind).size(), 1u);
    const auto texts = Of(kTextKind);
    ASSERT_GE(texts.size(), 1u);
    EXPECT_NE(texts[0]->text.find("Length: 400.00mm   Width: 200.00mm"), std::string::npos);
    if (c.firstText != nullptr) {
      ASSERT_GE(texts.size(), 2u);
      EXPECT_EQ(texts[1]->text, c.firstText);
    }
  }
  EXPECT_EQ(Outcome("header_23.nc1", true).messages, std::vector<std::string>{Message(25, kDstvHeaderLength)});
}

TEST_F(DstvLayoutTest, AWorkpieceBeyondAnyPlateIsRefusedWhateverItsLayout) {
  const std::string huge = "1" + std::string(300, '0');
  for (const std::string& indent : {std::string("  "), std::string(), std::string("\t")}) {
    SCOPED_TRACE(::testing::PrintToString(indent));
    std::string bytes = "ST\r\n";
    const std::string fields[] = {"O1", "D1", "P1", "N1", "S235", "1", "FL10", "B", huge, "500"};
    for (const std::string& f : fields) bytes += indent + f + "\r\n";
    for (int i = 0; i < 14; ++i) bytes += indent + "0\r\n";
    bytes += "EN\r\n";
    TearDown();
    boxes_ = testing::ScriptedMessageSink{};
    SetUp();
    ImportBytes(bytes, true);
    // Read in part, the length is still beyond any plate.
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{Message(10, kDstvLineTooLong), Message(10, kDstvInvalidLength)}));
    EXPECT_EQ(design_.first, nullptr);
  }
}

}  // namespace
}  // namespace korv
