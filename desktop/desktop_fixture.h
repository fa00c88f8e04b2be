#pragma once
// The frame of every desktop test: one X desktop (Xvfb and openbox) for the
// test program, and for each test a fresh demo installation in a folder of
// its own with the programs started on it through their own start-up, as
// scripts/run-demo-program.sh starts them for a user.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/child_process.h"
#include "desktop/wait_for.h"
#include "desktop/x_input.h"
#include "desktop/x_session.h"
#include "desktop/x_windows.h"
#include "platform/testing/as_user.h"
#include "platform/testing/program_activity.h"

class QImage;

namespace korv::desktop {

class DesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  Display* display() const;
  XInput& input() { return *input_; }

  // The folder the programs and their libraries were built into.
  static std::string BinDir();
  // A resource library of this build ("kelvane" -> .../libkelvane.so), whose
  // dialog templates place the controls the tests click.
  static std::string Library(const std::string& name);
  // The demo installation of this test, its Windows directory and drive C.
  const std::string& DemoDir() const { return demo_; }
  std::string WindowsDir() const { return demo_ + "/windows"; }
  std::string DriveC() const { return demo_ + "/c"; }
  // The programs' home and working folder (a print to file lands here).
  std::string HomeDir() const { return root_ + "/home"; }
  // This test's own folder, for installations it makes beside the demo.
  const std::string& ScratchDir() const { return root_; }
  // Where this test keeps its screens and the programs' output.
  const std::string& OutputDir() const { return output_; }

  // Starts `program` (calvory, pellion, ...) on the demo installation;
  // with `addressSpaceBytes` its address space is limited to that many
  // bytes (prlimit), as on a workstation whose other programs took the rest;
  // `offscreen`, it runs without the display, as on a machine that has none.
  ChildProcess& Start(const std::string& program, const std::vector<std::string>& arguments = {},
                      long addressSpaceBytes = 0, bool offscreen = false);
  // Starts `program` on the installation whose Windows directory is
  // `windowsDir`, as on another workstation.
  ChildProcess& StartOn(const std::string& windowsDir, const std::string& program,
                        const std::vector<std::string>& arguments = {});
  // The same, run by another user of the machine with that user's umask
  // (as_user.h), in a home and runtime folder of that user's own: a
  // workstation whose user is not the test's. Only the superuser can.
  ChildProcess& StartOnAs(const testing::OtherUser& user, const std::string& windowsDir, const std::string& program,
                          const std::vector<std::string>& arguments = {});

  // Waits for `condition`, something the programs are to bring about:
  // kWindowWaitMs, and on while they are still at work, up to minutes
  // (testing::WaitWhileProgramsWork). A wait that gives up leaves why for
  // Diagnose(): the programs idle, ended or still at work.
  bool WaitFor(const std::function<bool()>& condition);
  // Waits for `condition` `milliseconds` and no more: a short wait that
  // lets the screen settle, or one that confirms something does not happen.
  bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    return korv::desktop::WaitFor(condition, milliseconds);
  }
  template <typename T>
  std::optional<T> WaitForValue(const std::function<std::optional<T>()>& probe) {
    std::optional<T> value;
    WaitFor([&] { return (value = probe()).has_value(); });
    return value;
  }
  template <typename T>
  std::optional<T> WaitForValue(const std::function<std::optional<T>()>& probe, int milliseconds) {
    return korv::desktop::WaitForValue<T>(probe, milliseconds);
  }

  // Waits until `program` has ended, as long as the programs are still at
  // work (a program saving on its way out, a sanitizer's report at exit).
  bool WaitForEnd(ChildProcess& program) {
    return WaitFor([&] { return !program.Running(); });
  }

  // Waits for a managed, viewable window titled `title` (or whose title
  // starts with it when `prefix`); fails the test with the desktop's
  // windows and the programs' output when none comes.
  TopWindow WaitForWindow(const std::string& title, bool prefix = false);
  // Waits for a window titled `title` other than `previous` (a second
  // dialog of the same title); fails the test when none comes.
  TopWindow WaitForAnother(const std::string& title, Window previous);
  // Waits until the window whose title starts with `prefix` holds `text`
  // in its title (in any case).
  bool WaitForTitleWith(const std::string& prefix, const std::string& text);
  // Clicks at each of `points` in turn until a window titled `title` comes
  // up, as a person clicks again when the program was not yet ready for the
  // clicks before (a list still filling, a button not yet enabled).
  TopWindow ClickUntilWindow(const std::vector<std::pair<int, int>>& points, const std::string& title);
  // Waits until no viewable window is titled `title` (or has a title
  // starting with it when `prefix`) and the window manager has taken its
  // frame away.
  bool WaitForWindowGone(const std::string& title, bool prefix = false);
  // Waits until the window titled `title` is the active one and the X
  // server sends the keys to it.
  bool WaitForActive(const std::string& title);
  // The same for `window` itself, whatever its title is by then (the DNC
  // server's shows the time).
  bool WaitForKeysIn(const TopWindow& window);
  // The same for the active window whose title starts with `prefix`, once
  // the window manager has finished with what came before: it may give a
  // window the program showed and closed at once (the progress of a short
  // run) the focus for a moment after it has gone.
  bool WaitForKeysInWindowStartingWith(const std::string& prefix);
  // A menu item by its letters, as a person chooses it: Alt and the menu's
  // letter, then the item's once the menu is up; done once the menu has
  // closed. A click made while the menu is still open goes to the menu,
  // which holds the pointer, and is lost with it.
  void Menu(const std::string& menuLetter, const std::string& itemLetter);
  // Starts `program` and waits until its main window, titled `mainTitle`
  // (or from it on when `prefix`), has the keys: a key sent before the
  // window manager gives it the focus is lost. Fails the test and gives an
  // empty window when it does not.
  TopWindow StartWithKeys(const std::string& program, const std::string& mainTitle, bool prefix = true);
  // What the desktop shows, what the programs said and what they are doing,
  // and why the last wait for them gave up, for failure messages.
  std::string Diagnose();

  // Where control `id` of the dialog template `templateName` (in the
  // resource library `library`) shows in `dialog`; fails the test when the
  // template has no such control.
  ScreenRect TemplateControl(const TopWindow& dialog, const std::string& library, const std::string& templateName,
                             int id);
  void ClickTemplateControl(const TopWindow& dialog, const std::string& library, const std::string& templateName,
                            int id);

  // In the nesting program: names a new nest by typing (Ctrl+N, the name,
  // Enter) and types a 2000 x 1000 plate into its plate dialog, which is
  // left open; an empty window when a dialog does not come.
  TopWindow NewNestPlateDialog(const std::string& name);
  // In the design program: Component/New, with the design's name and the
  // component's typed into their dialogs; done once the design is named in
  // the title and the main window has the keys, the new component waiting
  // for the pick of its major profile.
  void NewComponent(const std::string& design, const std::string& component);

  // A dialog or message box asks the window manager for neither a minimise
  // nor a maximise box, and its size is fixed, so no maximise is offered.
  // (openbox offers minimise on every dialog whatever the program asks:
  // that is not checked.)
  void ExpectDialogFrame(const TopWindow& dialog);

  // Compares the window (with its frame) with the reference picture `name`.
  void ExpectScreenMatches(const TopWindow& window, const std::string& name);
  // What the screen shows in `area` once the program has painted it: two
  // grabs a moment apart agree and it is not one colour (a window mapped
  // but not yet painted); the last grab when it does not settle in time.
  QImage SettledScreen(const ScreenRect& area);

 private:
  // Waits until the active window is one `wanted` takes and the X server
  // sends the keys to it.
  bool WaitForKeysInActiveWindow(const std::function<bool(const TopWindow&)>& wanted);
  // The programs started by this test that still run.
  std::vector<pid_t> RunningPrograms();
  ChildProcess& Launch(const std::string& windowsDir, const std::string& program,
                       const std::vector<std::string>& arguments, long addressSpaceBytes, bool offscreen,
                       const testing::OtherUser* user = nullptr);

  static std::unique_ptr<XSession> session_;
  std::unique_ptr<XInput> input_;
  std::vector<std::unique_ptr<ChildProcess>> programs_;
  std::string root_;
  std::string demo_;
  std::string output_;
  // The master end of the demo's serial line COM1, a pseudo-terminal of the
  // test's own, so that the DNC server starts whatever holds the machine's
  // own first serial port.
  int serialLine_ = -1;
  int screensTaken_ = 0;
  testing::ProgramActivity activity_{[this] { return RunningPrograms(); }};
  std::string lastWaitEnd_;
};

}  // namespace korv::desktop
