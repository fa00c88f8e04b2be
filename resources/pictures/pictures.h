#pragma once
// Simple pictures drawn at run time for the resource libraries: button
// faces, cursors and icons, each a framed short label or a mark, in the
// 0xAARRGGBB pixels the resource data model asks for.
#include <cstdint>

namespace korv::pictures {

// Face states of a button picture.
enum class FaceState { kUp, kDown, kUnavailable };

// A raised (kUp), sunken (kDown) or greyed (kUnavailable) button with
// `label` (A-Z, 0-9 and a few marks) centred on it.
void PaintFace(std::uint32_t* pixels, int width, int height, const char* label, FaceState state);

// A monochrome cursor: a cross centred on the hot spot when `cross` is set,
// else an arrow whose tip is the hot spot; `label` is drawn beside it.
void PaintCursor(std::uint32_t* pixels, int width, int height, int hotX, int hotY, bool cross,
                 const char* label);

// An icon or dialog picture: a framed panel with `label` in its middle.
void PaintPanel(std::uint32_t* pixels, int width, int height, const char* label);

}  // namespace korv::pictures
