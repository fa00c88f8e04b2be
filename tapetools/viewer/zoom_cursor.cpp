#include "tapetools/viewer/zoom_cursor.h"

#include <cstdint>

#include "platform/win/resource_data.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kHotX = 9;
constexpr int kHotY = 9;

void PaintZoomCursor(std::uint32_t* pixels, int width, int height) {
  const std::uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
  for (int i = 0; i < width * height; ++i) pixels[i] = 0;  // see-through
  auto put = [&](int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = c;
  };
  // The glass: a ring of radius 7 round the hot spot, white inside.
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 19; ++x) {
      int dx = x - kHotX, dy = y - kHotY, d2 = dx * dx + dy * dy;
      if (d2 <= 36) put(x, y, white);
      else if (d2 <= 64) put(x, y, black);
    }
  }
  // Cross-hairs through the middle of the glass.
  for (int i = -4; i <= 4; ++i) {
    put(kHotX + i, kHotY, black);
    put(kHotX, kHotY + i, black);
  }
  // The handle, three pixels thick, to the lower right.
  for (int i = 15; i < 28; ++i) {
    put(i, i, black);
    put(i + 1, i, black);
    put(i, i + 1, black);
  }
}

const CursorResource kCursors[] = {
    {{"CURZOOM", 0}, kHotX, kHotY, {32, 32, nullptr, nullptr, 0, PaintZoomCursor}},
};

}  // namespace

void* ZoomCursor() {
  static HCURSOR cursor = [] {
    static ResourceTable table{};
    table.cursors = kCursors;
    table.cursorCount = 1;
    HINSTANCE instance = CreateResourceInstance(&table, "jorrel");
    return LoadCursor(instance, "CURZOOM");
  }();
  return cursor;
}

}  // namespace korv
