#include "platform/win/test_hooks.h"

#include <QPainter>

#include "platform/text/ansi_case.h"
#include "platform/win/dc_internal.h"
#include "platform/win/dialog.h"
#include "platform/win/ui_script.h"
#include "platform/win/window_impl.h"

namespace korv {

UiScript& Script() {
  static auto* script = new UiScript;  // lives to the end of the process
  return *script;
}

std::function<void(HWND)> TakeDialogDriver(const std::string& templateName) {
  auto& drivers = Script().dialogDrivers;
  auto found = drivers.find(UpperAnsi(templateName));
  if (found == drivers.end() || found->second.empty()) return {};
  auto driver = std::move(found->second.front());
  found->second.pop_front();
  return driver;
}

void BeginUiScript() {
  UiScript& script = Script();
  script = UiScript{};
  script.active = true;
}

void EndUiScript() { Script() = UiScript{}; }

bool UiScriptActive() { return Script().active; }

void ScriptMessageBoxAnswer(int answer) { Script().boxAnswers.push_back({answer, {}}); }

void ScriptMessageBoxAnswer(int answer, std::function<void()> whileShown) {
  Script().boxAnswers.push_back({answer, std::move(whileShown)});
}

void ScriptPopupMenuChoice(UINT command) { Script().popupChoices.push_back(command); }

void ScriptPrintDialog(bool confirm, std::uint32_t resultFlags, const std::string& pdfPath) {
  Script().printAnswers.push_back({confirm, resultFlags, pdfPath, std::nullopt});
}

void ScriptPrintDialog(bool confirm, std::uint32_t resultFlags, const std::string& pdfPath, const DEVMODE& page) {
  Script().printAnswers.push_back({confirm, resultFlags, pdfPath, page});
}

DEVMODE SetUpPage(short paper, short orientation, const PageMargins& margins) {
  DEVMODE page;
  page.dmPaperSize = paper;
  page.dmOrientation = orientation;
  page.marginsChosen = true;
  page.margins = margins;
  return page;
}

void ScriptFileDialog(bool confirm, const std::string& winPath, UINT filterIndex) {
  Script().fileAnswers.push_back({confirm, winPath, filterIndex});
}

std::vector<ShownFileDialog> ShownFileDialogs() { return Script().fileDialogs; }

void ScriptDialog(const std::string& templateName, std::function<void(HWND dialog)> driver) {
  Script().dialogDrivers[UpperAnsi(templateName)].push_back(std::move(driver));
}

std::vector<ShownMessageBox> ShownMessageBoxes() { return Script().shown; }

std::vector<std::string> UiScriptFailures() { return Script().failures; }

int UnusedScriptEntries() {
  UiScript& script = Script();
  int count = static_cast<int>(script.boxAnswers.size() + script.popupChoices.size() + script.printAnswers.size() +
                                   script.fileAnswers.size());
  for (auto& [name, drivers] : script.dialogDrivers) count += static_cast<int>(drivers.size());
  return count;
}

void PressDialogButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button) {
    SendMessage(button, BM_CLICK, 0, 0);
  } else {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), 0);
  }
}

void SetDialogItemText(HWND dialog, int id, const std::string& text) {
  SetDlgItemText(dialog, id, text.c_str());
}

void SendMouseInput(HWND window, UINT message, int x, int y, unsigned keys) {
  if (!IsLive(window)) return;
  PostInput(window, message, keys, MAKELPARAM(static_cast<unsigned>(x), static_cast<unsigned>(y)));
}

void SendKeyInput(unsigned virtualKey, unsigned modifiers) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return;
  bool alt = modifiers & kAltModifier;
  UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
  UINT up = alt ? WM_SYSKEYUP : WM_KEYUP;
  if (modifiers & MK_SHIFT) PostInput(target, down, VK_SHIFT, 1);
  if (modifiers & MK_CONTROL) PostInput(target, down, VK_CONTROL, 1);
  if (alt) PostInput(target, down, VK_MENU, 1);
  PostInput(target, down, virtualKey, 1);
  PostInput(target, up, virtualKey, static_cast<LPARAM>(1u | (3u << 30)));
  if (alt) PostInput(target, up, VK_MENU, static_cast<LPARAM>(1u | (3u << 30)));
  if (modifiers & MK_CONTROL) PostInput(target, up, VK_CONTROL, static_cast<LPARAM>(1u | (3u << 30)));
  if (modifiers & MK_SHIFT) PostInput(target, up, VK_SHIFT, static_cast<LPARAM>(1u | (3u << 30)));
}

void SendCharInput(const std::string& text) {
  HWND target = GetFocus();
  if (!target) return;
  for (char c : text) PostInput(target, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void PumpMessages() {
  MSG msg;
  // Bounded: a timer of 0 ms would otherwise keep the pump busy forever.
  for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    HWND top = TopLevelOf(msg.hwnd);
    if (IsLive(top) && IsDialogWindow(top) && IsDialogMessage(top, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

unsigned BeepCount() { return State().beeps; }

bool GrabWindowToPng(HWND window, const std::string& path) {
  if (!IsLive(window)) return false;
  QWidget* widget = window->frame ? window->frame : window->widget;
  QPixmap pixmap = widget->grab();
  return pixmap.save(QString::fromStdString(path), "PNG");
}

bool ReadPngPixels(const std::string& path, std::vector<std::uint32_t>* pixels, int* width, int* height) {
  QImage image;
  if (!image.load(QString::fromStdString(path), "PNG")) return false;
  image = image.convertToFormat(QImage::Format_ARGB32);
  *width = image.width();
  *height = image.height();
  pixels->clear();
  pixels->reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    pixels->insert(pixels->end(), line, line + image.width());
  }
  return true;
}

std::vector<std::uint32_t> BackingPixels(HWND window, int* width, int* height) {
  std::vector<std::uint32_t> pixels;
  if (!IsLive(window)) return pixels;
  FinishDrawingOn(&window->backing);
  const QImage& image = window->backing;
  if (width) *width = image.width();
  if (height) *height = image.height();
  pixels.reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    pixels.insert(pixels.end(), line, line + image.width());
  }
  return pixels;
}

}  // namespace korv
