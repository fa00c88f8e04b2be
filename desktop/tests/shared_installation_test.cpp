// Two programming workstations and the shop-floor PC made by
// scripts/make-shared-installation.sh on one network drive, each program
// started on its own workstation's Windows folder. The nesting programs of
// both workstations, open at the same time, post a nest each to the one job
// queue under a number from the one counter; each keeps its own start
// corner and recent nests when it ends, whichever ends last. The DNC server
// of the shop-floor PC then serves both tapes to a Burny control on its
// serial line, byte for byte as posted, and logs them on the shared drive.
// Where each workstation is run by a user of its own, in the shop's group,
// the second programmer opens the nest the first made and posts it again
// under the tape name the first used.

// The nesting program's headers before the X headers, whose macros (Status)
// clash with them.
#include "nest/files/nest_file_layout.h"
#include "nest/postproc/nest_post_processor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "desktop/nest_desktop.h"
#include "desktop/wait_for.h"
#include "e2e/burny_control.h"
#include "platform/testing/as_user.h"
#include "platform/testing/pseudo_terminal.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNestTitle = "Nest - ";
constexpr const char* kOptionsTitle = "Post Processor Options";
constexpr const char* kOptionsTemplate = "PPOPTIONS";
constexpr const char* kLibrary = "kelvane";
constexpr int kOk = 1;

// What the file holds now; empty while it is not there yet (the log
// before its first line).
std::string BytesNow(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first CR LF line of `file` that starts with `start` (or, with
// `anywhere`, holds it); empty when there is none.
std::string LineWith(const std::string& file, const std::string& text, bool anywhere = false) {
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(at, end - at);
    if (anywhere ? line.find(text) != std::string::npos : line.rfind(text, 0) == 0) return line;
    at = end + 2;
  }
  return {};
}

// The post-processing start corner user settings (lower-cased) give, read
// as the programs read it: "left" only where the file says so; a file
// without the key starts from the right, and a program that left the
// corner as it read it does not write it back.
std::string StartCorner(const std::string& settings) {
  return LineWith(settings, "start=") == "start=left" ? "left" : "right";
}

class SharedInstallationTest : public NestDesktopTest {
 protected:
  fs::path Shared() const { return fs::path(ScratchDir()) / "network" / "n"; }
  fs::path Root() const { return Shared() / "nest"; }
  fs::path Queue() const { return Root() / "system" / "jobqueue.dat"; }
  fs::path NestFolder() const { return Root() / "user" / "prod" / "job1" / "nest"; }
  fs::path TapeFolder() const { return Root() / "user" / "prod" / "job1" / "tape"; }
  std::string Windows(const std::string& station) const { return ScratchDir() + "/" + station + "/windows"; }
  fs::path UserSettings(const std::string& station) const {
    return Root() / "stations" / station / "network" / "user1" / "nestuser.ini";
  }

  void MakeWorkstation(const std::string& station) {
    fs::create_directories(Shared());
    std::string said;
    const int code = RunToEnd({std::string(KORV_SOURCE_DIR) + "/scripts/make-shared-installation.sh",
                               Shared().string(), station, Windows(station)},
                              {}, &said);
    ASSERT_EQ(code, 0) << said;
  }

  // The drive as a shop shares it: its group (the shop's) writes it, and
  // what is made in it gets that group; the folders on the way to it are
  // passed through by everyone.
  void MakeSharedDrive() {
    fs::create_directories(Shared());
    for (fs::path up = Shared(); up != fs::path(ScratchDir()).parent_path(); up = up.parent_path()) {
      fs::permissions(up, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    }
    ASSERT_EQ(chown(Shared().c_str(), 0, testing::kShopGroup), 0);
    fs::permissions(Shared(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                  fs::perms::others_exec | fs::perms::set_gid);
  }

  // A workstation whose user is `user`: its Windows folder and its own
  // folder of the data tree are that user's.
  void GiveWorkstation(const std::string& station, const testing::OtherUser& user) {
    for (const fs::path& top : {fs::path(Windows(station)), Root() / "stations" / station}) {
      ASSERT_EQ(chown(top.c_str(), user.uid, user.gid), 0) << top;
      for (const auto& entry : fs::recursive_directory_iterator(top)) {
        ASSERT_EQ(lchown(entry.path().c_str(), user.uid, user.gid), 0) << entry.path();
      }
    }
  }

  // The owner of `file`; -1 while it is not there.
  static long OwnerOf(const fs::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? static_cast<long>(st.st_uid) : -1;
  }

  // A nest of the demo's parts saved under `name` and never posted: it
  // holds no program number yet.
  void CopyUnpostedNest(const std::string& name) {
    std::string bytes = BytesNow(NestFolder() / "HANGERS.NST");
    ASSERT_GT(bytes.size(), nestfile::header::kProgramId + nestfile::header::kTextSize);
    bytes.replace(nestfile::header::kProgramId, nestfile::header::kTextSize, nestfile::header::kTextSize, '\0');
    testing::WriteFileBytes(NestFolder() / name, bytes);
  }

  // The nesting program's main window on the nest `nest` (its title names
  // it in any case).
  TopWindow NestWindow(const std::string& nest) {
    auto found = WaitForValue<TopWindow>([&]() -> std::optional<TopWindow> {
      for (const TopWindow& w : ManagedWindows(display())) {
        if (w.viewable && w.title.rfind(kNestTitle, 0) == 0 &&
            LowerAscii(w.title).find(LowerAscii(nest)) != std::string::npos) {
          return w;
        }
      }
      return std::nullopt;
    });
    if (!found) ADD_FAILURE() << "no nesting program shows " << nest << "\n" << Diagnose();
    return found.value_or(TopWindow{});
  }

  // Nest/Post Process in the window that has the keys, to the tape file
  // and the job queue as the options dialog offers them, from the start
  // corner `start`; then the nest, which now holds its number, saved and
  // the program closed. The job queue line the tape got.
  std::string PostSaveAndClose(const TopWindow& main, ChildProcess& program, const std::string& nest, int start) {
    const std::string tape = nest + ".TAP";
    input().Key("alt+n");
    if (!WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value()) {
      ADD_FAILURE() << "the Nest menu did not open\n" << Diagnose();
      return {};
    }
    input().Key("p");
    TopWindow options = WaitForWindow(kOptionsTitle);
    if (options.id == 0) return {};
    ClickTemplateControl(options, kLibrary, kOptionsTemplate, start);
    ClickTemplateControl(options, kLibrary, kOptionsTemplate, kOk);
    std::string job;
    if (!WaitFor([&] { return !(job = LineWith(BytesNow(Queue()), "\\TAPE\\" + tape + ",", true)).empty(); })) {
      ADD_FAILURE() << "no job for " << tape << " in the queue\n" << Diagnose();
      return {};
    }
    EXPECT_TRUE(WaitForKeysIn(main)) << Diagnose();
    input().Key("ctrl+s");
    const fs::path nestFile = NestFolder() / (nest + ".NST");
    EXPECT_TRUE(WaitFor([&] {
      const std::string bytes = BytesNow(nestFile);
      return bytes.size() > nestfile::header::kProgramId && bytes[nestfile::header::kProgramId] != '\0';
    })) << "the nest was not saved with its number\n" << Diagnose();
    input().Key("alt+F4");
    EXPECT_TRUE(WaitForEnd(program)) << "the nesting program did not end\n" << Diagnose();
    EXPECT_EQ(program.ExitCode(), 0);
    return job;
  }

  // Makes the window active with a click on its title bar, as a person
  // turns to another program.
  bool Activate(const TopWindow& window) {
    input().Click(window.client.CentreX(), (window.outer.y + window.client.y) / 2);
    return WaitForKeysIn(window);
  }
};

// A Burny control's download of program `id`: it asks, and asks again as
// its operator would while the server says nothing (the port may still be
// closing the transfer before), then reads until it has as many bytes as
// `expected` or the bytes stop coming, and closes with DC4. What came.
std::string Download(e2e::SimulatedBurnyControl& control, const std::string& id, const std::string& expected) {
  constexpr int kAnswerMs = 3000;
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kWindowWaitMs);
  while (received.empty() && std::chrono::steady_clock::now() < deadline) {
    control.RequestDownload(id);
    received = control.Receive(kAnswerMs);
  }
  while (received.size() < expected.size()) {
    const std::string more = control.Receive(kWindowWaitMs);
    if (more.empty()) break;
    received += more;
  }
  control.Send(std::string(1, e2e::kDc4));
  return received;
}

TEST_F(SharedInstallationTest, TwoWorkstationsPostToOneQueueThatTheDncServerServes) {
  for (const char* station : {"design1", "design2", "shopfloor"}) ASSERT_NO_FATAL_FAILURE(MakeWorkstation(station));
  ASSERT_NO_FATAL_FAILURE(CopyUnpostedNest("DESIGN1.NST"));
  ASSERT_NO_FATAL_FAILURE(CopyUnpostedNest("DESIGN2.NST"));
  const std::string rootSettings = BytesNow(Root() / "network" / "user1" / "nestuser.ini");

  // Both nesting programs open, each on its own workstation.
  ChildProcess& first = StartOn(Windows("design1"), "pellion", {"n:\\nest\\user\\prod\\job1\\nest\\design1.nst"});
  const TopWindow firstMain = NestWindow("design1.nst");
  ASSERT_NE(firstMain.id, 0u);
  ChildProcess& second = StartOn(Windows("design2"), "pellion", {"n:\\nest\\user\\prod\\job1\\nest\\design2.nst"});
  const TopWindow secondMain = NestWindow("design2.nst");
  ASSERT_NE(secondMain.id, 0u);

  // The second posts from the right-hand corner and ends; then the first,
  // from the left-hand one, ends last.
  ASSERT_TRUE(Activate(secondMain)) << Diagnose();
  const std::string secondJob = PostSaveAndClose(secondMain, second, "DESIGN2", kStartRight);
  ASSERT_TRUE(Activate(firstMain)) << Diagnose();
  const std::string firstJob = PostSaveAndClose(firstMain, first, "DESIGN1", kStartLeft);

  // One queue, numbered from one counter, the tapes on the shared drive.
  EXPECT_EQ(secondJob.rfind("00000003=n:\\nest\\USER\\PROD\\job1\\TAPE\\DESIGN2.TAP, 0,", 0), 0u) << secondJob;
  EXPECT_EQ(firstJob.rfind("00000004=n:\\nest\\USER\\PROD\\job1\\TAPE\\DESIGN1.TAP, 0,", 0), 0u) << firstJob;
  EXPECT_EQ(LineWith(BytesNow(Root() / "system" / "vodozed.ini"), "NextProgID="), "NextProgID=4");

  // Each workstation kept its own settings: its start corner and the nest
  // it opened, not the other's.
  const std::string firstSettings = LowerAscii(BytesNow(UserSettings("design1")));
  const std::string secondSettings = LowerAscii(BytesNow(UserSettings("design2")));
  EXPECT_EQ(StartCorner(firstSettings), "left") << firstSettings;
  EXPECT_EQ(StartCorner(secondSettings), "right") << secondSettings;
  EXPECT_NE(firstSettings.find("design1.nst"), std::string::npos) << firstSettings;
  EXPECT_EQ(firstSettings.find("design2.nst"), std::string::npos) << firstSettings;
  EXPECT_NE(secondSettings.find("design2.nst"), std::string::npos) << secondSettings;
  EXPECT_EQ(secondSettings.find("design1.nst"), std::string::npos) << secondSettings;
  EXPECT_EQ(BytesNow(Root() / "network" / "user1" / "nestuser.ini"), rootSettings);

  // The shop-floor PC's DNC server serves both to the Burny control on its
  // COM1, as they were posted, and logs it on the shared drive.
  e2e::SimulatedBurnyControl control;
  ASSERT_TRUE(control.ok());
  testing::MapComPort(Windows("shopfloor"), 1, control.device());
  StartOn(Windows("shopfloor"), "yarlow");
  ASSERT_NE(WaitForWindow("DNC Server - ", true).id, 0u);
  for (const auto& [id, tape] : {std::pair{"00000003", "DESIGN2.TAP"}, std::pair{"00000004", "DESIGN1.TAP"}}) {
    SCOPED_TRACE(id);
    const std::string posted = e2e::WithoutHeaderLines(BytesNow(TapeFolder() / tape));
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(Download(control, id, posted), posted);
    EXPECT_TRUE(WaitFor([&] { return LineWith(BytesNow(Queue()), id).find(", 1,") != std::string::npos; }))
        << LineWith(BytesNow(Queue()), id);
    EXPECT_TRUE(WaitFor([&] {
      return BytesNow(Root() / "YARLOW.LOG").find(std::string("Sent Program ") + id) != std::string::npos;
    })) << BytesNow(Root() / "YARLOW.LOG");
  }
}

// The first programmer makes a nest and posts it to the job queue; the
// second, another user of the shop's group with a stricter umask, opens
// that nest, then posts a nest of its own under the tape name the first
// one's post used: the post asks whether to replace the tape the first
// programmer's job names, as it asks of a tape of the programmer's own,
// and Yes replaces it.
TEST_F(SharedInstallationTest, TheSecondProgrammerOpensTheFirstsNestAndPostsUnderItsTapeName) {
  if (!testing::CanActAsOtherUsers()) {
    GTEST_SKIP() << "runs only as root, able to become other users: the two workstations are run by two of them";
  }
  constexpr const char* kOpenNestCaption = "Open Nest";
  constexpr const char* kOpenTapeCaption = "Open Tape File";
  // The question is the program's own box; "Can't open file" the post's.
  constexpr const char* kReplaceCaption = kMessageTitle;
  constexpr int kTapeName = 140;
  ASSERT_NO_FATAL_FAILURE(MakeSharedDrive());
  ASSERT_NO_FATAL_FAILURE(MakeWorkstation("design1"));
  ASSERT_NO_FATAL_FAILURE(GiveWorkstation("design1", testing::kFirstShopUser));
  ASSERT_NO_FATAL_FAILURE(MakeWorkstation("design2"));
  ASSERT_NO_FATAL_FAILURE(GiveWorkstation("design2", testing::kSecondShopUser));
  const fs::path nest = NestFolder() / "H1.NST";
  const fs::path tape = TapeFolder() / "H1.TAP";
  const auto post = [&](const std::string& tapeName) {
    ASSERT_NO_FATAL_FAILURE(Menu("n", "p"));
    const TopWindow options = WaitForWindow(kOptionsTitle);
    ASSERT_NE(options.id, 0u);
    ASSERT_TRUE(WaitForActive(kOptionsTitle)) << Diagnose();
    if (!tapeName.empty()) {
      ClickTemplateControl(options, kLibrary, kOptionsTemplate, kTapeName);
      input().Key("ctrl+a");
      input().Type(tapeName);
    }
    input().Key("Return");
  };

  // The first programmer's new nest with a hanger on it, posted to the job
  // queue under its own name and saved.
  ChildProcess* first = nullptr;
  ASSERT_NO_FATAL_FAILURE(
      StartOnNewNest("h1", [&] { first = &StartOnAs(testing::kFirstShopUser, Windows("design1"), "pellion"); }));
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("hanger", 1000, 300));
  ASSERT_NO_FATAL_FAILURE(post(""));
  ASSERT_NO_FATAL_FAILURE(BackInMain(kOptionsTitle));
  std::string firstJob;
  ASSERT_TRUE(WaitFor([&] { return !(firstJob = LineWith(BytesNow(Queue()), "\\TAPE\\H1.TAP,", true)).empty(); }))
      << "no job for the first post\n" << Diagnose();
  // The job is written first, then the tape put in place.
  EXPECT_TRUE(WaitFor([&] { return OwnerOf(tape) == static_cast<long>(testing::kFirstShopUser.uid); }))
      << "the first programmer's tape is not there\n" << Diagnose();
  // Saved once the post is over, holding its number.
  ASSERT_TRUE(WaitForKeysIn(main_)) << Diagnose();
  input().Key("ctrl+s");
  ASSERT_TRUE(WaitFor([&] {
    const std::string bytes = BytesNow(nest);
    return OwnerOf(nest) == static_cast<long>(testing::kFirstShopUser.uid) &&
           bytes.size() > nestfile::header::kProgramId && bytes[nestfile::header::kProgramId] != '\0';
  })) << "the first programmer's nest was not saved\n" << Diagnose();
  input().Key("alt+F4");
  ASSERT_TRUE(WaitForEnd(*first)) << "the first nesting program did not end\n" << Diagnose();

  // The second programmer opens it: the nest is shown, with no "Can't
  // open file".
  StartOnAs(testing::kSecondShopUser, Windows("design2"), "pellion", {"n:\\nest\\user\\prod\\job1\\nest\\h1.nst"});
  main_ = NestWindow("h1.nst");
  ASSERT_NE(main_.id, 0u);
  ASSERT_TRUE(WaitFor([&] { return DrawnPlate().has_value() || FindWindow(display(), kOpenNestCaption); }))
      << Diagnose();
  ASSERT_FALSE(FindWindow(display(), kOpenNestCaption).has_value()) << "the nest did not open\n" << Diagnose();
  ASSERT_TRUE(WaitForKeysIn(main_)) << Diagnose();

  // A nest of the second programmer's own, posted under the first one's
  // tape name: the question whether to replace the tape the first
  // programmer's job names, not "Can't open file".
  ASSERT_NO_FATAL_FAILURE(OpenNewNest("h2"));
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("hanger", 500, 300));
  ASSERT_NO_FATAL_FAILURE(post("H1"));
  std::string asked;
  ASSERT_TRUE(WaitFor([&] {
    for (const char* caption : {kReplaceCaption, kOpenTapeCaption}) {
      if (FindWindow(display(), caption)) asked = caption;
    }
    return !asked.empty();
  })) << "no question came\n" << Diagnose();
  ASSERT_EQ(asked, kReplaceCaption) << Diagnose();
  ASSERT_TRUE(WaitForActive(kReplaceCaption)) << Diagnose();
  ExpectScreenMatches(WaitForWindow(kReplaceCaption), "pellion_tape_of_another_programmer");
  input().Key("alt+y");
  EXPECT_TRUE(WaitFor([&] { return OwnerOf(tape) == static_cast<long>(testing::kSecondShopUser.uid); }))
      << "the tape was not replaced\n" << Diagnose();
  std::string secondJob;
  EXPECT_TRUE(WaitFor([&] {
    secondJob = LineWith(BytesNow(Queue()), "\\TAPE\\H1.TAP,", true);
    return !secondJob.empty() && secondJob != firstJob;
  })) << "the second post's job is not queued\n" << BytesNow(Queue());
  EXPECT_EQ(BytesNow(Queue()).find(firstJob), std::string::npos) << "the replaced tape's job is still queued\n"
                                                                  << BytesNow(Queue());
}

}  // namespace
}  // namespace korv::desktop
