#pragma once
// The Options menu's Nest Options (NOPTIONS) and Display Options (DOPTIONS)
// dialogs: the clearance, the nest's kerf and dynamic clearance check, what
// the drawing shows of the cutting path, text sizes, full drag and name
// marking. The work after Nest Options (kerf geometry, clearance check,
// redraw) is the dispatcher's.
#include "nest/model/arrow_choice_ids.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kNestOptionsTemplate[] = "NOPTIONS";
inline constexpr const char kDisplayOptionsTemplate[] = "DOPTIONS";
inline constexpr const char kNestOptionErrorCaption[] = "Nest Option Error";
inline constexpr const char kClearanceBelowZeroText[] = "Clearance size cannot be less than 0";
inline constexpr const char kNozzleBelowZeroText[] = "Nozzle size cannot be less than 0";
inline constexpr const char kNozzleAboveClearanceText[] = "Nozzle size cannot be bigger than Clearance size";

// Controls of NOPTIONS.
inline constexpr int kOptClearance = 103;
inline constexpr int kOptAddKerf = 1030;
inline constexpr int kOptNozzle = 1031;
inline constexpr int kOptNozzleLabel = 1032;
inline constexpr int kOptDynamicCheck = 1040;
inline constexpr int kOptShowRapids = 1050;
inline constexpr int kOptShowOrder = 1051;
inline constexpr int kOptShowDirection = 1058;
inline constexpr int kOptDirectionGroup = 1060;
inline constexpr int kOptPlaces = 1046;
inline constexpr int kOptPlacesLabel = 1049;
inline constexpr int kOptPlacesScroll = 1059;
inline constexpr int kOptArrowSize = 1055;
inline constexpr int kOptArrowSizeLabel = 1061;
inline constexpr int kOptArrowAngle = 1057;
inline constexpr int kOptArrowAngleLabel = 1062;
inline constexpr int kOptArrowHeadGroup = 1063;
inline constexpr int kMinPlaces = 2;
inline constexpr int kMaxPlaces = 20;
// Controls of DOPTIONS.
inline constexpr int kOptInitialTextSize = 104;
inline constexpr int kOptCutOrderSize = 1069;
inline constexpr int kOptFullDrag = 305;
inline constexpr int kOptNameMarking = 307;

// The dialogs' results: 1 OK, 0 Cancel.
int NestOptionsCommand(HWND window);
int DisplayOptionsCommand(HWND window);
LRESULT NestOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DisplayOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void EnableDirectionControls(HWND dialog, bool enable);

// Set by either dialog when the drawing must be refreshed; taking it
// clears it.
bool TakeDisplayChanged();

}  // namespace korv
