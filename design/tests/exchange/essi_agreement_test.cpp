// An ESSI tape comes into the design program as the tape viewer shows it.
// Every tape of a table (the filter's ESSI output of absolute and
// incremental programs, made by the filter's own code; tapes that name
// their program; blanks; lines of one and of three numbers; letters among
// the moves; the suite's real ESSI tapes) goes through the import
// command's road (its kind detected, refused or not, imported) and through
// the viewer's load, and the two readings are held to each other: the
// import's elements are the moves the viewer draws with the tool on and out
// of rapid traverse, the first one too, and a point the viewer marks black
// is the import's point. What the import
// passes over it names with the line number; a file is refused as no ESSI
// exactly when the viewer cannot read it as ESSI.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/model/design_database.h"
#include "common/model/tolerances.h"
#include "design/exchange/detect_file_type.h"
#include "design/tests/exchange/file_import.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"
#include "tapetools/tape/essi_parser.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/tests/filter/filter_test_helpers.h"
#include "tapetools/tests/filter/word_address_programs.h"

namespace korv::testing {
namespace {

// One element as either reading makes it: a line from a to b, an arc
// counter-clockwise from a to b, a circle or a point at a.
struct Drawn {
  char kind = 'L';  // L, A, C or P
  Point a{0, 0};
  Point b{0, 0};
  Point centre{0, 0};
  double radius = 0;
  // An arc whose ends lie at radii differing by more than a hair is made
  // through both ends with their mean radius: its centre moves by up to
  // the difference, more for a short chord.
  double centreSlack = 0;
};

std::string DrawnText(const Drawn& d) {
  switch (d.kind) {
    case 'L':
      return FormatC("LINE %.4f %.4f %.4f %.4f", d.a.x, d.a.y, d.b.x, d.b.y);
    case 'A':
      return FormatC("ARC %.4f %.4f - %.4f %.4f c %.4f %.4f r %.4f", d.a.x, d.a.y, d.b.x, d.b.y, d.centre.x,
                     d.centre.y, d.radius);
    case 'C':
      return FormatC("CIRCLE c %.4f %.4f r %.4f", d.centre.x, d.centre.y, d.radius);
    default:
      return FormatC("POINT %.4f %.4f", d.a.x, d.a.y);
  }
}

std::string DrawingText(const std::vector<Drawn>& drawing) {
  std::string out;
  for (const Drawn& d : drawing) out += "  " + DrawnText(d) + "\n";
  return out;
}

bool PointsNear(const Point& p, const Point& q, double tolerance) {
  return std::hypot(p.x - q.x, p.y - q.y) <= tolerance;
}

bool SameElement(const Drawn& viewer, const Drawn& import) {
  constexpr double kTight = 1e-6;
  if (viewer.kind != import.kind) return false;
  switch (viewer.kind) {
    case 'L':
      return PointsNear(viewer.a, import.a, kTight) && PointsNear(viewer.b, import.b, kTight);
    case 'A':
      return PointsNear(viewer.a, import.a, kTight) && PointsNear(viewer.b, import.b, kTight) &&
             std::fabs(viewer.radius - import.radius) <= kCoincidenceTolerance &&
             PointsNear(viewer.centre, import.centre, viewer.centreSlack + kTight);
    case 'C':
      return PointsNear(viewer.centre, import.centre, kTight) && std::fabs(viewer.radius - import.radius) <= kTight;
    default:
      return PointsNear(viewer.a, import.a, kTight);
  }
}

Point ViewerPoint(const CPoint& p) { return Point{p.X, p.Y}; }

// The viewer draws a move the tool makes black (cutting) or grey
// (marking), a rapid traverse dotted.
bool ToolMade(const CAttribute& a) {
  return (a.AColour == Rgb(0, 0, 0) || a.AColour == Rgb(191, 191, 191)) && a.AStyle != kStyleDotted;
}

struct ViewerReading {
  std::string dialect;
  std::vector<Drawn> elements;  // what the import is to make of the tape
};

ViewerReading ReadInViewer(const std::string& tape) {
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  ViewerReading out;
  out.dialect = LoadTapeText(tape, entities, switches);
  for (const auto& entity : entities) {
    if (const auto* pierce = dynamic_cast<const CPierce*>(entity.get())) {
      if (pierce->PAttribute.AColour == Rgb(0, 0, 0)) out.elements.push_back({'P', ViewerPoint(pierce->PPoint)});
    } else if (const auto* line = dynamic_cast<const CLine*>(entity.get())) {
      // A design has no line of no length.
      if (!ToolMade(line->LAttribute) || line->Length() <= kCoincidenceTolerance) continue;
      out.elements.push_back({'L', ViewerPoint(line->LStart), ViewerPoint(line->LEnd)});
    } else if (const auto* arc = dynamic_cast<const CArc*>(entity.get())) {
      if (!ToolMade(arc->AAttribute)) continue;
      Point from = ViewerPoint(arc->AStart);
      Point to = ViewerPoint(arc->AEnd);
      if (arc->ADirection == 1) std::swap(from, to);
      const Point centre = ViewerPoint(arc->ACentre);
      const double rs = std::hypot(from.x - centre.x, from.y - centre.y);
      const double re = std::hypot(to.x - centre.x, to.y - centre.y);
      if (PointsNear(from, to, kCoincidenceTolerance)) {
        out.elements.push_back({'C', {}, {}, centre, rs});
      } else {
        // Ends a hair off equal distances: the import moves the centre to
        // make the arc through both, by more the shorter its chord.
        const double chord = std::hypot(to.x - from.x, to.y - from.y);
        out.elements.push_back({'A', from, to, centre, arc->Radius(), std::fabs(rs - re) * (1 + arc->Radius() / chord)});
      }
    }
  }
  return out;
}

std::vector<Drawn> DesignElements(const DesignDatabase& design) {
  std::vector<Drawn> out;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kPointKind) {
      out.push_back({'P', e->point.position});
    } else if (e->kind == kLineKind) {
      out.push_back({'L', e->line.start, e->line.end});
    } else if (e->kind == kCircleKind && e->circle.arc == 0) {
      out.push_back({'C', {}, {}, e->circle.centre, e->circle.radius});
    } else if (e->kind == kCircleKind) {
      out.push_back({'A', e->circle.start, e->circle.end, e->circle.centre, e->circle.radius});
    } else {
      out.push_back({'?'});
    }
  }
  return out;
}

struct ImportReading {
  std::string refusal;  // "Unknown file type...", or empty when the import went ahead
  std::vector<Drawn> elements;
  std::vector<std::string> said;  // "caption: text" of every box
};

class EssiAgreementTest : public ::testing::Test {
 protected:
  // The file through the import command's road: refused, or imported.
  ImportReading Import(const std::string& bytes) {
    const std::filesystem::path path = dir_ / "tape.tap";
    WriteFileBytes(path, bytes);
    ImportReading out;
    TextFile file;
    EXPECT_EQ(OpenTextFileHost(file, path, kOpenRead), FileCause::None);
    const ImporterKind kind = DetectFileType(file);
    EXPECT_EQ(kind, kImportEssi);
    out.refusal = ImportRefusal(file, kind);
    CloseTextFile(file);
    if (!out.refusal.empty()) return out;
    DesignAnsweringOk target;
    EXPECT_TRUE(ImportAsFileImportDoes(path, target.design).has_value());
    out.elements = DesignElements(target.design);
    out.said = target.boxes.CaptionsAndTexts(": ");
    return out;
  }

  // The tape imports as the viewer draws it, and the import's boxes are
  // `said` (or, with `saidBegins`, begin as `said` does).
  void ExpectAgreement(const std::string& tape, const std::vector<std::string>& said,
                                bool saidBegins = false) {
    const ViewerReading viewer = ReadInViewer(tape);
    const ImportReading imported = Import(tape);
    EXPECT_EQ(viewer.dialect, kDialectEssi);
    EXPECT_EQ(imported.refusal, "");
    if (saidBegins) {
      EXPECT_EQ(imported.said.size(), said.size());
      for (std::size_t i = 0; i < said.size() && i < imported.said.size(); ++i) {
        EXPECT_EQ(imported.said[i].substr(0, said[i].size()), said[i]);
      }
    } else {
      EXPECT_EQ(imported.said, said);
    }
    EXPECT_FALSE(viewer.elements.empty()) << "a tape that makes nothing shows nothing";
    bool same = viewer.elements.size() == imported.elements.size();
    for (std::size_t i = 0; same && i < viewer.elements.size(); ++i) {
      same = SameElement(viewer.elements[i], imported.elements[i]);
    }
    EXPECT_TRUE(same) << "the viewer's moves:\n"
                      << DrawingText(viewer.elements) << "the import's elements:\n"
                      << DrawingText(imported.elements);
  }

  TempDir dir_;
};

std::string TapeFixture(const std::string& path) { return ReadFileBytes(TestDataPath(path)); }

// A word-address program through the filter's own converter.
std::string FilterEssi(const std::vector<std::string>& program, const std::vector<std::string>& switches = {}) {
  return RunFilterOn(ConvertWordAddressToEssi, Lines(program), switches);
}

const std::vector<std::string> kAbsoluteSteps = {"%",           "N10 G90",   "N20 G0 X0 Y0", "N30 M4",
                                                 "N40 G1 X100", "N50 X200", "N60 X300",     "N70 M3", "%"};

std::string EssiBox(const std::string& text) { return "ESSI Import: " + text; }

TEST_F(EssiAgreementTest, EveryTapeImportsAsTheViewerDrawsIt) {
  const std::string correctOne = " Correct the move or code on that line to bring it in.";
  struct Case {
    const char* what;
    std::string tape;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      // The filter's output: absolute programs are written with code 81.
      {"the filter's absolute program", FilterEssi(kAbsoluteSteps), {}},
      {"the filter's absolute arcs and a circle",
       FilterEssi({"%", "G90", "G0 X10 Y10", "M4", "G1 X110", "G3 X110 Y60 I0 J25", "G1 X10", "G2 X10 Y10 I0 J-25",
                   "M3", "G0 X200 Y0", "M4", "G2 X200 Y0 I20 J0", "M3", "%"}),
       {}},
      {"the filter's absolute plate of 200 x 100 mm with two holes of 30 mm",
       FilterEssi({"%", "G90", "G0 X0 Y0", "M4", "G1 X200 Y0", "X200 Y100", "X0 Y100", "X0 Y0", "M3", "G0 X35 Y50",
                   "M4", "G2 X35 Y50 I15 J0", "M3", "G0 X135 Y50", "M4", "G2 X135 Y50 I15 J0", "M3", "%"}),
       {}},
      {"the filter's incremental program",
       FilterEssi({"%", "G91", "G0 X10 Y10", "M4", "G1 X100", "G3 X0 Y50 I0 J25", "G1 X-100", "G2 X0 Y-50 I0 J-25",
                   "M3", "%"}),
       {}},
      {"the filter's named program with a mark and kerf",
       FilterEssi({"O0042(PLATE)", "%", "N1 P4711", "G90", "G0 X0 Y0", "M8", "G1 X50", "M7", "G41", "M4",
                   "G1 Y50", "G3 X0 Y50 I-25 J0", "G40", "M3", "M2", "%", "M30"},
                  {"-P6"}),
       {}},
      // A program named between codes 3 and 4, whatever the name holds.
      {"named 90", Lines({"3", "90", "4", "7", "+1000+0", "+0+1000", "-1000+0", "8"}), {}},
      {"named as a move", Lines({"3", "+500+500", "4", "7", "+1000+0", "+0+1000", "-1000+0", "8"}), {}},
      {"named in letters", TapeFixture("design/exchange/summary/essi_program_name.tap"), {}},
      // A tape that cuts at once: its first move from the origin.
      {"cutting at once", Lines({"82", "7", "+1000+0", "+0+500", "-1000+0", "+0-500", "8"}), {}},
      // Another writer's absolute tape, its centres absolute.
      {"absolute centres", Lines({"81", "5", "+0+8550.8", "6", "7", "+54.8+8474.8-25.2+8474.8-", "+1054.8+8474.8",
                                  "+1134.8+8394.8+1054.8+8394.8-", "8"}),
       {}},
      // Blanks mean nothing.
      {"a blank at every line's end", Lines({"82 ", "7 ", "+0+0 ", "+1000+0 ", "+0+500 ", "-1000+0 ", "8 "}), {}},
      {"blanks inside the moves", Lines({"7", "+1000 +0", "+0 +500", " - 1000 + 0", "8"}), {}},
      // Lines of other numbers of numbers.
      {"single numbers", Lines({"7", "+0+0", "+1000", "+0+500", "-1000", "8"}), {}},
      {"a line of three numbers", Lines({"7", "+0+0", "+1000+0", "+1000+500+1", "+0+500", "8"}),
       {EssiBox("Not imported: 1 line that cannot be read as a move or code (line 4), passed over." + correctOne)}},
      {"four numbers", Lines({"7", "+0+0", "+1000+1000+1000+0", "8"}), {}},
      {"letters among the moves", TapeFixture("design/exchange/summary/essi_letters_among_moves.tap"),
       {EssiBox("Not imported: 1 line that is not ESSI code (line 5), passed over. The drawing holds every move.")}},
      {"a letter in a move", Lines({"7", "+0+0", "+1000+0", "+0+5X00", "-1000+0", "8"}),
       {EssiBox("Not imported: 1 line that cannot be read as a move or code (line 4), passed over." + correctOne)}},
      {"absolute by 90, inch, marking", Lines({"90", "70", "+0+0", "13", "+100+0", "10", "9", "+100+100", "14",
                                               "53", "+0+100", "54", "+0+0"}),
       {}},
      {"arcs whose ends lie at different radii", Lines({"7", "+0+0", "+1000+0+505+100+", "+0+0+500+1-", "8"}),
       {EssiBox("Made through both ends: 1 line with an arc whose ends lie more than 0.3 mm apart in their distance "
                "from its centre (line 3). Check the arc against the part: its tape may give arc centres another "
                "way.")}},
      // The suite's own tapes and the test data's.
      {"a Burny tape", TapeFixture("nest/postproc/dialects/burny_default.tap"), {}},
      {"a looping Burny tape", TapeFixture("nest/postproc/dialects/burny_looping.tap"), {}},
      {"open marks", TapeFixture("nest/postproc/dialects/burny_open_marks.tap"), {}},
      {"plasma", TapeFixture("nest/postproc/dialects/burny_plasma_override.tap"), {}},
      {"a reclamped plate", TapeFixture("nest/postproc/dialects/burny_reclamp.tap"), {}},
      {"NCE", TapeFixture("nest/postproc/dialects/nce500_height_freeze.tap"), {}},
      {"NCE Burny", TapeFixture("nest/postproc/dialects/nce_burny_default.tap"), {}},
      {"the demo's posted tape", TapeFixture("demo/c/nest/user/prod/job1/tape/HANGERS.TAP"), {}},
      {"the filter's reference output", TapeFixture("tapetools/filter/burny_essi.out"), {}},
      {"the filter's reference output, numbered", TapeFixture("tapetools/filter/burny_essi_p4.out"), {}},
      {"decimal points", TapeFixture("design/exchange/essi/decimal_point.tap"), {}},
      {"mixed line ends", TapeFixture("design/exchange/essi/mixed_line_ends.tap"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAgreement(c.tape, c.said);
  }
}

// The filter's ESSI of generated word-address programs, absolute,
// incremental and without a mode word, of holes only, arcs only, a circle alone and arcs out of
// round: the import makes what the viewer draws (which the filter's tests
// hold to the programs), and names exactly the arcs out of round.
TEST_F(EssiAgreementTest, TheFiltersProgramsImportAsTheViewerDrawsThem) {
  std::mt19937 random(20261217);
  for (const ProgramShape shape : kProgramShapes) {
    for (int n = 0; n < 6; ++n) {
      const WordAddressMode mode = kWordAddressModes[n % std::size(kWordAddressModes)];
      const GeneratedProgram program = GenerateWordAddressProgram(random, mode, shape);
      SCOPED_TRACE(::testing::Message() << ProgramShapeName(shape) << ", " << WordAddressModeName(mode)
                                        << " program " << n << ":\n"
                                        << Lines(program.lines));
      std::vector<std::string> said;
      if (program.outOfRound > 0) {
        said.push_back(EssiBox(
            program.outOfRound == 1
                ? "Made through both ends: 1 line with an arc whose ends lie more than 0.3 mm apart in their "
                  "distance from its centre (line "
                : FormatC("Made through both ends: %d lines with arcs whose ends lie more than 0.3 mm apart in their "
                          "distance from the centre (line",
                          program.outOfRound)));
      }
      ExpectAgreement(FilterEssi(program.lines), said, true);
    }
  }
}

// An incremental tape whose one arc lies 0.48 mm out of round as its mode
// reads it, and round as absolute: the arc is made through both ends and
// named, in the viewer and the import, and the three 40 mm holes after it
// are where the tape puts them.
TEST_F(EssiAgreementTest, AnArcOutOfRoundMovesNoLaterHole) {
  const std::string tape = Lines({"91", "5", "+1000+1000", "6", "7", "-400+384+2189+2638+", "8",
                                  "5", "+1000+0", "6", "7", "+0+0+200+0+", "8",
                                  "5", "+1000+0", "6", "7", "+0+0+200+0-", "8",
                                  "5", "+1000+0", "6", "7", "+0+0+200+0+", "8"});
  ExpectAgreement(tape, {EssiBox("Made through both ends: 1 line with an arc whose ends lie more than 0.3 mm apart in "
                                 "their distance from its centre (line 6). Check the arc against the part: its tape "
                                 "may give arc centres another way.")});
  const ImportReading imported = Import(tape);
  ASSERT_EQ(imported.elements.size(), 4u);
  EXPECT_EQ(imported.elements[0].kind, 'A');
  EXPECT_EQ(DrawingText({imported.elements.begin() + 1, imported.elements.end()}),
            DrawingText({{'C', {}, {}, {180, 138.4}, 20}, {'C', {}, {}, {280, 138.4}, 20}, {'C', {}, {}, {380, 138.4}, 20}}));
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  std::vector<std::string> said;
  LoadTapeText(tape, entities, switches, [&said](const std::string& text) { said.push_back(text); });
  EXPECT_EQ(said, std::vector<std::string>{UnevenEssiArcsText(1, 6)});
}

// The word-address program 0 -> 100 -> 200 -> 300 mm comes in as it was
// drawn, whatever the filter's absolute code.
TEST_F(EssiAgreementTest, TheFiltersAbsoluteProgramComesInUnstretched) {
  const ImportReading imported = Import(FilterEssi(kAbsoluteSteps));
  EXPECT_EQ(DrawingText(imported.elements), DrawingText({{'L', {0, 0}, {100, 0}},
                                                         {'L', {100, 0}, {200, 0}},
                                                         {'L', {200, 0}, {300, 0}}}));
}

// A file is refused as no ESSI exactly when the viewer finds no ESSI in it.
TEST_F(EssiAgreementTest, TheImportTakesAsEssiWhatTheViewerReadsAsEssi) {
  const std::vector<std::string> tapes = {
      Lines({"P100", "53"}),
      Lines({"+1000+500+1"}),
      Lines({"+1000", "+500", "-1000"}),
      Lines({"91", "7", "+1000+0", "8"}),
      Lines({"-P1234 PLATE7 . RGT", "P1234"}),
      Lines({"9"}),
      Lines({"3", "4"}),
      Lines({"-100+200"}),
      Lines({"p12", "x+100"}),
      Lines({"N1 G71", "G1 X10", "+100+0"}),
      Lines({"G1 X10", "+100+0"}),
      Lines({"Dear customer,", "please find the parts below."}),
      "",
  };
  for (const std::string& tape : tapes) {
    SCOPED_TRACE(tape);
    const bool viewerReadsEssi = ReadInViewer(tape).dialect == kDialectEssi;
    EXPECT_EQ(Import(tape).refusal.empty(), viewerReadsEssi);
  }
}

}  // namespace
}  // namespace korv::testing
