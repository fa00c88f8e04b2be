/*
 * Plays a user at a workstation who posts one new nest after another until a wall-clock end. Run
 * paces the posts, Post draws machine, component and part count from the seeded generator, and
 * MakeAndPost drives the nesting program through scripted dialogs and hands back a status for the
 * record line. PostWatch runs on a thread of its own and shares the post's name, step and start
 * time under one mutex, so a hang can be told while the posting thread is stuck.
 */
#include "e2e/soak/soak_poster.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "common/filemgr/component_dialog.h"
#include "common/filemgr/component_files.h"
#include "common/paths_ui/save_as_dialog.h"
#include "common/resource_ids/command_ids.h"
#include "e2e/cad_sessions.h"
#include "e2e/soak/soak_process.h"
#include "e2e/soak/soak_records.h"
#include "e2e/soak/soak_site.h"
#include "nest/postproc/post_dialogs.h"
#include "nest/shell/document_commands.h"
#include "platform/fs/win_path.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv::soak {

namespace {

constexpr int kPlateX = 3000;
constexpr int kPlateY = 1500;
// Up to three rows of six parts, 450 mm apart.
constexpr int kMostParts = 18;
// Part i goes to column i % 6 and row i / 6: the last of eighteen, i = 17, is clicked at 250 + 5 *
// 450 = 2500 and 250 + 2 * 450 = 1150, which stays below kPlateX and kPlateY.
constexpr int kPartsARow = 6;
constexpr double kPartPitch = 450;
constexpr double kFirstPart = 250;
// A post takes a fraction of a second; one that has not ended after this
// is told as hung, with the stacks of the process.
constexpr auto kHangLimit = std::chrono::seconds(60);

std::string ProductionPath(const std::string& sub, const std::string& name) {
  return std::string("n:\\nest\\user\\prod\\") + kProductionFolder + "\\" + sub + "\\" + name;
}

// The plate type a component was made for, so the new nest's plate takes
// it without asking.
int PlateTypeOf(const std::string& component) {
  const std::optional<std::filesystem::path> file = ResolveWinPath(ProductionPath("comp", component));
  if (!file) return 0;
  std::ifstream in(*file, std::ios::binary);
  std::string head(350, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than 350 bytes is cut to what was read, so the parser gets no zero padding.
  head.resize(static_cast<std::size_t>(in.gcount()));
  FileHeaderInfo info;
  return ParseComponentHeaderInfo(head, info) ? info.plateType : 0;
}

// Watches the post under way from a thread of its own: one that has not
// ended within kHangLimit is told in the hang file with the step it is at,
// followed by the stacks of this process taken while it hangs.
class PostWatch {
 public:
  explicit PostWatch(std::filesystem::path file) : file_(std::move(file)), thread_([this] { Watch(); }) {}
  ~PostWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  PostWatch(const PostWatch&) = delete;
  PostWatch& operator=(const PostWatch&) = delete;

  void Begin(std::string post) {
    std::lock_guard<std::mutex> lock(mutex_);
    post_ = std::move(post);
    // Cleared so that a hang before the first Step is not told with the last step of the post
    // before. Resetting told_ below lets the new post be told in its turn, once at most.
    step_.clear();
    began_ = std::chrono::steady_clock::now();
    active_ = true;
    told_ = false;
  }
  void Step(std::string step) {
    std::lock_guard<std::mutex> lock(mutex_);
    step_ = std::move(step);
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      // Wakes about once a second, so a hang is told some 60 to 61 s after Begin. A missed notify
      // does no harm: stop_ is looked at again, under the lock, on each turn.
      wake_.wait_for(lock, std::chrono::seconds(1));
      if (!active_ || told_ || std::chrono::steady_clock::now() - began_ < kHangLimit) continue;
      told_ = true;
      const std::string line = LocalClock(WallNowMs()) + " " + post_ + " has not ended after " +
                               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kHangLimit).count()) +
                               " s; at: " + step_ + "\n";
      // The line is already built from post_ and step_, so the lock can go. Taking the stacks may
      // last up to a minute, and Begin, Step and End would block the posting thread for as long if
      // it were held.
      lock.unlock();
      std::ofstream(file_, std::ios::app | std::ios::binary) << line;
      if (!AppendStacks(getpid(), file_)) std::ofstream(file_, std::ios::app | std::ios::binary) << "(no stacks)\n";
      lock.lock();
    }
  }

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string post_, step_;
  std::chrono::steady_clock::time_point began_;
  bool active_ = false, told_ = false, stop_ = false;
  // Declared last, so the mutex, the condition variable and the flags are set up before the thread
  // starts to use them.
  std::thread thread_;
};

class Poster {
 public:
  Poster(const SiteLayout& site, std::string station, char nestLetter, std::uint64_t seed)
      : records_(site.postRecords(station)),
        station_(std::move(station)),
        nestLetter_(nestLetter),
        random_(seed),
        watch_(site.hangRecords("post-" + station_)) {}

  void Run(std::int64_t endWallMs) {
    std::uniform_real_distribution<double> gap(kPostGapMin, kPostGapMax);
    auto next = std::chrono::steady_clock::now();
    for (int number = 1;; ++number) {
      const double gapSeconds = gap(random_);
      std::this_thread::sleep_until(next);
      // Asked after the sleep, so no post starts past the end; one already under way is finished.
      if (WallNowMs() >= endWallMs) break;
      // The gap runs from the start of one post to the start of the next. With a gap of 4 s, a
      // post of 1.5 s is followed by 2.5 s of waiting, while one of 5 s is followed at once, since
      // sleep_until returns straight away for a time gone by.
      next = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(gapSeconds * 1000));
      Post(number);
    }
  }

 private:
  void Post(int number) {
    std::uniform_int_distribution<int> machine(1, kMachines);
    std::uniform_int_distribution<int> component(0, static_cast<int>(std::size(kComponents)) - 1);
    std::uniform_int_distribution<int> parts(1, kMostParts);
    PostRecord post;
    post.station = station_;
    post.wallMs = WallNowMs();
    char nest[16];
    // Number 7 with the letter A gives A0007.nst; numbers rise from 1, so names do not repeat
    // within one run.
    std::snprintf(nest, sizeof nest, "%c%04d", nestLetter_, number);
    post.nest = std::string(nest) + ".nst";
    post.machine = machine(random_);
    const std::string part = kComponents[component(random_)];
    const int count = parts(random_);
    const auto began = std::chrono::steady_clock::now();
    watch_.Begin("post " + std::to_string(number) + " (" + post.nest + ", " + std::to_string(count) + " x " + part +
                 ", for machine " + std::to_string(post.machine) + ")");
    post.status = MakeAndPost(post, part, count);
    watch_.End();
    post.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    AppendRecordLine(records_, Fields(post));
  }

  // The user's post of one new nest; "ok", or what went wrong.
  std::string MakeAndPost(PostRecord& post, const std::string& part, int count) {
    if (plateTypes_.count(part) == 0) plateTypes_[part] = PlateTypeOf(part);
    const int plateType = plateTypes_[part];
    BeginUiScript();
    std::string trouble;
    {
      e2e::NestSession nesting;
      watch_.Step("starting the nesting program");
      if (!nesting.Start()) {
        trouble = "the nesting program did not start";
      } else {
        const std::string nestName = post.nest;
        // Answers are set up ahead of the key or command that leads to their dialog; one that is
        // never used is counted as trouble below.
        ScriptDialog("SAVEAS", [nestName](HWND dialog) {
          SetDialogItemText(dialog, kSaveAsNameField, nestName);
          PressDialogButton(dialog, IDOK);
        });
        ScriptDialog("NEWNEST", [plateType](HWND dialog) {
          SetDialogItemText(dialog, kNewNestX, std::to_string(kPlateX));
          SetDialogItemText(dialog, kNewNestY, std::to_string(kPlateY));
          SendDlgItemMessage(dialog, kNewNestPlateType, CB_SETCURSEL, static_cast<WPARAM>(plateType), 0);
          PressDialogButton(dialog, IDOK);
        });
        watch_.Step("File/New: the nest's name and plate");
        nesting.Key('N', MK_CONTROL);
        for (int i = 0; i < count; ++i) {
          watch_.Step("Insert: part " + std::to_string(i + 1) + " of " + std::to_string(count));
          ScriptDialog("COMPONEN", [part](HWND dialog) {
            SetDialogItemText(dialog, kCompNameField, part);
            PressDialogButton(dialog, IDOK);
          });
          nesting.Key(VK_INSERT);
          nesting.Click({kFirstPart + kPartPitch * (i % kPartsARow), kFirstPart + kPartPitch * (i / kPartsARow)});
        }
        const int listIndex = post.machine - 1;
        ScriptDialog("SELECTPP", [listIndex](HWND dialog) {
          SendDlgItemMessage(dialog, kSelectPPList, LB_SETCURSEL, static_cast<WPARAM>(listIndex), 0);
          PressDialogButton(dialog, IDOK);
        });
        ScriptDialog("PPOPTIONS", [&post](HWND dialog) {
          CheckDlgButton(dialog, kToFileCheck, BST_CHECKED);
          CheckDlgButton(dialog, kToJobQueueCheck, BST_CHECKED);
          for (int id : {kToPrinterCheck, kToDeviceCheck, kVerifyCheck, kAnalysisCheck, kExportAnalysisCheck}) {
            CheckDlgButton(dialog, id, BST_UNCHECKED);
          }
          // The program number and tape name are read before OK is pressed and go into the
          // caller's record through the reference; the tape name is needed again for the check at
          // the end.
          post.programId = GetDlgItemTextBytes(dialog, kProgIdEdit);
          post.tape = GetDlgItemTextBytes(dialog, kTapeNameEdit);
          PressDialogButton(dialog, IDOK);
        });
        watch_.Step("Nest/Post Process");
        nesting.Command(kCommandPostProcess);
        watch_.Step("File/Save");
        nesting.Key('S', MK_CONTROL);
        watch_.Step("closing the nesting program");
        if (!nesting.CloseByUser()) trouble = "the nesting program did not close";
        nesting.Stop();
      }
    }
    // Failures, message boxes and unused answers are gathered before EndUiScript and joined with
    // semicolons. Any box shown counts as trouble, and the tape is looked for only when there was
    // none.
    for (const std::string& failure : UiScriptFailures()) trouble += (trouble.empty() ? "" : "; ") + failure;
    for (const ShownMessageBox& box : ShownMessageBoxes()) {
      trouble += (trouble.empty() ? "" : "; ") + std::string("a box: ") + box.caption + ": " + box.text;
    }
    if (UnusedScriptEntries() > 0) {
      trouble += (trouble.empty() ? "" : "; ") + std::to_string(UnusedScriptEntries()) + " dialog(s) never shown";
    }
    EndUiScript();
    if (!trouble.empty()) return trouble;
    std::error_code ec;
    const std::optional<std::filesystem::path> tape = ResolveWinPath(ProductionPath("tape", post.tape + ".TAP"));
    if (!tape || !std::filesystem::exists(*tape, ec)) return "no tape " + post.tape + ".TAP was written";
    return "ok";
  }

  // The order of these members matters: records_ is made from the constructor's station before
  // station_ takes that string by move, and watch_ needs station_ to name its hang file.
  std::filesystem::path records_;
  std::string station_;
  char nestLetter_;
  std::mt19937_64 random_;
  std::map<std::string, int> plateTypes_;
  PostWatch watch_;
};

}  // namespace

int RunPoster(const SiteLayout& site, const std::string& station, char nestLetter, std::int64_t endWallMs,
              std::uint64_t seed) {
  Poster(site, station, nestLetter, seed).Run(endWallMs);
  return 0;
}

}  // namespace korv::soak
