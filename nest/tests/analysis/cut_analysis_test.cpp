// The analysis engine on nests small enough to work out by hand: lengths,
// pierces and minutes of single parts, chains, a group with its own path,
// marking texts, the records per component and the nest statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/geom/numeric.h"
#include "common/instances/refresh.h"
#include "common/model/services.h"
#include "nest/analysis/analysis_report.h"
#include "nest/analysis/cut_analysis.h"
#include "nest/path/group_definition.h"
#include "nest/skeleton/skeleton_parameters.h"
#include "nest/tests/analysis/analysis_fixture.h"

namespace korv::testing {
namespace {

constexpr double kPi = 3.141592654;

double Dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(AnalysisTest, OneSquareIsItsPerimeterAndLeadWithOnePierce) {
  Place(Square("sq.cmp", 100, 10), {500, 500});
  for (int start : {kChoiceRight, kChoiceLeft}) {
    ProgramConfiguration().user.PostProcess.Start = start;
    const Point home = start == kChoiceLeft ? Point{0, 0} : Point{0, 1500};
    CutAnalysis a(design);
    EXPECT_DOUBLE_EQ(a.Rates().feedRate, kFeed);
    EXPECT_DOUBLE_EQ(a.Rates().rapidRate, kRapid);
    EXPECT_DOUBLE_EQ(a.Rates().pierceTime, kPierceSeconds);
    a.Run();
    const double out = Dist(home, {490, 550});
    const double back = Dist({500, 550}, home);
    EXPECT_NEAR(a.TotalCutLength(), 410, 1e-9);
    EXPECT_NEAR(a.TotalRapidLength(), out + back, 1e-9);
    EXPECT_EQ(a.TotalPierces(), 1);
    EXPECT_DOUBLE_EQ(a.TotalMarkLength(), 0);
    a.ConsolidateRecords();
    ASSERT_TRUE(a.NextRecord());
    EXPECT_EQ(a.RecordName(), "sq");
    EXPECT_EQ(a.RecordQuantity(), 1);
    // The rapid out and home are the nest's time, which the one part carries.
    EXPECT_NEAR(a.RecordTimePerPart(), Minutes(410, out + back, 0, 1), 1e-9);
    EXPECT_NEAR(a.RecordWeightPerPart(), 100 * 100 * 10 * 8e-6, 1e-9);
    EXPECT_FALSE(a.NextRecord());
  }
}

TEST_F(AnalysisTest, AStartMarkerOverridesTheStartCorner) {
  Place(Square("sq.cmp", 100, 10), {500, 500});
  Element* marker = AllocateElement(design, kStartKind);
  marker->marker.position = {490, 600};
  InsertAfterInContainer(design, header->nest.first, marker);
  ++header->nest.count;
  CutAnalysis a(design);
  a.Run();
  EXPECT_NEAR(a.TotalRapidLength(), 50 + Dist({500, 550}, {490, 600}), 1e-9);
}

TEST_F(AnalysisTest, AnEmptyNestCostsNothing) {
  CutAnalysis a(design);
  a.Run();
  EXPECT_EQ(a.TotalCutLength(), 0);
  EXPECT_EQ(a.TotalRapidLength(), 0);
  EXPECT_EQ(a.TotalPierces(), 0);
  a.ConsolidateRecords();
  EXPECT_FALSE(a.NextRecord());
}

// The second part starts where the first one's lead-out ended, give or take
// `gap`: the torch stays down (no pierce) only below 0.0005 mm.
TEST_F(AnalysisTest, ARapidBelowHalfAThousandthNeedsNoNewPierce) {
  struct Case {
    double gap;
    int pierces;
  };
  for (const Case c : {Case{0.0004, 1}, Case{0.001, 2}}) {
    SCOPED_TRACE(c.gap);
    TearDown();
    SetUp();
    Element* part = Square("sq.cmp", 100, 10, {110, 50});
    Place(part, {500, 500});
    Place(part, {620 + c.gap, 500});
    CutAnalysis a(design);
    a.Run();
    EXPECT_EQ(a.TotalPierces(), c.pierces);
    EXPECT_NEAR(a.TotalCutLength(), 820, 1e-9);
  }
}

TEST_F(AnalysisTest, PartsJoinedByAFeedMoveSharePierceAndTime) {
  Element* a = Place(Square("a.cmp", 100, 10), {500, 500});
  Move({500, 550}, {690, 525}, true);
  Place(Square("b.cmp", 50, 10), {700, 500});
  a->nestElem.chain = 1;
  CutAnalysis analysis(design);
  analysis.Run();
  EXPECT_EQ(analysis.TotalPierces(), 1);
  const double link = std::hypot(190.0, 25.0);
  EXPECT_NEAR(analysis.TotalCutLength(), 410 + link + 210, 1e-9);
  const double out = Dist({0, 1500}, {490, 550});
  const double back = Dist({700, 525}, {0, 1500});
  EXPECT_NEAR(analysis.TotalRapidLength(), out + back, 1e-9);
  analysis.ConsolidateRecords();
  // The rapid to the chain is shared by its two parts; the feed move and the
  // way home are the nest's, spread over both.
  const double shared = Minutes(0, out, 0, 0) / 2;
  const double nest = Minutes(link, back, 0, 0) / 2;
  ASSERT_TRUE(analysis.NextRecord());
  EXPECT_EQ(analysis.RecordName(), "a");
  EXPECT_NEAR(analysis.RecordTimePerPart(), Minutes(410, 0, 0, 1) + shared + nest, 1e-9);
  ASSERT_TRUE(analysis.NextRecord());
  EXPECT_EQ(analysis.RecordName(), "b");
  EXPECT_NEAR(analysis.RecordTimePerPart(), Minutes(210, 0, 0, 0) + shared + nest, 1e-9);
}

// A part reached straight after a chain closes is walked and charged like
// any other.
TEST_F(AnalysisTest, APartRightAfterAChainKeepsItsTime) {
  Element* a = Place(Square("a.cmp", 100, 10), {500, 500});
  Move({500, 550}, {690, 525}, true);
  Place(Square("b.cmp", 50, 10), {700, 500});
  Place(Square("c.cmp", 100, 10), {900, 500});
  a->nestElem.chain = 1;
  CutAnalysis analysis(design);
  analysis.Run();
  EXPECT_EQ(analysis.TotalPierces(), 2);
  EXPECT_NEAR(analysis.TotalCutLength(), 410 + std::hypot(190.0, 25.0) + 210 + 410, 1e-9);
  analysis.ConsolidateRecords();
  std::vector<std::string> names;
  double c = 0;
  while (analysis.NextRecord()) {
    names.push_back(analysis.RecordName());
    if (analysis.RecordName() == "c") c = analysis.RecordTimePerPart();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_GT(c, Minutes(410, Dist({700, 525}, {890, 550}), 0, 1) - 1e-9);
}

// A marking text's time goes to the part cut after it.
TEST_F(AnalysisTest, TextTimeGoesToTheNextPart) {
  std::string font = FontRecord(128, 1, 0, 0, 2, 0, 10);
  font += FontRecord(0, 'A', 0, 0, 0, 0, 0) + FontRecord(1, 0, 0, 0, 0, 0, 10);
  WriteFileBytes(install.driveC() / "nest" / "Fonts" / "LineMark.fnt", font);
  Element* text = AllocateElement(design, kTextKind);
  text->text = "!A";
  text->textData.position = {0, 1503};  // the stroke runs from the start point up 10 mm
  text->textData.height = 10;
  AppendToContainer(design, text);
  Place(Square("sq.cmp", 100, 10), {500, 500});
  CutAnalysis a(design);
  a.Run();
  EXPECT_NEAR(a.TotalMarkLength(), 10, 1e-6);
  a.ConsolidateRecords();
  ASSERT_TRUE(a.NextRecord());
  EXPECT_EQ(a.RecordName(), "sq");
  const double out = Dist({0, 1510}, {490, 550});
  const double back = Dist({500, 550}, {0, 1500});
  EXPECT_NEAR(a.RecordTimePerPart(), Minutes(410, out + back, 10, 1), 1e-9);
  EXPECT_FALSE(a.NextRecord()) << "the text makes no record of its own";
}

TEST_F(AnalysisTest, AGroupWithItsOwnPathIsCutByThePath) {
  Element* group = CreateGroupDefinition(design, "c:", "job1", "pair.grp", "", 0);
  struct Member {
    Element* component;
    Point at;
  };
  const Member members[] = {{Square("big.cmp", 100, 10), {0, 0}}, {Square("small.cmp", 50, 10), {200, 0}}};
  for (const Member& m : members) {
    Element* e = AllocateElement(design, kNestElemKind);
    e->nestElem.definition = m.component;
    e->nestElem.position = m.at;
    e->nestElem.mirror = 1;
    AppendGroupMember(group, e);
  }
  struct Segment {
    int type;
    Point start, end, centre;
    bool cut;
  };
  const Segment path[] = {
      {2, {-10, 50}, {0, 50}, {}, true},
      {2, {0, 50}, {0, 0}, {}, true},
      {2, {0, 0}, {190, 25}, {}, false},
      {3, {200, 25}, {200, 25}, {225, 25}, true},  // a whole circle
  };
  for (const Segment& s : path) {
    Element* e = CreateGroupPathSegment(design, group);
    e->groupPath.segmentType = static_cast<std::uint8_t>(s.type);
    e->groupPath.start = s.start;
    e->groupPath.end = s.end;
    e->groupPath.centre = s.centre;
    e->groupPath.flag1 = s.cut ? 1 : 0;
    e->groupPath.dFlag = 1;
  }
  Place(group, {1000, 500});
  CutAnalysis a(design);
  a.Run();
  const double cut = 60 + 2 * kPi * 25;
  const double out = Dist({0, 1500}, {990, 550});
  const double link = Dist({0, 0}, {190, 25});
  const double back = Dist({1200, 525}, {0, 1500});
  EXPECT_EQ(a.TotalPierces(), 2) << "a pierce where a cut follows a rapid";
  EXPECT_NEAR(a.TotalCutLength(), cut, 1e-6);
  EXPECT_NEAR(a.TotalRapidLength(), out + link + back, 1e-6);
  a.ConsolidateRecords();
  const double pathTime = Minutes(cut, link, 0, 2);
  const double shared = Minutes(0, out, 0, 0) / 2;
  const double nest = Minutes(0, back, 0, 0) / 2;
  ASSERT_TRUE(a.NextRecord());
  EXPECT_EQ(a.RecordName(), "big");
  EXPECT_NEAR(a.RecordTimePerPart(), pathTime * 400 / 600 + shared + nest, 1e-6);
  ASSERT_TRUE(a.NextRecord());
  EXPECT_EQ(a.RecordName(), "small");
  EXPECT_NEAR(a.RecordTimePerPart(), pathTime * 200 / 600 + shared + nest, 1e-6);
}

TEST_F(AnalysisTest, InstancesOfOneComponentMakeOneRecord) {
  Element* part = Square("Plate.cmp", 100, 10, {0, 50}, "Base plate");
  Place(part, {500, 500});
  Place(part, {800, 500});
  CutAnalysis two(design);
  two.Run();
  two.ConsolidateRecords();
  ASSERT_TRUE(two.NextRecord());
  EXPECT_EQ(two.RecordName(), "Plate");
  EXPECT_EQ(two.RecordDescription(), "Base plate");
  EXPECT_EQ(two.RecordQuantity(), 2);
  const double whole = two.RecordTotalTime();
  EXPECT_NEAR(two.RecordTotalWeight(), 2 * 0.8, 1e-9);
  EXPECT_FALSE(two.NextRecord());

  // An enslaved copy is cut by running the program again: counted, and the
  // program's time is spread over three.
  Place(part, {1100, 500}, 1);
  CutAnalysis three(design);
  three.Run();
  three.ConsolidateRecords();
  ASSERT_TRUE(three.NextRecord());
  EXPECT_EQ(three.RecordQuantity(), 3);
  EXPECT_NEAR(three.RecordTimePerPart(), whole / 3, 1e-9);
  EXPECT_NEAR(three.TotalCutLength(), 820, 1e-9) << "the enslaved copy is not walked";
}

TEST_F(AnalysisTest, ArchivedPartsCountInTheUsageOnly) {
  Element* part = Square("sq.cmp", 100, 10);
  Place(part, {500, 500});
  Place(part, {800, 500}, 1);     // enslaved: counted
  Place(part, {1100, 500}, 0, 1);  // archived
  EXPECT_EQ(NestPartCount(header), 2);
  EXPECT_NEAR(NestPartsWeight(header), 2 * 0.8, 1e-9);
  EXPECT_NEAR(NestUsagePercent(header), 3 * 10000.0 / (3000 * 1500) * 100, 1e-9);
}

TEST_F(AnalysisTest, LeadKindsAndLengths) {
  struct Case {
    std::uint16_t in;
    std::uint8_t out;
    double expected;  // lead length added to the 400 of the square
  };
  const Case cases[] = {
      {123, 131, 10 + 4},
      {124, 132, 0.5 * kPi * 10 + 0.5 * kPi * 4},
      {126, 134, 0.5 * kPi * 10 + 0.5 * kPi * 4},
      {123 | 0x100, 133, 10},  // the extension flag is not part of the kind
      {125, 133, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TearDown();
    SetUp();
    Element* part = Square("sq.cmp", 100, 10);
    part->cmp.first->cmpElem.leadIn.type = c.in;
    part->cmp.first->cmpElem.leadOut.type = c.out;
    part->cmp.first->cmpElem.leadOut.length = 4;
    Place(part, {500, 500});
    CutAnalysis a(design);
    a.Run();
    EXPECT_NEAR(a.TotalCutLength(), 400 + c.expected, 1e-6);
  }
}

// The post cuts a closed profile on past its entry point by the lead-out's
// overrun (or stops short by an underrun, never more than the profile), so
// the analysis counts it in the cut; the dwell the post makes after each
// cut depends on the post chosen when it runs, so the cycle time names it
// beside the figure, one a cut.
TEST_F(AnalysisTest, OverrunsAreCutAndTheCycleTimeNamesThePostsDwells) {
  const struct {
    double overrun;
    double cut;  // the square's 400 and its 10 mm lead-in
  } cases[] = {{0, 410}, {5, 415}, {-5, 405}, {-1000, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrun);
    TearDown();
    SetUp();
    Element* part = Square("sq.cmp", 100, 10);
    part->cmp.first->cmpElem.leadOut.overrun = c.overrun;
    Place(part, {500, 500});
    CutAnalysis a(design);
    a.Run();
    EXPECT_NEAR(a.TotalCutLength(), c.cut, 1e-9);
  }
  Place(Square("sq2.cmp", 50, 10), {100, 100});
  const AnalysisFigures figures = ComputeAnalysisFigures(design);
  ASSERT_EQ(figures.totals.pierces, 2);
  EXPECT_EQ(CycleTimeNote(figures), "+ the post's 2 dwells");
  AnalysisFigures one = figures;
  one.totals.pierces = 1;
  EXPECT_EQ(CycleTimeNote(one), "+ the post's 1 dwell");
  AnalysisFigures none = figures;
  none.totals.pierces = 0;
  EXPECT_EQ(CycleTimeNote(none), "");
}

TEST_F(AnalysisTest, MarkingTextsAreMeasuredWithTheStrokeFont) {
  // D 2 and H 10: glyph y maps to the text's y - 3 + gy at height 10.
  std::string font = FontRecord(128, 1, 0, 0, 2, 0, 10);
  font += FontRecord(0, 'A', 0, 0, 0, 0, 0) + FontRecord(1, 0, 0, 0, 0, 0, 10);
  font += FontRecord(0, 'B', 0, 0, 0, 0, 0) + FontRecord(1, 0, 0, 0, 0, 4, 0) + FontRecord(1, 0, 0, 4, 0, 4, 3) +
          FontRecord(3, 0, 0, 2, 5, 1, 0);
  font += FontRecord(0, 1, 0, 0, 0, 0, 0) + FontRecord(1, 0, 0, 0, 0, 6, 0);  // advance 7, drawn never
  font += FontRecord(0, 300, 0, 0, 0, 0, 0) + FontRecord(1, 0, 0, 0, 0, 50, 0);  // out of range: ignored
  font += FontRecord(255, 0, 0, 0, 0, 0, 0);
  WriteFileBytes(install.driveC() / "nest" / "Fonts" / "LineMark.fnt", font);

  struct Case {
    const char* text;
    double mark;
    double rapid;  // the way home included
  };
  const double circle = 6.2831853;
  const Case cases[] = {
      // A from (0,1500) to (0,1510); B: (2,1500)-(6,1500)-(6,1503), circle from (5,1505).
      {"!AB", 17 + circle, std::sqrt(104.0) + std::sqrt(5.0) + std::sqrt(50.0)},
      {"!A\tB", 17 + circle, std::sqrt(104.0) + std::sqrt(5.0) + std::sqrt(50.0)},
      // A line feed starts again at offset 0, one cell lower.
      {"!A\nA", 20, 20 + 0},
      // Code 1 only moves the pen on by its advance of 7.
      {"!\x01" "A", 10, 7 + std::hypot(7.0, 10.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Element* text = AllocateElement(design, kTextKind);
    text->text = c.text;
    text->textData.position = {0, 1503};
    text->textData.height = 10;
    AppendToContainer(design, text);
    CutAnalysis a(design);
    a.Run();
    EXPECT_NEAR(a.TotalMarkLength(), c.mark, 1e-4);
    EXPECT_NEAR(a.TotalRapidLength(), c.rapid, 1e-4);
    EXPECT_EQ(a.TotalPierces(), 0);
    DeleteContainerElement(design, text, true);
  }
}

TEST_F(AnalysisTest, WithoutTheFontTextsAddNothing) {
  Element* text = AllocateElement(design, kTextKind);
  text->text = "!AB";
  text->textData.position = {100, 100};
  text->textData.height = 10;
  AppendToContainer(design, text);
  CutAnalysis a(design);
  a.Run();
  EXPECT_EQ(a.TotalMarkLength(), 0);
  EXPECT_EQ(a.TotalRapidLength(), 0);
}

// ---------------------------------------------------------------------------
// Groups: a nest of placed groups measures as the same parts placed one by
// one on the plate.

// A part placed in a group: where and how in the group's own frame.
struct MemberPlace {
  int component;  // index into the nest's components
  Point at;
  double angle;
  std::int8_t mirror;
  std::uint8_t chain;
};
struct GroupPlace {
  int group;  // index into the nest's groups
  Point at;
  double angle;
  std::uint8_t chain;
};
// What the nest list holds, in cutting order: a placed group, or a part of
// its own.
struct NestEntry {
  bool isGroup;
  GroupPlace group;
  MemberPlace part;
};

// The figures of an analysis run and consolidated.
struct MeasuredFigures {
  double cut = 0, rapid = 0, mark = 0;
  int pierces = 0;
  std::vector<std::string> names;
  std::vector<int> quantities;
  std::vector<double> times;
};

class AnalysisGroupTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    ProgramConfiguration().system.SkeletonCutting = true;
  }

  // A square with a square hole, led in from outside its left edge and,
  // for the hole, from the hole's middle; the leads end where they
  // started, so the walk's rapids go from pierce to pierce.
  Element* SquareWithHole(const char* name, double side, double hole) {
    Element* component = Square(name, side, 10);
    const double low = (side - hole) / 2;
    Element* profile = SquareProfile(low, low, hole);
    LeadInRecord in{};
    in.type = 123;
    in.length = hole / 2;
    in.entry = {low, side / 2};
    in.pierce = {side / 2, side / 2};
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    out.end = in.entry;
    out.exit = in.entry;
    CreateComponentElement(design, component, profile, kRoleMinor, &in, &out);
    component->cmp.area = side * side - hole * hole;
    return component;
  }

  std::vector<Element*> Components() {
    return {SquareWithHole("plate.cmp", 100, 40), SquareWithHole("lug.cmp", 60, 20), Square("pad.cmp", 80, 10)};
  }

  // The nest of `entries` with its groups made of `groups`, the parts of
  // each group placed where it says.
  void PlaceGrouped(const std::vector<std::vector<MemberPlace>>& groups, const std::vector<NestEntry>& entries) {
    const std::vector<Element*> components = Components();
    std::vector<Element*> definitions;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      Element* group = CreateGroupDefinition(design, "c:", "job1", "g" + std::to_string(g) + ".grp", "", 0);
      for (const MemberPlace& m : groups[g]) {
        Element* e = AllocateElement(design, kNestElemKind);
        e->nestElem.definition = components[m.component];
        e->nestElem.position = m.at;
        e->nestElem.angle = m.angle;
        e->nestElem.mirror = m.mirror;
        e->nestElem.chain = m.chain;
        AppendGroupMember(group, e);
      }
      definitions.push_back(group);
    }
    for (const NestEntry& entry : entries) {
      if (entry.isGroup) {
        Element* placed = CreatePlacedInstance(design, definitions[entry.group.group], entry.group.at,
                                               entry.group.angle, 1, 0, 0, 0);
        placed->nestElem.chain = entry.group.chain;
      } else {
        PlacePart(components, entry.part);
      }
    }
  }

  // The same nest with every group taken apart: each of its parts placed
  // on the plate where the turned group puts it, the group's chain byte on
  // its last part.
  void PlaceTakenApart(const std::vector<std::vector<MemberPlace>>& groups, const std::vector<NestEntry>& entries) {
    const std::vector<Element*> components = Components();
    for (const NestEntry& entry : entries) {
      if (!entry.isGroup) {
        PlacePart(components, entry.part);
        continue;
      }
      const GroupPlace& g = entry.group;
      const std::vector<MemberPlace>& members = groups[g.group];
      const double c = std::cos(g.angle), s = std::sin(g.angle);
      for (std::size_t k = 0; k < members.size(); ++k) {
        MemberPlace m = members[k];
        m.at = {g.at.x + c * members[k].at.x - s * members[k].at.y, g.at.y + s * members[k].at.x + c * members[k].at.y};
        m.angle = NormaliseAngle(members[k].angle + g.angle);
        if (k + 1 == members.size()) m.chain = g.chain;
        PlacePart(components, m);
      }
    }
  }

  void PlacePart(const std::vector<Element*>& components, const MemberPlace& m) {
    Element* placed = CreatePlacedInstance(design, components[m.component], m.at, m.angle, m.mirror, 0, 0, 0);
    placed->nestElem.chain = m.chain;
  }

  void Skeleton() {
    SkeletonParameters p{};
    SetSkeletonDefaults(p);
    p.horizontalFlags = kSkeletonSetOn;
    p.horizontalQuantity = 3;
    p.verticalFlags = kSkeletonSetOn;
    p.verticalQuantity = 2;
    StoreSkeletonParameters(design, p);
  }

  MeasuredFigures Measure() {
    MeasuredFigures f;
    CutAnalysis a(design);
    a.Run();
    f.cut = a.TotalCutLength();
    f.rapid = a.TotalRapidLength();
    f.mark = a.TotalMarkLength();
    f.pierces = a.TotalPierces();
    a.ConsolidateRecords();
    while (a.NextRecord()) {
      f.names.push_back(a.RecordName());
      f.quantities.push_back(a.RecordQuantity());
      f.times.push_back(a.RecordTimePerPart());
    }
    return f;
  }
};

// Groups of a seeded generator: parts turned by quarter turns and odd
// angles, some mirrored, some chained into the next; a group placed twice
// at different angles; chains that run out of a group into the parts
// after it and into another placing of the same group, whose majors are
// then cut from the chain's start back in the first placing. Each nest is
// measured as it is and taken apart, where no group is refreshed at all.
TEST_F(AnalysisGroupTest, GroupsMeasureAsTheirPartsPlacedOneByOne) {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const double angles[] = {0, HALF_PI, PI, 3 * HALF_PI, 0.3, 2.1};
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::vector<MemberPlace>> groups(2);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const int members = 2 + static_cast<int>(next(6));
      for (int k = 0; k < members; ++k) {
        groups[g].push_back({static_cast<int>(next(3)), {150.0 * k, 160.0 * (k % 2)}, angles[next(6)],
                             static_cast<std::int8_t>(next(4) == 0 ? -1 : 1),
                             static_cast<std::uint8_t>(next(3) == 0 ? 1 : 0)});
      }
    }
    // The groups' chain bytes: the last part's own byte is the group's, as
    // taking it apart makes it.
    std::vector<NestEntry> entries;
    const double columns[] = {200, 1300, 2300};
    for (int i = 0; i < 5; ++i) {
      if (i % 2 == 0) {
        const int g = i == 4 ? 0 : static_cast<int>(next(2));
        const std::uint8_t chain = next(2) == 0 ? 1 : 0;
        groups[g].back().chain = chain;
        entries.push_back({true, {g, {columns[i / 2], 300.0 + 500 * (i / 2 % 2)}, angles[next(6)], chain}, {}});
      } else {
        entries.push_back({false, {}, {static_cast<int>(next(3)), {800.0 + 900 * (i / 2), 1300}, angles[next(6)],
                                       1, static_cast<std::uint8_t>(next(2))}});
      }
    }
    // Both chain bytes of a group placed more than once agree with its last
    // part's.
    for (NestEntry& e : entries) {
      if (e.isGroup) e.group.chain = groups[e.group.group].back().chain;
    }
    Skeleton();
    PlaceGrouped(groups, entries);
    const MeasuredFigures grouped = Measure();
    TearDown();
    SetUp();
    Skeleton();
    PlaceTakenApart(groups, entries);
    const MeasuredFigures apart = Measure();

    EXPECT_NEAR(grouped.cut, apart.cut, 1e-6);
    EXPECT_NEAR(grouped.rapid, apart.rapid, 1e-6);
    EXPECT_EQ(grouped.pierces, apart.pierces);
    EXPECT_EQ(grouped.names, apart.names);
    EXPECT_EQ(grouped.quantities, apart.quantities);
    ASSERT_EQ(grouped.times.size(), apart.times.size());
    for (std::size_t k = 0; k < grouped.times.size(); ++k) EXPECT_NEAR(grouped.times[k], apart.times[k], 1e-9);
    TearDown();
    SetUp();
  }
}

// Counts the geometry swaps the refresh asks for: a part shown with its
// other geometry set (a kerf set) swaps the shared component's lists each
// time it is refreshed after a part that shows the other set.
class SwapCounter : public BareModelHooks {
 public:
  int SwapComponentGeometry(Element* definition) override {
    definition->cmp.geometrySet = definition->cmp.geometrySet != 0 ? 0 : 1;
    ++swaps;
    return 1;
  }
  int swaps = 0;
};

// A group of many parts is brought to its placing once per visit, not at
// every step of every part: parts that show their two geometry sets in turn
// swap each a handful of times, where bringing the whole group up at each
// step swapped the lists a number of times that grows with the square of
// the parts.
TEST_F(AnalysisGroupTest, AGroupIsBroughtUpOncePerVisit) {
  constexpr int kParts = 60;
  Element* part = SquareWithHole("plate.cmp", 100, 40);
  Element* group = CreateGroupDefinition(design, "c:", "job1", "row.grp", "", 0);
  for (int k = 0; k < kParts; ++k) {
    Element* e = AllocateElement(design, kNestElemKind);
    e->nestElem.definition = part;
    e->nestElem.position = {110.0 * (k % 20), 110.0 * (k / 20)};
    e->nestElem.angle = k % 2 == 0 ? 0 : PI;
    e->nestElem.mirror = 1;
    e->nestElem.geometrySet = k % 2;
    AppendGroupMember(group, e);
  }
  CreatePlacedInstance(design, group, {200, 200}, HALF_PI, 1, 0, 0, 0);
  SwapCounter hooks;
  ProgramHooks* previous = SetRefreshHooks(&hooks);
  CutAnalysis a(design);
  a.Run();
  SetRefreshHooks(previous);
  EXPECT_EQ(a.TotalPierces(), 2 * kParts);
  EXPECT_LE(hooks.swaps, 4 * kParts);
}

TEST(AnalysisMinutes, ARateOfZeroTakesNoTime) {
  AnalysisRates rates;
  rates.feedRate = 0;
  rates.rapidRate = -5;
  rates.lineMarkRate = 100;
  rates.pierceTime = 6;
  EXPECT_DOUBLE_EQ(AnalysisMinutes(100, 100, 50, 2, rates), 0.5 + 0.2);
}

}  // namespace
}  // namespace korv::testing
