// The toolkit before the X headers, whose macros (Status, None) clash with it.
#include <QImage>

#include "desktop/desktop_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>

#include "desktop/dialog_layout.h"
#include "desktop/private_font_cache.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "platform/testing/pseudo_terminal.h"
#include "platform/text/ansi_case.h"

namespace korv::desktop {

std::unique_ptr<XSession> DesktopTest::session_;

void DesktopTest::SetUpTestSuite() { session_ = std::make_unique<XSession>(); }

void DesktopTest::TearDownTestSuite() { session_.reset(); }

Display* DesktopTest::display() const { return session_->display(); }

std::string DesktopTest::BinDir() {
  // Another build of the same tree may be driven (KORV_DESKTOP_BIN names
  // its folder of programs).
  const char* other = std::getenv("KORV_DESKTOP_BIN");
  return other && *other ? other : KORV_BIN_DIR;
}

std::string DesktopTest::Library(const std::string& name) { return std::string(KORV_BIN_DIR) + "/lib" + name + ".so"; }

void DesktopTest::SetUp() {
  ASSERT_TRUE(session_ && session_->Ready()) << (session_ ? session_->Failure() : "no X session");
  input_ = std::make_unique<XInput>(display());
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korv-desktop-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  demo_ = root_ + "/demo";
  const char* keep = std::getenv("KORV_DESKTOP_OUTPUT");
  output_ = (keep && *keep ? std::string(keep) : root_ + "/output") + "/" + name;
  std::filesystem::create_directories(output_);
  std::filesystem::create_directories(HomeDir());
  // The toolkit wants its runtime folder private.
  std::filesystem::create_directories(root_ + "/runtime");
  std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
  std::string said;
  int code = RunToEnd({std::string(KORV_SOURCE_DIR) + "/scripts/make-demo-installation.sh"},
                      {"KORVALINE_DEMO=" + demo_}, &said);
  ASSERT_EQ(code, 0) << said;
  serialLine_ = testing::MapComPortToNewPty(WindowsDir(), 1).master;
  ASSERT_GE(serialLine_, 0);
}

void DesktopTest::TearDown() {
  for (auto& program : programs_) program->Stop();
  programs_.clear();
  if (serialLine_ >= 0) close(serialLine_);
  serialLine_ = -1;
  // Whatever a program started (a viewer, a child program) ends with it.
  if (!root_.empty() && !HasFailure()) std::filesystem::remove_all(root_);
}

ChildProcess& DesktopTest::Start(const std::string& program, const std::vector<std::string>& arguments,
                                 long addressSpaceBytes, bool offscreen) {
  return Launch(WindowsDir(), program, arguments, addressSpaceBytes, offscreen);
}

ChildProcess& DesktopTest::StartOn(const std::string& windowsDir, const std::string& program,
                                   const std::vector<std::string>& arguments) {
  return Launch(windowsDir, program, arguments, 0, false);
}

ChildProcess& DesktopTest::StartOnAs(const testing::OtherUser& user, const std::string& windowsDir,
                                     const std::string& program, const std::vector<std::string>& arguments) {
  return Launch(windowsDir, program, arguments, 0, false, &user);
}

ChildProcess& DesktopTest::Launch(const std::string& windowsDir, const std::string& program,
                                  const std::vector<std::string>& arguments, long addressSpaceBytes, bool offscreen,
                                  const testing::OtherUser* user) {
  std::vector<std::string> argv;
  // prlimit sets the limit and becomes the program, which keeps its id.
  if (addressSpaceBytes > 0) argv = {"/usr/bin/prlimit", "--as=" + std::to_string(addressSpaceBytes), "--"};
  std::string home = HomeDir();
  std::string runtime = root_ + "/runtime";
  if (user != nullptr) {
    // setpriv becomes the user and then the program; the umask is the
    // test's own at the spawn, which the program inherits.
    const std::string id = std::to_string(user->uid);
    const std::string group = std::to_string(user->gid);
    argv = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + group, "--groups=" + group, "--"};
    home = root_ + "/home-" + id;
    runtime = root_ + "/runtime-" + id;
    // The test's folder is passed through on the way to them.
    std::filesystem::permissions(root_, std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
    for (const std::string& own : {home, runtime}) {
      std::filesystem::create_directories(own);
      EXPECT_EQ(chown(own.c_str(), user->uid, user->gid), 0) << own;
      std::filesystem::permissions(own, std::filesystem::perms::owner_all);
    }
  }
  argv.push_back(BinDir() + "/" + program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment{
      "DISPLAY=" + session_->Name(),
      offscreen ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
      "LC_ALL=C.UTF-8",
      "HOME=" + home,
      "XDG_RUNTIME_DIR=" + runtime,
      "KORVALINE_WINDIR=" + windowsDir,
      // A program ended by the test at its end is not a leak report.
      "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1",
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1",
  };
  // Short of memory, the program must not leave the machine's font cache
  // without fonts.
  if (addressSpaceBytes > 0) environment.push_back("FONTCONFIG_FILE=" + MakePrivateFontConfig(root_));
  std::string log = output_ + "/" + program + "-" + std::to_string(programs_.size()) + ".log";
  const mode_t umaskBefore = user != nullptr ? umask(user->umask) : 0;
  programs_.push_back(std::make_unique<ChildProcess>(argv, environment, log, home));
  if (user != nullptr) umask(umaskBefore);
  EXPECT_TRUE(programs_.back()->Started()) << argv[0];
  return *programs_.back();
}

std::vector<pid_t> DesktopTest::RunningPrograms() {
  std::vector<pid_t> running;
  for (auto& program : programs_) {
    if (program->Running()) running.push_back(program->Pid());
  }
  return running;
}

bool DesktopTest::WaitFor(const std::function<bool()>& condition) {
  const testing::ProgramsWait end = testing::WaitWhileProgramsWork(condition, activity_, {.usualMs = kWindowWaitMs});
  lastWaitEnd_ = testing::DescribeProgramsWait(end);
  return end == testing::ProgramsWait::kMet;
}

TopWindow DesktopTest::WaitForWindow(const std::string& title, bool prefix) {
  auto found = WaitForValue<TopWindow>([&]() -> std::optional<TopWindow> {
    auto w = prefix ? FindWindowStartingWith(display(), title) : FindWindow(display(), title);
    if (w && w->viewable && w->client.width > 1) return w;
    return std::nullopt;
  });
  if (!found) {
    ADD_FAILURE() << "no window \"" << title << "\" came up\n" << Diagnose();
    return {};
  }
  // Let the window manager finish placing it and the program paint it.
  WaitFor([&] {
    auto again = prefix ? FindWindowStartingWith(display(), title) : FindWindow(display(), title);
    bool settled = again && again->client.x == found->client.x && again->client.y == found->client.y;
    found = again.value_or(*found);
    return settled;
  }, 2000);
  return *found;
}

namespace {

// The nesting program's New Nest dialogs: the name, then the plate.
constexpr const char* kNewNestTitle = "New Nest";
constexpr const char* kNestLibrary = "kelvane";
constexpr const char* kNewNestTemplate = "NEWNEST";
constexpr int kPlateX = 157;
constexpr int kPlateY = 158;

}  // namespace

TopWindow DesktopTest::NewNestPlateDialog(const std::string& name) {
  input().Key("ctrl+n");
  TopWindow naming = WaitForWindow(kNewNestTitle);
  if (naming.id == 0) return naming;
  // The name box has the focus with its text selected once the dialog has
  // the keys: typing replaces it.
  if (!WaitForActive(kNewNestTitle)) {
    ADD_FAILURE() << "the dialog did not get the keys\n" << Diagnose();
    return {};
  }
  input().Type(name);
  input().Key("Return");
  TopWindow plate = WaitForAnother(kNewNestTitle, naming.id);
  if (plate.id == 0) return plate;
  // The plate's size.
  ClickTemplateControl(plate, kNestLibrary, kNewNestTemplate, kPlateX);
  input().Type("2000");
  ClickTemplateControl(plate, kNestLibrary, kNewNestTemplate, kPlateY);
  input().Type("1000");
  return plate;
}

void DesktopTest::NewComponent(const std::string& design, const std::string& component) {
  constexpr const char* kDesignTitle = "Design - ";
  constexpr const char* kNameDesignTitle = "Name Design";
  constexpr const char* kNewComponentTitle = "New Component";
  constexpr const char* kLibrary = "kelvane";
  constexpr const char* kComponentTemplate = "COMPONEN";
  constexpr int kComponentName = 140;
  // An unnamed design is named first, then the component.
  ASSERT_NO_FATAL_FAILURE(Menu("c", "n"));
  ASSERT_NE(WaitForWindow(kNameDesignTitle).id, 0u);
  ASSERT_TRUE(WaitForActive(kNameDesignTitle)) << Diagnose();
  input().Key("ctrl+a");
  input().Type(design);
  input().Key("Return");
  const TopWindow naming = WaitForWindow(kNewComponentTitle);
  ASSERT_NE(naming.id, 0u);
  ASSERT_TRUE(WaitForActive(kNewComponentTitle)) << Diagnose();
  // The name box offers the design's name: clicked, and typed over.
  ClickTemplateControl(naming, kLibrary, kComponentTemplate, kComponentName);
  input().Key("ctrl+a");
  input().Type(component);
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kNewComponentTitle)) << Diagnose();
  // The new component marks the design changed.
  ASSERT_TRUE(WaitForTitleWith(kDesignTitle, design + ".des*")) << Diagnose();
  ASSERT_TRUE(WaitForKeysInWindowStartingWith(kDesignTitle)) << Diagnose();
}

TopWindow DesktopTest::WaitForAnother(const std::string& title, Window previous) {
  auto found = WaitForValue<TopWindow>([&]() -> std::optional<TopWindow> {
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.title == title && w.viewable && w.id != previous) return w;
    }
    return std::nullopt;
  });
  if (!found) ADD_FAILURE() << "no second \"" << title << "\" window\n" << Diagnose();
  return found.value_or(TopWindow{});
}

TopWindow DesktopTest::ClickUntilWindow(const std::vector<std::pair<int, int>>& points, const std::string& title) {
  constexpr int kAnswerMs = 3000;
  auto viewable = [&]() -> std::optional<TopWindow> {
    auto w = FindWindow(display(), title);
    return w && w->viewable ? w : std::nullopt;
  };
  std::optional<TopWindow> found;
  WaitFor([&] {
    for (const auto& [x, y] : points) input().Click(x, y);
    found = WaitForValue<TopWindow>(viewable, kAnswerMs);
    return found.has_value();
  });
  if (!found) {
    ADD_FAILURE() << "no window \"" << title << "\" came up\n" << Diagnose();
    return {};
  }
  return WaitForWindow(title);
}

bool DesktopTest::WaitForTitleWith(const std::string& prefix, const std::string& text) {
  // The window manager's titles are UTF-8: only the plain letters fold.
  return WaitFor([&] {
    auto w = FindWindowStartingWith(display(), prefix);
    return w && LowerAscii(w->title).find(LowerAscii(text)) != std::string::npos;
  });
}

bool DesktopTest::WaitForWindowGone(const std::string& title, bool prefix) {
  const bool gone = WaitFor([&] {
    auto w = prefix ? FindWindowStartingWith(display(), title) : FindWindow(display(), title);
    return !w || !w->viewable;
  });
  // The window manager takes its frame away after the program has taken the
  // window down: until it has, the empty frame still covers the windows
  // below, and a click there is the window manager's, lost to the program.
  if (gone) input().WaitForWindowManager();
  return gone;
}

bool DesktopTest::WaitForKeysInActiveWindow(const std::function<bool(const TopWindow&)>& wanted) {
  // The window manager names the active window once it has given it the
  // focus; what is typed from then on goes to it.
  return WaitFor([&] {
    auto w = ActiveWindow(display());
    return w && wanted(*w) && HoldsKeyboardFocus(display(), w->id);
  });
}

bool DesktopTest::WaitForActive(const std::string& title) {
  return WaitForKeysInActiveWindow([&](const TopWindow& w) { return w.title == title; });
}

bool DesktopTest::WaitForKeysIn(const TopWindow& window) {
  return WaitForKeysInActiveWindow([&](const TopWindow& w) { return w.id == window.id; });
}

bool DesktopTest::WaitForKeysInWindowStartingWith(const std::string& prefix) {
  input().WaitForWindowManager();
  return WaitForKeysInActiveWindow([&](const TopWindow& w) { return w.title.rfind(prefix, 0) == 0; });
}

void DesktopTest::Menu(const std::string& menuLetter, const std::string& itemLetter) {
  input().Key("alt+" + menuLetter);
  ASSERT_TRUE(WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value())
      << "the menu did not open\n" << Diagnose();
  input().Key(itemLetter);
  ASSERT_TRUE(WaitFor([&] { return !TopmostPopup(display()).has_value(); })) << "the menu stayed open\n"
                                                                              << Diagnose();
}

TopWindow DesktopTest::StartWithKeys(const std::string& program, const std::string& mainTitle, bool prefix) {
  Start(program);
  TopWindow main = WaitForWindow(mainTitle, prefix);
  if (main.id != 0 && !WaitForKeysIn(main)) {
    ADD_FAILURE() << "the main window did not get the keys\n" << Diagnose();
    return {};
  }
  return main;
}

std::string DesktopTest::Diagnose() {
  std::string screen = output_ + "/screen-" + std::to_string(++screensTaken_) + ".png";
  GrabScreen(display(), {0, 0, session_->ScreenWidth(), session_->ScreenHeight()}).save(QString::fromStdString(screen));
  std::string text = "the screen: " + screen + "\n" + DescribeWindows(display());
  if (!lastWaitEnd_.empty()) text += "\nthe last wait gave up: " + lastWaitEnd_ + "\n";
  activity_.Look();
  text += activity_.Describe();
  for (auto& program : programs_) {
    std::string output = program->Output();
    if (output.size() > 4000) output = "..." + output.substr(output.size() - 4000);
    std::string state = " (running)";
    if (!program->Running()) {
      state = program->Signal() != 0 ? " (ended by signal " + std::to_string(program->Signal()) + ")"
                                     : " (ended with exit code " + std::to_string(program->ExitCode()) + ")";
    }
    text += "\n--- program " + std::to_string(program->Pid()) + state + ", its output:\n" + output;
  }
  return text;
}

ScreenRect DesktopTest::TemplateControl(const TopWindow& dialog, const std::string& library,
                                        const std::string& templateName, int id) {
  ScreenRect r = ControlRect(Library(library), templateName, id, dialog.client);
  EXPECT_GT(r.width, 0) << "no control " << id << " in template " << templateName << " of " << library;
  return r;
}

void DesktopTest::ClickTemplateControl(const TopWindow& dialog, const std::string& library,
                                       const std::string& templateName, int id) {
  ScreenRect r = TemplateControl(dialog, library, templateName, id);
  input().Click(r.CentreX(), r.CentreY());
}

void DesktopTest::ExpectDialogFrame(const TopWindow& dialog) {
  FrameBoxes boxes = FrameBoxesOf(display(), dialog.id);
  EXPECT_FALSE(boxes.asksForMinimise) << "\"" << dialog.title << "\" asks for a minimise box";
  EXPECT_FALSE(boxes.asksForMaximise) << "\"" << dialog.title << "\" asks for a maximise box";
  EXPECT_FALSE(boxes.maximiseAllowed) << "\"" << dialog.title << "\" can be maximised";
  EXPECT_FALSE(boxes.resizeAllowed) << "\"" << dialog.title << "\" can be resized";
}

QImage DesktopTest::SettledScreen(const ScreenRect& area) {
  // The program may still be painting: the picture is taken once two grabs
  // a moment apart agree. A window the server has mapped but the program
  // has not painted yet is one colour (black): it is not taken.
  auto painted = [](const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != first) return true;
      }
    }
    return false;
  };
  constexpr int kSettleMs = 150;
  QImage picture = GrabScreen(display(), area);
  WaitFor([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    QImage again = GrabScreen(display(), area);
    bool settled = again == picture && painted(again);
    picture = again;
    return settled;
  }, 5000);
  return picture;
}

void DesktopTest::ExpectScreenMatches(const TopWindow& window, const std::string& name) {
  // What the program shows inside the frame the window manager drew round
  // it: the frame's look is the window manager theme's own. It is compared
  // until it matches or time is up.
  QImage picture = SettledScreen(window.client);
  std::string difference;
  WaitFor([&] {
    difference = MatchReference(picture, name, output_);
    if (!difference.empty()) picture = GrabScreen(display(), window.client);
    return difference.empty();
  }, 3000);
  EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace korv::desktop
