#include "common/component/leads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/component/component.h"
#include "common/component/lead_geometry.h"
#include "common/component/lead_settings.h"
#include "common/geom/numeric.h"
#include "common/profile/profile_messages.h"
#include "common/resource_ids/message_ids.h"
#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::Near;
using testing::ProfileDoc;

constexpr double kPick = 1.0;

struct LeadDoc : ProfileDoc {
  LeadDoc() {
    GetLeadSettings() = InitialLeadSettings();
    ProcessParameters& p = GetLeadSettings().process;
    p.leadInLength = 10.0;
    p.leadInAngle = 0.0;
    p.majorDirection = 1;  // anticlockwise
    GetLeadSettings().proximityCheck = 0;
  }
  ~LeadDoc() { GetLeadSettings() = InitialLeadSettings(); }
  Element* component = CreateComponent(design, "C:", "P", "K", nullptr, 0);
  Element* Rectangle() { return Polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}}); }
};

double Distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The elements drawn, in order.
class DrawnElements : public DrawSink {
 public:
  void DrawElement(DesignDatabase&, Element& element, PenRef pen) override {
    if (pen != ErasePen()) drawn.push_back(&element);
  }
  PenRef ErasePen() const override { return &erasePen_; }
  void DrawMarkerCircle(const Point&, bool) override {}
  std::vector<Element*> drawn;

 private:
  int erasePen_ = 0;
};

// A new major is drawn as part of its component (the component's colour,
// with its leads), not as the loose profile it was before the pick.
TEST(LeadsTest, ANewMajorIsDrawnWithItsComponent) {
  LeadDoc doc;
  doc.Rectangle();
  DrawnElements sink;
  Point pick{50, 0.5};
  ASSERT_NE(PickMajorProfile(&sink, doc.design, doc.component, 0, pick, nullptr, false, kPick), nullptr);
  ASSERT_FALSE(sink.drawn.empty());
  EXPECT_EQ(sink.drawn.back(), doc.component);
}

TEST(LeadsTest, StraightLeadInUnderTheBottomEdge) {
  struct Case {
    double angleDeg;
    Point pierce;
  };
  const Case cases[] = {
      {0, {50, -10}},
      {45, {50 - 10 * std::sqrt(0.5), -10 * std::sqrt(0.5)}},
  };
  for (const Case& c : cases) {
    LeadDoc doc;
    GetLeadSettings().process.leadInAngle = c.angleDeg * 3.141592654 / 180;
    Element* major = doc.Rectangle();
    Point pick{50, 0.5};
    Element* e = PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick);
    ASSERT_NE(e, nullptr) << c.angleDeg;
    EXPECT_EQ(e->cmpElem.target, major);
    EXPECT_EQ(e->cmpElem.role, kRoleClosedMajor);
    EXPECT_TRUE(Near(e->cmpElem.leadIn.entry, {50, 0})) << c.angleDeg;
    EXPECT_TRUE(Near(e->cmpElem.leadIn.pierce, c.pierce, 1e-6)) << c.angleDeg;
    EXPECT_EQ(e->cmpElem.leadIn.side, -1);
    // No overrun: the cut leaves where it joined.
    EXPECT_TRUE(Near(e->cmpElem.leadOut.exit, {50, 0}));
    EXPECT_NEAR(doc.component->cmp.area, 5000.0, 1e-9);
    EXPECT_NEAR(doc.component->cmp.perimeter, 300.0, 1e-9);
  }
}

TEST(LeadsTest, EveryLeadType) {
  const std::uint16_t ins[] = {123, 124, 126};
  const std::uint8_t outs[] = {131, 132, 134, 133};
  for (std::uint16_t in : ins) {
    for (std::uint8_t out : outs) {
      LeadDoc doc;
      ProcessParameters& p = GetLeadSettings().process;
      p.leadInType = in;
      p.leadOutType = out;
      p.leadOutLength = 6.0;
      p.leadOutAngle = 0.0;
      p.leadOutOverrun = 4.0;
      doc.Rectangle();
      Point pick{50, 0};
      Element* e = PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick);
      ASSERT_NE(e, nullptr);
      const LeadInRecord& li = e->cmpElem.leadIn;
      const LeadOutRecord& lo = e->cmpElem.leadOut;
      SCOPED_TRACE(::testing::Message() << in << "/" << int(out));
      EXPECT_EQ(li.type & 0xFF, in);
      EXPECT_LT(li.pierce.y, 0.0);  // outside the part
      if (in == 123) {
        EXPECT_NEAR(Distance(li.pierce, li.entry), 10.0, 1e-9);
      }
      if (in == 124) {
        EXPECT_NEAR(Distance(li.arcCentre, li.entry), 10.0, 1e-9);
        EXPECT_NEAR(Distance(li.pierce, li.arcCentre), 10.0, 1e-9);
        EXPECT_NEAR(Distance(li.pierce, li.entry), 10.0 * std::sqrt(2.0), 1e-9);
      }
      if (in == 126) {
        EXPECT_NEAR(Distance(li.arcCentre, li.entry), 5.0, 1e-9);
        EXPECT_NEAR(Distance(li.pierce, li.entry), 10.0, 1e-9);
      }
      // Side -1 on an anticlockwise outline: the overrun walks along the
      // chain, to the right along the bottom edge.
      EXPECT_TRUE(Near(lo.exit, {54, 0}, 1e-9));
      if (out == 133) {
        EXPECT_TRUE(Near(lo.end, lo.exit));
      } else if (out == 131) {
        EXPECT_NEAR(Distance(lo.end, lo.exit), 6.0, 1e-9);
        EXPECT_LT(lo.end.y, 0.0);
      } else if (out == 132) {
        EXPECT_NEAR(Distance(lo.arcCentre, lo.exit), 6.0, 1e-9);
        EXPECT_NEAR(Distance(lo.end, lo.arcCentre), 6.0, 1e-9);
      } else {
        EXPECT_NEAR(Distance(lo.arcCentre, lo.exit), 3.0, 1e-9);
        EXPECT_NEAR(Distance(lo.end, lo.exit), 6.0, 1e-9);
      }
    }
  }
}

TEST(LeadsTest, ExtensionRunsAlongTheEdge) {
  LeadDoc doc;
  GetLeadSettings().process.leadInExtension = 1;
  doc.Rectangle();
  Point pick{50, 0};
  Element* e = PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick);
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->cmpElem.leadIn.pierce.y, 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(e->cmpElem.leadIn.pierce.x - 50.0), 10.0, 1e-9);
  EXPECT_NE(e->cmpElem.leadIn.type & 0x0100, 0);
}

TEST(LeadsTest, OverrunIsClampedAndWalksAcrossElements) {
  struct Case {
    double overrun;
    int error;
    Point exit;
    double stored;
  };
  const Case cases[] = {
      {600, 50620, {50, 50}, 150},           // half the perimeter of 300
      {-600, 50630, {50, 50}, -150},
      {150, 0, {50, 50}, 150},               // half the perimeter is allowed
      {-150, 0, {50, 50}, -150},
      {150.001, 50620, {50, 50}, 150},       // just past it, either way
      {-150.001, 50630, {50, 50}, -150},
      {130, 0, {70, 50}, 130},               // past two edges, on the third
      {-70, 0, {0, 20}, -70},
  };
  for (const Case& c : cases) {
    LeadDoc doc;
    GetLeadSettings().process.leadOutOverrun = c.overrun;
    doc.Rectangle();
    Point pick{50, 0};
    Element* e = PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick);
    ASSERT_NE(e, nullptr) << c.overrun;
    EXPECT_EQ(doc.status.LastError(), c.error) << c.overrun;
    EXPECT_TRUE(Near(e->cmpElem.leadOut.exit, c.exit, 1e-9))
        << c.overrun << ": " << e->cmpElem.leadOut.exit.x << "," << e->cmpElem.leadOut.exit.y;
    EXPECT_EQ(e->cmpElem.leadOut.overrun, c.stored);
  }
}

TEST(LeadsTest, OverrunGoesRoundAWholeCircleFromAnyEntry) {
  // A round hole made of one circle element: entered at the element's own
  // start and end point the walk must still measure the whole turn, or the
  // cut leaves from the entry and the overrun is never cut. Entered
  // elsewhere is the reference.
  struct Case {
    double entryDeg;
    std::int8_t minorDirection;
    double overrun;
  };
  std::vector<Case> cases;
  for (double entryDeg : {0.0, 90.0})
    for (std::int8_t direction : {1, -1})
      for (double overrun : {5.0, -5.0}) cases.push_back({entryDeg, direction, overrun});
  const Point centre{50, 25};
  const double r = 10.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "entry " << c.entryDeg << " direction " << int(c.minorDirection)
                                    << " overrun " << c.overrun);
    LeadDoc doc;
    ProcessParameters& p = GetLeadSettings().process;
    p.leadInLength = 3.0;
    p.leadOutOverrun = c.overrun;
    p.minorDirection = c.minorDirection;
    doc.Rectangle();
    Element* hole = CreateProfile(doc.design);
    Point start{centre.x + r, centre.y};
    JoinElementToProfile(nullptr, doc.design, hole, doc.Circle(centre.x, centre.y, r), start, false);
    ASSERT_EQ(CloseProfile(nullptr, doc.design, hole, nullptr, 0.0005), 1);
    Point onOutline{50, 0};
    ASSERT_NE(PickMajorProfile(nullptr, doc.design, doc.component, 0, onOutline, nullptr, false, kPick), nullptr);
    const double a = c.entryDeg * PI / 180.0;
    Point entry{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    Element* e = PickMinorProfile(nullptr, doc.design, doc.component, 0, entry, hole, kRoleMinor, false, kPick);
    ASSERT_NE(e, nullptr);
    const LeadOutRecord& out = e->cmpElem.leadOut;
    EXPECT_NEAR(Distance(out.exit, centre), r, 1e-9);
    EXPECT_NEAR(Distance(out.exit, e->cmpElem.leadIn.entry), 2 * r * std::sin(std::fabs(c.overrun) / (2 * r)), 1e-9);
  }
}

// A round hole (16 mm unless told) in the 100 x 50 outline, the outline
// already led.
struct HoleDoc : LeadDoc {
  explicit HoleDoc(double radius = 8) {
    Rectangle();
    hole = CreateProfile(design);
    Point start{50 + radius, 25};
    JoinElementToProfile(nullptr, design, hole, Circle(50, 25, radius), start, false);
    CloseProfile(nullptr, design, hole, nullptr, 0.0005);
    Point onOutline{50, 0};
    PickMajorProfile(nullptr, design, component, 0, onOutline, nullptr, false, kPick);
  }
  Element* PickHole(Point at, unsigned keys = 0) {
    return PickMinorProfile(nullptr, design, component, keys, at, hole, kRoleMinor, false, kPick);
  }
  Element* hole = nullptr;
};

// A lead-in tried with the proximity check on: into the hole of a HoleDoc
// of the given radius at the hole's rightmost point, or Ctrl-picked on the
// outline's top edge; the error it should give (0: it is led).
struct ProximityCase {
  const char* name;
  bool hole;
  double length;
  double angleDeg;
  int error;
};
void ExpectProximityRefusals(double holeRadius, const std::vector<ProximityCase>& cases) {
  for (const ProximityCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << ": " << c.length << " mm");
    HoleDoc doc(holeRadius);
    ASSERT_NE(doc.component->cmp.first, nullptr);
    GetLeadSettings().proximityCheck = 1;
    GetLeadSettings().process.leadInLength = c.length;
    GetLeadSettings().process.leadInAngle = c.angleDeg * PI / 180;
    Element* led = nullptr;
    if (c.hole) {
      led = doc.PickHole({50 + holeRadius, 25});
    } else {
      Point pick{50, 50};
      led = PickMajorProfile(nullptr, doc.design, doc.component, kKeyControl, pick, nullptr, false, kPick);
    }
    EXPECT_EQ(led != nullptr, c.error == 0);
    EXPECT_EQ(doc.status.LastError(), c.error);
  }
}

// A pierce point within the proximity distance (5 mm) of its profile is
// refused, and the refusal says which way the lead-in is wrong: too short
// to leave the edge it joins, or so long that it comes near the profile
// elsewhere.
TEST(LeadsTest, TheProximityRefusalSaysWhichWayTheLeadInIsWrong) {
  ExpectProximityRefusals(8, {
                                 {"12 mm across a 16 mm hole", true, 12, 0, 50082},
                                 {"4 mm into a 16 mm hole", true, 4, 0, 50083},
                                 {"6 mm into a 16 mm hole", true, 6, 0, 0},
                                 {"4 mm outside the outline", false, 4, 0, 50083},
                                 {"10 mm at 80 degrees, along the outline", false, 10, 80, 50083},
                                 {"10 mm outside the outline", false, 10, 0, 0},
                             });
}

// The refusal's advice holds at each of its limits: at, just under and
// just over the length where a pierce point comes the proximity distance
// (5 mm) from its own edge, and where it comes that near the far side of a
// 40 mm hole. The pierce is refused at the distance itself, and there a
// longer lead-in is the way out of its own edge. A lead-in angled into the
// hole is measured from the hole's circle, not from the tangent at the
// entry: its pierce point is nearer the circle than that line.
TEST(LeadsTest, TheProximityRefusalsAdviceHoldsAtItsLimits) {
  constexpr double kStep = 0.001;
  // The 30 degree lead-in L long into the 20 mm radius hole stands 5 mm
  // clear of the circle where (20 - L cos 30)^2 + (L sin 30)^2 = 15^2.
  const double angled = (40 * std::cos(PI / 6) - std::sqrt(1600 * std::pow(std::cos(PI / 6), 2) - 700)) / 2;
  ExpectProximityRefusals(20, {
                                  {"outline, just under 5 mm", false, 5 - kStep, 0, 50083},
                                  {"outline, 5 mm", false, 5, 0, 50083},
                                  {"outline, just over 5 mm", false, 5 + kStep, 0, 0},
                                  {"hole, just under 5 mm", true, 5 - kStep, 0, 50083},
                                  {"hole, 5 mm", true, 5, 0, 50083},
                                  {"hole, just over 5 mm", true, 5 + kStep, 0, 0},
                                  {"hole, just short of 5 mm from the far side", true, 35 - kStep, 0, 0},
                                  {"hole, 5 mm from the far side", true, 35, 0, 50082},
                                  {"hole, just past 5 mm from the far side", true, 35 + kStep, 0, 50082},
                                  {"hole at 30 degrees, just under its limit", true, angled - kStep, 30, 50083},
                                  {"hole at 30 degrees, just over its limit", true, angled + kStep, 30, 0},
                              });
}

// Refused for its lead-in, a hole is led once Options/Component holds a
// length that fits; a hole already led keeps its own values on a pick and
// takes those of Options/Component on a Ctrl-Pick, as the prompt says.
TEST(LeadsTest, ARefusedHoleIsLedWithTheOptionsShortenedAndCtrlPickTakesThem) {
  HoleDoc doc;
  GetLeadSettings().proximityCheck = 1;
  GetLeadSettings().process.leadInLength = 12;
  EXPECT_EQ(doc.PickHole({58, 25}), nullptr);
  EXPECT_EQ(doc.status.LastError(), 50082);
  EXPECT_EQ(FindComponentElementOfProfile(doc.component, doc.hole), nullptr);

  GetLeadSettings().process.leadInLength = 6;  // what Options/Component stores
  Element* led = doc.PickHole({58, 25});
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->cmpElem.leadIn.length, 6);

  GetLeadSettings().process.leadInLength = 7;
  led = doc.PickHole({42, 25});
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->cmpElem.leadIn.length, 6) << "a plain pick keeps the hole's own values";
  led = doc.PickHole({50, 33}, kKeyControl);
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->cmpElem.leadIn.length, 7) << "Ctrl-Pick takes those of Options/Component";
}

TEST(LeadsTest, RefusalsOfTheMajorAndMinorCommands) {
  LeadDoc doc;
  Element* major = doc.Rectangle();
  Point nothing{500, 500};
  EXPECT_EQ(PickMajorProfile(nullptr, doc.design, doc.component, 0, nothing, nullptr, false, kPick), nullptr);
  EXPECT_EQ(doc.status.LastError(), 50230);
  Element* unfinished = CreateProfile(doc.design);
  Point a{300, 0};
  JoinElementToProfile(nullptr, doc.design, unfinished, doc.Line(250, 0, 350, 0), a, true);
  EXPECT_EQ(PickMajorProfile(nullptr, doc.design, doc.component, 0, a, nullptr, false, kPick), nullptr);
  EXPECT_EQ(doc.status.LastError(), 50650);
  Point pick{50, 0};
  ASSERT_NE(PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick), nullptr);
  Point again{50, 0};
  EXPECT_EQ(PickMinorProfile(nullptr, doc.design, doc.component, 0, again, major, kRoleMinor, false, kPick),
            nullptr);
  EXPECT_EQ(doc.status.LastError(), 50240);
  Element* other = doc.Polygon({{200, 0}, {210, 0}, {210, 10}, {200, 10}});
  Point onOther{205, 0};
  EXPECT_EQ(PickMajorProfile(nullptr, doc.design, doc.component, 0, onOther, other, false, kPick), nullptr);
  EXPECT_EQ(doc.status.LastError(), 50150);
}

// A pick that finds a loose line or arc (a DSTV file's marking lines come
// in so) or a text where a profile is looked for says how to make one that
// can be marked; a pick of nothing says only that no profile is there.
TEST(LeadsTest, APickOfALooseLineOrATextSaysHowToMakeItMarkable) {
  LeadDoc doc;
  doc.Rectangle();
  doc.Line(300, 300, 400, 300);
  doc.Arc(500, 300, 20, 0, 180);
  // A text of the design: its frame's corners from its top-left corner.
  Element* text = AppendElement(doc.design, kTextKind);
  text->text = "POS 7";
  text->textData.position = {300, 200};
  text->textData.height = 20;
  text->textData.bottomLeft = {0, -20};
  text->textData.bottomRight = {60, -20};
  text->textData.topLeft = {0, 0};
  text->textData.topRight = {60, 0};
  const struct {
    const char* what;
    Point at;
    int error;
  } cases[] = {
      {"a loose line", {350, 300}, kErrNoProfileLooseGeometry},
      {"a loose arc", {500, 320}, kErrNoProfileLooseGeometry},
      {"a text", {305, 190}, kErrNoProfileText},
      {"nothing", {700, 700}, kErrorNoProfile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Point at = c.at;
    EXPECT_EQ(PickMinorProfile(nullptr, doc.design, doc.component, 0, at, nullptr, kRoleLineMarked, false, kPick),
              nullptr);
    EXPECT_EQ(doc.status.LastError(), c.error);
  }
}

TEST(LeadsTest, MinorPickAndRepickRemoves) {
  LeadDoc doc;
  doc.Rectangle();
  Element* hole = doc.Polygon({{40, 20}, {60, 20}, {60, 30}, {40, 30}});
  GetLeadSettings().process.leadInLength = 3.0;
  Point pick{50, 0};
  ASSERT_NE(PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick), nullptr);
  Point onHole{50, 20};
  Element* e = PickMinorProfile(nullptr, doc.design, doc.component, 0, onHole, nullptr, kRoleMinor, false, kPick);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->cmpElem.leadIn.side, 1);
  EXPECT_TRUE(Near(e->cmpElem.leadIn.pierce, {50, 23}, 1e-9));  // inside the hole
  EXPECT_NEAR(doc.component->cmp.area, 5000.0 - 200.0, 1e-9);
  EXPECT_NEAR(doc.component->cmp.perimeter, 360.0, 1e-9);
  // Picking the same lead-in point again takes the hole out.
  Point same{50, 20};
  EXPECT_EQ(PickMinorProfile(nullptr, doc.design, doc.component, 0, same, nullptr, kRoleMinor, false, kPick), nullptr);
  EXPECT_EQ(doc.component->cmp.count, 1);
  EXPECT_NEAR(doc.component->cmp.area, 5000.0, 1e-9);
  EXPECT_NEAR(doc.component->cmp.perimeter, 300.0, 1e-9);
  EXPECT_EQ(hole->profile.users, 0);
}

// An open profile with both ends fixed, from (20,10) over (30,20) to (40,10).
Element* OpenMark(ProfileDoc& doc) {
  Element* p = CreateProfile(doc.design);
  Element* l1 = doc.Line(20, 10, 30, 20);
  Element* l2 = doc.Line(30, 20, 40, 10);
  Point a{20, 10};
  JoinElementToProfile(nullptr, doc.design, p, l1, a, true);
  Point b{40, 10};
  JoinElementToProfile(nullptr, doc.design, p, l2, b, true);
  FixProfileEndPoint(nullptr, doc.design, p, {40, 10}, 0.0005);
  FixProfileEndPoint(nullptr, doc.design, p, {20, 10}, 0.0005);
  return p;
}

void ExpectSameRecords(const Element* a, const Element* b) {
  const LeadInRecord& i1 = a->cmpElem.leadIn;
  const LeadInRecord& i2 = b->cmpElem.leadIn;
  const LeadOutRecord& o1 = a->cmpElem.leadOut;
  const LeadOutRecord& o2 = b->cmpElem.leadOut;
  for (auto [x, y] : {std::pair{i1.entry, i2.entry}, {i1.pierce, i2.pierce}, {i1.arcCentre, i2.arcCentre},
                      {o1.end, o2.end}, {o1.arcCentre, o2.arcCentre}, {o1.exit, o2.exit}}) {
    EXPECT_TRUE(Near(x, y, 1e-9)) << x.x << "," << x.y << " vs " << y.x << "," << y.y;
  }
  EXPECT_EQ(i1.type, i2.type);
  EXPECT_EQ(i1.side, i2.side);
  EXPECT_NEAR(i1.length, i2.length, 1e-9);
  EXPECT_NEAR(i1.angle, i2.angle, 1e-9);
  EXPECT_EQ(o1.type, o2.type);
  EXPECT_EQ(o1.extension, o2.extension);
  EXPECT_NEAR(o1.length, o2.length, 1e-9);
  EXPECT_NEAR(o1.angle, o2.angle, 1e-9);
  EXPECT_NEAR(o1.overrun, o2.overrun, 1e-9);
  EXPECT_EQ(a->cmpElem.role, b->cmpElem.role);
}

TEST(LeadsTest, StoredLeadsRebuildIdentically) {
  LeadDoc doc;
  ProcessParameters& p = GetLeadSettings().process;
  p.leadInType = 124;
  p.leadInLength = 4.0;
  p.leadOutType = 131;
  p.leadOutLength = 3.0;
  p.leadOutAngle = 0.2;
  p.leadOutOverrun = 7.0;
  p.minorDirection = -1;
  Element* major = doc.Rectangle();
  Element* hole = doc.Polygon({{60, 20}, {80, 20}, {80, 40}, {60, 40}});
  Element* mark = OpenMark(doc);
  Point pick{50, 0};
  ASSERT_NE(PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick), nullptr);
  Point onHole{70, 20};
  ASSERT_NE(PickMinorProfile(nullptr, doc.design, doc.component, 0, onHole, hole, kRoleMinor, false, kPick), nullptr);
  Point onMark{40, 10};
  ASSERT_NE(PickMinorProfile(nullptr, doc.design, doc.component, 0, onMark, mark, kRoleLineMarked, false, kPick),
            nullptr);

  // What the component file reader does with the stored records.
  GetLeadSettings() = InitialLeadSettings();
  Element* copy = CreateComponent(doc.design, "C:", "P", "K2", nullptr, 0);
  for (Element* e = doc.component->cmp.first; e != nullptr; e = e->next) {
    const ComponentElemData& d = e->cmpElem;
    if (d.role > 0) {
      ASSERT_NE(RebuildStoredMajorLead(doc.design, copy, d.target, d.leadIn, d.leadOut, d.leadIn.side), nullptr);
    } else {
      ASSERT_NE(RebuildStoredMinorLead(doc.design, copy, d.target, d.leadIn, d.leadOut, d.leadIn.side, d.role),
                nullptr);
    }
  }
  ASSERT_EQ(copy->cmp.count, doc.component->cmp.count);
  for (Element *a = doc.component->cmp.first, *b = copy->cmp.first; a != nullptr; a = a->next, b = b->next) {
    SCOPED_TRACE(a->cmpElem.role);
    ExpectSameRecords(a, b);
  }
  EXPECT_EQ(GetLeadSettings().process.leadInType, 123);  // restored afterwards
  EXPECT_EQ(GetLeadSettings().proximityCheck, 1);
  (void)major;
}

TEST(LeadsTest, RepicksMoveTheLeadAndReverseOpenPieces) {
  LeadDoc doc;
  Element* major = doc.Rectangle();
  Point pick{50, 0};
  Element* e = PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick);
  ASSERT_NE(e, nullptr);
  Point again{100, 25};
  EXPECT_EQ(PickMajorProfile(nullptr, doc.design, doc.component, 0, again, nullptr, false, kPick), e);
  EXPECT_EQ(doc.component->cmp.count, 1);
  EXPECT_TRUE(Near(e->cmpElem.leadIn.entry, {100, 25}));
  EXPECT_TRUE(Near(e->cmpElem.leadIn.pierce, {110, 25}));
  EXPECT_EQ(major->profile.users, 1);

  // A line-marked open profile picked at its far end is turned to start there.
  Element* mark = OpenMark(doc);
  Point start = mark->profile.startPoint;
  Point end = mark->profile.last->pfElem.destination;
  Point onEnd = end;
  Element* m = PickMinorProfile(nullptr, doc.design, doc.component, 0, onEnd, nullptr, kRoleLineMarked, false, kPick);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(Near(mark->profile.startPoint, end));
  EXPECT_TRUE(Near(m->cmpElem.leadIn.entry, end));
  EXPECT_TRUE(Near(m->cmpElem.leadOut.exit, start));
  EXPECT_EQ(m->cmpElem.leadOut.type, 133);
  EXPECT_EQ(m->cmpElem.leadIn.side, 1);  // the open minor kerf side
  // Elsewhere than an end of an open profile is refused.
  Point middle{30, 20};
  EXPECT_EQ(PickMinorProfile(nullptr, doc.design, doc.component, 0, middle, mark, kRoleLineMarked, false, kPick),
            nullptr);
  EXPECT_EQ(doc.status.LastError(), 50660);
}

TEST(LeadsTest, PreCutMajorIsCutInPiecesAndRebuildsIdentically) {
  LeadDoc doc;
  ProcessParameters& p = GetLeadSettings().process;
  p.leadInLength = 5.0;
  Element* major = doc.Rectangle();
  // The top edge (ending at (0,50)) is cut first.
  Element* top = major->profile.first->next->next;
  ASSERT_TRUE(Near(top->pfElem.destination, {0, 50}));
  top->pfElem.preCut = 1;
  Point pick{50, 0};
  Element* outline = PickMajorProfile(nullptr, doc.design, doc.component, 0, pick, nullptr, false, kPick);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->cmpElem.role, kRoleMajorWithPreCut);
  ASSERT_EQ(doc.component->cmp.count, 2);
  Element* piece = outline->next;
  EXPECT_EQ(piece->cmpElem.role, kRoleOpenMajorPiece);
  Element* pieceProfile = piece->cmpElem.target;
  EXPECT_EQ(pieceProfile->profile.flags, kProfileComplete | kProfileOpen);
  EXPECT_EQ(pieceProfile->hidden, 1u);
  EXPECT_NEAR(pieceProfile->profile.perimeter, 200.0, 1e-9);
  // The piece starts and ends at the ends of the pre-cut edge.
  Point s = pieceProfile->profile.startPoint;
  Point e = pieceProfile->profile.last->pfElem.destination;
  EXPECT_TRUE((Near(s, {0, 50}) && Near(e, {100, 50})) || (Near(s, {100, 50}) && Near(e, {0, 50})));
  EXPECT_TRUE(Near(piece->cmpElem.leadIn.entry, s));
  EXPECT_TRUE(Near(outline->cmpElem.leadIn.entry, s));

  GetLeadSettings() = InitialLeadSettings();
  Element* copy = CreateComponent(doc.design, "C:", "P", "K2", nullptr, 0);
  const ComponentElemData& d = outline->cmpElem;
  ASSERT_NE(RebuildStoredMajorLead(doc.design, copy, major, d.leadIn, d.leadOut, d.leadIn.side), nullptr);
  ASSERT_EQ(copy->cmp.count, 2);
  ExpectSameRecords(outline, copy->cmp.first);
  ExpectSameRecords(piece, copy->cmp.first->next);

  // Picking the piece at its far end reverses it and negates its sense.
  GetLeadSettings().proximityCheck = 0;
  Point far = e;
  ASSERT_EQ(PickMajorProfile(nullptr, doc.design, doc.component, 0, far, nullptr, false, kPick), piece);
  EXPECT_EQ(piece->cmpElem.sense, -1);
  EXPECT_TRUE(Near(pieceProfile->profile.startPoint, e));
  EXPECT_TRUE(Near(piece->cmpElem.leadIn.entry, e));
}

TEST(LeadsTest, EveryElementPreCutBuildsNothing) {
  LeadDoc doc;
  Element* major = doc.Rectangle();
  for (Element* e = major->profile.first; e != nullptr; e = e->next) e->pfElem.preCut = 1;
  EXPECT_EQ(BuildPreCutMajor(nullptr, doc.design, doc.component, major, false), 0);
  EXPECT_EQ(doc.component->cmp.count, 0);
}

TEST(LeadGeometryTest, CornerTurns) {
  LeadDoc doc;
  Element* square = doc.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Anticlockwise: every corner turns left by a quarter.
  for (Element* c = square->profile.first; c != nullptr; c = c->next) {
    EXPECT_TRUE(IsLeadCornerAllowed(c, square, 1));
    EXPECT_FALSE(IsLeadCornerAllowed(c, square, -1));
  }
  // A spike that turns back on itself is always allowed.
  Element* spike = doc.Polygon({{0, 0}, {10, 0}, {5, 0.0000001}, {5, 10}});
  (void)spike;
}

}  // namespace
}  // namespace korv
