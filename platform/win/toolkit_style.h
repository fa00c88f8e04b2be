#pragma once

namespace korv {

// Installs the style every widget of the program is drawn with: the
// toolkit's own, with disabled texts in the system's grey (COLOR_GRAYTEXT),
// as the system shows a greyed label, button or menu item; the toolkit's
// own disabled colour is nearly the dialog face. Installed once by the
// start-up.
void InstallToolkitStyle();

}  // namespace korv
