// The file manager's services as both CAD programs give them with their
// windows: the preview window in the dialog, the component and group list
// dialogs, zooming the main window to a component, the status line and the
// main window's drawing of selection changes. The nesting program adds the
// reading of the component files it previews; the design program previews
// nothing and reads no file here.
#pragma once

#include <memory>

#include "common/filemgr/component_dialog.h"

namespace korv {

class DcDrawSink;

// The identifier the preview window carries inside the file manager dialog.
inline constexpr int kCompPreviewWindow = 1040;

class WindowFileManagerServices : public FileManagerServices {
 public:
  WindowFileManagerServices();
  ~WindowFileManagerServices() override;

  // The main window whose view, status line and drawing the services use.
  void SetMainWindow(HWND window);

  HWND CreatePreviewWindow(HWND dialog, int x, int y, int width, int height) override;
  void RedrawPreview(HWND preview, DesignDatabase& design, Element* item) override;
  int RunListDialog(HWND owner, DesignDatabase& design, bool groups) override;
  // Sets the view to the component's extents widened by a tenth on each
  // side and refreshes the main window.
  void ZoomToComponent(DesignDatabase& design, Element* component) override;
  void ShowStatusText(const std::string& text) override;
  DrawSink* Drawing() override;

 private:
  void ReleaseDrawing();

  HWND mainWindow_ = nullptr;
  HDC dc_ = nullptr;
  std::unique_ptr<DcDrawSink> sink_;
};

}  // namespace korv
