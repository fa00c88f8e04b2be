/*
 * Tests the DXF export three ways: against stored or literal bytes, through ezdxf run as a
 * separate Python process, and through the program's own import. For the first two, a builder
 * fills a DesignDatabase, WriteDxf exports it and returns the bytes, and ReadBack turns a DXF file
 * into text lines that ExpectSameEntities compares with ExpectedEntities. For the third, BuildCuts
 * fills a design and lists the elements it put in, and that list is compared in order with what
 * ElementsOf finds after the import. Cancelling and a failed write call ExportDxf directly, with
 * CancelAt recording the progress calls.
 */
#include "design/exchange/dxf_importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "design/tests/exchange/dxf_fixtures.h"
#include "design/tests/exchange/file_import.h"
#include "design/tests/exchange/file_size_limit.h"
#include "platform/process/process.h"
#include "platform/testing/generated_cuts.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using namespace korv::testing;

// Debian's interpreter, the one python3-ezdxf installs into.
constexpr char kDebianPython[] = "/usr/bin/python3";

// Exports through a DxfImporter that lives only for this call. The checks on opening and exporting
// do not stop the function, so after a failure the caller still gets whatever bytes the file
// holds.
std::string WriteDxf(DesignDatabase& design, const std::filesystem::path& path, ImportProgress* progress = nullptr) {
  TextFile file;
  EXPECT_EQ(OpenTextFileHost(file, path, kOpenCreate), FileCause::None);
  DxfImporter writer(&file, progress);
  EXPECT_EQ(writer.ExportDxf(design), 1);
  // Closed before the file is read again, so that the bytes returned are those of the finished
  // file.
  CloseTextFile(file);
  return ReadFileBytes(path);
}

// The DXF file as ezdxf reads it (see read_dxf.py).
std::vector<std::string> ReadBack(const std::filesystem::path& dxf, const std::filesystem::path& out) {
  const std::filesystem::path script = std::filesystem::path(KORV_SOURCE_DIR) / "design/tests/exchange/read_dxf.py";
  std::string error;
  auto child = StartProgram(kDebianPython, {script.string(), dxf.string(), out.string()}, &error);
  if (!child) {
    ADD_FAILURE() << "cannot start " << kDebianPython << ": " << error;
    // An empty result stops ExpectSameEntities at its first assertion, so a reader that never
    // started cannot pass for a match.
    return {};
  }
  std::string why;
  const WaitResult result = testing::WaitForToolToEnd(*child, why);
  EXPECT_EQ(result.status, WaitStatus::kExited) << why;
  EXPECT_EQ(result.exitCode, 0) << "ezdxf could not read " << dxf << " (is python3-ezdxf installed?)";
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(out));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at any run of white space, so doubled blanks give no empty words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Points within 1e-6; arc centres and radii (a lead arc's, a bulge's)
// within 1e-4, as a bulge of six decimals allows.
void ExpectSameEntities(const std::vector<std::string>& read, const std::vector<std::string>& expected) {
  // Must come before read[0] is touched. A failed ASSERT leaves this function only; the calling
  // test goes on to its next case.
  ASSERT_FALSE(read.empty());
  // The audit's line comes first, so the entity expected[i] stands at read[i + 1] and read is one
  // line longer than expected.
  EXPECT_EQ(read[0], "AUDIT 0");
  ASSERT_EQ(read.size(), expected.size() + 1) << ::testing::PrintToString(read);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string> got = Words(read[i + 1]);
    const std::vector<std::string> want = Words(expected[i]);
    ASSERT_EQ(got.size(), want.size()) << read[i + 1] << " / " << expected[i];
    ASSERT_EQ(got[0], want[0]) << read[i + 1] << " / " << expected[i];
    const double tolerance = got[0] == "ARC" || got[0] == "BULGE" ? 1e-4 : 1e-6;
    // Word 0 is the entity's kind, compared exactly above. The words after it must be numbers, as
    // std::stod throws on anything else.
    for (std::size_t w = 1; w < got.size(); ++w) {
      EXPECT_NEAR(std::stod(got[w]), std::stod(want[w]), tolerance) << read[i + 1] << " / " << expected[i];
    }
  }
}

// The name also serves as the file name: the golden file, the file written and ezdxf's output all
// take it. build is handed an empty design.
struct GoldenCase {
  const char* name;
  std::function<void(DesignDatabase&)> build;
};

// Built at the first call and kept until the program ends, so the reference returned stays valid.
const std::vector<GoldenCase>& GoldenCases() {
  static const std::vector<GoldenCase> cases = {
      {"empty", [](DesignDatabase&) {}},
      {"closed_square", [](DesignDatabase& d) { Square(d, 0, 0, 100); }},
      {"open_two_lines", [](DesignDatabase& d) { MakeProfile(d, {0, 0}, {To(50, 0), To(50, 40)}, false); }},
      {"full_circle", [](DesignDatabase& d) { CircleProfile(d, {20, 30}, 15); }},
      {"open_single_arc", [](DesignDatabase& d) { MakeProfile(d, {10, 0}, {ArcTo(0, 10, 0, 0, 1)}, false); }},
      {"line_lead_in",
       [](DesignDatabase& d) {
         Element* c = Component(d, "LINELEAD");
         AddMember(d, c, Square(d, 0, 0, 100), kRoleClosedMajor, LineLead({-10, 50}, {0, 50}));
       }},
      {"reversed_arc_lead_in",
       [](DesignDatabase& d) {
         // A quarter circle of radius 10 about 50,-10, running clockwise from 40,-10 to 50,0, the
         // middle of the square's lower side. A DXF ARC runs counter-clockwise, so such a lead can
         // be stored only with its ends exchanged.
         Element* c = Component(d, "ARCLEAD");
         AddMember(d, c, Square(d, 0, 0, 100), kRoleClosedMajor, ArcLead(124, {50, -10}, {40, -10}, {50, 0}, -1));
       }},
      {"hole_set",
       [](DesignDatabase& d) {
         Element* c = Component(d, "HOLES");
         LeadInRecord none{};
         none.type = 125;
         AddMember(d, c, Square(d, 0, 0, 100), kRoleClosedMajor, none);
         CreateComponentElement(d, c, AddHoleSet(d, {50, 50}), kRoleHoleSet, nullptr, nullptr);
       }},
  };
  return cases;
}

TEST(DxfWriter, GoldenFilesByteForByteAndReadBackByEzdxf) {
  TempDir dir;
  const bool update = std::getenv("KORV_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    DesignDatabase design;
    c.build(design);
    const std::filesystem::path written = dir / (std::string(c.name) + ".dxf");
    const std::string bytes = WriteDxf(design, written);
    const std::filesystem::path golden = TestDataPath(std::string("design/exchange/") + c.name + ".dxf");
    // Setting the variable to anything, even to nothing, overwrites the golden file. The byte
    // comparison below then compares the new bytes with themselves, and only the reading by ezdxf
    // still judges them.
    if (update) WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, ReadFileBytes(golden));
    // ezdxf reads the golden file, not the one just written, so the stored file itself is shown to
    // hold the design's entities.
    ExpectSameEntities(ReadBack(golden, dir / (std::string(c.name) + ".txt")), ExpectedEntities(design));
  }
}

TEST(DxfWriter, EmptyDesignIsTheBareSection) {
  TempDir dir;
  DesignDatabase design;
  // The bytes are spelled out here, so unlike the golden case "empty" this check cannot be changed
  // by updating the golden files. Lines end in CR LF on every platform.
  EXPECT_EQ(WriteDxf(design, dir / "e.dxf"), "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

TEST(DxfWriter, ProfileShapes) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(DesignDatabase&)> build;
    std::vector<std::string> has;
    // Texts that must not occur. A line entity is sought with its group code, as "0\r\nLINE\r\n",
    // because "LINE\r\n" alone would also be found at the end of every POLYLINE.
    std::vector<std::string> hasNot;
  };
  const Case cases[] = {
      // Four vertices at the ends of the four lines, no bulges.
      {"closed square", [](DesignDatabase& d) { Square(d, 0, 0, 100); },
       {"0\r\nPOLYLINE\r\n8\r\n0\r\n66\r\n1\r\n10\r\n0.000000\r\n20\r\n0.000000\r\n30\r\n0.000000\r\n70\r\n1\r\n",
        "10\r\n100.000000\r\n20\r\n0.000000\r\n", "10\r\n0.000000\r\n20\r\n100.000000\r\n"},
       {"42\r\n", "CIRCLE"}},
      {"open two lines", [](DesignDatabase& d) { MakeProfile(d, {0, 0}, {To(50, 0), To(50, 40)}, false); },
       {"70\r\n0\r\n0\r\nVERTEX\r\n8\r\n0\r\n10\r\n0.000000\r\n20\r\n0.000000\r\n"}, {"42\r\n"}},
      // An open arc is cut as an arc: a start vertex with its bulge
      // (tan(90/4)) and an end vertex.
      {"open single arc", [](DesignDatabase& d) { MakeProfile(d, {10, 0}, {ArcTo(0, 10, 0, 0, 1)}, false); },
       {"70\r\n0\r\n", "42\r\n0.414214\r\n"}, {"CIRCLE"}},
      {"clockwise arc bulges negative",
       [](DesignDatabase& d) { MakeProfile(d, {0, 10}, {ArcTo(10, 0, 0, 0, -1)}, false); },
       {"42\r\n-0.414214\r\n"}, {"CIRCLE"}},
      {"full circle", [](DesignDatabase& d) { CircleProfile(d, {20, 30}, 15); },
       {"0\r\nCIRCLE\r\n8\r\n0\r\n10\r\n20.000000\r\n20\r\n30.000000\r\n30\r\n0.000000\r\n40\r\n15.000000\r\n"},
       {"POLYLINE"}},
      {"hidden profiles and plain geometry are not written",
       [](DesignDatabase& d) {
         Square(d, 0, 0, 100)->hidden = 1;
         CreateLineTwoPoints(d, {0, 0}, {5, 5}, 1);
       },
       {}, {"POLYLINE", "0\r\nLINE\r\n"}},
      {"a component's lead-out is never written",
       [](DesignDatabase& d) {
         Element* c = Component(d, "OUT");
         LeadInRecord none{};
         none.type = 125;
         // Leaves the square at 0,50 and ends 10 outside it. The square itself is written as a
         // POLYLINE, so a LINE or an ARC in the file would have to come from a lead.
         LeadOutRecord out{};
         out.type = 131;
         out.exit = {0, 50};
         out.end = {-10, 50};
         CreateComponentElement(d, c, Square(d, 0, 0, 100), kRoleClosedMajor, &none, &out);
       },
       {"POLYLINE"}, {"0\r\nLINE\r\n", "ARC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignDatabase design;
    c.build(design);
    const std::string bytes = WriteDxf(design, dir / "shape.dxf");
    for (const std::string& part : c.has) EXPECT_NE(bytes.find(part), std::string::npos) << part;
    for (const std::string& part : c.hasNot) EXPECT_EQ(bytes.find(part), std::string::npos) << part;
  }
}

TEST(DxfWriter, LargerDesignReadsBackWhole) {
  TempDir dir;
  DesignDatabase design;
  BuildLargerDesign(design);
  WriteDxf(design, dir / "larger.dxf");
  // The count checked next is a fixed number, so a profile missing from both the export and
  // ExpectedEntities would still be noticed.
  const std::vector<std::string> expected = ExpectedEntities(design);
  // The profiles of the component come once, with their leads.
  ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const std::string& s) { return s.rfind("POLYLINE", 0) == 0 || s.rfind("CIRCLE", 0) == 0; }),
            7);
  ExpectSameEntities(ReadBack(dir / "larger.dxf", dir / "larger.txt"), expected);
}

// Progress that asks for a stop from the given update on and records the calls it gets. With 3,
// left_ goes 2, 1, 0 and the third Update sets cancelled_, which then stays set.
class CancelAt : public ImportProgress {
 public:
  explicit CancelAt(int updates) : left_(updates) {}
  void Open(HWND, const char* text) override { opened = text; }
  void Update(int percent) override {
    percents.push_back(percent);
    if (--left_ <= 0) cancelled_ = true;
  }
  bool Cancelled() const override { return cancelled_; }
  void Close() override { ++closed; }
  std::string opened;
  std::vector<int> percents;
  // A count, not a flag, so that a second Close would show as well as a missing one.
  int closed = 0;

 private:
  int left_;
  bool cancelled_ = false;
};

TEST(DxfWriter, CancelStopsTheWalkAndSaysSo) {
  TempDir dir;
  DesignDatabase design;
  BuildLargerDesign(design);
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir / "c.dxf", kOpenCreate), FileCause::None);
  CancelAt progress(3);
  DxfImporter writer(&file, &progress);
  // A cancelled export returns 0 where a whole one returns 1, and leaves the file open for its
  // caller to close.
  EXPECT_EQ(writer.ExportDxf(design), 0);
  EXPECT_EQ(progress.opened, "Exporting DXF entities");
  EXPECT_EQ(progress.closed, 1);
  // The third update is the one that cancels, so a fourth would mean that the walk went on after
  // it.
  EXPECT_EQ(progress.percents.size(), 3u);
  CloseTextFile(file);
  // Without its EOF group the file cannot be taken for a complete drawing.
  EXPECT_EQ(ReadFileBytes(dir / "c.dxf").find("EOF"), std::string::npos);
}

TEST(DxfWriter, AFailedWriteThrowsAndClosesTheProgress) {
  TempDir dir;
  DesignDatabase design;
  Square(design, 0, 0, 10);
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir / "full.dxf", kOpenCreate), FileCause::None);
  // Far more updates than one square needs, so that the export ends by the failed write and not by
  // a cancel.
  CancelAt progress(1000);
  DxfImporter writer(&file, &progress);
  // Set only after the file is open, and held until the test ends. The four vertices of the square
  // take the file past 100 bytes.
  FileSizeLimit limit(100);
  EXPECT_THROW(writer.ExportDxf(design), FileException);
  // The exception must not skip the Close, or the progress would stay open after the failure.
  EXPECT_EQ(progress.closed, 1);
}

// One element of a design in a line: a line, an arc counter-clockwise
// from its start to its end, or a circle.
struct ReadElement {
  char kind = 'L';  // L, A or C
  Point a{0, 0};
  Point b{0, 0};
  Point centre{0, 0};
  double radius = 0;
  // Read from the meant element only, and only for arcs; circles are held to a fixed 1e-6.
  double tolerance = 1e-6;  // how far its centre and radius may lie
};

// For failure messages only. It prints four decimals while the comparison works to 1e-6, so two
// elements that differ may print alike.
std::string ReadElementText(const ReadElement& e) {
  return e.kind == 'L'   ? FormatC("LINE %.4f %.4f %.4f %.4f", e.a.x, e.a.y, e.b.x, e.b.y)
         : e.kind == 'A' ? FormatC("ARC %.4f %.4f - %.4f %.4f c %.4f %.4f r %.4f", e.a.x, e.a.y, e.b.x, e.b.y,
                                   e.centre.x, e.centre.y, e.radius)
                         : FormatC("CIRCLE c %.4f %.4f r %.4f", e.centre.x, e.centre.y, e.radius);
}

// The order of the arguments matters, as the tolerance comes from meant. Both arcs run
// counter-clockwise from a to b, so equal ends and an equal centre also settle which of the two
// arcs between those ends is meant.
bool SameReadElement(const ReadElement& meant, const ReadElement& read) {
  auto near = [](const Point& p, const Point& q, double tolerance) { return PointDistance(p, q) <= tolerance; };
  if (meant.kind != read.kind) return false;
  if (meant.kind == 'C') return near(meant.centre, read.centre, 1e-6) && std::fabs(meant.radius - read.radius) <= 1e-6;
  if (!near(meant.a, read.a, 1e-6) || !near(meant.b, read.b, 1e-6)) return false;
  return meant.kind == 'L' ||
         (near(meant.centre, read.centre, meant.tolerance) && std::fabs(meant.radius - read.radius) <= meant.tolerance);
}

// A design's profiles of generated cuts, as the design holds them: each
// cut an open profile of its lines and arcs, a full circle a profile of
// its own, each arc's end put on its circle (the cuts give it to the
// tenth); and the elements the profiles are made of, in that order.
std::vector<ReadElement> BuildCuts(DesignDatabase& design, const GeneratedCuts& cuts) {
  std::vector<ReadElement> meant;
  // start is where the current run begins, at is where the last move ended. A cut that comes
  // before any rapid move starts from 0,0.
  Point start{0, 0}, at{0, 0};
  std::vector<Segment> run;
  // Turns the lines and arcs gathered so far into one open profile. An empty run gives none, so
  // rapid moves in a row leave no empty profiles.
  auto endRun = [&] {
    if (!run.empty()) MakeProfile(design, start, run, false);
    run.clear();
  };
  for (const PlannedMove& m : cuts.moves) {
    if (m.rapid) {
      endRun();
      start = at = {m.ex, m.ey};
      continue;
    }
    const Point centre{m.cx, m.cy};
    // Measured from at, not from the move's own start: at may have been shifted onto the circle of
    // the arc before, and the profile really starts there.
    const double radius = PointDistance(centre, at);
    if (m.arc && m.sx == m.ex && m.sy == m.ey) {
      // The run before the circle becomes a profile first, so that the design holds its elements
      // in the same order as meant.
      endRun();
      CircleProfile(design, centre, radius);
      meant.push_back({'C', {}, {}, centre, radius});
      continue;
    }
    // Needed after a full circle, which empties the run without a rapid move to set start.
    if (run.empty()) start = at;
    const Point from = at;
    Point to{m.ex, m.ey};
    if (!m.arc) {
      run.push_back(To(to.x, to.y));
      meant.push_back({'L', from, to});
      at = to;
      continue;
    }
    // Slides the end along its ray from the centre until it lies at the start's radius. With
    // centre 0,0 and radius 10, an end given as 0,10.1 becomes 0,10.
    const double away = PointDistance(centre, to);
    to = {centre.x + (to.x - centre.x) * radius / away, centre.y + (to.y - centre.y) * radius / away};
    run.push_back(ArcTo(to.x, to.y, m.cx, m.cy, m.clockwise ? -1 : 1));
    // The file gives the arc by its ends and a bulge of six decimals:
    // tan(a quarter of its angle), whose rounding moves the radius by up
    // to 4 r / angle times half a millionth.
    double angle = 2 * std::asin(std::fmin(1.0, PointDistance(from, to) / (2 * radius)));
    // Positive when the centre lies left of the way from start to end. The asin above gives only
    // the angle up to a half turn; a counter-clockwise arc with its centre on the right, or a
    // clockwise one with it on the left, is the longer arc. From 10,0 to 0,10 about 0,0 cross is
    // 100: counter-clockwise that is 90 degrees, clockwise 270. For a half turn both ways give
    // 180.
    const double cross = (to.x - from.x) * (m.cy - from.y) - (to.y - from.y) * (m.cx - from.x);
    if ((cross < 0) != m.clockwise) angle = 2 * std::acos(-1.0) - angle;
    ReadElement arc{'A', m.clockwise ? to : from, m.clockwise ? from : to, centre, radius};
    // Twice the rounding's effect, plus the micrometre allowed for points. A quarter turn of
    // radius 10 gets 1e-6 + 2 * 25.46 * 5e-7, about 2.6e-5; a flatter arc of the same radius gets
    // more.
    arc.tolerance = 1e-6 + 2 * (4 * radius / angle) * 5e-7;
    meant.push_back(arc);
    // The next cut goes on from the shifted end in cutting direction, which for a clockwise arc is
    // arc.a, not arc.b.
    at = to;
  }
  // No rapid move need follow the last cut, so its run is closed here.
  endRun();
  return meant;
}

// Lists the lines, arcs and circles in the order of the design's chain and passes over elements of
// other kinds. Arcs and full circles share kCircleKind and are told apart by circle.arc.
std::vector<ReadElement> ElementsOf(const DesignDatabase& design) {
  std::vector<ReadElement> out;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      out.push_back({'L', e->line.start, e->line.end});
    } else if (e->kind == kCircleKind && e->circle.arc == 0) {
      out.push_back({'C', {}, {}, e->circle.centre, e->circle.radius});
    } else if (e->kind == kCircleKind) {
      out.push_back({'A', e->circle.start, e->circle.end, e->circle.centre, e->circle.radius});
    }
  }
  return out;
}

// The DXF file written from generated cuts (holes only, arcs only, a
// circle alone, mixed) is read back by the design program's own DXF import
// into the lines, arcs and circles it was written from, within what the
// file holds: points to the micrometre, an arc's centre and radius as its
// bulge of six decimals allows.
TEST(DxfWriter, TheImportReadsBackWhatTheExportWrote) {
  TempDir dir;
  // A fixed seed gives the same cuts on each run. One generator serves all the shapes in turn, so
  // a change to the shapes or the number of rounds also changes the cuts that come later.
  std::mt19937 random(20261217);
  for (const ProgramShape shape : kProgramShapes) {
    // A design holds no arc out of round: its arcs have one radius.
    if (shape == ProgramShape::OutOfRound) continue;
    for (int n = 0; n < 6; ++n) {
      SCOPED_TRACE(::testing::Message() << ProgramShapeName(shape) << " " << n);
      DesignDatabase design;
      const std::vector<ReadElement> meant = BuildCuts(design, GenerateCuts(random, shape));
      const std::filesystem::path path = dir / "cuts.dxf";
      WriteDxf(design, path);
      DesignAnsweringOk target;
      ASSERT_TRUE(ImportAsFileImportDoes(path, target.design).has_value());
      // The import must have nothing to say about a file the program wrote itself; any message box
      // fails the test.
      EXPECT_EQ(target.boxes.CaptionsAndTexts(": "), std::vector<std::string>{});
      const std::vector<ReadElement> read = ElementsOf(target.design);
      // The sizes are compared first, which keeps meant[i] within its list, and the loop stops at
      // the first element that differs.
      bool same = read.size() == meant.size();
      for (std::size_t i = 0; same && i < read.size(); ++i) same = SameReadElement(meant[i], read[i]);
      std::string text = "written:\n";
      for (const ReadElement& e : meant) text += "  " + ReadElementText(e) + "\n";
      text += "read:\n";
      for (const ReadElement& e : read) text += "  " + ReadElementText(e) + "\n";
      EXPECT_TRUE(same) << text;
    }
  }
}

}  // namespace
}  // namespace korv
