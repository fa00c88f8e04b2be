#pragma once
// Nest/Transform: the whole nest turned on its plate by a quarter, half or
// three-quarter turn, mirrored, or both, so that it lies on the plate as
// before, only turned or reflected. The rotation also serves the slide
// tool in a mode that leaves the plate where it is.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kNestTransformTemplate[] = "NESTTRANS";
inline constexpr const char kHeadSpacingDeletedText[] = "Head spacing will be deleted if you rotate by %d degrees";
inline constexpr int kTransform0 = 1063;
inline constexpr int kTransform90 = 1064;
inline constexpr int kTransform180 = 1065;
inline constexpr int kTransform270 = 1066;
inline constexpr int kTransformMirror = 160;

// Turns every entity after the plate by `angle` (radians, anticlockwise
// about the plate's origin); on the plate, the turned nest is brought back
// onto the plate (whose size is already swapped for a quarter turn) and
// own leads and the moves into parts follow.
void RotateNest(DesignDatabase& design, Element* header, double angle, int onPlate);
// Reflects the nest about the vertical line through the middle of the plate.
void MirrorNest(DesignDatabase& design);

// The dialog; OK gives 1 when a turn or the mirror was chosen (kept in the
// program's shell), 0 when nothing is to be done or on Cancel.
LRESULT NestTransDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Command 111.
void TransformNestCommand(HWND window, DesignDatabase& design);
// The transform itself once chosen: 0 when the head-spacing question was
// declined, else 1.
int TransformNest(HWND window, DesignDatabase& design, int degrees, bool mirror);

}  // namespace korv
