#include "e2e/cad_sessions.h"

#include <cstdio>

#include "common/frame/pick/snap.h"
#include "common/frame/window/snap_window.h"
#include "common/view/view_mapping.h"
#include "design/shell/startup.h"
#include "nest/shell/startup.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::e2e {

namespace {

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

POINT CadSession::Pixel(const Point& world) const {
  const PixelPoint p = WorldToScreen(world);
  return POINT{p.x, p.y};
}

void CadSession::Command(int id) {
  SendMessage(MainWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  Pump();
}

void CadSession::Click(const Point& world, unsigned keys) {
  const POINT p = Pixel(world);
  SendMouseInput(MainWindow(), WM_MOUSEMOVE, p.x, p.y, keys);
  SendMouseInput(MainWindow(), WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys);
  SendMouseInput(MainWindow(), WM_LBUTTONUP, p.x, p.y, keys);
  Pump();
}

void CadSession::Drag(const Point& from, const Point& to) {
  const POINT a = Pixel(from);
  const POINT b = Pixel(to);
  SendMouseInput(MainWindow(), WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON);
  SendMouseInput(MainWindow(), WM_MOUSEMOVE, b.x, b.y, MK_LBUTTON);
  SendMouseInput(MainWindow(), WM_LBUTTONUP, b.x, b.y, 0);
  Pump();
}

void CadSession::Key(unsigned virtualKey, unsigned modifiers) {
  SetFocus(MainWindow());
  SendKeyInput(virtualKey, modifiers);
  Pump();
}

void CadSession::TypePoint(const Point& world) {
  const std::string x = Number(world.x);
  const std::string y = Number(world.y);
  ScriptDialog("COORD", [x, y](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, kCoordXY, 0);
    SendMessage(dialog, WM_COMMAND, kCoordAbsButton, 0);
    SetDialogItemText(dialog, kCoordField1, x);
    SetDialogItemText(dialog, kCoordField2, y);
    PressDialogButton(dialog, IDOK);
  });
  SetFocus(MainWindow());
  SendCharInput(x.substr(0, 1));
  Pump();
}

std::string CadSession::Title() const { return GetWindowTextBytes(MainWindow()); }

bool CadSession::CloseByUser() {
  Key(VK_F4, kAltModifier);
  return !IsWindow(MainWindow());
}

bool DesignSession::Start(const std::string& commandLine) {
  started_ = InitApplication(shell_, GetModuleHandle(nullptr), commandLine) != 0;
  Pump();
  return started_;
}

void DesignSession::Stop() {
  if (!started_) return;
  if (IsWindow(shell_.mainWindow)) DestroyWindow(shell_.mainWindow);
  Pump();
  ExitApplication(shell_);
  started_ = false;
}

int DesignSession::Pump() { return RunPendingMessages(shell_); }

bool NestSession::Start(const std::string& commandLine) {
  started_ = InitApplication(shell_, GetModuleHandle(nullptr), commandLine) != 0;
  Pump();
  return started_;
}

void NestSession::Stop() {
  if (!started_) return;
  if (IsWindow(shell_.mainWindow)) DestroyWindow(shell_.mainWindow);
  Pump();
  ExitApplication(shell_);
  started_ = false;
}

int NestSession::Pump() { return RunPendingMessages(shell_); }

}  // namespace korv::e2e
