#include "design/exchange/dxf_left_out.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "platform/text/c_locale.h"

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

// Heights laid flat differ by at least the coincidence tolerance, which
// these many decimals tell apart.
constexpr int kMostHeightDecimals = 4;

// $INSUNITS 1 to 24; 4 is millimetres.
constexpr const char* kUnitNames[] = {
    nullptr,         "inches",           "feet",          "miles",           nullptr,
    "centimetres",   "metres",           "kilometres",    "microinches",     "mils",
    "yards",         "angstroms",        "nanometres",    "microns",         "decimetres",
    "decametres",    "hectometres",      "gigametres",    "astronomical units", "light years",
    "parsecs",       "US survey feet",   "US survey inches", "US survey yards", "US survey miles",
};

std::atomic<std::int64_t> gKindComparisons{0};

}  // namespace

bool DxfKindEqual::operator()(const std::string& a, const std::string& b) const {
  gKindComparisons.fetch_add(1, std::memory_order_relaxed);
  return a == b;
}

std::int64_t DxfKindComparisons() { return gKindComparisons.load(std::memory_order_relaxed); }

void DxfLeftOut::AddKind(const std::string& name, std::int64_t count) {
  const auto [at, added] = kindIndex_.try_emplace(name, kinds_.size());
  if (added) {
    kinds_.emplace_back(name, count);
  } else {
    AddCount(kinds_[at->second].second, count);
  }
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
  const std::size_t named = std::min(kinds_.size(), kDxfKindsNamed);
  for (std::size_t i = 0; i < named; ++i) item(kinds_[i].second, kinds_[i].first);
  if (kinds_.size() > named) {
    std::int64_t entities = 0;
    for (std::size_t i = named; i < kinds_.size(); ++i) AddCount(entities, kinds_[i].second);
    const std::size_t more = kinds_.size() - named;
    out += " and " + std::to_string(more) + (more == 1 ? " more kind (" : " more kinds (") +
           std::to_string(entities) + (entities == 1 ? " entity)" : " entities)");
  }
  for (int i = 0; i < kReasons; ++i) {
    if (reasons_[i] != 0) item(reasons_[i], reasons_[i] == 1 ? kReasonWords[i].one : kReasonWords[i].many);
  }
  return out;
}

bool DxfLeftOut::LeftOutOffPlane() const {
  return reasons_[static_cast<int>(DxfLeftOutReason::ThreeDLine)] != 0 ||
         reasons_[static_cast<int>(DxfLeftOutReason::ThreeDPolyline)] != 0;
}

void DxfLeftOut::AddLaidFlat(DxfLeftOutReason kind, double lowest, double highest, std::int64_t count) {
  if (laidFlatLines_ == 0 && laidFlatPolylines_ == 0) {
    lowestLaidFlat_ = lowest;
    highestLaidFlat_ = highest;
  } else {
    lowestLaidFlat_ = std::min(lowestLaidFlat_, lowest);
    highestLaidFlat_ = std::max(highestLaidFlat_, highest);
  }
  AddCount(kind == DxfLeftOutReason::ThreeDLine ? laidFlatLines_ : laidFlatPolylines_, count);
}

std::string DxfLeftOut::DescribeLaidFlat() const {
  std::string out;
  auto item = [&out](std::int64_t count, DxfLeftOutReason kind) {
    if (count == 0) return;
    if (!out.empty()) out += ", ";
    const ReasonWords& words = kReasonWords[static_cast<int>(kind)];
    out += std::to_string(count) + " " + (count == 1 ? words.one : words.many);
  };
  item(laidFlatLines_, DxfLeftOutReason::ThreeDLine);
  item(laidFlatPolylines_, DxfLeftOutReason::ThreeDPolyline);
  if (out.empty()) return out;
  // Enough decimals to tell the two heights apart, at least two.
  std::string low, high;
  for (int decimals = 2; decimals <= kMostHeightDecimals; ++decimals) {
    low = FormatFixedC(lowestLaidFlat_, decimals);
    high = FormatFixedC(highestLaidFlat_, decimals);
    if (low != high) break;
  }
  return out + " (heights " + low + " to " + high + ")";
}

const char* DxfUnitsName(int insunits) {
  constexpr int kNames = static_cast<int>(sizeof kUnitNames / sizeof kUnitNames[0]);
  return insunits > 0 && insunits < kNames ? kUnitNames[insunits] : nullptr;
}

}  // namespace korv
