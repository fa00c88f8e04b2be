#pragma once
// The zoom-window pointer of the tape windows: a 32 by 32 magnifying glass
// with cross-hairs and a handle to the lower right, hot spot (9, 9).
namespace korv {

// The cursor handle for Form::SetMouseIcon; made once per program.
void* ZoomCursor();

}  // namespace korv
