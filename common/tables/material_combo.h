#pragma once
// Filling a combo box with the materials of a component's production
// directory.
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// Every material description of the component's production directory (of
// the current production drive and directory when there is no component),
// the first one selected.
void FillMaterialCombo(HWND combo, const Element* component);

}  // namespace korv
