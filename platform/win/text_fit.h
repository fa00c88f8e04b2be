#pragma once
// Test support: the texts of a window that do not fit their controls at the
// font the toolkit really draws them with (labels, buttons, check boxes,
// radio buttons, group box titles, a group box's contents starting below
// its title and top line, the items of drop-down lists as the closed box
// shows them) and a top-level window's caption that
// the window manager's title bar would cut. What is measured is what the
// user sees: a label whose last letters are cut ("*.de" for "*.des") or
// whose wrapped second line falls below its bottom.
#include <string>
#include <vector>

#include "platform/win/win_types.h"

namespace korv {

struct UnfitText {
  std::string text;  // Windows-1252, as the control holds it
  int needed = 0;    // pixels the text needs (width, or height when it wraps)
  int available = 0;
  std::string Describe() const;
};

// Every text of `window` and its children that does not fit; the window's
// own caption is included when it is a top-level window with a caption.
std::vector<UnfitText> TextsThatDoNotFit(HWND window);

}  // namespace korv
