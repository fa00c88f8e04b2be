#pragma once
// The nesting program's own resources: its menu bar "VENDRAKE" and its
// icon "APPICON". Everything else it shows comes from the two resource
// libraries.
#include "platform/win/resource_data.h"

namespace korv {

inline constexpr const char kNestMenuName[] = "VENDRAKE";
inline constexpr const char kNestIconName[] = "APPICON";

// Positions of the menu bar's popups.
inline constexpr int kNestPopup = 0;
inline constexpr int kEditPopup = 1;
inline constexpr int kGroupPopup = 7;
inline constexpr int kDebugPopup = 9;

const ResourceTable& NestResourceTable();

}  // namespace korv
