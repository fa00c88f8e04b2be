#include "common/profile/auto_profile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/component/component.h"
#include "common/component/lead_settings.h"
#include "common/component/leads.h"
#include "common/geom/numeric.h"
#include "common/model/active_set.h"
#include "common/tests/profile/profile_fixtures.h"
#include "common/tests/support/profile_outline.h"

namespace korv {
namespace {

using testing::Near;
using testing::ProfileDoc;

class ScriptedProgress : public ProgressSink {
 public:
  void Open(const std::string& title) override { titles.push_back(title); }
  bool Step(int percent) override {
    percents.push_back(percent);
    return static_cast<int>(percents.size()) < cancelAfter;
  }
  void Close() override { ++closes; }
  int cancelAfter = 1 << 30;
  std::vector<std::string> titles;
  std::vector<int> percents;
  int closes = 0;
};

std::vector<Element*> Profiles(DesignDatabase& design) {
  std::vector<Element*> out;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kProfileKind) out.push_back(e);
  }
  return out;
}

void SelectAll(ProfileDoc& doc) {
  for (Element* e = doc.design.first; e != nullptr; e = e->next) AddToActiveSet(nullptr, doc.design, e, false);
}

// A 100 x 50 rectangle of four segments whose ends miss by `gap` at every
// corner (each segment stops short of the next one's start).
void GappedRectangle(ProfileDoc& doc, double gap) {
  doc.Line(0, 0, 100 - gap, 0);
  doc.Line(100, gap, 100, 50 - gap);
  doc.Line(100 - gap, 50, gap, 50);
  doc.Line(0, 50 - gap, 0, gap);
}

TEST(AutoProfileTest, SummaryTexts) {
  EXPECT_EQ(AutoProfileSummary(0, 0, 0), "No profiles constructed.");
  EXPECT_EQ(AutoProfileSummary(2, 1, 3),
            "2 closed profile(s) constructed,\n1 open profile(s) (Completed) constructed,\n"
            "3 open profile(s) (Incompleted) constructed");
}

TEST(AutoProfileTest, GapsWithinAndBeyondTheTolerance) {
  struct Case {
    double gap;
    std::size_t profiles;
    const char* summary;
  };
  const Case cases[] = {
      {0.3, 1,
       "1 closed profile(s) constructed,\n0 open profile(s) (Completed) constructed,\n"
       "0 open profile(s) (Incompleted) constructed"},
      {0.6, 0, "No profiles constructed."},
  };
  for (const Case& c : cases) {
    ProfileDoc doc;
    GappedRectangle(doc, c.gap);
    SelectAll(doc);
    ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, "Calvory"), 1);
    auto made = Profiles(doc.design);
    EXPECT_EQ(made.size(), c.profiles) << c.gap;
    ASSERT_EQ(doc.boxes.Texts().size(), 1u);
    EXPECT_EQ(doc.boxes.Texts()[0], c.summary) << c.gap;
    EXPECT_EQ(doc.boxes.Captions()[0], "Calvory");
    EXPECT_EQ(GetActiveCount(doc.design), 0);
    if (c.profiles == 1) {
      EXPECT_EQ(made[0]->profile.flags, kProfileComplete);
      EXPECT_EQ(made[0]->profile.count, 4);
      EXPECT_NEAR(std::fabs(made[0]->profile.area), 5000.0, 1e-6);
    }
  }
}

TEST(AutoProfileTest, GapsBeyondToleranceGiveOpenProfilesWithSingleElementsOn) {
  ProfileDoc doc;
  GetProfileOptions().singleElementProfile = 1;
  GappedRectangle(doc, 0.6);
  SelectAll(doc);
  ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
  auto made = Profiles(doc.design);
  ASSERT_EQ(made.size(), 4u);
  for (Element* p : made) EXPECT_EQ(p->profile.flags, kProfileComplete | kProfileOpen);
  EXPECT_EQ(doc.boxes.Texts()[0],
            "0 closed profile(s) constructed,\n4 open profile(s) (Completed) constructed,\n"
            "0 open profile(s) (Incompleted) constructed");
}

TEST(AutoProfileTest, OpenChainIsFixedAtBothEnds) {
  ProfileDoc doc;
  doc.Line(0, 0, 50, 0);
  doc.Line(50.2, 0.1, 50, 40);
  doc.Line(50, 40.3, 10, 40);
  SelectAll(doc);
  ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
  auto made = Profiles(doc.design);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->profile.flags, kProfileComplete | kProfileOpen);
  EXPECT_EQ(made[0]->profile.first->pfElem.base->kind, kPointKind);
  EXPECT_EQ(made[0]->profile.last->pfElem.base->kind, kPointKind);
  EXPECT_EQ(doc.boxes.Texts()[0],
            "0 closed profile(s) constructed,\n1 open profile(s) (Completed) constructed,\n"
            "0 open profile(s) (Incompleted) constructed");
}

TEST(AutoProfileTest, FullCircleStartsAtItsRightmostPoint) {
  ProfileDoc doc;
  doc.Circle(10, 20, 5);
  SelectAll(doc);
  ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
  auto made = Profiles(doc.design);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->profile.flags, kProfileComplete);
  EXPECT_TRUE(Near(made[0]->profile.startPoint, {15, 20}));
}

TEST(AutoProfileTest, SingleLineNeedsTheOption) {
  for (int single : {0, 1}) {
    ProfileDoc doc;
    GetProfileOptions().singleElementProfile = single;
    Element* line = doc.Line(0, 0, 30, 0);
    SelectAll(doc);
    ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
    auto made = Profiles(doc.design);
    if (single == 0) {
      EXPECT_TRUE(made.empty());
      EXPECT_EQ(doc.boxes.Texts()[0], "No profiles constructed.");
      EXPECT_EQ(line->useCount, 0);
    } else {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0]->profile.flags, kProfileComplete | kProfileOpen);
      EXPECT_EQ(made[0]->profile.count, 3);
      EXPECT_NEAR(made[0]->profile.perimeter, 30.0, 1e-9);
    }
  }
}

TEST(AutoProfileTest, FilletArcIsMovedLargeArcResized) {
  struct Case {
    double radius;
    bool moved;
  };
  for (const Case& c : {Case{3.0, true}, Case{10.0, false}}) {
    ProfileDoc doc;
    double r = c.radius;
    // Lines meeting a rounded corner at (100, 0); the arc is pushed 0.2 off.
    doc.Line(0, 0, 100 - r, 0);
    Element* arc = doc.Arc(100 - r + 0.2, r + 0.2, r, 270, 360);
    doc.Line(100, r, 100, 50);
    doc.Line(100, 50, 0, 50);
    doc.Line(0, 50, 0, 0);
    SelectAll(doc);
    ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
    auto made = Profiles(doc.design);
    ASSERT_EQ(made.size(), 1u) << r;
    EXPECT_EQ(made[0]->profile.flags, kProfileComplete) << r;
    if (c.moved) {
      EXPECT_NEAR(arc->circle.radius, r, 1e-9);
      EXPECT_TRUE(Near(arc->circle.centre, {100 - r, r}, 1e-6))
          << arc->circle.centre.x << "," << arc->circle.centre.y;
    } else {
      // Resized to pass through the joint at the end of the bottom line.
      EXPECT_NEAR(arc->circle.radius, std::hypot(0.2, r + 0.2), 1e-9);
    }
  }
}

TEST(AutoProfileTest, ArcMissingTheNextLineIsFittedToIt) {
  struct Case {
    double radius;
    bool moved;
  };
  for (const Case& c : {Case{3.0, true}, Case{10.0, false}}) {
    ProfileDoc doc;
    double r = c.radius;
    doc.Line(0, 0, 100 - r, 0);
    Element* arc = doc.Arc(100 - r, r, r, 270, 360);
    doc.Line(100.2, r, 100.2, 50);  // 0.2 beyond the arc's end, out of its reach
    doc.Line(100.2, 50, 0, 50);
    doc.Line(0, 50, 0, 0);
    SelectAll(doc);
    ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
    auto made = Profiles(doc.design);
    ASSERT_EQ(made.size(), 1u) << r;
    EXPECT_EQ(made[0]->profile.flags, kProfileComplete) << r;
    EXPECT_EQ(made[0]->profile.count, 5) << r;
    if (c.moved) {
      EXPECT_TRUE(Near(arc->circle.centre, {100 - r + 0.2, r}, 1e-6)) << r;
      EXPECT_NEAR(arc->circle.radius, r, 1e-9);
    } else {
      EXPECT_TRUE(Near(arc->circle.centre, {100 - r, r}, 1e-9));
      EXPECT_NEAR(arc->circle.radius, r + 0.2, 1e-6);
    }
  }
}

TEST(AutoProfileTest, ParallelContinuationIsBridged) {
  ProfileDoc doc;
  doc.Line(0, 0, 50, 0);
  Element* second = doc.Line(50.2, 0, 100, 0);
  doc.Line(100, 0, 100, 50);
  doc.Line(100, 50, 0, 50);
  doc.Line(0, 50, 0, 0);
  SelectAll(doc);
  ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);
  auto made = Profiles(doc.design);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->profile.flags, kProfileComplete);
  EXPECT_EQ(made[0]->profile.count, 4);
  EXPECT_NEAR(made[0]->profile.area, 5000.0, 1e-9);
  EXPECT_EQ(second->useCount, 0);
}

TEST(AutoProfileTest, ProgressOnlyAboveFiftyAndCancelKeepsProfiles) {
  struct Case {
    int squares;
    bool progress;
  };
  for (const Case& c : {Case{12, false}, Case{13, true}}) {  // 48 and 52 lines
    ProfileDoc doc;
    for (int i = 0; i < c.squares; ++i) {
      double x = i * 20.0;
      doc.Line(x, 0, x + 10, 0);
      doc.Line(x + 10, 0, x + 10, 10);
      doc.Line(x + 10, 10, x, 10);
      doc.Line(x, 10, x, 0);
    }
    SelectAll(doc);
    ScriptedProgress progress;
    ASSERT_EQ(AutoProfile(nullptr, doc.design, &progress, ""), 1);
    EXPECT_EQ(progress.titles.size(), c.progress ? 1u : 0u);
    if (c.progress) {
      EXPECT_EQ(progress.titles[0], "Constructing Profiles");
      EXPECT_EQ(progress.closes, 1);
      EXPECT_EQ(progress.percents.front(), 0);
    }
    EXPECT_EQ(Profiles(doc.design).size(), static_cast<std::size_t>(c.squares));
  }

  ProfileDoc doc;
  for (int i = 0; i < 13; ++i) {
    double x = i * 20.0;
    doc.Line(x, 0, x + 10, 0);
    doc.Line(x + 10, 0, x + 10, 10);
    doc.Line(x + 10, 10, x, 10);
    doc.Line(x, 10, x, 0);
  }
  SelectAll(doc);
  ScriptedProgress progress;
  progress.cancelAfter = 10;  // part-way into the third square
  EXPECT_EQ(AutoProfile(nullptr, doc.design, &progress, ""), 0);
  EXPECT_TRUE(doc.boxes.Texts().empty());
  auto made = Profiles(doc.design);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0]->profile.flags, kProfileComplete);
  EXPECT_EQ(made[1]->profile.flags, kProfileComplete);
  EXPECT_EQ(made[2]->profile.flags, 0);
}

// Closed outlines drawn as separate lines and arcs that touch at one point:
// a loop drawn corner by corner, counter-clockwise unless reversed.
struct Loop {
  std::vector<Point> corners;
  // A circle drawn as two half arcs from its lowest point, instead of
  // corners; `corners` then holds its centre and a point at its radius.
  bool circle = false;
};

void DrawLoop(ProfileDoc& doc, const Loop& loop, bool reversed, std::vector<Element*>& drawn) {
  if (loop.circle) {
    const Point c = loop.corners[0];
    const double r = PointDistance(c, loop.corners[1]);
    drawn.push_back(doc.Arc(c.x, c.y, r, 270, 450));
    drawn.push_back(doc.Arc(c.x, c.y, r, 90, 270));
    return;
  }
  std::vector<Point> corners = loop.corners;
  if (reversed) std::reverse(corners.begin(), corners.end());
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % corners.size()];
    // Every other edge is drawn backwards: the chain meets ends of both kinds.
    drawn.push_back(i % 2 == 0 ? doc.Line(a.x, a.y, b.x, b.y) : doc.Line(b.x, b.y, a.x, a.y));
  }
}

std::vector<Point> Rotated(std::vector<Point> corners, double degrees, bool mirrored) {
  const double a = degrees * M_PI / 180;
  for (Point& p : corners) {
    p = {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
    if (mirrored) p.y = -p.y;
  }
  if (mirrored) std::reverse(corners.begin(), corners.end());
  return corners;
}

std::vector<Point> Box(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

TEST(AutoProfileTest, OutlinesTouchingAtAPointAreProfiledApart) {
  const std::vector<Point> plate = Box(0, 0, 150, 75);
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    std::vector<double> areas;  // of the closed profiles, largest first
  };
  const Case cases[] = {
      {"rectangle rotated and its mirror image, touching at the origin",
       {{Rotated(plate, 30, false)}, {Rotated(plate, 30, true)}},
       {11250, 11250}},
      {"two rectangles corner to corner", {{Box(0, 0, 100, 50)}, {Box(-60, -40, 0, 0)}}, {5000, 2400}},
      {"a pattern copied corner to corner",
       {{Box(0, 0, 20, 10)}, {Box(20, 10, 40, 20)}, {Box(40, 20, 60, 30)}, {Box(60, 30, 80, 40)}},
       {200, 200, 200, 200}},
      // The bottom edge is drawn in two, split where the circle touches it.
      {"a circle of two arcs on a rectangle's edge",
       {{{{0, 0}, {50, 0}, {100, 0}, {100, 60}, {0, 60}}}, {{{50, -20}, {50, -40}}, true}},
       {6000, 400 * M_PI}},
      {"three triangles round one point",
       {{{{0, 0}, {40, 0}, {30, 30}}}, {{{0, 0}, {-20, 30}, {-40, 0}}}, {{{0, 0}, {-10, -40}, {30, -30}}}},
       {750, 600, 600}},
  };
  for (const Case& c : cases) {
    for (int variant = 0; variant < 8; ++variant) {
      // Each loop drawn both ways round; the loops in both orders; the
      // drawing starting at the touching point or away from it.
      const bool reversed = (variant & 1) != 0;
      const bool loopsBackwards = (variant & 2) != 0;
      const bool startAway = (variant & 4) != 0;
      SCOPED_TRACE(std::string(c.name) + ", variant " + std::to_string(variant));
      ProfileDoc doc;
      GetLeadSettings() = InitialLeadSettings();
      // Straight in, square to the edge, cut either way round; the
      // neighbour touching the part is no reason to refuse the lead.
      GetLeadSettings().process.leadInLength = 8.0;
      GetLeadSettings().process.leadInAngle = 0.0;
      GetLeadSettings().process.majorDirection = reversed ? 1 : -1;
      GetLeadSettings().proximityCheck = 0;
      std::vector<Loop> loops = c.loops;
      if (loopsBackwards) std::reverse(loops.begin(), loops.end());
      std::vector<Element*> drawn;
      for (const Loop& loop : loops) DrawLoop(doc, loop, reversed, drawn);
      if (startAway) std::rotate(drawn.begin(), drawn.begin() + 1, drawn.end());
      for (Element* e : drawn) AddToActiveSet(nullptr, doc.design, e, false);
      ASSERT_EQ(AutoProfile(nullptr, doc.design, nullptr, ""), 1);

      const std::vector<Element*> made = Profiles(doc.design);
      ASSERT_EQ(made.size(), c.areas.size());
      EXPECT_EQ(doc.boxes.Texts()[0], AutoProfileSummary(static_cast<int>(c.areas.size()), 0, 0));
      std::vector<double> areas;
      for (Element* profile : made) {
        EXPECT_EQ(profile->profile.flags, kProfileComplete);
        areas.push_back(std::fabs(profile->profile.area));
        // No corner of a profile is passed twice.
        const std::vector<Point> corners = testing::Destinations(profile);
        for (std::size_t i = 0; i < corners.size(); ++i) {
          for (std::size_t j = i + 1; j < corners.size(); ++j) EXPECT_FALSE(Near(corners[i], corners[j], 0.5));
        }
        // Led in from the middle of its first element, the part's torch
        // starts outside it.
        Element* component = CreateComponent(doc.design, "C:", "PROD1", "TOUCH", nullptr, 0);
        const std::vector<Point> outline = ProfileOutline(profile);
        Point pick = testing::ElementMiddles(profile)[0];
        ASSERT_NE(PickMajorProfile(nullptr, doc.design, component, 0, pick, profile, false, 1.0), nullptr);
        const LeadInRecord& lead = component->cmp.first->cmpElem.leadIn;
        EXPECT_FALSE(InsideOutline(outline, lead.pierce))
            << "lead-in from (" << lead.pierce.x << ", " << lead.pierce.y << ")";
      }
      std::sort(areas.rbegin(), areas.rend());
      for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-6) << i;
      GetLeadSettings() = InitialLeadSettings();
    }
  }
}

TEST(AutoProfileTest, ProfileOptionsStoreTypedValues) {
  ProfileOptions o;
  StoreProfileOptions(o, false, "0.75", "12.5mm", true);
  EXPECT_EQ(o.eraseConstructionLines, 0);
  EXPECT_EQ(o.tolerance, 0.75);
  EXPECT_EQ(o.filletRadius, 12.5);
  EXPECT_EQ(o.singleElementProfile, 1);
  ProfileOptionTexts t = ShowProfileOptions(ProfileOptions{});
  EXPECT_EQ(t.tolerance, "0.5");
  EXPECT_EQ(t.filletRadius, "5");
}

}  // namespace
}  // namespace korv
