#include "common/tests/support/sink_fakes.h"
#include "design/exchange/essi_importer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "design/tests/exchange/line_ends.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

// What an import made, one element a line, in list order.
std::vector<std::string> Describe(const DesignDatabase& design) {
  std::vector<std::string> out;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kPointKind) {
      out.push_back(FormatC("POINT %.3f %.3f", e->point.position.x, e->point.position.y));
    } else if (e->kind == kLineKind) {
      const LineData& l = e->line;
      out.push_back(FormatC("LINE %.3f %.3f %.3f %.3f", l.start.x, l.start.y, l.end.x, l.end.y));
    } else if (e->kind == kCircleKind && e->circle.arc == 0) {
      const CircleData& c = e->circle;
      out.push_back(FormatC("CIRCLE %.3f %.3f %.3f", c.centre.x, c.centre.y, c.radius));
    } else if (e->kind == kCircleKind) {
      const CircleData& c = e->circle;
      out.push_back(FormatC("ARC %.3f %.3f %.3f %.3f %.3f %.3f %.3f", c.centre.x, c.centre.y, c.radius, c.start.x,
                            c.start.y, c.end.x, c.end.y));
    } else {
      out.push_back(FormatC("KIND %d", e->kind));
    }
  }
  return out;
}

// Cancels once it has been asked for progress `cancelAfter` times.
class CountingProgress : public ImportProgress {
 public:
  explicit CountingProgress(int cancelAfter) : cancelAfter_(cancelAfter) {}
  void Open(HWND, const char* text) override { opened = text; }
  void Update(int percent) override {
    percents.push_back(percent);
    if (static_cast<int>(percents.size()) >= cancelAfter_) cancelled_ = true;
  }
  bool Cancelled() const override { return cancelled_; }
  void Close() override { ++closed; }
  std::string opened;
  std::vector<int> percents;
  int closed = 0;

 private:
  int cancelAfter_;
  bool cancelled_ = false;
};

// What an import made and the boxes it showed ("caption: text").
struct EssiOutcome {
  std::vector<std::string> made;
  std::vector<std::string> said;
};

class EssiImportTest : public ::testing::Test {
 protected:
  std::vector<std::string> Import(const std::vector<std::string>& lines, ImportProgress* progress = nullptr) {
    return ImportBytes(testing::Joined(lines, {"\r\n"}), progress);
  }
  std::vector<std::string> ImportBytes(const std::string& bytes, ImportProgress* progress = nullptr) {
    testing::WriteFileBytes(dir_ / "in.tap", bytes);
    TextFile file;
    EXPECT_EQ(OpenTextFileHost(file, dir_ / "in.tap", kOpenRead), FileCause::None);
    EssiImporter importer(&file, progress);
    EXPECT_EQ(importer.Import(nullptr, design_), 1);
    return Describe(design_);
  }
  // The import into a new design whose boxes are kept.
  EssiOutcome ImportSaying(const std::string& bytes) {
    testing::ScriptedMessageSink boxes;
    ProgramContext program;
    program.messages = &boxes;
    DestroyDesign(design_);
    ConstructDesign(design_, &program);
    EssiOutcome outcome{ImportBytes(bytes), boxes.CaptionsAndTexts(": ")};
    DestroyDesign(design_);
    ConstructDesign(design_);
    return outcome;
  }
  // A tape as lines, what the import is to make of it and the boxes it is
  // to show.
  struct SaidCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> made;
    std::vector<std::string> said;
  };
  void ExpectEach(const std::vector<SaidCase>& cases) {
    for (const SaidCase& c : cases) {
      SCOPED_TRACE(c.what);
      const EssiOutcome outcome = ImportSaying(testing::Joined(c.lines, {"\r\n"}));
      EXPECT_EQ(outcome.made, c.made);
      EXPECT_EQ(outcome.said, c.said);
    }
  }
  testing::TempDir dir_;
  DesignDatabase design_;
};

TEST_F(EssiImportTest, MovesBecomeGeometry) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> made;
  };
  const std::vector<Case> cases = {
      // A tape that cuts at once cuts its first move from the origin, as
      // the viewer draws it.
      {"incremental", {"91", "7", "+1000+0", "+0+500", "8"},
       {"LINE 0.000 0.000 100.000 0.000", "LINE 100.000 0.000 100.000 50.000"}},
      {"the first move made with the tool off places it", {"91", "+1000+0", "7", "+0+500", "8"},
       {"LINE 100.000 0.000 100.000 50.000"}},
      {"absolute", {"90", "7", "+0+0", "+1000+500"}, {"LINE 0.000 0.000 100.000 50.000"}},
      {"incremental is the default", {"7", "+0+0", "+100+0", "+100+0"},
       {"LINE 0.000 0.000 10.000 0.000", "LINE 10.000 0.000 20.000 0.000"}},
      {"rapid moves make nothing", {"7", "5", "+0+0", "+100+0", "6", "+100+0", "111", "+100+0"},
       {"LINE 10.000 0.000 20.000 0.000"}},
      // The tool is on after 7, 53, 9, 13 or 110, as the tape viewer draws it:
      // 6 ends a rapid traverse and starts nothing.
      {"6 alone starts no tool", {"5", "+0+0", "6", "+100+0", "110", "+100+0"}, {"LINE 10.000 0.000 20.000 0.000"}},
      {"53 and 54 as 7 and 8", {"53", "+0+0", "+100+0", "54", "+100+0"}, {"LINE 0.000 0.000 10.000 0.000"}},
      {"13 and 10 as 110 and 111", {"13", "+0+0", "+100+0", "10", "+100+0"}, {"LINE 0.000 0.000 10.000 0.000"}},
      {"a marked point starts the marker", {"+0+0", "9", "+100+0"},
       {"POINT 0.000 0.000", "LINE 0.000 0.000 10.000 0.000"}},
      {"81 and 82 as 90 and 91", {"81", "7", "+0+0", "+1000+0", "+2000+0", "82", "+1000+0"},
       {"LINE 0.000 0.000 100.000 0.000", "LINE 100.000 0.000 200.000 0.000", "LINE 200.000 0.000 300.000 0.000"}},
      {"inch", {"70", "7", "+0+0", "+100+0"}, {"LINE 0.000 0.000 25.400 0.000"}},
      {"a program name is no code", {"3", "90", "4", "7", "+1000+0", "+1000+0"},
       {"LINE 0.000 0.000 100.000 0.000", "LINE 100.000 0.000 200.000 0.000"}},
      {"a program name is no move", {"3", "+500+500", "4", "7", "+0+0", "+1000+0"}, {"LINE 0.000 0.000 100.000 0.000"}},
      {"code 9 with no move marks the origin", {"9"}, {"POINT 0.000 0.000"}},
      {"code 9 marks the current point", {"+100+200", "+50+0", "9"}, {"POINT 15.000 20.000"}},
      // Arcs: centre given from the start, sign of the fifth number the
      // direction (+ counter-clockwise).
      {"full circle", {"7", "+0+0+500+0+"}, {"CIRCLE 50.000 0.000 50.000"}},
      {"counter-clockwise arc", {"7", "+1000+1000+0+1000+1"},
       {"ARC 0.000 100.000 100.000 0.000 0.000 100.000 100.000"}},
      // Made as the counter-clockwise arc from its end back to its start.
      {"clockwise arc", {"7", "+0+0", "+1000+1000+1000+0-1", "+100+0"},
       {"ARC 100.000 0.000 100.000 100.000 100.000 0.000 0.000", "LINE 100.000 100.000 110.000 100.000"}},
      // In absolute mode the centre is absolute, in incremental mode from
      // the start, full circles too.
      {"absolute arc, absolute centre", {"90", "5", "+1000+0", "7", "+2000+1000+1000+1000+"},
       {"ARC 100.000 100.000 100.000 100.000 0.000 200.000 100.000"}},
      {"incremental arc, centre from the start", {"91", "5", "+1000+0", "7", "+1000+1000+0+1000+"},
       {"ARC 100.000 100.000 100.000 100.000 0.000 200.000 100.000"}},
      {"absolute full circle", {"90", "5", "+1000+0", "7", "+1000+0+1000+1000+"}, {"CIRCLE 100.000 100.000 100.000"}},
      {"four numbers: a clockwise arc", {"7", "+0+0", "+1000+1000+1000+0"},
       {"ARC 100.000 0.000 100.000 100.000 100.000 0.000 0.000"}},
      // Blanks mean nothing, as the tape viewer reads them.
      {"a blank between numbers", {"7", "+0+0", "+1000 +500"}, {"LINE 0.000 0.000 100.000 50.000"}},
      {"blanks at the lines' ends", {"7 ", "+0+0 ", "+1000+0 ", "8 "}, {"LINE 0.000 0.000 100.000 0.000"}},
      {"one number: y is 0", {"7", "+0+0", "+1000"}, {"LINE 0.000 0.000 100.000 0.000"}},
      {"three numbers", {"7", "+0+0", "+1000+500+1"}, {}},
      {"a letter", {"7", "+0+0", "X+1000+0"}, {}},
      {"a letter in a move", {"7", "+0+0", "+1000X+0"}, {}},
      {"DXF-like text", {"0", "SECTIONX", "2", "ENTITIES", "10", "1.5", "0", "EOF"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDesign(design_);
    ConstructDesign(design_);
    EXPECT_EQ(Import(c.lines), c.made);
  }
}

TEST_F(EssiImportTest, ArcWithUnequalRadiiRunsThroughBothEnds) {
  // Centre (50.5, 10): 51.48 from the start, 50.50 from the end.
  Import({"90", "7", "+0+0", "+1000+0+505+100+"});
  ASSERT_NE(design_.first, nullptr);
  const Element* arc = design_.first;
  ASSERT_EQ(arc->kind, kCircleKind);
  EXPECT_NE(arc->circle.arc, 0);
  const double rs = std::hypot(50.5, 10.0);
  const double re = std::hypot(49.5, 10.0);
  EXPECT_NEAR(arc->circle.radius, (rs + re) / 2.0, 1e-9);
  EXPECT_NEAR(std::hypot(arc->circle.centre.x, arc->circle.centre.y), arc->circle.radius, 1e-6);
  EXPECT_NEAR(std::hypot(arc->circle.centre.x - 100.0, arc->circle.centre.y), arc->circle.radius, 1e-6);
  EXPECT_GT(arc->circle.centre.y, 0.0) << "on the side of the given centre";
}

TEST_F(EssiImportTest, LinesUnderstoodOrPassedOver) {
  struct Case {
    const char* line;
    int result;
  };
  const Case cases[] = {
      {"", 1},        {"91", 1},          {"1234", 1},        {"+1+2", 1},
      {"+1+2+3+4-", 1}, {"+1", 1},        {"+1+2+3", 0},      {"+1+2+3+4", 1},
      {"+1+2+3+4+5+6", 0}, {"+1 +2", 1},  {"+1.5+2", 1},      {"+1,+2", 0},
      {"+123456789+0", 1}, {"1234567890", 1}, {"39+425", 1},  {"7X", 0},
      {"TORCH CHANGE", 0}, {"+1.2.3+0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EssiImporter importer(nullptr, nullptr);
    importer.SetDesign(&design_);
    EXPECT_EQ(importer.ParseEssiLine(c.line), c.result);
  }
  EXPECT_EQ(design_.first, nullptr) << "the tool was never on";
}

TEST_F(EssiImportTest, CancelStopsAfterTheCurrentLineAndKeepsWhatWasMade) {
  std::vector<std::string> lines = {"7", "+0+0"};
  for (int i = 0; i < 20; ++i) lines.push_back("+100+0");
  // Asked before each line: the fifth answer cancels, and the fifth line is
  // still read, so three moves are drawn.
  CountingProgress progress(5);
  std::vector<std::string> made = Import(lines, &progress);
  EXPECT_EQ(progress.opened, "Importing ESSI Code");
  EXPECT_EQ(progress.closed, 1);
  EXPECT_EQ(progress.percents.size(), 5u);
  EXPECT_EQ(made.size(), 3u);

  CountingProgress never(1000);
  ClearDesign(design_);
  ConstructDesign(design_);
  made = Import(lines, &never);
  EXPECT_EQ(made.size(), 20u);
  EXPECT_EQ(never.percents.front(), 0);
  // The last line's line feed is read only with the end of the file.
  EXPECT_EQ(never.percents.back(), 99);
}

TEST_F(EssiImportTest, AMoveOutOfRangeEndsTheImportAtItsLine) {
  const std::string aborted = "ESSI Import: Line # %d,\r\nValue out of range. Import aborted.";
  ExpectEach({
      // Half a kilometre at a time: the third move leaves every plate.
      {"incremental moves adding up", {"7", "+0+0", "+5000000+0", "+5000000+0", "+5000000+0", "+10+0"},
       {"LINE 0.000 0.000 500000.000 0.000", "LINE 500000.000 0.000 1000000.000 0.000"},
       {FormatC(aborted.c_str(), 5)}},
      {"what came before stays", {"7", "+0+0", "+1000+0", "90", "+999999999+0", "+0+0"},
       {"LINE 0.000 0.000 100.000 0.000"}, {FormatC(aborted.c_str(), 5)}},
      {"an arc centre far away", {"7", "+0+0", "+10+0+999999999+0+"}, {}, {FormatC(aborted.c_str(), 3)}},
      {"a placing line out of range", {"90", "+999999999+0", "7", "+0+0"}, {}, {FormatC(aborted.c_str(), 2)}},
      {"a million millimetres is in range", {"90", "7", "+0+0", "+10000000+0"},
       {"LINE 0.000 0.000 1000000.000 0.000"}, {}},
      {"ten digits", {"7", "+0+0", "+100+0", "+12345678901+0"}, {"LINE 0.000 0.000 10.000 0.000"},
       {FormatC(aborted.c_str(), 4)}},
  });
}

// Lines of any end are read alike, mixed too; what is passed over, lines
// that are no ESSI at all and lines too long to be read whole, is named at
// the end with what became of it. A line read only in part is not used:
// cut, it could be a move to somewhere else. ESSI the import has no use
// for (an end of tape "/", a comment, a line of three numbers) is passed
// over without a word.
TEST_F(EssiImportTest, EveryLineEndIsReadAndTheLinesPassedOverAreNamed) {
  const std::vector<std::string> square = {"LINE 0.000 0.000 100.000 0.000", "LINE 100.000 0.000 100.000 50.000",
                                           "LINE 100.000 50.000 0.000 50.000", "LINE 0.000 50.000 0.000 0.000"};
  const std::string mixed = testing::ReadFileBytes(testing::TestDataPath("design/exchange/essi/mixed_line_ends.tap"));
  const std::vector<std::string> lines = testing::LinesOf(mixed);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> made;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"CR LF, LF and CR in one file", mixed, square, {}},
      {"LF", testing::Joined(lines, {"\n"}), square, {}},
      {"CR", testing::Joined(lines, {"\r"}), square, {}},
      {"lines passed over", testing::ReadFileBytes(testing::TestDataPath("design/exchange/essi/passed_over.tap")),
       {"LINE 0.000 0.000 100.000 0.000", "LINE 100.000 0.000 0.000 0.000"},
       {"ESSI Import: Not imported: 1 line longer than 79 characters (line 5), left out with what it holds. "
        "Shorten the line to 79 characters to bring it in."}},
      {"many lines no ESSI code", "G01 X1\nG01 X2\n7\n+0+0\n+10+0\nN10\nN20\n*\n+10+0\nEND\nN30\n",
       {"LINE 0.000 0.000 1.000 0.000", "LINE 1.000 0.000 2.000 0.000"},
       {"ESSI Import: Not imported: 6 lines that are not ESSI code (lines 1, 2, 6, 7, 10 and 1 more), passed over. "
        "The drawing holds every move."}},
      // A line that begins as a move or a code and cannot be read could
      // hold a move: the drawing may lack it.
      {"a move that cannot be read", "7\n+0+0\n+10+0+5\n+10+0\n7X\nN10\n",
       {"LINE 0.000 0.000 1.000 0.000"},
       {"ESSI Import: Not imported: 1 line that is not ESSI code (line 6), passed over; 2 lines that cannot be read "
        "as moves or codes (lines 3 and 5), passed over. Correct the moves and codes on those lines to bring them "
        "in."}},
      {"one that cannot be read, one too long",
       "7\n+0+0\n+10X+0\n+10+0" + std::string(80, '0') + "\n",
       {},
       {"ESSI Import: Not imported: 1 line that cannot be read as a move or code (line 3), passed over; 1 line "
        "longer than 79 characters (line 4), left out with what it holds. Correct the move or code on that line "
        "to bring it in. Shorten the line to 79 characters to bring it in."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EssiOutcome outcome = ImportSaying(c.bytes);
    EXPECT_EQ(outcome.made, c.made);
    EXPECT_EQ(outcome.said, c.messages);
  }
}

// An absolute tape of another writer, its centres absolute and its figures
// in hundredths: the lead-in arc is made with its radius of 8 mm, not as a
// circle of 851 mm. A lone circle is read as its mode says, with no word;
// an arc its mode's reading does not make true is made through both ends
// and named in the summary with its line.
TEST_F(EssiImportTest, ArcsComeInAsTheirTapeGivesThemOrAreNamed) {
  const std::string box = "ESSI Import: ";
  const std::string checkOne = " Check the arc against the part: its tape may give arc centres another way.";
  ExpectEach({
      {"a lead-in arc with an absolute centre",
       {"81", "5", "+0+8550.8", "6", "7", "+54.8+8474.8-25.2+8474.8-", "+1054.8+8474.8", "8"},
       // Made through both ends, its centre 0.006 mm from the one written.
       {"ARC -2.523 847.485 8.003 5.480 847.480 0.000 855.080", "LINE 5.480 847.480 105.480 847.480"},
       {}},
      // As the filter once wrote an absolute arc: its centre from its start.
      {"an absolute arc whose centre is only true from its start",
       {"81", "5", "+2000+500", "6", "7", "+2500+1000+0+500-", "8"},
       {"ARC 66.105 233.895 227.475 250.000 100.000 200.000 50.000"},
       {box +
        "Made through both ends: 1 line with an arc whose ends lie more than 0.3 mm apart in their distance from its "
        "centre (line 6)." +
        checkOne}},
      {"an arc no reading makes true", {"81", "7", "+1000+0", "+2000+0+1500+300+", "+3000+0+1500+5000-", "8"},
       {"LINE 0.000 0.000 100.000 0.000", "ARC 150.000 30.000 58.310 100.000 0.000 200.000 0.000",
        "ARC 250.000 509.809 512.255 300.000 0.000 200.000 0.000"},
       {box +
        "Made through both ends: 1 line with an arc whose ends lie more than 0.3 mm apart in their distance from its "
        "centre (line 5)." +
        checkOne}},
      {"a lone circle on an absolute tape", {"81", "5", "+1000+1000", "6", "7", "+1000+1000+1200+1000+", "8"},
       {"CIRCLE 120.000 100.000 20.000"}, {}},
      {"a lone circle on an incremental tape", {"82", "5", "+1000+1000", "6", "7", "+0+0+200+0+", "8"},
       {"CIRCLE 120.000 100.000 20.000"}, {}},
  });
}

// A byte-order mark before the first line is no part of it.
TEST_F(EssiImportTest, AByteOrderMarkIsNoPartOfTheFirstLine) {
  const std::string tape = testing::Joined({"82", "7", "+1000+0", "+0+500", "8"}, {"\r\n"});
  const EssiOutcome plain = ImportSaying(tape);
  const EssiOutcome marked = ImportSaying("\xEF\xBB\xBF" + tape);
  EXPECT_EQ(marked.made, plain.made);
  EXPECT_EQ(marked.said, plain.said);
  EXPECT_EQ(plain.made.size(), 2u);
}

TEST_F(EssiImportTest, CoordinatesWithADecimalPointAreReadAsTheTapeViewerReadsThem) {
  // Still tenths of a millimetre, whatever follows the point.
  testing::WriteFileBytes(dir_ / "in.tap",
                          testing::ReadFileBytes(testing::TestDataPath("design/exchange/essi/decimal_point.tap")));
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir_ / "in.tap", kOpenRead), FileCause::None);
  EssiImporter importer(&file, nullptr);
  EXPECT_EQ(importer.Import(nullptr, design_), 1);
  EXPECT_EQ(Describe(design_), (std::vector<std::string>{
                                   "LINE 0.000 0.000 100.050 0.000",
                                   "LINE 100.050 0.000 100.050 50.000",
                                   "LINE 100.050 50.000 0.000 50.000",
                                   "ARC 0.000 25.000 25.000 0.000 0.000 0.000 50.000",
                               }));
}

}  // namespace
}  // namespace korv
