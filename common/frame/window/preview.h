#pragma once
// The small child window that shows one placed instance of a component or
// group, fitted to the window on a white ground with a one-pixel frame; the
// component and group file manager shows the selected item in it.
#include <cstdint>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char* kPreviewClassName = "Vendrake_Preview";

// The element the preview shows, or none.
Element*& PreviewElement();

int RegisterPreviewClass(HINSTANCE instance);
bool UnregisterPreviewClass(HINSTANCE instance);
HWND CreatePreviewWindow(HWND parent, std::uint16_t id, int unused, int x, int y, int width, int height);
void RedrawPreview(HWND window, DesignDatabase& document, Element* element);
LRESULT PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korv
