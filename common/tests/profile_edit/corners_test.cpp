/*
 * Checks fillets, chamfers and overcuts on profile corners by comparing element lists, areas and
 * arcs with values worked out by hand. The command tests call FilletCommand or ChamferCommand with
 * a pick point and a ScriptedDialog, which takes the window's place and supplies size, shape and
 * scope; the shape test calls the Insert functions directly. Those name a corner by the element
 * that ends there, and the inserted elements follow it in the list. The commands need the profile
 * in the active set, which CornerDoc's Box takes care of.
 */
#include "common/profile_edit/corners.h"

#include <gtest/gtest.h>

#include "common/model/active_set.h"
#include "common/profile/profile_area.h"
#include "common/profile/profile_messages.h"
#include "common/resource_ids/message_ids.h"
#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::Near;
using testing::ProfileDoc;

constexpr double kPick = 1.0;

// Replies at once with the prepared answer and keeps each request, so a test can see both what the
// command asked and whether it asked at all. The answer stays in force until a test changes it.
class ScriptedDialog : public CornerDialog {
 public:
  CornerDialogResult Run(const CornerDialogRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  // Result, size, shape, application. A result of 1 applies the size, 0 cancels and -1 removes the
  // corner.
  CornerDialogResult answer{1, 10.0, 0, kThisCornerOnly};
  std::vector<CornerDialogRequest> requests;
};

struct CornerDoc : ProfileDoc {
  // The command state is shared by the whole process; without the reset, a radius stored by one
  // test would become the default offered in the next.
  CornerDoc() { GetCornerCommandState() = CornerCommandState{}; }
  // The corners run (0, 0), (w, 0), (w, h), (0, h), so the first element is the bottom line and
  // ends at (w, 0). Tests use profile.first as the handle for that corner.
  Element* Box(double w, double h) {
    Element* p = Polygon({{0, 0}, {w, 0}, {w, h}, {0, h}});
    AddToActiveSet(nullptr, design, p, false);
    return p;
  }
};

std::vector<int> Kinds(const Element* profile) {
  std::vector<int> out;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) out.push_back(e->kind);
  return out;
}

int CountKind(const Element* profile, int kind) {
  int n = 0;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) n += e->kind == kind ? 1 : 0;
  return n;
}

TEST(CornersTest, DialogOkReadsTheSize) {
  struct Case {
    const char* text;
    int result;
    double size;
  };
  // An empty field cancels, while a size below the tolerance asks for removal. 0.0004 is still
  // returned as read, and text that is not a number counts as 0, so it gives -1 as well.
  const Case cases[] = {{"", 0, 0.0}, {"12.5", 1, 12.5}, {"0.0004", -1, 0.0004}, {"0", -1, 0.0}, {"abc", -1, 0.0}};
  for (const Case& c : cases) {
    CornerDialogResult r = ReadCornerDialogOk(c.text, kShapeCornerRelief, kAllCorners);
    EXPECT_EQ(r.result, c.result) << c.text;
    EXPECT_EQ(r.size, c.size) << c.text;
    EXPECT_EQ(r.shape, kShapeCornerRelief);
    EXPECT_EQ(r.application, kAllCorners);
  }
}

TEST(CornersTest, FilletCutsBothLinesBack) {
  CornerDoc doc;
  Element* p = doc.Box(100, 100);
  ScriptedDialog dialog;
  ASSERT_EQ(FilletCommand(nullptr, doc.design, {100, 0}, kPick, dialog), 1);
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_FALSE(dialog.requests[0].existingCorner);
  // This 10.0 comes from the freshly reset command state; the scripted answer is not known to the
  // command until Run returns.
  EXPECT_EQ(dialog.requests[0].size, 10.0);
  ASSERT_EQ(p->profile.count, 5);
  Element* bottom = p->profile.first;
  Element* fillet = bottom->next;
  EXPECT_EQ(fillet->kind, kFilletElemKind);
  EXPECT_TRUE(Near(bottom->pfElem.destination, {90, 0}, 1e-9));
  EXPECT_TRUE(Near(fillet->pfElem.destination, {100, 10}, 1e-9));
  EXPECT_TRUE(Near(fillet->pfElem.base->circle.centre, {90, 10}, 1e-9));
  // The 10 by 10 square at the corner goes and a quarter disc comes back: 10000 - 100 + 78.54 =
  // 9978.54. The perimeter loses 10 on both lines and gains a quarter circle of 15.71, which makes
  // 395.71.
  EXPECT_NEAR(p->profile.area, 10000 - 100 + 3.141592654 * 25, 1e-6);
  EXPECT_NEAR(p->profile.perimeter, 400 - 20 + 3.141592654 * 5, 1e-6);
}

TEST(CornersTest, RefusedCorners) {
  struct Case {
    const char* name;
    double size;
    Point pick;
    int error;
  };
  // At a right angle a fillet cuts each line back by its radius, so 60 cannot fit on sides of 50.
  // The pick (25, 0) is on the bottom line but 25 from either end, and (500, 500) is near nothing.
  const Case cases[] = {
      {"radius too large", 60, {50, 0}, kErrFilletTooLarge},
      {"no corner there", 10, {25, 0}, kErrNoVertex},
      {"no profile", 10, {500, 500}, kErrorNoProfile},
  };
  for (const Case& c : cases) {
    CornerDoc doc;
    Element* p = doc.Box(50, 50);
    ScriptedDialog dialog;
    dialog.answer.size = c.size;
    EXPECT_EQ(FilletCommand(nullptr, doc.design, c.pick, kPick, dialog), 0) << c.name;
    EXPECT_EQ(doc.status.LastError(), c.error) << c.name;
    EXPECT_EQ(p->profile.count, 4) << c.name;
  }
  CornerDoc doc;
  // Polygon alone skips the AddToActiveSet call in Box, so the profile is found under the pick but
  // refused.
  doc.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ScriptedDialog dialog;
  EXPECT_EQ(FilletCommand(nullptr, doc.design, {10, 0}, kPick, dialog), 0);
  EXPECT_EQ(doc.status.LastError(), kErrProfileNotActive);
}

TEST(CornersTest, AllUnbrokenKeepsExistingAllCornersChangesThem) {
  struct Case {
    int application;
    std::vector<double> radii;
  };
  // A fillet of 10 is made at (100, 0) first, then 5 is applied from a pick at (0, 0). The
  // unbroken choice leaves the 10 alone and fills the other three corners; the all choice replaces
  // it too.
  const Case cases[] = {
      {kAllUnbrokenCorners, {5, 5, 5, 10}},
      {kAllCorners, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    CornerDoc doc;
    Element* p = doc.Box(100, 50);
    ScriptedDialog dialog;
    ASSERT_EQ(FilletCommand(nullptr, doc.design, {100, 0}, kPick, dialog), 1);
    dialog.answer = {1, 5.0, 0, c.application};
    ASSERT_EQ(FilletCommand(nullptr, doc.design, {0, 0}, kPick, dialog), 1);
    EXPECT_EQ(CountKind(p, kFilletElemKind), 4);
    std::vector<double> radii;
    for (const Element* e = p->profile.first; e != nullptr; e = e->next) {
      if (e->kind == kFilletElemKind) radii.push_back(e->pfElem.base->circle.radius);
    }
    // Sorting makes the check independent of where the radius 10 corner falls in the element list.
    std::sort(radii.begin(), radii.end());
    EXPECT_EQ(radii, c.radii) << c.application;
  }
}

TEST(CornersTest, RemoveRestoresTheSharpCorner) {
  CornerDoc doc;
  Element* p = doc.Box(100, 50);
  ScriptedDialog dialog;
  ASSERT_EQ(FilletCommand(nullptr, doc.design, {100, 0}, kPick, dialog), 1);
  int linesBefore = 0;
  // Counts circles in the design, in spite of the variable's name. The fillet rests on one circle
  // element, and the count after Remove must be 0 again, so removal has to take out the base
  // geometry as well as the profile element.
  for (Element* e = doc.design.first; e != nullptr; e = e->next) linesBefore += e->kind == kCircleKind;
  EXPECT_EQ(linesBefore, 1);
  // Pick the fillet arc itself: the dialog shows its radius and Remove.
  dialog.answer = {-1, 0.0, 0, kThisCornerOnly};
  // -0.7 radians lies between -pi/2 and 0, the span of the fillet about (90, 10), and gives about
  // (97.65, 3.56).
  Point onArc{90 + 10 * std::cos(-0.7), 10 + 10 * std::sin(-0.7)};
  ASSERT_EQ(FilletCommand(nullptr, doc.design, onArc, kPick, dialog), 1);
  EXPECT_TRUE(dialog.requests.back().existingCorner);
  EXPECT_NEAR(dialog.requests.back().size, 10.0, 1e-9);
  EXPECT_EQ(doc.status.prompts.back(), kMsgFilletRemoved);
  EXPECT_EQ(Kinds(p), (std::vector<int>{4, 4, 4, 4}));
  EXPECT_TRUE(Near(p->profile.first->pfElem.destination, {100, 0}, 1e-9));
  EXPECT_NEAR(p->profile.area, 5000.0, 1e-9);
  int circles = 0;
  for (Element* e = doc.design.first; e != nullptr; e = e->next) circles += e->kind == kCircleKind;
  EXPECT_EQ(circles, 0);
}

TEST(CornersTest, ChangeRadiusOfAnExistingFillet) {
  CornerDoc doc;
  Element* p = doc.Box(100, 50);
  ScriptedDialog dialog;
  ASSERT_EQ(FilletCommand(nullptr, doc.design, {100, 0}, kPick, dialog), 1);
  dialog.answer = {1, 20.0, 0, kThisCornerOnly};
  Point onArc{90 + 10 * std::cos(-0.7), 10 + 10 * std::sin(-0.7)};
  ASSERT_EQ(FilletCommand(nullptr, doc.design, onArc, kPick, dialog), 1);
  EXPECT_EQ(doc.status.prompts.back(), kMsgFilletRadiusChanged);
  // The new radius is measured from the sharp corner: 100 - 20 = 80. Cutting back the line's
  // already trimmed end at 90 would give 70.
  EXPECT_TRUE(Near(p->profile.first->pfElem.destination, {80, 0}, 1e-9));
}

TEST(CornersTest, ShapesAtOneCorner) {
  struct Case {
    const char* name;
    int kind;
    // Number of elements inserted, all of the case's kind: one for a simple cut, three for an
    // overcut.
    int added;
    double areaChange;
  };
  const double pi = 3.141592654;
  // Areas for size 10 at a right angle: the fillet loses 100 - 78.54 = 21.46, the relief a quarter
  // disc of 78.54 and the chamfer a triangle of 10 * 10 / 2 = 50. The overcuts must leave the
  // measured area at 5000.
  const Case cases[] = {
      {"fillet", kFilletElemKind, 1, -(100 - pi * 25)},
      {"corner relief: the short arc about the corner", kFilletElem2Kind, 1, -pi * 25},
      {"arced overcut", kFilletElem3Kind, 3, 0.0},
      {"chamfer", kChamferElemKind, 1, -50.0},
      {"triangular overcut", kChamferElem2Kind, 3, 0.0},
  };
  for (const Case& c : cases) {
    CornerDoc doc;
    Element* p = doc.Box(100, 50);
    Element* corner = p->profile.first;  // ends at (100, 0)
    int ok = 0;
    switch (c.kind) {
      case kFilletElemKind: ok = InsertFilletArc(nullptr, doc.design, p, corner, 10); break;
      case kFilletElem2Kind: ok = InsertFilletArcAlt(nullptr, doc.design, p, corner, 10); break;
      case kFilletElem3Kind: ok = InsertArcedOvercut(nullptr, doc.design, p, corner, 10); break;
      case kChamferElemKind: ok = InsertChamfer(nullptr, doc.design, p, corner, 10); break;
      default: ok = InsertTriangularOvercut(nullptr, doc.design, p, corner, 10); break;
    }
    ASSERT_EQ(ok, 1) << c.name;
    EXPECT_EQ(p->profile.count, 4 + c.added) << c.name;
    EXPECT_EQ(CountKind(p, c.kind), c.added) << c.name;
    EXPECT_NEAR(p->profile.area, 5000.0 + c.areaChange, 1e-6) << c.name;
    if (c.added == 3) {
      // The overcut leaves from the corner and comes back to it.
      EXPECT_TRUE(Near(corner->pfElem.destination, {100, 0}, 1e-9)) << c.name;
      EXPECT_TRUE(Near(corner->next->next->next->pfElem.destination, {100, 0}, 1e-9)) << c.name;
    }
  }
}

TEST(CornersTest, FourTriangularOvercutsKeepTheArea) {
  CornerDoc doc;
  Element* p = doc.Box(100, 50);
  ScriptedDialog dialog;
  ASSERT_EQ(ChamferCommand(nullptr, doc.design, {100, 0}, kPick, dialog), 1);  // a chamfer first
  dialog.answer = {1, 5.0, kShapeTriangularOvercut, kAllCorners};
  ASSERT_EQ(ChamferCommand(nullptr, doc.design, {100, 50}, kPick, dialog), 1);
  EXPECT_EQ(CountKind(p, kChamferElem2Kind), 9);  // three corners: the chamfered one keeps its kind
  EXPECT_EQ(CountKind(p, kChamferElemKind), 1);
  ProfileDoc plain;
  Element* q = plain.Polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  // The Insert functions get the profile and element directly, so this document needs neither a
  // pick nor the active set.
  ASSERT_EQ(InsertTriangularOvercut(nullptr, plain.design, q, q->profile.first, 5), 1);
  // Inserts while walking the list. Two plain elements in a row mark a corner not yet cut; after
  // the insertion c is followed by an overcut element, so the walk passes the new elements by and
  // goes on to the next plain line.
  for (Element* c = q->profile.first; c != nullptr; c = c->next) {
    if (c->kind == kProfileElemKind && c->next != nullptr && c->next->kind == kProfileElemKind) {
      ASSERT_EQ(InsertTriangularOvercut(nullptr, plain.design, q, c, 5), 1);
    }
  }
  // The corner at (0, 0) joins the last element to the first, so the loop's test on next cannot
  // find it. It is cut here, while last is still the left line, which brings the total to 4 * 3 =
  // 12.
  ASSERT_EQ(InsertTriangularOvercut(nullptr, plain.design, q, q->profile.last, 5), 1);
  EXPECT_EQ(CountKind(q, kChamferElem2Kind), 12);
  EXPECT_NEAR(q->profile.area, 5000.0, 1e-9);
  EXPECT_NEAR(GetProfileArea(q), 5000.0, 1e-9);
}

TEST(CornersTest, FilletBetweenLineAndArc) {
  struct Case {
    Point centre;
    int error;
  };
  const Case cases[] = {
      {{120, 30}, 0},                  // the arc leaves the line at an angle
      {{100, 25}, kErrTangentFillet},  // the arc leaves the line along it
  };
  for (const Case& c : cases) {
    CornerDoc doc;
    // Makes the circle pass through (100, 0), where the line ends. For (120, 30) that is sqrt(400
    // + 900), about 36.06. For (100, 25) it is 25 and the radius stands upright on the line, so
    // line and arc run on smoothly and leave no corner to round.
    double r = std::hypot(100 - c.centre.x, c.centre.y);
    Point arcEnd{c.centre.x + r, c.centre.y};
    Element* p = CreateProfile(doc.design);
    Element* bottom = doc.Line(0, 0, 100, 0);
    Element* circle = doc.Circle(c.centre.x, c.centre.y, r);
    Element* top = doc.Line(arcEnd.x, c.centre.y, 0, c.centre.y);
    Element* left = doc.Line(0, c.centre.y, 0, 0);
    AddProfileElement(doc.design, p, bottom, {0, 0}, {100, 0}, kProfileElemKind, 0);
    AddProfileElement(doc.design, p, circle, {100, 0}, arcEnd, kProfileElemKind, 0);
    AddProfileElement(doc.design, p, top, arcEnd, {0, c.centre.y}, kProfileElemKind, 0);
    AddProfileElement(doc.design, p, left, {0, c.centre.y}, {0, 0}, kProfileElemKind, 0);
    // The elements were added with explicit end points and without CloseProfile, so the flag and
    // the measures are set by hand; the area saved below depends on that.
    p->profile.flags = kProfileComplete;
    RecomputeProfileMeasures(p);
    double area = p->profile.area;
    AddToActiveSet(nullptr, doc.design, p, false);
    ScriptedDialog dialog;
    dialog.answer.size = 5;
    int done = FilletCommand(nullptr, doc.design, {100, 0}, kPick, dialog);
    if (c.error != 0) {
      EXPECT_EQ(done, 0);
      EXPECT_EQ(doc.status.LastError(), c.error);
      continue;
    }
    ASSERT_EQ(done, 1) << doc.status.LastError();
    ASSERT_EQ(p->profile.count, 5);
    Element* fillet = p->profile.first->next;
    EXPECT_EQ(fillet->kind, kFilletElemKind);
    // The fillet touches the line and the arc's circle.
    const CircleData& f = fillet->pfElem.base->circle;
    // The line lies on y = 0, so touching it puts the centre 5 away; fabs leaves the side open. A
    // distance of r + 5 between the centres, about 41.06, means that the circles touch from
    // outside.
    EXPECT_NEAR(std::fabs(f.centre.y), 5.0, 1e-6);
    EXPECT_NEAR(std::hypot(f.centre.x - c.centre.x, f.centre.y - c.centre.y), r + 5.0, 1e-6);
    EXPECT_NE(p->profile.area, area);
  }
}

TEST(CornersTest, ChamferRefusals) {
  CornerDoc doc;
  Element* p = CreateProfile(doc.design);
  // The pieces overrun their meeting points: the left line crosses the others at (0, 0) and (0,
  // 20), and the arc starts at 200 degrees, before its lowest point (50, 0). The corners used
  // below are (0, 0), between two lines, and (50, 0), between a line and the arc.
  Element* line = doc.Line(-10, 0, 50, 0);
  Element* arc = doc.Arc(50, 20, 20, 200, 360);
  Element* back = doc.Line(70, 20, -10, 20);
  Element* left = doc.Line(0, 30, 0, -10);
  Point a{10, 0};
  JoinElementToProfile(nullptr, doc.design, p, line, a, true);
  Point b{70, 20};
  // Ends the first line by hand where it touches the arc, before the arc is joined on.
  p->profile.first->pfElem.destination = {50, 0};
  ASSERT_NE(JoinElementToProfile(nullptr, doc.design, p, arc, b, true), nullptr);
  Point c{30, 20};
  ASSERT_NE(JoinElementToProfile(nullptr, doc.design, p, back, c, true), nullptr);
  Point d{0, 10};
  ASSERT_NE(JoinElementToProfile(nullptr, doc.design, p, left, d, true), nullptr);
  ASSERT_EQ(CloseProfile(nullptr, doc.design, p, &a, 0.0005), 1);
  AddToActiveSet(nullptr, doc.design, p, false);
  ScriptedDialog dialog;
  EXPECT_EQ(ChamferCommand(nullptr, doc.design, {50, 0}, kPick, dialog), 0);
  EXPECT_EQ(doc.status.LastError(), kErrChamferNotLines);
  // Nothing under the pick: no success reported.
  EXPECT_EQ(ChamferCommand(nullptr, doc.design, {20, 0}, kPick, dialog), 0);
  EXPECT_EQ(doc.status.LastError(), kErrNoVertex);
  // The left side runs only from (0, 20) to (0, 0), so 40 cannot be cut from it even though the
  // bottom line is 50 long.
  dialog.answer.size = 40;
  EXPECT_EQ(ChamferCommand(nullptr, doc.design, {0, 0}, kPick, dialog), 0);
  EXPECT_EQ(doc.status.LastError(), kErrChamferTooLarge);
  // Only the size refusal needs an answer from the dialog; the other two come before the user is
  // asked anything.
  EXPECT_TRUE(dialog.requests.size() == 1u);
}

}  // namespace
}  // namespace korv
