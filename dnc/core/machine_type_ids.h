#pragma once
// The machine types by the numbers the settings and the logs keep, made
// from the rows of machine_type_table.h.
#include <cstdint>

#include "dnc/core/machine_type_table.h"

namespace korv {

#define KORV_MACHINE_TYPE_COUNT(...) +1
inline constexpr int kMachineTypeCount = 0 KORV_MACHINE_TYPES(KORV_MACHINE_TYPE_COUNT);
#undef KORV_MACHINE_TYPE_COUNT

#define KORV_MACHINE_TYPE_ENUM(id, number, ...) id = number,
enum MachineType : int16_t { KORV_MACHINE_TYPES(KORV_MACHINE_TYPE_ENUM) };
#undef KORV_MACHINE_TYPE_ENUM

}  // namespace korv
