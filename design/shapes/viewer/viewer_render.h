// Drawing the 3D viewer's model into its window: an orthographic view of
// the facets painted back to front in one of the four drawing styles.
#pragma once

#include "design/shapes/wire_model.h"
#include "platform/win/win_types.h"

namespace korv {

// Draws nothing when the model holds no facet. The first drawing of a new
// model fits its scale to the window (never growing it).
void RenderModel(HWND window, ShapeWireModel& model, int style);

}  // namespace korv
