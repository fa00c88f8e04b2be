/*
 * Expands the machine type rows into a constant table at compile time. Row and trait lookups read
 * that table directly, while GetMachineTypeText reads the copy FillMachineTypeTable puts into the
 * host state, so the fill comes first.
 */
#include "dnc/core/machine_types.h"

namespace korv {
namespace {

// The commas inside a row's braces split it into several macro arguments; __VA_ARGS__ joins them
// again.
#define KORV_MACHINE_TYPE_ROW(id, number, dialogue, fuzzTarget, ...) MachineTypeRow __VA_ARGS__,
constexpr MachineTypeRow kRows[] = {KORV_MACHINE_TYPES(KORV_MACHINE_TYPE_ROW)};
#undef KORV_MACHINE_TYPE_ROW

// The rows stand in number order, so a type's number is its row.
#define KORV_MACHINE_TYPE_NUMBER(id, number, ...) number,
constexpr int kNumbers[] = {KORV_MACHINE_TYPES(KORV_MACHINE_TYPE_NUMBER)};
#undef KORV_MACHINE_TYPE_NUMBER
constexpr bool RowsInNumberOrder() {
  for (int i = 0; i < kMachineTypeCount; ++i) {
    if (kNumbers[i] != i) return false;
  }
  return true;
}
// A gap or swapped row stops the build, since kRows[type] would pick another type's row.
static_assert(RowsInNumberOrder(), "machine type rows must stand in number order from 0");

}  // namespace

const MachineTypeRow& MachineTypeRowOf(int type) { return kRows[type]; }

void FillMachineTypeTable(DncHostState& state) {
  for (int t = 0; t < kMachineTypeCount; ++t) {
    const MachineTypeRow& row = kRows[t];
    state.MachineTypeNames[t] = row.name;
    state.DefaultQueues[t] = row.queue;
    // Modes count from 1, the row's array from 0.
    for (int m = 1; m <= kTransferModeCount; ++m) state.RequestTexts[m][t] = row.requests[m - 1];
    state.ReplyTexts[t][0] = row.positive;
    state.ReplyTexts[t][1] = row.negative;
  }
}

bool MachineTypeHas(int type, MachineTraits trait) { return ValidMachineType(type) && (kRows[type].traits & trait) != 0; }

std::string GetMachineTypeText(const DncHostState& state, int type, int mode) {
  if (!ValidMachineType(type) || mode < 1 || mode > kTransferModeCount) return {};
  const std::string& text = state.RequestTexts[mode][type];
  // Lynx mode 1, "!R" with a backslash and n, gives "!R"; a mode not offered gives "Unavailable".
  size_t slash = text.find('\\');
  return slash == std::string::npos ? text : text.substr(0, slash);
}

}  // namespace korv
