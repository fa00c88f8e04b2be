/*
 * Shows one element of a design in a small child window, using the program's own drawing code.
 * RedrawPreview stores the element with its document in shared state and invalidates the window;
 * the picture itself appears when WM_PAINT reaches PreviewWndProc, which hands over to
 * PaintPreview. Painting borrows the shared view and drawing document and puts both back before it
 * ends. The class must be registered before a window of it is created.
 */
#include "common/frame/window/preview.h"

#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/model/containers.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/view/view_mapping.h"
#include "platform/win/picture_button.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr UINT kPreviewClassStyle = 0x2003;  // horizontal and vertical redraw, byte-aligned

// The document the preview element belongs to: the element is drawn with
// its hooks and styles, never with those of whatever document was drawn
// last (which may be gone by now).
struct PreviewState {
  DesignDatabase* document = nullptr;
  Element* element = nullptr;
};

DesignDatabase*& PreviewDocument() { return ProgramMember<PreviewState>().document; }

void PaintPreview(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  Element* element = PreviewElement();
  // An element of another kind, or none, leaves just a light grey ground with the frame.
  const bool instance = element != nullptr && element->kind == kNestElemKind;
  const RECT r = paint.rcPaint;
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(instance ? WHITE_BRUSH : LTGRAY_BRUSH)));
  // A rectangle's right and bottom lie just outside it, so the frame runs at right - 1 and bottom
  // - 1: for 0, 0, 100, 80 the far corner is 99, 79.
  MoveToEx(dc, r.left, r.top, nullptr);
  LineTo(dc, r.right - 1, r.top);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.left, r.top);
  if (instance) {
    // The drawing area's view is borrowed: everything of it, the saved
    // copy of printing included, is put back exactly afterwards.
    ScopedValue<ViewMapping> kept(View());
    SaveView();
    View().toolbarOffset = 0;
    ResizeView(r.right, r.bottom);
    const NestElemData& n = element->nestElem;
    const Point& lo = n.lowerLeftOffset;
    const Point& hi = n.upperRightOffset;
    // A tenth of the extent is left free on each side: an instance 50 wide gets margins of 5 and a
    // view window 60 wide.
    const double mx = 0.1 * (hi.x - lo.x);
    const double my = 0.1 * (hi.y - lo.y);
    SetViewWindow(n.position.x + lo.x - mx, n.position.x + hi.x + mx, n.position.y + hi.y + my,
                  n.position.y + lo.y - my);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    {
      // The inner block ends the loan of the document right after the drawing, before the view is
      // restored.
      ScopedValue<DesignDatabase*> drawn(Drawing().document, PreviewDocument());
      DrawElement(dc, element, nullptr);
    }
    RestoreView();
  }
  EndPaint(window, &paint);
}

}  // namespace

Element*& PreviewElement() { return ProgramMember<PreviewState>().element; }

int RegisterPreviewClass(HINSTANCE instance) {
  WNDCLASS wc;
  wc.style = kPreviewClassStyle;
  wc.lpfnWndProc = PreviewWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kPreviewClassName;
  return RegisterClass(wc) ? 1 : 0;
}

bool UnregisterPreviewClass(HINSTANCE instance) { return UnregisterClass(kPreviewClassName, instance); }

HWND CreatePreviewWindow(HWND parent, std::uint16_t id, int /*unused*/, int x, int y, int width, int height) {
  return CreateWindowEx(0, kPreviewClassName, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                        ControlIdAsMenu(id), nullptr, nullptr);
}

void RedrawPreview(HWND window, DesignDatabase& document, Element* element) {
  // Taken before the deletion and written back after it, so that changing the preview leaves the
  // document's modified state as it was.
  const std::uint8_t modified = document.modified;
  if (PreviewElement() != nullptr && document.container != nullptr) {
    // The old element is deleted through the document passed in, so it must belong to that
    // document, and the new element must not be the one already shown.
    DeleteContainerElement(document, PreviewElement(), false);
  }
  PreviewElement() = element;
  PreviewDocument() = element != nullptr ? &document : nullptr;
  document.modified = modified;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
}

LRESULT PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      SendMessage(GetParent(window), WM_COMMAND, kButtonHoverNotification,
                  static_cast<LPARAM>(GetDlgCtrlID(window)));
      return DefWindowProc(window, message, wParam, lParam);
    case WM_DESTROY:
      // The element is forgotten here, not deleted; whoever still needs it deleted must do so
      // before the window goes.
      PreviewElement() = nullptr;
      PreviewDocument() = nullptr;
      return 0;
    case WM_PAINT:
      PaintPreview(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace korv
