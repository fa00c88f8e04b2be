// Post Processor Options: where the tape goes, its program number, the
// start corner and the optional operations of the run, with the looping
// check when Looping is chosen.
#include <cmath>
#include <string>

#include "common/device/device_dialogs.h"
#include "common/draw/dc_sink.h"
#include "common/draw/draw_element.h"
#include "common/frame/window/frame_state.h"
#include "common/paths/data_paths.h"
#include "common/paths/file_dialogs.h"
#include "common/program/program_state.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/settings/program_id_counter.h"
#include "common/settings/program_id_rules.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "nest/model/nest_model.h"
#include "nest/postproc/loop_check.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/post_dialogs.h"
#include "platform/fs/path_name.h"
#include "platform/text/c_locale.h"
#include "platform/win/center_window.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr std::size_t kTapeNameLength = 50;
constexpr std::size_t kProgIdLength = 259;

// Where the options dialog opens once the user has moved it.
struct OptionsPlace {
  bool moved = false;
  POINT at{0, 0};
};
OptionsPlace& Place() { return ProgramMember<OptionsPlace>(); }

struct OptionsSession {
  NestPostProcessor* pp = nullptr;
  HWND owner = nullptr;
  ProgramIdCounter counter;
  std::string reservedPadded;  // the number reserved, padded; empty when none
  int start = kStartRight;
  POINT openedAt{0, 0};
};

OptionsSession* SessionOf(HWND dialog) {
  return reinterpret_cast<OptionsSession*>(GetWindowLongPtr(dialog, DWLP_USER));
}

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }
bool QueueAvailable() { return ProgramConfiguration().system.JobQueueFileExists; }

void SelectText(HWND dialog, int id) {
  SendDlgItemMessage(dialog, id, EM_SETSEL, 0, static_cast<LPARAM>(-1));
  SetFocus(GetDlgItem(dialog, id));
}

void Warn(HWND owner, const char* text) {
  MessageBox(owner, text, Interaction().programTitle.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

POINT WindowPlace(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return POINT{rect.left, rect.top};
}

void MoveTo(HWND window, POINT at) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MoveWindow(window, at.x, at.y, rect.right - rect.left, rect.bottom - rect.top, true);
}

bool HasStartMarker(const Element* nest) {
  for (const Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kStartKind) return true;
  }
  return false;
}

// The looping check's windows: the question, and the last part moved on
// the main window.
class DialogLoopUi : public LoopCheckUi {
 public:
  DialogLoopUi(HWND dialog, HWND mainWindow) : dialog_(dialog), main_(mainWindow) {}
  void Warn(const std::string& text) override { korv::Warn(dialog_, text.c_str()); }
  int AskNormalise(double dx, double dy) override {
    double pitches[2] = {dx, dy};
    const std::intptr_t answer =
        DialogBoxFromLibrary("LOOPCHECK", dialog_, LoopCheckDlgProc, reinterpret_cast<LPARAM>(pitches));
    return answer == kLoopAccepted || answer == kLoopRefused ? static_cast<int>(answer) : kLoopImpossible;
  }
  void Erase(Element* entity) override {
    HDC dc = GetDC(main_);
    DrawElement(dc, entity, UiResources().pens.ErasePen);
    ReleaseDC(main_, dc);
  }
  void Moved(Element* entity) override {
    HDC dc = GetDC(main_);
    DrawElement(dc, entity, nullptr);
    DcDrawSink sink(dc);
    if (DesignDatabase* document = Interaction().document) {
      UpdateAdjacentMoves(&sink, *document, entity);
      document->modified = 1;
    }
    ReleaseDC(main_, dc);
  }

 private:
  HWND dialog_;
  HWND main_;
};

void FollowToFile(HWND dialog) {
  const bool toFile = IsChecked(dialog, kToFileCheck);
  Enable(dialog, kTapeNameEdit, toFile);
  Enable(dialog, kToJobQueueCheck, QueueAvailable() && toFile);
  if (!toFile) SetChecked(dialog, kToJobQueueCheck, false);
}

void FollowPrinter(HWND dialog) {
  const bool printer = IsChecked(dialog, kToPrinterCheck);
  Enable(dialog, kAnalysisCheck, printer);
  Enable(dialog, kVerifyCheck, !printer);
}

void Open(HWND dialog, OptionsSession& s) {
  NestPostProcessor& pp = *s.pp;
  Element* nest = pp.Nest();
  const Configuration& config = ProgramConfiguration();
  const UserSettings& user = config.user;
  if (Place().moved) {
    MoveTo(dialog, Place().at);
  } else {
    CenterWindow(dialog, 0);
  }
  s.openedAt = WindowPlace(dialog);

  s.start = user.PostProcess.Start == kStartLeft ? kStartLeft : kStartRight;
  const bool marker = nest != nullptr && HasStartMarker(nest);
  if (marker) s.start = kStartUser;
  Enable(dialog, kStartLeft, !marker);
  Enable(dialog, kStartRight, !marker);
  Enable(dialog, kStartUser, marker);
  CheckRadioButton(dialog, kStartLeft, kStartUser, s.start);

  SetChecked(dialog, kToFileCheck, true);
  SendDlgItemMessage(dialog, kTapeNameEdit, EM_LIMITTEXT, kTapeNameLength, 0);
  SetDlgItemText(dialog, kTapeNameEdit, (pp.offeredTapeName.empty() ? pp.nestName : pp.offeredTapeName).c_str());
  SetChecked(dialog, kToPrinterCheck, user.PostProcess.ToPrinter);
  SetChecked(dialog, kAnalysisCheck, user.PostProcess.Analysis);
  SetChecked(dialog, kToDeviceCheck, user.PostProcess.ToPsion);
  SetDeviceButtonText(dialog, config.site.CurrentDevice);
  Enable(dialog, kDeviceButton, user.PostProcess.ToPsion);
  SetChecked(dialog, kToJobQueueCheck, QueueAvailable());
  SetChecked(dialog, kVerifyCheck, user.PostProcess.Verify);
  SetChecked(dialog, kExportAnalysisCheck, user.PostProcess.ExportAnalysis);
  FollowToFile(dialog);
  FollowPrinter(dialog);

  SetChecked(dialog, kLoopingCheck, pp.options.looping != 0);
  Enable(dialog, kLoopingCheck, pp.loopingSupported != 0);
  SetChecked(dialog, kTraceOutlineCheck, pp.options.tracePlateOutline != 0);
  SetChecked(dialog, kPrePierceCheck, pp.options.prePiercePlate != 0);
  Enable(dialog, kPrePierceCheck, pp.options.prePiercingEnabled != 0);
  SetChecked(dialog, kMarkFirstCheck, pp.options.markPlateFirst != 0);
  Enable(dialog, kMarkFirstCheck, pp.options.nestHasLineMarking != 0);
  const bool punching = pp.options.nestHasPunching != 0 && pp.settings.punchEnabled != 0;
  Enable(dialog, kPunchAllCheck, punching);
  Enable(dialog, kPunchFirstCheck, punching);
  SetChecked(dialog, kPunchAllCheck, pp.options.punchAllFeatures != 0);
  SetChecked(dialog, kPunchFirstCheck, pp.options.punchPlateFirst != 0);

  std::string id = nest != nullptr ? std::string(NestProgramId(nest)) : std::string();
  if (id.empty()) {
    InitProgramIdCounter(s.counter);
    const std::string path =
        ApplyRemoteDrive(config.system.NetworkIniFile, config.system.RemoteDrive, user.CurrentProdDrive);
    if (ReserveNextProgID(s.counter, s.owner, path, kProgIdCutting) != 0) {
      id = pp.PadProgID(GetProgIDText(s.counter));
      s.reservedPadded = id;
    }
  }
  SetDlgItemText(dialog, kProgIdEdit, id.c_str());
  SelectText(dialog, kTapeNameEdit);
}

void GiveBack(OptionsSession& s) {
  if (s.counter.reserved) ReleaseProgID(s.counter);
  FreeProgramIdCounter(s.counter);
  s.reservedPadded.clear();
}

void Close(HWND dialog, OptionsSession& s, int result) {
  const POINT at = WindowPlace(dialog);
  if (at.x != s.openedAt.x || at.y != s.openedAt.y || Place().moved) Place() = OptionsPlace{true, at};
  EndDialog(dialog, result);
}

void Accept(HWND dialog, OptionsSession& s) {
  NestPostProcessor& pp = *s.pp;
  Element* nest = pp.Nest();

  // Looping.
  pp.options.loopCheck = 0;
  int looping = 0;
  if (IsChecked(dialog, kLoopingCheck) && nest != nullptr) {
    DialogLoopUi loopUi(dialog, s.owner);
    int chain = 0;
    const int result = LoopCheck(nest, loopUi, &chain);
    looping = result == kLoopAccepted ? 1 : 0;
    pp.options.loopCheck = looping != 0 ? chain : 0;
    SetChecked(dialog, kLoopingCheck, looping != 0);
    if (result == kLoopImpossible) return;
  }
  pp.options.looping = looping;

  // The tape file, named as typed: a plain file name of the tape folder.
  if (IsChecked(dialog, kToFileCheck)) {
    const std::string name = GetDlgItemTextBytes(dialog, kTapeNameEdit);
    if (name.empty() || name.size() > kTapeNameLength || !IsSafePathName(name)) {
      // A name typed that no file can hold is named, and a longer one than
      // the field takes is refused whole rather than cut to another name;
      // only an empty one asks for a file.
      Warn(dialog, name.empty() ? kNoTapeFileText : FillText(kInvalidFileNameText, {name}).c_str());
      SelectText(dialog, kTapeNameEdit);
      return;
    }
    const std::string nestName = pp.nestName;
    pp.nestName = name;
    pp.BuildTapePath(nest != nullptr ? nest->drive.str() : "", nest != nullptr ? nest->directory.str() : "");
    pp.nestName = nestName;
    pp.output.tapeFile = 1;
  } else {
    pp.output.tapeFile = 0;
    pp.tapeName.clear();
  }

  // Whether the tape goes to the job queue.
  pp.output.toJobQueue = QueueAvailable() && IsChecked(dialog, kToJobQueueCheck) ? 1 : 0;

  // The program id.
  std::string id = GetDlgItemTextBytes(dialog, kProgIdEdit);
  if (id.size() > kProgIdLength) id.resize(kProgIdLength);
  if (pp.IsValidProgID(id.c_str()) == 0) {
    // Said with the machine's rule: an ID kept from a post for another
    // machine is refused here, and the user needs to know what fits.
    Warn(dialog, InvalidProgIdMessage(pp.machineName, pp.settings.progIDLen, pp.settings.progIDNumeric != 0).c_str());
    SelectText(dialog, kProgIdEdit);
    return;
  }
  id = pp.PadProgID(id);
  if (pp.output.toJobQueue != 0 && pp.IsProgIDQueued(id) != 0 &&
      MessageBox(dialog, kQueuedProgIdQuestion, Interaction().programTitle.c_str(), kQueuedProgIdQuestionStyle) !=
          IDYES) {
    SelectText(dialog, kProgIdEdit);
    return;
  }

  // A number typed over the reserved one is given back when the tape
  // goes to the queue under the typed one.
  if (s.counter.reserved && pp.output.toJobQueue != 0 && id != s.reservedPadded) ReleaseProgID(s.counter);
  // The reserved number the tape takes stays the run's, to be given back
  // should the run stop before the tape is written; its messages then
  // belong to the program's window, as the dialog is gone.
  if (s.counter.reserved && id == s.reservedPadded) {
    pp.reservedProgId = s.counter;
    pp.reservedProgId.owner = s.owner;
  }
  FreeProgramIdCounter(s.counter);

  // The program id the tape carries.
  pp.StoreProgID(id);

  // The outputs and plate options as ticked.
  UserSettings& user = ProgramConfiguration().user;
  user.PostProcess.ToPsion = IsChecked(dialog, kToDeviceCheck);
  user.PostProcess.ToPrinter = IsChecked(dialog, kToPrinterCheck);
  user.PostProcess.Analysis = IsChecked(dialog, kAnalysisCheck);
  user.PostProcess.Verify = IsChecked(dialog, kVerifyCheck);
  user.PostProcess.ExportAnalysis = IsChecked(dialog, kExportAnalysisCheck);
  user.PostProcess.Start = s.start;
  pp.options.markPlateFirst = IsChecked(dialog, kMarkFirstCheck) && pp.options.nestHasLineMarking != 0 ? 1 : 0;
  pp.options.tracePlateOutline = IsChecked(dialog, kTraceOutlineCheck) ? 1 : 0;
  pp.options.prePiercePlate = IsChecked(dialog, kPrePierceCheck) ? 1 : 0;
  pp.options.punchAllFeatures = IsChecked(dialog, kPunchAllCheck) ? 1 : 0;
  pp.options.punchPlateFirst = IsChecked(dialog, kPunchFirstCheck) ? 1 : 0;
  Close(dialog, s, 1);
}

}  // namespace

LRESULT PPOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      Open(dialog, *reinterpret_cast<OptionsSession*>(lParam));
      return 0;  // the focus is set
    case WM_COMMAND: {
      OptionsSession* s = SessionOf(dialog);
      if (s == nullptr) return 0;
      const int id = static_cast<int>(LOWORD(wParam));
      switch (id) {
        case kToFileCheck:
          FollowToFile(dialog);
          if (IsChecked(dialog, kToFileCheck)) SelectText(dialog, kTapeNameEdit);
          return 1;
        case kToPrinterCheck:
          FollowPrinter(dialog);
          return 1;
        case kToDeviceCheck:
          Enable(dialog, kDeviceButton, IsChecked(dialog, kToDeviceCheck));
          if (IsChecked(dialog, kToFileCheck)) SetFocus(GetDlgItem(dialog, kTapeNameEdit));
          return 1;
        case kDeviceButton:
          DialogBoxFromLibrary("DEVOPTIONS", s->owner, DeviceOptionsDialog, 0);
          SetDeviceButtonText(dialog, ProgramConfiguration().site.CurrentDevice);
          return 1;
        case kStartLeft:
        case kStartRight:
        case kStartUser:
          s->start = id;
          return 1;
        case IDOK:
          Accept(dialog, *s);
          return 1;
        case IDCANCEL:
          GiveBack(*s);
          Close(dialog, *s, 0);
          return 1;
        default:
          return 0;
      }
    }
    case WM_CLOSE:
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    default:
      return 0;
  }
}

LRESULT LoopCheckDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const double* pitches = reinterpret_cast<const double*>(lParam);
      SetDlgItemText(dialog, kLoopXPitch, FormatC("%.3fmm", pitches[0]).c_str());
      SetDlgItemText(dialog, kLoopYPitch, FormatC("%.3fmm", pitches[1]).c_str());
      CenterWindow(dialog, 0);
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          EndDialog(dialog, kLoopAccepted);
          return 1;
        case kLoopNoButton:
          EndDialog(dialog, kLoopRefused);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, kLoopImpossible);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      EndDialog(dialog, kLoopImpossible);
      return 1;
    default:
      return 0;
  }
}

int RunPostOptionsDialog(HWND owner, NestPostProcessor& pp) {
  OptionsSession session;
  session.pp = &pp;
  session.owner = owner;
  InitProgramIdCounter(session.counter);
  const std::intptr_t result =
      DialogBoxFromLibrary("PPOPTIONS", owner, PPOptionsDlgProc, reinterpret_cast<LPARAM>(&session));
  if (result != 1) GiveBack(session);
  return result == 1 ? 1 : 0;
}

}  // namespace korv
