/*
 * Connects the file manager dialog to the program's real windows: preview, list dialogs, view,
 * status line and main window drawing. Most calls pass on to free functions of the same name,
 * written with korv:: because the member would hide them. The drawing context is the one resource
 * held between calls, and it is given back before another is taken, the window changes or the
 * object goes.
 */
#include "common/filemgr/window_file_manager.h"

#include "common/draw/dc_sink.h"
#include "common/frame/window/list_dialogs.h"
#include "common/frame/window/preview.h"
#include "common/frame/window/status_window.h"
#include "common/resource_ids/command_ids.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

WindowFileManagerServices::WindowFileManagerServices() = default;

WindowFileManagerServices::~WindowFileManagerServices() { ReleaseDrawing(); }

void WindowFileManagerServices::SetMainWindow(HWND window) {
  // Must come before the change, since the context has to be released with the window it was taken
  // from.
  ReleaseDrawing();
  mainWindow_ = window;
}

HWND WindowFileManagerServices::CreatePreviewWindow(HWND dialog, int x, int y, int width, int height) {
  return korv::CreatePreviewWindow(dialog, kCompPreviewWindow, 0, x, y, width, height);
}

void WindowFileManagerServices::RedrawPreview(HWND preview, DesignDatabase& design, Element* item) {
  if (preview == nullptr) {
    // No preview window (its creation failed): the item still leaves the
    // document when the next one replaces it.
    KeepPreviewItem(design, item);
    return;
  }
  korv::RedrawPreview(preview, design, item);
}

int WindowFileManagerServices::RunListDialog(HWND owner, DesignDatabase& design, bool groups) {
  const int chosen = groups ? RunGroupList(owner, design) : RunComponentList(owner, design);
  // Copied only after a choice; otherwise the earlier selection text stays.
  if (chosen == 1) ProgramComponentChoice().selectionText = SharedSelectionText();
  return chosen;
}

void WindowFileManagerServices::ZoomToComponent(DesignDatabase&, Element* component) {
  // A component without elements has no extents to zoom to.
  if (component == nullptr || component->kind != kComponentKind || component->cmp.first == nullptr) return;
  const Point& lo = component->cmp.lowerLeft;
  const Point& hi = component->cmp.upperRight;
  // Extents from 100 to 300 give a margin of 20 and a view from 80 to 320.
  const double mx = 0.1 * (hi.x - lo.x);
  const double my = 0.1 * (hi.y - lo.y);
  SetViewWindow(lo.x - mx, hi.x + mx, hi.y + my, lo.y - my);
  if (mainWindow_ != nullptr) SendMessage(mainWindow_, WM_COMMAND, kCommandRefresh, 0);
}

void WindowFileManagerServices::ShowStatusText(const std::string& text) { korv::ShowStatusText(text.c_str()); }

DrawSink* WindowFileManagerServices::Drawing() {
  // Ends the sink handed out by the previous call, so callers must not keep that pointer.
  ReleaseDrawing();
  if (mainWindow_ == nullptr) return nullptr;
  dc_ = GetDC(mainWindow_);
  if (dc_ == nullptr) return nullptr;
  sink_ = std::make_unique<DcDrawSink>(dc_);
  return sink_.get();
}

void WindowFileManagerServices::ReleaseDrawing() {
  // The sink draws on the context, so it goes first.
  sink_.reset();
  if (dc_ != nullptr) ReleaseDC(mainWindow_, dc_);
  dc_ = nullptr;
}

}  // namespace korv
