/*
 * Keeps the tally of what a DXF import could not bring in or changed by laying it flat, and turns
 * it into the sentences shown afterwards. Kinds are counted in a vector in the order met, with a
 * hash index pointing into it, while reasons are counted in an array indexed by the enum. The
 * laid-flat counts and their height range are kept apart and described separately. A table indexed
 * by $INSUNITS answers the unit questions and shares no state with the tally.
 */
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
// Catches a missing or surplus text, but not two texts in the wrong order. The count comes from
// MissingBlock, so a reason added after that one would not be counted here.
static_assert(kReasons == kDxfLeftOutReasons, "one text per reason");

// Counts of entities placed through inserts can multiply past any range:
// they stop at the largest.
void AddCount(std::int64_t& to, std::int64_t count) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  // Compares with the room left, since adding first could overflow. With `to` 2 below the largest,
  // a count of 5 exceeds the room of 2 and gives the largest. `to` must not be negative, or the
  // subtraction itself overflows.
  to = count > most - to ? most : to + count;
}

// Heights laid flat differ by at least the coincidence tolerance, which
// these many decimals tell apart.
constexpr int kMostHeightDecimals = 4;

// $INSUNITS 0 to 24: each unit's name and its length in millimetres; 0
// (no units) and 4 (millimetres) have no name, as their numbers are taken
// as they stand.
struct DxfUnit {
  const char* name;
  double millimetres;
};
constexpr DxfUnit kUnits[] = {
    {nullptr, 1.0},
    {"inches", 25.4},
    {"feet", 304.8},
    {"miles", 1609344.0},
    {nullptr, 1.0},
    {"centimetres", 10.0},
    {"metres", 1000.0},
    {"kilometres", 1e6},
    {"microinches", 25.4e-6},
    {"mils", 0.0254},
    {"yards", 914.4},
    {"angstroms", 1e-7},
    {"nanometres", 1e-6},
    {"microns", 1e-3},
    {"decimetres", 100.0},
    {"decametres", 1e4},
    {"hectometres", 1e5},
    {"gigametres", 1e12},
    {"astronomical units", 1.495978707e14},
    {"light years", 9.4607304725808e18},
    {"parsecs", 3.0856775814913673e19},
    {"US survey feet", 1200.0 / 3937.0 * 1000.0},
    {"US survey inches", 1000.0 / 39.37},
    {"US survey yards", 3600.0 / 3937.0 * 1000.0},
    {"US survey miles", 6336000.0 / 3937.0 * 1000.0},
};
constexpr int kUnitCount = static_cast<int>(sizeof kUnits / sizeof kUnits[0]);

// Code 0 gets null like the codes outside the table, so callers supply their own fallback; 24 is
// the last code with an entry.
const DxfUnit* UnitOf(int insunits) { return insunits > 0 && insunits < kUnitCount ? &kUnits[insunits] : nullptr; }

std::atomic<std::int64_t> gKindComparisons{0};

}  // namespace

bool DxfKindEqual::operator()(const std::string& a, const std::string& b) const {
  // The total is shared by the whole process and orders no other data, so relaxed atomic access is
  // enough.
  gKindComparisons.fetch_add(1, std::memory_order_relaxed);
  return a == b;
}

std::int64_t DxfKindComparisons() { return gKindComparisons.load(std::memory_order_relaxed); }

void DxfLeftOut::AddKind(const std::string& name, std::int64_t count) {
  // One look-up either finds the kind or stores the place it is about to take, the vector's size
  // before the append. Those places stay valid because kinds are only ever appended.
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

// Laid-flat entities do not count here: they are in the design, and DescribeLaidFlat tells of
// them.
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
    // With 2 kinds beyond the named ones, of 4 and 5 entities, this adds " and 2 more kinds (9
    // entities)".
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
  // Both counts at zero mark the first call, whose heights replace the initial 0.0; otherwise
  // heights of 5 to 6 would be told as 0 to 6. The counts must therefore be raised after this
  // test.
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
  // Heights 1.001 and 1.002 both read 1.00 at two decimals, so the loop goes on and stops at
  // three. Heights still alike at the last step are shown with that many decimals.
  for (int decimals = 2; decimals <= kMostHeightDecimals; ++decimals) {
    low = FormatFixedC(lowestLaidFlat_, decimals);
    high = FormatFixedC(highestLaidFlat_, decimals);
    if (low != high) break;
  }
  return out + " (heights " + low + " to " + high + ")";
}

const char* DxfUnitsName(int insunits) {
  const DxfUnit* unit = UnitOf(insunits);
  // Code 4 has an entry but a null name, so millimetres give null just as an unknown code does.
  return unit != nullptr ? unit->name : nullptr;
}

double DxfMillimetresPerUnit(int insunits) {
  const DxfUnit* unit = UnitOf(insunits);
  return unit != nullptr ? unit->millimetres : 1.0;
}

}  // namespace korv
