#pragma once
// The design program's own resources: its menu bar "HARBISOL" and its icon
// "APPICON". Everything else it shows comes from the two resource libraries.
#include "platform/win/resource_data.h"

namespace korv {

inline constexpr const char kDesignMenuName[] = "HARBISOL";
inline constexpr const char kDesignIconName[] = "APPICON";

const ResourceTable& DesignResourceTable();

}  // namespace korv
