// The Debug menu's dialogs: DEBUG with the database dump and TESTLINE.
#pragma once

#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;

LRESULT DumpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void DumpDatabaseCommand(HWND mainWindow, DesignDatabase& design);

LRESULT TestLinesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void TestLinesCommand(HWND window, DesignDatabase& design);
// Test lines drawn on the window's own device context.
void DrawTestLinesOnWindow(HWND window, DesignDatabase& design, int n);

}  // namespace korv
