#pragma once
// The dialogs of a cutting post-processing run: Select Post Processor
// (SELECTPP), the options (PPOPTIONS) with the looping check (LOOPCHECK),
// and the modeless verify dialog (VERIFYPP), all from the common resource
// library.
#include <string>

#include "platform/win/win_types.h"

namespace korv {

class NestPostProcessor;

// SELECTPP: the chosen kind (LastPP and the cut mode kept), 0 for Cancel.
int RunSelectPostProcessorDialog(HWND owner);
LRESULT SelectPPDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// PPOPTIONS over the main window with the post-processor: 1 accepted, 0
// cancelled.
int RunPostOptionsDialog(HWND owner, NestPostProcessor& pp);
LRESULT PPOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The pair of pitches as the creation value.
LRESULT LoopCheckDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The verify dialog: opened modeless over the disabled main window; the
// pump waits for Next, No Verify or Cancel Post-Processing.
struct VerifyState {
  HWND dialog = nullptr;
  bool step = false;
  bool cancel = false;
  // Where it opens: (10, 10) until the user moves it.
  POINT place{10, 10};
};
VerifyState& Verify();
HWND OpenVerifyWindow(HWND mainWindow, NestPostProcessor& pp);
// 0 when the run was cancelled.
int PumpVerifyMessages(NestPostProcessor& pp);
void CloseVerifyWindow(HWND mainWindow);
LRESULT VerifyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Controls.
inline constexpr int kSelectPPList = 153;
inline constexpr int kToFileCheck = 167;
inline constexpr int kTapeNameEdit = 140;
inline constexpr int kProgIdEdit = 119;
inline constexpr int kToPrinterCheck = 174;
inline constexpr int kAnalysisCheck = 237;
inline constexpr int kToDeviceCheck = 175;
inline constexpr int kToJobQueueCheck = 242;
inline constexpr int kVerifyCheck = 178;
inline constexpr int kExportAnalysisCheck = 310;
inline constexpr int kLoopingCheck = 201;
inline constexpr int kTraceOutlineCheck = 202;
inline constexpr int kPrePierceCheck = 203;
inline constexpr int kPunchAllCheck = 1298;
inline constexpr int kPunchFirstCheck = 1297;
inline constexpr int kMarkFirstCheck = 204;
inline constexpr int kDeviceButton = 166;
inline constexpr int kLoopXPitch = 180;
inline constexpr int kLoopYPitch = 181;
inline constexpr int kLoopNoButton = 7;
inline constexpr int kVerifyNextButton = 266;
inline constexpr int kNoVerifyButton = 272;

inline constexpr const char* kNoTapeFileText = "You must select a file for Post Processor output";
inline constexpr const char* kQueuedProgIdQuestion =
    "Another tape on the Job Queue is using this Program ID\nDo you want to overwrite the Job Queue entry?";
// Yes takes the number from the other tape's job: No is the default button.
inline constexpr unsigned kQueuedProgIdQuestionStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

}  // namespace korv
