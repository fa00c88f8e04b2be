#pragma once
// The macro's six tables of named things: template variables, points,
// lines, circles (with the direction the macro gives them), profiles and
// origins, each indexed by a name number from 0 to kMaxMacroName. A table
// grows only to the largest number stored; a store replaces what the slot
// held (the element stays in the design: the tables own no element).
#include <memory>
#include <vector>

#include "common/model/element.h"

namespace korv {

inline constexpr int kMaxMacroName = 99999;

struct MacroVariable {
  double value = 0.0;
};
struct MacroElementHolder {
  Element* element = nullptr;
};
struct MacroCircleHolder {
  Element* element = nullptr;
  int direction = 0;  // +1 counterclockwise, -1 clockwise, 0 none
};
struct MacroOrigin {
  double x = 0.0;
  double y = 0.0;
  double angle = 0.0;  // degrees
};

template <typename T>
class MacroTable {
 public:
  // False for a number outside 0..kMaxMacroName.
  bool Store(int number, const T& value) {
    if (number < 0 || number > kMaxMacroName) return false;
    if (static_cast<std::size_t>(number) >= slots_.size()) slots_.resize(static_cast<std::size_t>(number) + 1);
    slots_[static_cast<std::size_t>(number)] = std::make_unique<T>(value);
    return true;
  }
  // Null for an empty slot or a number beyond the table.
  const T* Find(int number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= slots_.size()) return nullptr;
    return slots_[static_cast<std::size_t>(number)].get();
  }
  std::size_t size() const { return slots_.size(); }

 private:
  std::vector<std::unique_ptr<T>> slots_;
};

struct MacroEntityTables {
  MacroTable<MacroVariable> variables;
  MacroTable<MacroElementHolder> points;
  MacroTable<MacroElementHolder> lines;
  MacroTable<MacroCircleHolder> circles;
  MacroTable<MacroElementHolder> profiles;
  MacroTable<MacroOrigin> origins;
};

}  // namespace korv
