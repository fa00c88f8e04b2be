/*
 * Runs two modal dialogs and the drawing that one of them leads to. The dump dialog gets its
 * document through the start parameter and needs it only while filling its list. The test-line
 * dialog gets no parameter: TestLinesCommand puts the document and window into the program state,
 * and the dialog procedure reads them on OK and draws before the modal call returns.
 */
#include "common/debug/debug_dialogs.h"

#include <string>

#include "common/annot_core/frame_services.h"
#include "common/debug/dump.h"
#include "common/draw/dc_sink.h"
#include "common/model/design_database.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

namespace {

struct TestLinesState {
  DesignDatabase* design = nullptr;
  HWND parent = nullptr;
};

TestLinesState& TestLines() { return ProgramMember<TestLinesState>(); }

}  // namespace

LRESULT DumpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindow(dialog, 0);
      auto* design = reinterpret_cast<DesignDatabase*>(lParam);
      if (design == nullptr) return 1;
      int stops[6];
      for (int i = 0; i < 6; ++i) stops[i] = kDumpTabStops[i];
      // The dump indents its lines with tabs, and these stops decide where the indented columns
      // begin.
      SendDlgItemMessage(dialog, kDumpListBox, LB_SETTABSTOPS, 6, reinterpret_cast<LPARAM>(stops));
      FrameServices& frame = Frame();
      double scale = frame.Scale();
      // The frame gives the gravity field in millimetres but the dump takes pixels: 2 mm at 4
      // pixels per mm goes in as 8, and the dump's header divides it back to 2.
      for (const std::string& line : DumpDatabase(*design, scale, frame.GravityField() * scale)) {
        SendDlgItemMessage(dialog, kDumpListBox, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(line.c_str()));
      }
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
      return 1;
    default:
      return 0;
  }
}

void DumpDatabaseCommand(HWND mainWindow, DesignDatabase& design) {
  DialogBoxFromLibrary("DEBUG", mainWindow, DumpDialogProc, reinterpret_cast<LPARAM>(&design));
}

void DrawTestLinesOnWindow(HWND window, DesignDatabase& design, int n) {
  HWND active = GetActiveWindow();
  // The capture keeps mouse input with one window during the drawing; `window` stands in when the
  // thread has no active window.
  SetCapture(active != nullptr ? active : window);
  HDC dc = GetDC(window);
  DcDrawSink sink(dc);
  // Without a device context the lines are still made and timed, only not drawn.
  DrawTestLines(dc != nullptr ? &sink : nullptr, design, n);
  if (dc != nullptr) ReleaseDC(window, dc);
  ReleaseCapture();
}

LRESULT TestLinesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  TestLinesState& state = TestLines();
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(dialog, 0);
      return 1;
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id == IDOK) {
        int count = 0;
        if (!ReadTestLineCount(GetDlgItemTextBytes(dialog, kTestLinesCountField), count)) {
          EndDialog(dialog, 0);
          return 1;
        }
        // EndDialog only marks the dialog to close, so the procedure runs on and the state still
        // holds the document for the drawing.
        EndDialog(dialog, 1);
        if (state.design != nullptr) DrawTestLinesOnWindow(state.parent, *state.design, count);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

void TestLinesCommand(HWND window, DesignDatabase& design) {
  // The guard puts the former values back once the modal loop has ended.
  ScopedValue<TestLinesState> run(TestLines(), TestLinesState{&design, window});
  DialogBoxFromLibrary("TESTLINE", window, TestLinesDialogProc, 0);
}

}  // namespace korv
