// Components led by the design's own commands, saved as component files and
// read back: the leads are built again, sides and senses come back as they
// were, and saving what was read gives the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/component/lead_settings.h"
#include "common/component/leads.h"
#include "common/files/component_file.h"
#include "common/files/component_file_layout.h"
#include "common/holes/hole_set.h"
#include "common/model/active_set.h"
#include "common/profile/auto_profile.h"
#include "common/tests/files/files_fixtures.h"
#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::Chain;
using testing::Near;
using testing::ProfileDoc;

constexpr double kPick = 1.0;

// How a test component is cut. Angles and lengths a single holds exactly, so
// the file keeps them as they are.
struct Cutting {
  const char* what;
  std::int8_t majorDirection;
  std::uint16_t leadInType;
  std::uint8_t leadOutType;
  double overrun;
  std::int8_t minorDirection;
  bool clockwiseOutline;  // the outline drawn clockwise (negative area)
  bool preCut;            // the outline's top edge is cut beforehand
};

// A design with a 100 x 50 outline at (10, 20), a hole, a closed and an open
// line-marked profile and a set of round holes, led through the commands.
struct LedDesign : ProfileDoc {
  Element* component = nullptr;

  explicit LedDesign(const Cutting& c, std::int32_t units = kUnitsMillimetres) {
    design.units = units;
    GetLeadSettings() = InitialLeadSettings();
    ProcessParameters& p = GetLeadSettings().process;
    p.leadInType = c.leadInType;
    p.leadInLength = 8.0;
    p.leadInAngle = 0.25;
    p.leadInExtension = 0;
    p.leadOutType = c.leadOutType;
    p.leadOutLength = 6.0;
    p.leadOutAngle = 0.5;
    p.leadOutOverrun = c.overrun;
    p.majorDirection = c.majorDirection;
    p.minorDirection = c.minorDirection;
    p.minorOpenKerf = -1;
    GetLeadSettings().proximityCheck = 0;

    component = CreateComponent(design, "C:", "PROD1", "LED", "led part", 0);
    std::vector<Point> outline{{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    if (c.clockwiseOutline) outline = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
    Element* major = Polygon(outline);
    if (c.preCut) {
      for (Element* e = major->profile.first; e != nullptr; e = e->next) {
        const Point from = ElementStartPoint(major, e);
        if (from.y == 70 && e->pfElem.destination.y == 70) e->pfElem.preCut = 1;
      }
    }
    Element* hole = Polygon({{60, 40}, {80, 40}, {80, 60}, {60, 60}});
    Element* frame = Polygon({{20, 30}, {40, 30}, {40, 45}, {20, 45}});
    Element* mark = CreateProfile(design);
    Point a{20, 55};
    JoinElementToProfile(nullptr, design, mark, Line(20, 55, 30, 62), a, true);
    Point b{40, 55};
    JoinElementToProfile(nullptr, design, mark, Line(30, 62, 40, 55), b, true);
    FixProfileEndPoint(nullptr, design, mark, {40, 55}, 0.0005);
    FixProfileEndPoint(nullptr, design, mark, {20, 55}, 0.0005);

    Point onMajor{60, 20};
    EXPECT_NE(PickMajorProfile(nullptr, design, component, 0, onMajor, nullptr, false, kPick), nullptr);
    Point onHole{70, 40};
    EXPECT_NE(PickMinorProfile(nullptr, design, component, 0, onHole, hole, kRoleMinor, false, kPick), nullptr);
    Point onFrame{20, 40};
    EXPECT_NE(PickMinorProfile(nullptr, design, component, 0, onFrame, frame, kRoleLineMarked, false, kPick),
              nullptr);
    // Picked at its far end: the mark is turned to start there.
    Point onMark{40, 55};
    EXPECT_NE(PickMinorProfile(nullptr, design, component, 0, onMark, mark, kRoleLineMarked, false, kPick), nullptr);

    HoleSetParameterBlock block{};
    block.params.holeKind = kRoundHole;
    block.params.hole.round.diameter = 6;
    Element* set = CreateHoleSetEntity(design, block);
    CreateHoleElement(design, set, 95, 30);
    CreateHoleElement(design, set, 95, 60);
    AddDrillProfileRecord(design, component, set);
  }
  ~LedDesign() { GetLeadSettings() = InitialLeadSettings(); }
};

// A fresh design of the given units that reads the bytes.
struct ReadDesign : ProfileDoc {
  Element* component = nullptr;
  std::string error;
  ReadDesign(const std::string& bytes, std::int32_t units = kUnitsMillimetres) {
    design.units = units;
    component = CreateComponent(design, "C:", "PROD1", "LED", nullptr, 0);
    error = ReadComponentFileBytes(design, component, bytes);
  }
};

Point Scaled(const Point& p, const Point& origin, double scale) {
  return {(p.x - origin.x) * scale, (p.y - origin.y) * scale};
}

// Everything of a led component element, in the read design's frame: the
// origin taken off and lengths scaled.
void ExpectSameLead(const Element* built, const Element* read, const Point& origin, double scale) {
  const ComponentElemData& a = built->cmpElem;
  const ComponentElemData& b = read->cmpElem;
  EXPECT_EQ(a.role, b.role);
  EXPECT_EQ(a.sense, b.sense);
  EXPECT_EQ(a.leadIn.side, b.leadIn.side);
  if (a.role == kRoleHoleSet) return;
  // Leads are built again from the file's singles: a few steps of a single
  // at these sizes (about 8e-6 near 120 mm), however the build rounds.
  const double tol = 1e-9 * scale + 4e-5;
  EXPECT_EQ(a.leadIn.type, b.leadIn.type);
  EXPECT_NEAR(a.leadIn.length * scale, b.leadIn.length, tol);
  EXPECT_NEAR(a.leadIn.angle, b.leadIn.angle, 1e-9);
  EXPECT_EQ(a.leadOut.type, b.leadOut.type);
  EXPECT_EQ(a.leadOut.extension, b.leadOut.extension);
  EXPECT_NEAR(a.leadOut.length * scale, b.leadOut.length, tol);
  EXPECT_NEAR(a.leadOut.angle, b.leadOut.angle, 1e-9);
  EXPECT_NEAR(a.leadOut.overrun * scale, b.leadOut.overrun, tol);
  const std::pair<Point, Point> points[] = {
      {a.leadIn.entry, b.leadIn.entry},   {a.leadIn.pierce, b.leadIn.pierce}, {a.leadIn.arcCentre, b.leadIn.arcCentre},
      {a.leadOut.exit, b.leadOut.exit},   {a.leadOut.end, b.leadOut.end},     {a.leadOut.arcCentre, b.leadOut.arcCentre},
  };
  for (const auto& [x, y] : points) {
    // Points the lead does not use (an arc centre of a straight lead) stay 0.
    const Point expected = x.x == 0 && x.y == 0 ? x : Scaled(x, origin, scale);
    EXPECT_TRUE(Near(expected, y, tol)) << expected.x << "," << expected.y << " read " << y.x << "," << y.y;
  }
  const Element* p = a.target;
  const Element* q = b.target;
  EXPECT_EQ(p->profile.flags, q->profile.flags);
  EXPECT_EQ(p->profile.count, q->profile.count);
  EXPECT_EQ(p->hidden, q->hidden);
  EXPECT_NEAR(p->profile.area * scale * scale, q->profile.area, 1e-6 * scale * scale);
  EXPECT_NEAR(p->profile.perimeter * scale, q->profile.perimeter, 1e-6 * scale);
  EXPECT_TRUE(Near(Scaled(p->profile.startPoint, origin, scale), q->profile.startPoint, tol));
  // The chain runs through the same points the same way round (a line read
  // back is drawn from the element's start, so only arcs keep a direction
  // of their own).
  for (const Element *e = p->profile.first, *f = q->profile.first; e != nullptr && f != nullptr;
       e = e->next, f = f->next) {
    EXPECT_TRUE(Near(Scaled(e->pfElem.destination, origin, scale), f->pfElem.destination, tol));
    if (e->pfElem.base->kind == kCircleKind) {
      EXPECT_EQ(e->pfElem.direction, f->pfElem.direction);
    }
    EXPECT_EQ(e->pfElem.preCut, f->pfElem.preCut);
  }
}

const Cutting kCuttings[] = {
    {"straight leads, anticlockwise major", 1, 123, 131, 7.0, 1, false, false},
    {"straight leads, clockwise major and minors", -1, 123, 131, 7.0, -1, false, false},
    {"quarter arcs, underrun", 1, 124, 132, -3.0, -1, false, false},
    {"half arcs, no lead-out", -1, 126, 133, 0.0, 1, false, false},
    {"outline drawn clockwise", 1, 124, 134, 5.0, 1, true, false},
    {"outline with a pre-cut edge", -1, 123, 131, 0.0, 1, false, true},
    {"clockwise outline with a pre-cut edge", 1, 124, 132, 0.0, -1, true, true},
};

TEST(ComponentFileLeads, LeadsAreBuiltAgainAndSavingWhatWasReadGivesTheSameFile) {
  for (const Cutting& c : kCuttings) {
    SCOPED_TRACE(c.what);
    LedDesign built(c);
    const std::vector<Element*> chain = Chain(built.component);
    ASSERT_EQ(chain.size(), c.preCut ? 6u : 5u);
    const std::string saved = BuildComponentFileBytes(built.design, built.component);

    ReadDesign first(saved);
    ASSERT_EQ(first.error, "");
    const std::vector<Element*> read = Chain(first.component);
    ASSERT_EQ(read.size(), chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSameLead(chain[i], read[i], {10, 20}, 1.0);
    }
    EXPECT_NEAR(first.component->cmp.area, built.component->cmp.area, 1e-6);
    EXPECT_GT(first.component->cmp.area, 0.0);
    EXPECT_NEAR(first.component->cmp.perimeter, built.component->cmp.perimeter, 1e-6);
    EXPECT_EQ(first.component->cmp.upperRight, (Point{100, 50}));

    // Load, save, load: the same records every time.
    const std::string again = BuildComponentFileBytes(first.design, first.component);
    EXPECT_EQ(again, saved);
    ReadDesign second(again);
    ASSERT_EQ(second.error, "");
    const std::vector<Element*> reread = Chain(second.component);
    ASSERT_EQ(reread.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSameLead(read[i], reread[i], {0, 0}, 1.0);
    }
    EXPECT_EQ(BuildComponentFileBytes(second.design, second.component), saved);
  }
}

TEST(ComponentFileLeads, PiecesOfAPreCutOutlineAreLedInTheirOwnDirection) {
  // A piece picked at its far end is turned round and cut the other way.
  LedDesign built({"pre-cut", 1, 123, 131, 0.0, 1, false, true});
  Element* outline = built.component->cmp.first;
  ASSERT_EQ(outline->cmpElem.role, kRoleMajorWithPreCut);
  Element* piece = outline->next;
  ASSERT_EQ(piece->cmpElem.role, kRoleOpenMajorPiece);
  Point far = piece->cmpElem.target->profile.last->pfElem.destination;
  ASSERT_EQ(PickMajorProfile(nullptr, built.design, built.component, 0, far, nullptr, false, kPick), piece);
  ASSERT_EQ(piece->cmpElem.sense, -1);
  const std::string saved = BuildComponentFileBytes(built.design, built.component);

  ReadDesign read(saved);
  ASSERT_EQ(read.error, "");
  const std::vector<Element*> chain = Chain(built.component);
  const std::vector<Element*> back = Chain(read.component);
  ASSERT_EQ(back.size(), chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameLead(chain[i], back[i], {10, 20}, 1.0);
  }
  EXPECT_EQ(back[1]->cmpElem.sense, -1);
  EXPECT_EQ(BuildComponentFileBytes(read.design, read.component), saved);
}

TEST(ComponentFileLeads, InchDesignsKeepTheirSizeAndInchFilesGrowInMillimetreDesigns) {
  const Cutting cut{"inches", 1, 124, 131, 5.0, -1, false, false};
  LedDesign built(cut, kUnitsInches);
  const std::string saved = BuildComponentFileBytes(built.design, built.component);
  ASSERT_EQ(saved[202], 'I');
  struct Case {
    std::int32_t units;
    double scale;
  };
  for (const Case& c : {Case{kUnitsInches, 1.0}, Case{kUnitsMillimetres, 25.4}}) {
    SCOPED_TRACE(c.units);
    ReadDesign read(saved, c.units);
    ASSERT_EQ(read.error, "");
    const std::vector<Element*> chain = Chain(built.component);
    const std::vector<Element*> back = Chain(read.component);
    ASSERT_EQ(back.size(), chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSameLead(chain[i], back[i], {10, 20}, c.scale);
    }
    EXPECT_NEAR(read.component->cmp.area, built.component->cmp.area * c.scale * c.scale, 1e-6 * c.scale * c.scale);
    EXPECT_TRUE(Near(read.component->cmp.upperRight, {100 * c.scale, 50 * c.scale}, 1e-9));
    // The list reads major, line-marked profiles, the hole set, the minor.
    ASSERT_EQ(back[back.size() - 2]->cmpElem.role, kRoleHoleSet);
    const Element* set = back[back.size() - 2]->cmpElem.target;
    EXPECT_TRUE(Near(set->set.first->setElem.position, {85 * c.scale, 10 * c.scale}, 1e-9));
    EXPECT_NEAR(set->set.params.hole.round.diameter, 6 * c.scale, 1e-5);
    if (c.units == kUnitsInches) {
      EXPECT_EQ(BuildComponentFileBytes(read.design, read.component), saved);
    }
  }
  // A millimetre file read into an inch design shrinks to inches.
  LedDesign metric(cut);
  ReadDesign inches(BuildComponentFileBytes(metric.design, metric.component), kUnitsInches);
  ASSERT_EQ(inches.error, "");
  EXPECT_TRUE(Near(inches.component->cmp.upperRight, {100 / 25.4, 50 / 25.4}, 1e-9));
}

TEST(ComponentFileLeads, SlantedPartsAtAnyPlaceReadBackToTheSameFile) {
  // Corners no single holds: the writer's origin is rounded, closing
  // corners are crossings of slanted edges, entries are snapped onto them.
  struct Case {
    std::vector<Point> outline;
    std::uint16_t leadInType;
    double overrun;
    Point pick;  // on the outline's first edge
    std::vector<Point> hole;
    Point onHole;
  };
  const Case cases[] = {
      {{{13.7, 21.3}, {1037.123, 45.1}, {798.58, 632.6}}, 123, 3.3, {400.81, 29.953}, {}, {}},
      {{{-2222.2, 1.1}, {3141.59, -7.77}, {2718.28, 1414.21}, {-1732.05, 999.9}}, 124, -4.4, {0.3, -2.37},
       {{100.1, 200.2}, {300.3, 210.4}, {250.5, 400.6}}, {200.2, 205.3}},
      {{{0.1, 0.1}, {0.1, 77.7}, {55.5, 33.3}}, 126, 0.0, {0.1, 50.05}, {}, {}},
  };
  for (const Case& c : cases) {
    ProfileDoc doc;
    GetLeadSettings() = InitialLeadSettings();
    ProcessParameters& p = GetLeadSettings().process;
    p.leadInType = c.leadInType;
    p.leadInLength = 8.0;
    p.leadOutType = 131;
    p.leadOutLength = 6.0;
    p.leadOutOverrun = c.overrun;
    p.minorDirection = -1;
    GetLeadSettings().proximityCheck = 0;
    Element* component = CreateComponent(doc.design, "C:", "PROD1", "SLANT", nullptr, 0);
    doc.Polygon(c.outline);
    Point pick = c.pick;
    ASSERT_NE(PickMajorProfile(nullptr, doc.design, component, 0, pick, nullptr, false, kPick), nullptr);
    if (!c.hole.empty()) {
      Element* hole = doc.Polygon(c.hole);
      Point onHole = c.onHole;
      ASSERT_NE(PickMinorProfile(nullptr, doc.design, component, 0, onHole, hole, kRoleMinor, false, kPick), nullptr);
    }
    std::string bytes = BuildComponentFileBytes(doc.design, component);
    std::vector<std::string> saves;
    for (int cycle = 0; cycle < 3; ++cycle) {
      ReadDesign read(bytes);
      ASSERT_EQ(read.error, "");
      EXPECT_EQ(read.component->cmp.lowerLeft, (Point{0, 0}));
      bytes = BuildComponentFileBytes(read.design, read.component);
      saves.push_back(bytes);
    }
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_EQ(saves[2], saves[0]);
    GetLeadSettings() = InitialLeadSettings();
  }
}

// A developed cone's piece: arcs of a large radius and slanting edges, far
// from the origin. Wherever its lead-in lies, the file's entry point (a
// single, a hair off the outline there) is where the lead is read back, so
// the file reads, its lead-in record saves as it was, and what is saved
// reads and saves again the same.
TEST(ComponentFileLeads, LeadsOnLargeArcsAndSlantingEdgesReadBackWhereTheFilePutsThem) {
  for (int step = 1; step < 12; ++step) {
    SCOPED_TRACE(step);
    ProfileDoc doc;
    GetLeadSettings() = InitialLeadSettings();
    ProcessParameters& p = GetLeadSettings().process;
    p.leadInType = 123;
    p.leadInLength = 8.0;
    p.leadOutType = 131;
    p.leadOutLength = 6.0;
    p.leadOutOverrun = 2.0;
    GetLeadSettings().proximityCheck = 0;
    const Point apex{-1234.567, 3456.789};
    const double inner = 1203.19;
    const double outer = 2718.28;
    const double from = 200.0;
    const double to = 313.7;
    auto at = [&](double r, double degrees) {
      const double a = degrees * 3.141592654 / 180.0;
      return Point{apex.x + r * std::cos(a), apex.y + r * std::sin(a)};
    };
    doc.Arc(apex.x, apex.y, inner, from, to);
    doc.Arc(apex.x, apex.y, outer, from, to);
    doc.Line(at(inner, from).x, at(inner, from).y, at(outer, from).x, at(outer, from).y);
    doc.Line(at(inner, to).x, at(inner, to).y, at(outer, to).x, at(outer, to).y);
    for (Element* e = doc.design.first; e != nullptr; e = e->next) AddToActiveSet(nullptr, doc.design, e, false);
    ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
    Element* component = CreateComponent(doc.design, "C:", "PROD1", "CONE", nullptr, 0);
    // Along the outer arc, then along the first slanting edge.
    Point pick = step % 2 == 0 ? at(outer, from + (to - from) * step / 12)
                               : at(inner + (outer - inner) * step / 12, from);
    ASSERT_NE(PickMajorProfile(nullptr, doc.design, component, 0, pick, nullptr, false, kPick), nullptr);
    const std::string saved = BuildComponentFileBytes(doc.design, component);
    ReadDesign read(saved);
    ASSERT_EQ(read.error, "");
    const std::string again = BuildComponentFileBytes(read.design, read.component);
    const std::size_t leadIn = componentfile::kHeaderRecords * componentfile::kRecordSize;
    EXPECT_EQ(again.substr(leadIn, componentfile::kRecordSize), saved.substr(leadIn, componentfile::kRecordSize));
    ReadDesign second(again);
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(BuildComponentFileBytes(second.design, second.component), again);
    GetLeadSettings() = InitialLeadSettings();
  }
}

TEST(ComponentFileLeads, ArcsAndFullCirclesAreLedAlikeAfterReading) {
  // A plate away from the origin with a round hole and a slot of two half
  // circles, profiled automatically and led with arc and straight leads.
  struct Case {
    Point at;
    std::uint16_t leadInType;
    std::uint8_t leadOutType;
    double overrun;
    std::int8_t majorDirection;
    std::int8_t minorDirection;
  };
  const Case cases[] = {
      {{5.5, 7.7}, 124, 132, 1.7, -1, 1},
      {{6.8, 5.6}, 123, 131, -2.1, 1, -1},
      {{-301.3, 77.3}, 126, 134, 2.5, 1, 1},
  };
  for (const Case& c : cases) {
    ProfileDoc doc;
    GetLeadSettings() = InitialLeadSettings();
    ProcessParameters& p = GetLeadSettings().process;
    p.leadInType = c.leadInType;
    p.leadInLength = 3.0;
    p.leadOutType = c.leadOutType;
    p.leadOutLength = 2.0;
    p.leadOutOverrun = c.overrun;
    p.majorDirection = c.majorDirection;
    p.minorDirection = c.minorDirection;
    GetLeadSettings().proximityCheck = 0;
    const double x = c.at.x;
    const double y = c.at.y;
    doc.Line(x, y, x + 200, y);
    doc.Line(x + 200, y, x + 200, y + 100);
    doc.Line(x + 200, y + 100, x, y + 100);
    doc.Line(x, y + 100, x, y);
    doc.Circle(x + 160, y + 50, 10.3);
    doc.Line(x + 60, y + 42, x + 100, y + 42);
    doc.Arc(x + 100, y + 50, 8, -90, 90);
    doc.Line(x + 100, y + 58, x + 60, y + 58);
    doc.Arc(x + 60, y + 50, 8, 90, 270);
    for (Element* e = doc.design.first; e != nullptr; e = e->next) AddToActiveSet(nullptr, doc.design, e, false);
    ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
    Element* component = CreateComponent(doc.design, "C:", "PROD1", "ARCS", nullptr, 0);
    Point onOutline{x + 120, y};
    ASSERT_NE(PickMajorProfile(nullptr, doc.design, component, 0, onOutline, nullptr, false, kPick), nullptr);
    Point onCircle{x + 160, y + 60.3};
    ASSERT_NE(PickMinorProfile(nullptr, doc.design, component, 0, onCircle, nullptr, kRoleMinor, false, kPick),
              nullptr);
    Point onSlot{x + 80, y + 42};
    ASSERT_NE(PickMinorProfile(nullptr, doc.design, component, 0, onSlot, nullptr, kRoleMinor, false, kPick), nullptr);

    const std::string saved = BuildComponentFileBytes(doc.design, component);
    ReadDesign read(saved);
    ASSERT_EQ(read.error, "");
    const std::vector<Element*> chain = Chain(component);
    const std::vector<Element*> back = Chain(read.component);
    ASSERT_EQ(back.size(), chain.size());
    // The writer measures from the lower-left corner rounded to a single.
    const Point corner = component->cmp.lowerLeft;
    const Point origin{static_cast<float>(corner.x), static_cast<float>(corner.y)};
    for (std::size_t i = 0; i < chain.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSameLead(chain[i], back[i], origin, 1.0);
    }
    std::string bytes = BuildComponentFileBytes(read.design, read.component);
    for (int cycle = 0; cycle < 2; ++cycle) {
      ReadDesign again(bytes);
      ASSERT_EQ(again.error, "");
      EXPECT_EQ(BuildComponentFileBytes(again.design, again.component), bytes);
    }
    GetLeadSettings() = InitialLeadSettings();
  }
}

}  // namespace
}  // namespace korv
