/*
 * Checks what the post-processor asks the verify display to draw, and when it opens that display.
 * DrawingUi turns each request into a line of text, so a test can compare a whole sequence in
 * order. The fixture owns one DrawingUi and hands it to every post Ready makes, so requests from
 * successive posts collect in the same list.
 */
#include <gtest/gtest.h>

#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using Calls = std::vector<std::string>;

// Records what the verify display is asked to draw.
class DrawingUi : public testing::ScriptedPostUi {
 public:
  void DrawPathLine(const Point& a, const Point& b, int cutting) override {
    drawn.push_back(FormatC("line %g,%g %g,%g %s", a.x, a.y, b.x, b.y, cutting ? "cut" : "rapid"));
  }
  void DrawPathArc(const Point& c, const Point& a, const Point& b, double r, int cutting) override {
    drawn.push_back(FormatC("arc %g,%g from %g,%g to %g,%g r%g %s", c.x, c.y, a.x, a.y, b.x, b.y, r,
                            cutting ? "cut" : "rapid"));
  }
  void DrawPathCircle(const Point& c, double r, int cutting) override {
    drawn.push_back(FormatC("circle %g,%g r%g %s", c.x, c.y, r, cutting ? "cut" : "rapid"));
  }
  void DrawPathText(const Point& at, const std::string& text, int boxed) override {
    drawn.push_back(FormatC("text %g,%g %s%s", at.x, at.y, text.c_str(), boxed ? " boxed" : ""));
  }
  void OpenVerify(NestPostProcessor&) override { drawn.push_back("open verify"); }
  Calls drawn;
};

class VerifyDisplayTest : public PostTest {
 protected:
  std::unique_ptr<testing::RecordingPost> Ready() {
    WriteSection("");
    auto pp = std::make_unique<testing::RecordingPost>(&drawing);
    pp->LoadSettings(0);
    pp->SetNest(header);
    return pp;
  }
  DrawingUi drawing;
};

TEST_F(VerifyDisplayTest, MovesAreDrawnFromWhereTheyStarted) {
  auto pp = Ready();
  // The current point is where a move ended, and the offsets passed in lead back to its start:
  // (110 - 10, 20 - 0) = (100, 20).
  pp->current = {110, 20};
  pp->DrawVerifyLine(10, 0);
  pp->tool.lineMarking = 1;
  pp->DrawVerifyLine(10, 0);
  // The process is still unset here, so line marking alone makes this segment a cut.
  pp->DrawVerifySegment({0, 0}, {5, 5});
  pp->tool.process = 1;
  // The first pair is the move, the second the centre seen from the start: start (110 - 10, 20 -
  // 10) = (100, 10), centre (100 + 10, 10 + 0) = (110, 10), radius 10.
  pp->DrawVerifyArc(10, 10, 10, 0, 1);
  pp->DrawVerifyArc(10, 10, 10, 0, -1);
  // A move of nothing starts and ends at (110, 20); the centre 5 above it gives (110, 25) and
  // radius 5.
  pp->DrawVerifyArc(0, 0, 0, 5, -1);
  pp->DrawVerifyLoopLabel();
  EXPECT_EQ(drawing.drawn, (Calls{
                               "line 100,20 110,20 rapid",
                               "line 100,20 110,20 rapid",  // a straight move follows the process only
                               "line 0,0 5,5 cut",          // a segment also while marking
                               "arc 110,10 from 100,10 to 110,20 r10 cut",
                               "arc 110,10 from 110,20 to 100,10 r10 cut",  // clockwise drawn the other way
                               "circle 110,25 r5 cut",                     // back to its start: whole circle
                               "text 110,20 LOOP",
                           }));
}

TEST_F(VerifyDisplayTest, TheDialogOpensOnlyForAVerifiedScreenRun) {
  struct Case {
    int verify, printer;
    bool opens;
  };
  for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}}) {
    auto pp = Ready();
    // The list outlives each case's post, so without this the "open verify" of the first case
    // would be counted in the later ones.
    drawing.drawn.clear();
    pp->output.verify = c.verify;
    pp->output.printer = c.printer;
    pp->OpenVerifyDialog();
    EXPECT_EQ(drawing.drawn.size(), c.opens ? 1u : 0u) << c.verify << c.printer;
  }
}

}  // namespace
}  // namespace korv
