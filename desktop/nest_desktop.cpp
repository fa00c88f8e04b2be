/*
 * Drives the nesting program's window for tests, turning points of the plate into screen pixels
 * and sending clicks and keys there. Opening a nest comes first: it stores the main window, the
 * plate's outline and a picture of the ortho button while off. Clicks, drags and placed components
 * reckon from that outline, so they hold only while window and view stay as they were then. Steps
 * that open a window wait for it before typing.
 */
#include "desktop/nest_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "desktop/screen_image.h"
#include "desktop/wait_for.h"

namespace korv::desktop {

void NestDesktopTest::StartOnNewNest(const std::string& name) {
  StartOnNewNest(name, [this] { Start("pellion"); });
}

void NestDesktopTest::StartOnNewNest(const std::string& name, const std::function<void()>& start) {
  start();
  main_ = WaitForWindow(kMainTitle, true);
  ASSERT_NE(main_.id, 0u);
  ASSERT_TRUE(WaitForKeysIn(main_)) << Diagnose();
  // A fatal failure in here only returns to the caller, so a test has to check for it before going
  // on.
  OpenNewNest(name);
}

void NestDesktopTest::OpenNewNest(const std::string& name) {
  TopWindow plate = NewNestPlateDialog(name);
  ASSERT_NE(plate.id, 0u);
  ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
  ASSERT_TRUE(WaitForTitleWith(kMainTitle, name + ".nst")) << Diagnose();
  main_ = WaitForWindow(kMainTitle, true);
  ASSERT_TRUE(WaitForKeysIn(main_)) << Diagnose();
  std::optional<ScreenRect> drawn;
  // An outline up to half the client's width does not count yet, so plate_ is not taken from a
  // small or partial drawing.
  ASSERT_TRUE(WaitFor([&] { return (drawn = DrawnPlate()).has_value() && drawn->width > main_.client.width / 2; }))
      << "the plate is not drawn\n" << Diagnose();
  plate_ = *drawn;
  input().Key("f");
  input().Key("backslash");
  // Taken after the backslash key, as HandledAllInput compares the button with this picture.
  orthoOff_ = SettledScreen(OrthoButton());
  ASSERT_TRUE(HandledAllInput()) << "the ortho button does not answer its keys\n" << Diagnose();
}

ScreenRect NestDesktopTest::Drawing() const {
  constexpr int kToolbar = 60;
  constexpr int kStatusLine = 30;
  // A client 800 pixels high leaves 800 - 60 - 30 = 710 for the drawing.
  return {main_.client.x, main_.client.y + kToolbar, main_.client.width,
          main_.client.height - kToolbar - kStatusLine};
}

std::optional<ScreenRect> NestDesktopTest::DrawnPlate() {
  return InkedBox(display(), Drawing(),
                  [](QRgb p) { return qRed(p) == 127 && qGreen(p) == 191 && qBlue(p) == 191; });
}

ScreenRect NestDesktopTest::OrthoButton() const {
  constexpr int kSize = 18;
  return {main_.client.x + main_.client.width - kSize, main_.client.y + main_.client.height - kSize, kSize, kSize};
}

bool NestDesktopTest::CommandRuns() {
  const ScreenRect inside{main_.client.x + 108, main_.client.y + main_.client.height - 13, 136, 10};
  const QImage panel = GrabScreen(display(), inside);
  for (int y = 0; y < panel.height(); ++y) {
    for (int x = 0; x < panel.width(); ++x) {
      // A blank panel has one colour throughout, so a single pixel unlike the corner one means
      // text.
      if (panel.pixel(x, y) != panel.pixel(0, 0)) return true;
    }
  }
  return false;
}

bool NestDesktopTest::HandledAllInput() {
  auto button = [&] { return GrabScreen(display(), OrthoButton()); };
  input().Key("h");
  // The change has to be seen before the second key: otherwise the button, still off, would match
  // at once and prove nothing.
  if (!WaitFor([&] { return button() != orthoOff_; })) return false;
  input().Key("backslash");
  return WaitFor([&] { return button() == orthoOff_; });
}

std::pair<int, int> NestDesktopTest::At(double x, double y) const {
  // The outline's first and last pixels stand for 0 and the full size, hence the - 1. With an
  // outline 1001 x 501, the point (1800, 100) falls 900 pixels right of its left edge and 50 above
  // its bottom one.
  const double across = (plate_.width - 1) / kPlateWidth;
  const double up = (plate_.height - 1) / kPlateHeight;
  return {static_cast<int>(std::lround(plate_.x + x * across)),
          static_cast<int>(std::lround(plate_.y + plate_.height - 1 - y * up))};
}

std::pair<double, double> NestDesktopTest::OnPlate(int areaX, int areaY) const {
  // The reverse of At, unrounded, with pixels counted from the drawing area's corner.
  const ScreenRect area = Drawing();
  return {(area.x + areaX - plate_.x) * kPlateWidth / (plate_.width - 1),
          (plate_.y + plate_.height - 1 - (area.y + areaY)) * kPlateHeight / (plate_.height - 1)};
}

void NestDesktopTest::ClickAt(double x, double y) {
  const auto [sx, sy] = At(x, y);
  input().Click(sx, sy);
}

void NestDesktopTest::SelectOnly(double x, double y) {
  // Tests have to keep parts away from this point.
  ClickAt(1800, 100);
  ClickAt(x, y);
}

void NestDesktopTest::ClickWith(const std::string& modifier, double x, double y) {
  input().Hold(modifier);
  ClickAt(x, y);
  input().LetGo(modifier);
}

void NestDesktopTest::DragPart(double x, double y, double toX, double toY) {
  const auto [sx, sy] = At(x, y);
  const auto [tx, ty] = At(toX, toY);
  input().Press(sx, sy);
  std::this_thread::sleep_for(std::chrono::milliseconds(kHoldForDragMs));
  input().MoveHeld(sx, sy, tx, ty);
  input().Release();
}

void NestDesktopTest::Confirm(const std::string& title) {
  ASSERT_NE(WaitForWindow(title).id, 0u);
  ASSERT_TRUE(WaitForActive(title)) << Diagnose();
  input().Key("Return");
  ASSERT_NO_FATAL_FAILURE(BackInMain(title));
}

void NestDesktopTest::BackInMain(const std::string& title) {
  ASSERT_TRUE(WaitForWindowGone(title)) << Diagnose();
  ASSERT_TRUE(WaitForKeysIn(main_)) << Diagnose();
}

void NestDesktopTest::AddComponentAt(const std::string& name, double x, double y) {
  input().Key("Insert");
  TopWindow dialog = WaitForWindow(kAddTitle);
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(WaitForActive(kAddTitle)) << Diagnose();
  const ScreenRect nameBox = TemplateControl(dialog, kLibrary, kComponentTemplate, kComponentName);
  input().Click(nameBox.CentreX(), nameBox.CentreY());
  input().Key("ctrl+a");
  input().Type(name);
  input().Key("Return");
  // A component drawn for another thickness than the plate's asks first.
  bool asked = false;
  // Either the question comes up or the dialog closes; asked keeps what the last look found.
  ASSERT_TRUE(WaitFor([&] {
    asked = FindWindow(display(), kMessageTitle).has_value();
    return asked || !FindWindow(display(), kAddTitle).has_value();
  })) << Diagnose();
  if (asked) {
    ASSERT_NO_FATAL_FAILURE(Confirm(kMessageTitle));
  }
  ASSERT_NO_FATAL_FAILURE(BackInMain(kAddTitle));
  const auto [sx, sy] = At(x, y);
  // Coming from 20 pixels to the left makes the pointer move even if it already stood on the
  // point.
  input().MoveTo(sx - 20, sy);
  input().MoveTo(sx, sy);
  input().Click(sx, sy);
}

}  // namespace korv::desktop
