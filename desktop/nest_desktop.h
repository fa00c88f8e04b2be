#pragma once
// The nesting program on the desktop, driven as a person drives it: started
// on a new nest of a 2000 x 1000 plate shown whole, with the picks in
// Freehand (a pick is taken where it falls) and the ortho mode off; clicks
// at points of the plate, menu items by their letters, message boxes
// answered, components added from the component manager and put down.
#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "desktop/desktop_fixture.h"

namespace korv::desktop {

class NestDesktopTest : public DesktopTest {
 protected:
  static constexpr const char* kMainTitle = "Nest - ";
  static constexpr const char* kAddTitle = "Select Component to Add";
  static constexpr const char* kMessageTitle = "Nest";
  static constexpr const char* kLibrary = "kelvane";
  static constexpr const char* kNewNestTemplate = "NEWNEST";
  static constexpr const char* kComponentTemplate = "COMPONEN";
  static constexpr int kComponentName = 140;
  static constexpr int kOk = 1;
  static constexpr double kPlateWidth = 2000;
  static constexpr double kPlateHeight = 1000;
  // A drag of a placed part starts once the button has been held past the
  // user's move delay and the program's own 100 ms (101 ms in the demo):
  // the program measures that time on its clock, so the test lets it pass.
  static constexpr int kHoldForDragMs = 400;

  // The program started on a new nest named `name` (".nst" added).
  void StartOnNewNest(const std::string& name);
  // The same for the nesting program `start` starts (on another
  // workstation, as another user).
  void StartOnNewNest(const std::string& name, const std::function<void()>& start);
  // File/New (Ctrl+N) in the program whose main window is main_: a new nest
  // named `name`, shown as StartOnNewNest shows it.
  void OpenNewNest(const std::string& name);

  // The drawing area: the client area between the toolbar and the status
  // line.
  ScreenRect Drawing() const;
  // The plate's outline, in its pale cyan.
  std::optional<ScreenRect> DrawnPlate();
  // The ortho button right of the status line.
  ScreenRect OrthoButton() const;
  // Whether the status line's second panel names a running command: it is
  // blank while none runs.
  bool CommandRuns();
  // Whether the program has handled every key and click sent so far: the
  // program takes its input in the order it came, so once the ortho button
  // shows the mode of a key sent after them (H) and then off again (\),
  // they have been handled. The ortho mode changes no drawing outside a
  // drag.
  bool HandledAllInput();

  // A point of the plate on the screen.
  std::pair<int, int> At(double x, double y) const;
  // A screen pixel of the drawing area as a point of the plate, for the
  // failure messages.
  std::pair<double, double> OnPlate(int areaX, int areaY) const;
  void ClickAt(double x, double y);
  // A click on an empty spot of the plate, which clears the selection, and
  // one at (x, y).
  void SelectOnly(double x, double y);
  void ClickWith(const std::string& modifier, double x, double y);
  // A press on a placed part at (x, y), held until the drag starts, and the
  // part dragged to (toX, toY) and let go there.
  void DragPart(double x, double y, double toX, double toY);
  // Answers the message box titled `title` with its default button.
  void Confirm(const std::string& title);
  // The dialog titled `title` gone and the main window taking the keys
  // again: a key sent before would be lost.
  void BackInMain(const std::string& title);
  // Edit/Add Component (Insert): the component named, and the part that
  // then follows the pointer put down with its lower left corner at (x, y).
  void AddComponentAt(const std::string& name, double x, double y);

  TopWindow main_;
  ScreenRect plate_;
  QImage orthoOff_;
};

}  // namespace korv::desktop
