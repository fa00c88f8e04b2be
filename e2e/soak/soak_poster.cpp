#include "e2e/soak/soak_poster.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "common/filemgr/component_files.h"
#include "common/resource_ids/command_ids.h"
#include "e2e/cad_sessions.h"
#include "e2e/soak/soak_records.h"
#include "e2e/soak/soak_site.h"
#include "nest/postproc/post_dialogs.h"
#include "platform/fs/win_path.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv::soak {

namespace {

// Items of the dialogs a post passes through.
constexpr int kNameField = 140;     // SAVEAS and COMPONEN: the name
constexpr int kMaterialList = 188;  // NEWNEST: the plate material
constexpr int kPlateXField = 157;   // NEWNEST
constexpr int kPlateYField = 158;
constexpr int kPlateX = 3000;
constexpr int kPlateY = 1500;
// Up to three rows of six parts, 450 mm apart.
constexpr int kMostParts = 18;
constexpr int kPartsARow = 6;
constexpr double kPartPitch = 450;
constexpr double kFirstPart = 250;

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
  head.resize(static_cast<std::size_t>(in.gcount()));
  FileHeaderInfo info;
  return ParseComponentHeaderInfo(head, info) ? info.plateType : 0;
}

class Poster {
 public:
  Poster(std::filesystem::path records, std::string station, char nestLetter, std::uint64_t seed)
      : records_(std::move(records)), station_(std::move(station)), nestLetter_(nestLetter), random_(seed) {}

  void Run(std::int64_t endWallMs) {
    std::uniform_real_distribution<double> gap(kPostGapMin, kPostGapMax);
    auto next = std::chrono::steady_clock::now();
    for (int number = 1;; ++number) {
      const double gapSeconds = gap(random_);
      std::this_thread::sleep_until(next);
      if (WallNowMs() >= endWallMs) break;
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
    std::snprintf(nest, sizeof nest, "%c%04d", nestLetter_, number);
    post.nest = std::string(nest) + ".nst";
    post.machine = machine(random_);
    const std::string part = kComponents[component(random_)];
    const int count = parts(random_);
    const auto began = std::chrono::steady_clock::now();
    post.status = MakeAndPost(post, part, count);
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
      if (!nesting.Start()) {
        trouble = "the nesting program did not start";
      } else {
        const std::string nestName = post.nest;
        ScriptDialog("SAVEAS", [nestName](HWND dialog) {
          SetDialogItemText(dialog, kNameField, nestName);
          PressDialogButton(dialog, IDOK);
        });
        ScriptDialog("NEWNEST", [plateType](HWND dialog) {
          SetDialogItemText(dialog, kPlateXField, std::to_string(kPlateX));
          SetDialogItemText(dialog, kPlateYField, std::to_string(kPlateY));
          SendDlgItemMessage(dialog, kMaterialList, CB_SETCURSEL, static_cast<WPARAM>(plateType), 0);
          PressDialogButton(dialog, IDOK);
        });
        nesting.Key('N', MK_CONTROL);
        for (int i = 0; i < count; ++i) {
          ScriptDialog("COMPONEN", [part](HWND dialog) {
            SetDialogItemText(dialog, kNameField, part);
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
          post.programId = GetDlgItemTextBytes(dialog, kProgIdEdit);
          post.tape = GetDlgItemTextBytes(dialog, kTapeNameEdit);
          PressDialogButton(dialog, IDOK);
        });
        nesting.Command(kCommandPostProcess);
        nesting.Key('S', MK_CONTROL);
        if (!nesting.CloseByUser()) trouble = "the nesting program did not close";
        nesting.Stop();
      }
    }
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

  std::filesystem::path records_;
  std::string station_;
  char nestLetter_;
  std::mt19937_64 random_;
  std::map<std::string, int> plateTypes_;
};

}  // namespace

int RunPoster(const std::filesystem::path& records, const std::string& station, char nestLetter,
              std::int64_t endWallMs, std::uint64_t seed) {
  Poster(records, station, nestLetter, seed).Run(endWallMs);
  return 0;
}

}  // namespace korv::soak
