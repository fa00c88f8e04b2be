#pragma once
// Nest/Skeleton: the SKELETON dialog of the second resource library, which
// edits where the nest's skeleton cuts go.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char* kSkeletonTemplate = "SKELETON";
inline constexpr const char* kSkeletonStatusText = "Edit skeleton cutting options.";
inline constexpr const char* kSkeletonErrorCaption = "Skeleton Cutting Parameters";
inline constexpr const char* kExternalBelowZeroText = "External clearance must be greater than or equal to zero";
inline constexpr const char* kInternalBelowZeroText = "Internal clearance must be greater than or equal to zero";
inline constexpr const char* kMinimumBelowZeroText = "Minimum length must be greater than or equal to zero";
inline constexpr const char* kHorizontalQuantityText = "Horizontal quantity must be greater than zero";
inline constexpr const char* kHorizontalSizeText = "Horizontal size must be greater than zero";
inline constexpr const char* kVerticalQuantityText = "Vertical quantity must be greater than zero";
inline constexpr const char* kVerticalSizeText = "Vertical size must be greater than zero";

inline constexpr int kSkelExternal = 2000;
inline constexpr int kSkelInternal = 2010;
inline constexpr int kSkelMinimum = 2020;
inline constexpr int kSkelHorizontal = 2100;
inline constexpr int kSkelHorizontalQty = 2110;
inline constexpr int kSkelHorizontalSize = 2120;
inline constexpr int kSkelHorizontalQuantity = 2130;
inline constexpr int kSkelHorizontalSpacing = 2140;
inline constexpr int kSkelVertical = 2200;
inline constexpr int kSkelVerticalQty = 2210;
inline constexpr int kSkelVerticalSize = 2220;
inline constexpr int kSkelVerticalQuantity = 2230;
inline constexpr int kSkelVerticalSpacing = 2240;

// Command 1560: the dialog with the nest's parameters (the defaults when it
// has none); OK replaces them and redraws the main window. 1 on OK.
int SkeletonOptionsCommand(HWND mainWindow, DesignDatabase& document);

LRESULT SkeletonDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Enables each set's choice and the field its choice uses while the set
// is on.
void UpdateSkeletonControls(HWND dialog);

}  // namespace korv
