// Two programming workstations and the shop-floor PC made by
// scripts/make-shared-installation.sh on one network drive, each program
// started on its own workstation's Windows folder. The nesting programs of
// both workstations, open at the same time, post a nest each to the one job
// queue under a number from the one counter; each keeps its own start
// corner and recent nests when it ends, whichever ends last. The DNC server
// of the shop-floor PC then serves both tapes to a Burny control on its
// serial line, byte for byte as posted, and logs them on the shared drive.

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

#include "desktop/desktop_fixture.h"
#include "desktop/wait_for.h"
#include "e2e/burny_control.h"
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

class SharedInstallationTest : public DesktopTest {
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
    EXPECT_TRUE(program.WaitForExit(kWindowWaitMs)) << "the nesting program did not end\n" << Diagnose();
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

}  // namespace
}  // namespace korv::desktop
