// The schematic previews the shape dialogs draw inside their frames: fixed
// pictures, not to scale, that follow the angles and choices entered.
#pragma once

#include "design/shapes/shape_parameters.h"
#include "platform/win/win_types.h"

namespace korv {

// Each fills the rectangle white and draws in black.
void DrawCylinderSideSketch(HDC dc, const RECT& area, double angleA, double angleA2);
// One circle per angle (degrees), each with a radius line at its angle.
void DrawCylinderEndSketch(HDC dc, const RECT& area, const double* angles, int count);
void DrawObliqueConeSketch(HDC dc, const RECT& area, const ObliqueConeParameters& p);
void DrawLobsterBackSketch(HDC dc, const RECT& area, const LobsterBackParameters& p);
void DrawRightConeSketch(HDC dc, const RECT& area, const RightConeParameters& p);
void DrawTransformerPlanSketch(HDC dc, const RECT& area, const TransformerParameters& p);
void DrawTransformerElevationSketch(HDC dc, const RECT& area, const TransformerParameters& p);

}  // namespace korv
