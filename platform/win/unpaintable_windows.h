#pragma once

namespace korv {

// Leaves unpainted every widget whose window has no picture on the screen
// (the toolkit could not get the memory for it at the window's size), until
// a later size gets one. The toolkit would otherwise paint its own controls
// through a painter that never began and end the program; a window without
// its picture shows what it showed before. Installed once by the start-up.
void LeaveUnpaintableWindowsUnpainted();

}  // namespace korv
