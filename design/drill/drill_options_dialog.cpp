/*
 * Runs the dialog in which the user picks the drilling machine, program ID, optimisation level and
 * outputs. One session, held by RunDrillOptionsDialog and reached through the dialog's user data,
 * carries the state. Opening the dialog or changing the machine makes a checker driver and
 * proposes a program ID, which may reserve a number. That number is either handed to the run on OK
 * or given back on cancel, on a change of machine or when another ID is typed. The result is the
 * machine's number, or 0.
 */
#include "design/drill/drill_options_dialog.h"

#include "common/device/device_dialogs.h"
#include "common/frame/window/frame_state.h"
#include "common/program/program_state.h"
#include "common/settings/program_id_counter.h"
#include "common/settings/program_id_rules.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "design/drill/drill_factory.h"
#include "platform/win/center_window.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Limits both what the edit accepts and what Confirm takes from it.
constexpr int kProgIdTyped = 13;
// The position in this list is the level stored in the settings and passed to the run, so the
// order must stay: "Normal" is 3.
constexpr const char* kLevels[] = {"None", "Quickest", "Quick", "Normal", "Super", "Ultimate"};
constexpr int kLevelCount = 6;

// What the dialog holds while it is open: the reserved number and the
// post-processor that checks program IDs.
struct OptionsSession {
  Element* component = nullptr;
  DrillPostEnvironment environment;
  DrillRunChoice* choice = nullptr;
  std::unique_ptr<DrillPostProcessor> checker;
  std::string checkerName;  // the machine's name, which a refused ID is told with
  ProgramIdCounter counter;
  std::string reservedText;  // filled, as proposed
};

// Null until WM_INITDIALOG has stored the session.
OptionsSession* SessionOf(HWND dialog) {
  return reinterpret_cast<OptionsSession*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// Gives the machine's entry number in the configuration, kept as item data and counted from 1, or
// 0 when nothing is selected.
int SelectedMachine(HWND dialog) {
  const LRESULT index = SendDlgItemMessage(dialog, kDrillMachineCombo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return 0;
  return static_cast<int>(SendDlgItemMessage(dialog, kDrillMachineCombo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Clearing the text as well keeps Confirm from comparing a later ID with a number that is no
// longer held.
void GiveBackReserved(OptionsSession& s) {
  if (s.counter.reserved) ReleaseProgID(s.counter);
  FreeProgramIdCounter(s.counter);
  s.reservedText.clear();
}

// Makes the checker for the machine and proposes a program ID: the one of
// the component's tape, else the next number of the counter.
void ProposeProgId(HWND dialog, OptionsSession& s, int machine) {
  // If no driver can be made, checkerName keeps the previous machine's name; it is read only while
  // a checker exists.
  s.checker = CreateDrillPostProcessor(machine, s.environment, s.component, &s.checkerName);
  std::string proposal;
  if (s.checker != nullptr) {
    if (s.checker->ReadProgIDFromTape(&proposal) == 0) {
      const Configuration& config = ProgramConfiguration();
      InitProgramIdCounter(s.counter);
      const std::string path =
          ApplyRemoteDrive(config.system.NetworkIniFile, config.system.RemoteDrive, config.user.CurrentProdDrive);
      if (ReserveNextProgID(s.counter, dialog, path, kProgIdDrilling) != 0) proposal = GetProgIDText(s.counter);
    }
    proposal = s.checker->PadProgID(proposal);
    // An ID that came from the tape holds no reservation, so it is not remembered here.
    if (s.counter.reserved) s.reservedText = proposal;
  }
  SetDlgItemText(dialog, kDrillProgIdEdit, proposal.c_str());
}

// The program output box keeps its tick while disabled, and Confirm still reads and stores it.
void EnableOutputs(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, kDrillProgramOutput), IsChecked(dialog, kDrillToPrinter));
}

void SelectProgIdText(HWND dialog) {
  SendDlgItemMessage(dialog, kDrillProgIdEdit, EM_SETSEL, 0, static_cast<LPARAM>(-1));
  SetFocus(GetDlgItem(dialog, kDrillProgIdEdit));
}

void Open(HWND dialog, OptionsSession& s) {
  CenterWindow(dialog, 0);
  const UserSettings& user = ProgramConfiguration().user;
  const bool queueExists = ProgramConfiguration().system.JobQueueFileExists;
  // The component's own last machine goes before the user's; a number outside the list falls back
  // to machine 1 further down.
  int machine = GetLastDrillPP(s.component);
  if (machine == 0) machine = user.DrillPostProcess.LastPP;

  const std::vector<std::string> names = ReadDrillMachineNames(s.environment.configurationFile);
  // With no machine to choose from, the dialog ends with 0, the same result as a cancel.
  if (names.empty()) {
    EndDialog(dialog, 0);
    return;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const LRESULT index = SendDlgItemMessage(dialog, kDrillMachineCombo, CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(names[i].c_str()));
    SendDlgItemMessage(dialog, kDrillMachineCombo, CB_SETITEMDATA, static_cast<WPARAM>(index),
                       static_cast<LPARAM>(i + 1));
  }
  if (machine < 1 || machine > static_cast<int>(names.size())) machine = 1;
  // Item indexes count from 0 and machines from 1. Setting the selection by message raises no
  // CBN_SELCHANGE, so the first proposal has to be made explicitly below.
  SendDlgItemMessage(dialog, kDrillMachineCombo, CB_SETCURSEL, static_cast<WPARAM>(machine - 1), 0);
  SendDlgItemMessage(dialog, kDrillProgIdEdit, EM_LIMITTEXT, kProgIdTyped, 0);
  ProposeProgId(dialog, s, machine);

  for (const char* level : kLevels) {
    SendDlgItemMessage(dialog, kDrillOptimisationCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(level));
  }
  // A stored level outside 0 to 5 is shown as "None".
  const int level = user.DrillPostProcess.Optimisation;
  SendDlgItemMessage(dialog, kDrillOptimisationCombo, CB_SETCURSEL,
                     static_cast<WPARAM>(level >= 0 && level < kLevelCount ? level : 0), 0);

  SetChecked(dialog, kDrillToPrinter, user.DrillPostProcess.ToPrinter);
  SetChecked(dialog, kDrillProgramOutput, user.DrillPostProcess.PrintOutput);
  EnableOutputs(dialog);
  SetChecked(dialog, kDrillToJobqueue, queueExists && user.DrillPostProcess.ToJobqueue);
  EnableWindow(GetDlgItem(dialog, kDrillToJobqueue), queueExists);
  // Drilling tapes go to the tape file only.
  SetChecked(dialog, kDrillToPsion, false);
  EnableWindow(GetDlgItem(dialog, kDrillToPsion), false);
  EnableWindow(GetDlgItem(dialog, kDrillDeviceButton), false);
}

// Frees the counter without releasing its number, so a number that nobody takes must go through
// GiveBackReserved first.
void Close(HWND dialog, OptionsSession& s, int result) {
  s.checker.reset();
  FreeProgramIdCounter(s.counter);
  EndDialog(dialog, result);
}

// Settings and choice are written only after the ID has been accepted. A refused ID, or any answer
// but Yes to the question about a queued one, leaves the dialog open with the ID selected for
// retyping.
void Confirm(HWND dialog, OptionsSession& s) {
  const int machine = SelectedMachine(dialog);
  const LRESULT level = SendDlgItemMessage(dialog, kDrillOptimisationCombo, CB_GETCURSEL, 0, 0);
  const bool toPrinter = IsChecked(dialog, kDrillToPrinter);
  const bool programOutput = IsChecked(dialog, kDrillProgramOutput);
  const bool toJobqueue = ProgramConfiguration().system.JobQueueFileExists && IsChecked(dialog, kDrillToJobqueue);
  std::string progID = GetDlgItemTextBytes(dialog, kDrillProgIdEdit);
  if (progID.size() > kProgIdTyped) progID.resize(kProgIdTyped);

  // A machine whose driver cannot be made has no program ID rules; the run
  // reports it once the dialog is closed.
  if (s.checker != nullptr) {
    if (s.checker->ValidateProgID(progID) == 0) {
      const std::string text = InvalidProgIdMessage(s.checkerName, s.checker->ProgIDLen(), s.checker->ProgIDNumeric());
      MessageBox(dialog, text.c_str(), Interaction().programTitle.c_str(), MB_OK | MB_ICONEXCLAMATION);
      SelectProgIdText(dialog);
      return;
    }
    progID = s.checker->PadProgID(progID);
    s.checker->SetProgID(progID);
    if (toJobqueue && s.checker->IsProgIDQueued(s.checker->ProgID()) != 0 &&
        MessageBox(dialog, kQueuedProgIdText, Interaction().programTitle.c_str(), kQueuedProgIdStyle) !=
            IDYES) {
      SelectProgIdText(dialog);
      return;
    }
    // Both texts are padded by now, so typing the proposed number without its padding still counts
    // as the same ID and keeps the reservation.
    if (!s.reservedText.empty() && s.reservedText != progID) GiveBackReserved(s);
  }
  // The reserved number the tape takes stays the run's, to be given back
  // should no tape take it.
  if (s.counter.reserved) {
    s.choice->reservedProgId = s.counter;
    // The dialog's window is about to go away, so the main window takes its place as owner.
    s.choice->reservedProgId.owner = Interaction().mainWindow;
  }

  UserSettings& user = ProgramConfiguration().user;
  user.DrillPostProcess.Optimisation = level == CB_ERR ? 0 : static_cast<int>(level);
  user.DrillPostProcess.ToPrinter = toPrinter;
  user.DrillPostProcess.PrintOutput = programOutput;
  user.DrillPostProcess.LastPP = machine;
  user.DrillPostProcess.ToJobqueue = toJobqueue;
  user.DrillPostProcess.ToPsion = false;

  DrillRunChoice& c = *s.choice;
  c.progID = progID;
  c.level = user.DrillPostProcess.Optimisation;
  c.toPrinter = toPrinter;
  c.programOutput = programOutput;
  c.toJobqueue = toJobqueue;
  Close(dialog, s, machine);
}

}  // namespace

LRESULT DrillPPOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Stored before Open runs, because setting the edit's text there sends WM_COMMAND back to
      // this procedure, which looks the session up.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      Open(dialog, *reinterpret_cast<OptionsSession*>(lParam));
      return 1;
    }
    case WM_COMMAND: {
      OptionsSession* s = SessionOf(dialog);
      if (s == nullptr) return 0;
      const int id = static_cast<int>(LOWORD(wParam));
      const unsigned code = HIWORD(wParam);
      switch (id) {
        case kDrillMachineCombo:
          if (code == CBN_SELCHANGE) {
            // Must come before the new proposal, which may initialise the counter again and would
            // then lose track of a number still reserved.
            GiveBackReserved(*s);
            ProposeProgId(dialog, *s, SelectedMachine(dialog));
          }
          return 1;
        case kDrillToPrinter:
          EnableOutputs(dialog);
          return 1;
        case kDrillDeviceButton:
          DialogBoxFromLibrary("DEVOPTIONS", Interaction().mainWindow, DeviceOptionsDialog, 0);
          SetDeviceButtonText(dialog, ProgramConfiguration().site.CurrentDevice);
          return 1;
        case IDOK:
          Confirm(dialog, *s);
          return 1;
        case IDCANCEL:
          GiveBackReserved(*s);
          Close(dialog, *s, 0);
          return 1;
        default:
          return 0;
      }
    }
    case WM_CLOSE:
      // Takes the cancel path, so closing the window gives back a reserved number too.
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    default:
      return 0;
  }
}

int RunDrillOptionsDialog(HWND owner, Element* component, const DrillPostEnvironment& environment,
                          DrillRunChoice* choice) {
  OptionsSession session;
  session.component = component;
  session.environment = environment;
  session.choice = choice;
  InitProgramIdCounter(session.counter);
  // The dialog works on the local session through this pointer, so the session has to outlive it.
  const std::intptr_t result =
      DialogBoxFromLibrary2("DRILLPPOPTIONS", owner, DrillPPOptionsDialog, reinterpret_cast<LPARAM>(&session));
  // A negative result from a dialog that failed to open also becomes 0, so callers need to test
  // for that one value only.
  return result > 0 ? static_cast<int>(result) : 0;
}

}  // namespace korv
