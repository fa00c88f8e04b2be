#include "design/exchange/dxf_left_out.h"

#include <cstdint>
#include <limits>

namespace korv {

namespace {

struct ReasonWords {
  const char* one;
  const char* many;
};

// In the order of DxfLeftOutReason.
constexpr ReasonWords kReasonWords[] = {
    {"paper-space entity", "paper-space entities"},
    {"polyface mesh", "polyface meshes"},
    {"polygon mesh", "polygon meshes"},
    {"entity with values out of range", "entities with values out of range"},
    {"3D line", "3D lines"},
    {"3D polyline", "3D polylines"},
    {"entity not in the drawing plane", "entities not in the drawing plane"},
    {"run of vertices outside a polyline", "runs of vertices outside a polyline"},
    {"insert of an undefined block", "inserts of undefined blocks"},
};
constexpr int kReasons = static_cast<int>(sizeof kReasonWords / sizeof kReasonWords[0]);
static_assert(kReasons == kDxfLeftOutReasons, "one text per reason");

// Counts of entities placed through inserts can multiply past any range:
// they stop at the largest.
void AddCount(std::int64_t& to, std::int64_t count) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  to = count > most - to ? most : to + count;
}

// $INSUNITS 1 to 24; 4 is millimetres.
constexpr const char* kUnitNames[] = {
    nullptr,         "inches",           "feet",          "miles",           nullptr,
    "centimetres",   "metres",           "kilometres",    "microinches",     "mils",
    "yards",         "angstroms",        "nanometres",    "microns",         "decimetres",
    "decametres",    "hectometres",      "gigametres",    "astronomical units", "light years",
    "parsecs",       "US survey feet",   "US survey inches", "US survey yards", "US survey miles",
};

}  // namespace

void DxfLeftOut::AddKind(const std::string& name, std::int64_t count) {
  for (auto& kind : kinds_) {
    if (kind.first == name) {
      AddCount(kind.second, count);
      return;
    }
  }
  kinds_.emplace_back(name, count);
}

void DxfLeftOut::Add(DxfLeftOutReason reason, std::int64_t count) {
  AddCount(reasons_[static_cast<int>(reason)], count);
}

bool DxfLeftOut::Empty() const {
  if (!kinds_.empty()) return false;
  for (std::int64_t n : reasons_) {
    if (n != 0) return false;
  }
  return true;
}

std::string DxfLeftOut::Describe() const {
  std::string out;
  auto item = [&out](std::int64_t count, const std::string& what) {
    if (!out.empty()) out += ", ";
    out += std::to_string(count) + " " + what;
  };
  for (const auto& kind : kinds_) item(kind.second, kind.first);
  for (int i = 0; i < kReasons; ++i) {
    if (reasons_[i] != 0) item(reasons_[i], reasons_[i] == 1 ? kReasonWords[i].one : kReasonWords[i].many);
  }
  return out;
}

const char* DxfUnitsName(int insunits) {
  constexpr int kNames = static_cast<int>(sizeof kUnitNames / sizeof kUnitNames[0]);
  return insunits > 0 && insunits < kNames ? kUnitNames[insunits] : nullptr;
}

}  // namespace korv
