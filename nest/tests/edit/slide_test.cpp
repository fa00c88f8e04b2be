// Slide to contact: against the plate's edge, a level neighbour, a
// selected neighbour (no obstacle), the edge of a hole, a slanted edge;
// and a seeded table of rectangles and discs where a distance measured
// here, on finely chorded outlines, checks where the slide stopped.
#include "nest/edit/slide.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/annot_core/frame_services.h"
#include "common/model/active_set.h"
#include "nest/edit/clearance_check.h"
#include "nest/edit/part_outline.h"
#include "nest/tests/edit/edit_fixture.h"

namespace korv::testing {
namespace {

constexpr double kGap = 10.0005;  // the clearance and the slide's margin

// Segments of an outline, arcs cut into chords of at most half a degree.
std::vector<std::pair<Point, Point>> Chords(const Outline& outline) {
  std::vector<std::pair<Point, Point>> out;
  for (const OutlinePiece& p : outline) {
    if (!p.arc) {
      out.push_back({p.a, p.b});
      continue;
    }
    const double a0 = std::atan2(p.a.y - p.c.y, p.a.x - p.c.x);
    double sweep = std::atan2(p.b.y - p.c.y, p.b.x - p.c.x) - a0;
    while (sweep <= 0) sweep += 2 * PI;
    if (p.full) sweep = 2 * PI;
    const int n = std::max(2, static_cast<int>(sweep / (0.5 * PI / 180)));
    for (int i = 0; i < n; ++i) {
      const double t0 = a0 + sweep * i / n;
      const double t1 = a0 + sweep * (i + 1) / n;
      out.push_back({{p.c.x + p.r * std::cos(t0), p.c.y + p.r * std::sin(t0)},
                     {p.c.x + p.r * std::cos(t1), p.c.y + p.r * std::sin(t1)}});
    }
  }
  return out;
}

double PointSegment(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The least distance between two outlines (they do not cross).
double Distance(const Outline& a, const Outline& b) {
  const auto ca = Chords(a);
  const auto cb = Chords(b);
  double best = 1e30;
  for (const auto& s : ca) {
    for (const auto& t : cb) {
      best = std::min({best, PointSegment(s.first, t.first, t.second), PointSegment(s.second, t.first, t.second),
                       PointSegment(t.first, s.first, s.second), PointSegment(t.second, s.first, s.second)});
    }
  }
  return best;
}

class SlideTest : public NestEditTest {
 public:
  Outline OutlineOf(Element* part) {
    RefreshInstance(part);
    Outline out;
    AppendProfileOutline(MajorProfileOf(part->nestElem.definition), part->nestElem.position, out);
    return out;
  }
  Outline PlateEdges() {
    Outline out;
    AppendProfileOutline(header_->nest.first->cmp.first->cmpElem.target, {0, 0}, out);
    return out;
  }
  SlideResult Slide(Element* part, double dx, double dy, bool straight = false) {
    ClearActiveSet(nullptr, design_);
    AddToActiveSet(nullptr, design_, part, false);
    return SlideToContactCommand(nullptr, design_, part, dx, dy, false, straight, false);
  }
  Element* DiscComponent(double r, const char* name) {
    return Component(Disc(r), name, 5, {-r, 0});
  }
};

TEST_F(SlideTest, StopsAtTheClearanceFromThePlatesEdge) {
  Element* part = Place(Rectangle(100, 50), 2000, 700);
  const int elements = design_.elementCount;
  const SlideResult r = Slide(part, 1, 0);
  EXPECT_NEAR(part->nestElem.position.x, 3000 - 100 - kGap, 1e-6);
  EXPECT_NEAR(part->nestElem.position.y, 700, 1e-6) << "head-on: no sliding along the edge";
  EXPECT_EQ(r.contact, nullptr);
  EXPECT_EQ(design_.elementCount, elements) << "the moving outline is freed";
}

TEST_F(SlideTest, StopsAtTheClearanceFromALevelNeighbour) {
  Element* c = Rectangle(100, 50);
  Element* part = Place(c, 100, 500);
  Element* other = Place(c, 1000, 500);
  const SlideResult r = Slide(part, 1, 0);
  EXPECT_EQ(r.contact, other);
  EXPECT_NEAR(other->nestElem.position.x - (part->nestElem.position.x + 100), kGap, 1e-6);
  EXPECT_NEAR(part->nestElem.position.y, 500, 1e-6);
}

TEST_F(SlideTest, SelectedPartsMoveAlongAndStopNothing) {
  Element* c = Rectangle(100, 50);
  Element* part = Place(c, 100, 500);
  Element* follower = Place(c, 1000, 500);
  ClearActiveSet(nullptr, design_);
  AddToActiveSet(nullptr, design_, part, false);
  AddToActiveSet(nullptr, design_, follower, false);
  const SlideResult r = SlideToContactCommand(nullptr, design_, part, 1, 0, false, false, false);
  EXPECT_NEAR(part->nestElem.position.x, 3000 - 100 - kGap, 1e-6);
  EXPECT_NEAR(follower->nestElem.position.x, 1000 + r.moved.x, 1e-9) << "moved with it";
}

// The slide holds the mouse and shows the wait cursor from its start to
// its end; with Show Bounces it draws the moving outline at its start and
// at every position reached, and the part touched there in the contact pen.
TEST_F(SlideTest, HoldsTheMouseShowsTheWaitCursorAndDrawsItsBounces) {
  struct Watch : FrameServices, StatusSink, DrawSink {
    void CaptureMouse() override { events.push_back("capture"); }
    void ReleaseMouse() override { events.push_back("release"); }
    void ShowPrompt(int) override {}
    void ShowError(int) override {}
    void SetWaitCursor(bool on) override { events.push_back(on ? "wait" : "unwait"); }
    void DrawElement(DesignDatabase&, Element& element, PenRef pen) override {
      drawn.push_back({&element, pen, element.kind});
      events.push_back("draw");
    }
    PenRef ErasePen() const override { return &erase; }
    void DrawMarkerCircle(const Point&, bool) override {}
    std::vector<std::string> events;
    struct Drawn {
      Element* element;
      PenRef pen;
      int kind;  // taken when drawn: the moving outline is freed by the end
    };
    std::vector<Drawn> drawn;
    int erase = 0;
  } watch;
  const int contactPen = 0;
  FrameServices* before = SetFrameServices(&watch);
  program_.status = &watch;
  Element* c = Rectangle(100, 50);
  Element* part = Place(c, 100, 500);
  Element* other = Place(c, 1000, 500);
  ClearActiveSet(nullptr, design_);
  AddToActiveSet(nullptr, design_, part, false);
  const SlideResult r = SlideToContactCommand(&watch, design_, part, 1, 0, false, false, true, &contactPen);
  SetFrameServices(before);
  program_.status = nullptr;

  ASSERT_GE(watch.events.size(), 4u);
  EXPECT_EQ(watch.events[0], "capture");
  EXPECT_EQ(watch.events[1], "wait");
  EXPECT_EQ(watch.events[watch.events.size() - 2], "unwait");
  EXPECT_EQ(watch.events.back(), "release");
  ASSERT_EQ(r.contact, other);
  int outlines = 0;
  int contacts = 0;
  for (const auto& d : watch.drawn) {
    if (d.element == other && d.pen == &contactPen) ++contacts;
    if (d.kind == kNestElemKind && d.element != other && d.element != part) ++outlines;
  }
  EXPECT_EQ(outlines, r.steps + 1) << "the start and every position reached";
  EXPECT_GE(contacts, 1);
  EXPECT_NE(watch.drawn.front().element, other) << "the start is drawn before any contact";
}

TEST_F(SlideTest, StopsAtTheEdgeOfAHole) {
  // A 400 x 300 frame with a 300 x 200 hole, and a small part in the hole.
  Element* outer = RectangleProfile(400, 300);
  Element* hole = Profile({50, 50}, {{{350, 50}}, {{350, 250}}, {{50, 250}}, {{50, 50}}});
  Element* frame = Component(outer, "frame.cmp", 5, {0, 150});
  LeadInRecord none{};
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  CreateComponentElement(design_, frame, hole, kRoleMinor, &none, &out);
  Place(frame, 500, 500);
  Element* small = Place(Rectangle(40, 30, "small.cmp"), 600, 600);
  Slide(small, 0, 1);
  EXPECT_NEAR(small->nestElem.position.y + 30, 500 + 250 - kGap, 1e-6);
}

TEST_F(SlideTest, GoesOnAlongASlantedEdge) {
  // A wedge whose upper edge rises at 45 degrees from (0, 0) to (400, 400).
  Element* wedge = Profile({0, 0}, {{{400, 0}}, {{400, 400}}, {{0, 0}}});
  Place(Component(wedge, "wedge.cmp", 5, {200, 0}), 1000, 200);
  Element* part = Place(Rectangle(40, 40), 1100, 500);
  // Pushed straight down it meets the slant and goes on down along it,
  // away from the wedge's high end, to the plate's bottom edge.
  const SlideResult r = Slide(part, 0, -1);
  EXPECT_GT(r.steps, 1);
  EXPECT_LT(part->nestElem.position.x, 1100 - 1) << "slid along the slant";
  const double onSlant = Distance(OutlineOf(part), OutlineOf(Nest()[1]));
  EXPECT_GT(onSlant, kGap - 0.002);
  // Ortho on: one straight step only.
  Element* straight = Place(Rectangle(40, 40, "two.cmp"), 1250, 800);
  Slide(straight, 0, -1, true);
  EXPECT_NEAR(straight->nestElem.position.x, 1250, 1e-9);
  EXPECT_NEAR(Distance(OutlineOf(straight), OutlineOf(Nest()[1])), kGap, 0.002);
}

TEST_F(SlideTest, SeededRectanglesAndDiscsStopAtTheClearance) {
  std::mt19937 random(117);
  int parts = 0;
  std::uniform_real_distribution<double> size(20, 160);
  for (int run = 0; run < 24; ++run) {
    TearDown();
    SetUp();
    auto make = [&](const char* name) {
      return random() % 2 == 0 ? Rectangle(size(random), size(random), name) : DiscComponent(size(random) / 2, name);
    };
    Element* mover = make("mover.cmp");
    Element* obstacle = make("obstacle.cmp");
    Element* a = Place(mover, 300, 700);
    Element* b = Place(obstacle, 1500, 700);
    RefreshInstance(a);
    RefreshInstance(b);
    // Somewhere in the band where the two can meet head on or glancing.
    const double ah = a->nestElem.upperRightOffset.y - a->nestElem.lowerLeftOffset.y;
    const double bh = b->nestElem.upperRightOffset.y - b->nestElem.lowerLeftOffset.y;
    std::uniform_real_distribution<double> shift(-0.45 * (ah + bh), 0.45 * (ah + bh));
    b->nestElem.position.y += shift(random);
    const double angle = std::uniform_real_distribution<double>(-0.04, 0.04)(random);
    // Every other run slides on along what it meets.
    const bool straight = run % 2 == 0;
    const SlideResult r = Slide(a, std::cos(angle), std::sin(angle), straight);
    if (straight) parts += r.contact != nullptr;
    const Outline touched = r.contact != nullptr ? OutlineOf(r.contact) : PlateEdges();
    const double distance = Distance(OutlineOf(a), touched);
    EXPECT_NEAR(distance, kGap, 0.002) << "run " << run << (r.contact != nullptr ? " part" : " plate");
    EXPECT_EQ(CheckNestClearance(nullptr, design_, false, false), 0) << "run " << run;
  }
  EXPECT_GE(parts, 8) << "most straight runs meet the other part";
}

}  // namespace
}  // namespace korv::testing
