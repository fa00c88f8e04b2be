// The Debug menu's dialogs: DEBUG with the database dump and TESTLINE.
#pragma once

#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;

inline constexpr int kCommandDumpDatabase = 9050;
inline constexpr int kCommandTestLines = 9100;

LRESULT DumpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void DumpDatabaseCommand(HWND mainWindow, DesignDatabase& design);

LRESULT TestLinesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void TestLinesCommand(HWND window, DesignDatabase& design);
// Test lines drawn on the window's own device context.
void DrawTestLinesOnWindow(HWND window, DesignDatabase& design, int n);

}  // namespace korv
