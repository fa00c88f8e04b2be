/*
 * Tests the small window that shows one placed component. RedrawPreview takes the element to show,
 * and the element shown before is removed from the nest container; null just empties the preview.
 * Painting goes through the same View() and Drawing() state as the main window, so the tests
 * compare that state before and after. Every test starts with an empty nest as the container of
 * the design, and Placed adds instances to it.
 */
#include <memory>

#include "common/component/component.h"
#include "common/frame/window/preview.h"
#include "common/geom/line_construct.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

class PreviewTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    // The window class has to be registered before CreatePreviewWindow can use it, and the base
    // set-up comes first because it provides main, the parent.
    ASSERT_EQ(RegisterPreviewClass(nullptr), 1);
    nest = AppendElement(design, kNestKind);
    design.container = nest;
    preview = CreatePreviewWindow(main, 77, 0, 10, 10, 200, 100);
    ASSERT_NE(preview, nullptr);
  }
  void TearDown() override {
    // A test may have destroyed the preview already. The window has to go before its class, as
    // Windows refuses to unregister a class that still has windows.
    if (IsWindow(preview)) DestroyWindow(preview);
    design.container = nullptr;
    UnregisterPreviewClass(nullptr);
    FrameWindowTest::TearDown();
  }
  // A placed component whose outline runs from the position to
  // position + (w, h).
  Element* Placed(double x, double y, double w, double h) {
    // The counter gives each component a name of its own: P1, P2 and so on.
    Element* component = CreateComponent(design, "C", "PROD", "P" + std::to_string(++made), "", 0);
    Element* profile = CreateProfile(design);
    // With w = 0 the first and third sides shrink to zero length and the outline collapses to a
    // vertical line.
    Point corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
      Element* line = CreateLineTwoPoints(design, corners[i], corners[(i + 1) % 4], 1);
      Point mid{(corners[i].x + corners[(i + 1) % 4].x) / 2, (corners[i].y + corners[(i + 1) % 4].y) / 2};
      JoinElementToProfile(nullptr, design, profile, line, mid, true);
    }
    CloseProfile(nullptr, design, profile, &corners[0], 0.0005);
    CreateComponentElement(design, component, profile, kRoleClosedMajor, nullptr, nullptr);
    Element* instance = AllocateElement(design, kNestElemKind);
    instance->nestElem.definition = component;
    instance->nestElem.position = {x, y};
    instance->nestElem.lowerLeftOffset = {0, 0};
    instance->nestElem.upperRightOffset = {w, h};
    AppendToContainer(design, instance);
    ++nest->nest.count;
    return instance;
  }
  // Walks the list and does not read the stored count, so it shows whether an element was really
  // unlinked.
  int CountMembers() {
    int n = 0;
    for (Element* e = nest->nest.first; e != nullptr; e = e->next) ++n;
    return n;
  }
  Element* nest = nullptr;
  HWND preview = nullptr;
  int made = 0;
};

TEST_F(PreviewTest, ReplacingPreviewsDeletesTheOldAndKeepsTheModifiedFlag) {
  for (std::uint8_t modified : {std::uint8_t{0}, std::uint8_t{1}}) {
    Element* first = Placed(0, 0, 40, 20);
    Element* second = Placed(100, 0, 40, 20);
    const int members = CountMembers();
    // Assigned after both elements are placed, so that only the redraws can change it. Running
    // with 0 and with 1 shows that the flag is preserved, not merely set to one value.
    design.modified = modified;
    RedrawPreview(preview, design, first);
    RedrawPreview(preview, design, second);
    EXPECT_EQ(PreviewElement(), second);
    EXPECT_EQ(CountMembers(), members - 1) << "the first preview left the container";
    EXPECT_EQ(design.modified, modified);
    RedrawPreview(preview, design, nullptr);
    EXPECT_EQ(CountMembers(), members - 2);
    EXPECT_EQ(design.modified, modified);
  }
}

TEST_F(PreviewTest, PaintingLeavesTheMainViewAsItWas) {
  auto centrePixel = [&] {
    int w = 0;
    int h = 0;
    auto px = BackingPixels(preview, &w, &h);
    return px.empty() ? 0u : px[static_cast<size_t>((h / 2) * w + w / 2)] & 0xFFFFFFu;
  };
  auto darkPixels = [&] {
    int w = 0;
    int h = 0;
    int n = 0;
    // Grey counts as not white too, so the cases below pair this count with a check that the
    // centre is white.
    for (std::uint32_t p : BackingPixels(preview, &w, &h)) n += (p & 0xFFFFFFu) != 0xFFFFFFu;
    return n;
  };
  RedrawPreview(preview, design, nullptr);
  UpdateWindow(preview);
  EXPECT_EQ(centrePixel(), 0xC0C0C0u) << "an empty preview is grey";
  struct Case {
    const char* name;
    double w, h;
    int toolbarOffset;
  };
  const Case cases[] = {{"plain", 40, 20, 0}, {"zero width", 0, 30, 0}, {"with the toolbar shown", 40, 20, 24}};
  for (const Case& c : cases) {
    View().toolbarOffset = c.toolbarOffset;
    // Taken after the toolbar offset is set, so the comparison covers that offset as well.
    const ViewMapping before = View();
    RedrawPreview(preview, design, Placed(500, 500, c.w, c.h));
    UpdateWindow(preview);
    EXPECT_TRUE(SameView(View(), before)) << c.name;
    EXPECT_GT(darkPixels(), 200) << c.name << ": the outline is drawn";
    EXPECT_EQ(centrePixel(), 0xFFFFFFu) << c.name << ": on white";
  }
  View().toolbarOffset = 0;
}

// The document drawn last may be gone (a file closed, a temporary design
// freed): the preview draws its element with the document it was given,
// and leaves the drawing state as it found it.
TEST_F(PreviewTest, PaintingUsesThePreviewsOwnDocument) {
  auto gone = std::make_unique<DesignDatabase>();
  ConstructDesign(*gone);
  // Points the drawing state at a document about to be destroyed; the check below expects the
  // pointer to be cleared and not left dangling.
  Drawing().document = gone.get();
  DestroyDesign(*gone);
  gone.reset();
  EXPECT_EQ(Drawing().document, nullptr) << "a document that went away is forgotten";
  DesignDatabase other;
  // A different document from the one passed to RedrawPreview. The outline must come from the
  // latter, and this pointer must be back in place after the paint.
  Drawing().document = &other;
  RedrawPreview(preview, design, Placed(500, 500, 40, 20));
  UpdateWindow(preview);
  int w = 0;
  int h = 0;
  int dark = 0;
  for (std::uint32_t p : BackingPixels(preview, &w, &h)) dark += (p & 0xFFFFFFu) != 0xFFFFFFu;
  EXPECT_GT(dark, 200) << "the outline is drawn";
  EXPECT_EQ(Drawing().document, &other) << "the drawing state is put back";
  // The document is a local variable, so the shared pointer must not outlive it.
  Drawing().document = nullptr;
}

TEST_F(PreviewTest, MouseMovesAreReportedAndDestructionForgets) {
  RedrawPreview(preview, design, Placed(0, 0, 10, 10));
  HostCommands().clear();
  SendMessage(preview, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessage(preview, WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  // Each move reaches the host as one command, 512, which is the value of WM_MOUSEMOVE.
  EXPECT_EQ(HostCommands(), (std::vector<WPARAM>{512, 512}));
  DestroyWindow(preview);
  EXPECT_EQ(PreviewElement(), nullptr);
}

}  // namespace
}  // namespace korv::testing
