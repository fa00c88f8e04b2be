#pragma once
// What a DXF import leaves out of the design, counted so that it can say
// so afterwards: entities of kinds it does not read (by their DXF name),
// paper-space entities, polyface and polygon meshes, entities with a
// value out of range, lines whose ends lie at different heights and 3D
// polylines whose vertices do, steeper than laid flat they would show
// their true shape (dxf_heights.h), entities drawn in a plane other than
// the drawing's (their extrusion not along z), runs of vertices that no
// polyline holds, and inserts of blocks the file does not define; what it
// laid flat, with the heights it took them from; and the drawing's units
// when its header names units other than millimetres, which its numbers
// are converted from.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/exchange/importer.h"

namespace korv {

enum class DxfLeftOutReason {
  PaperSpace,
  PolyfaceMesh,
  PolygonMesh,
  OutOfRange,
  ThreeDLine,
  ThreeDPolyline,
  NotInPlane,
  VertexRun,
  MissingBlock,  // the last
};
inline constexpr int kDxfLeftOutReasons = static_cast<int>(DxfLeftOutReason::MissingBlock) + 1;

// A summary names this many kinds by name; the rest are counted together.
inline constexpr std::size_t kDxfKindsNamed = kSummaryItemsNamed;

// Compares the keys of the import's look-ups of left-out kinds (a kind's
// DXF name; in a block, with the reason and layer it is kept by), counting
// each comparison: the count stays in proportion to the entities read
// however many kinds a file holds, where a look-up among the kinds met
// before would grow with their square.
struct DxfKindEqual {
  bool operator()(const std::string& a, const std::string& b) const;
};
// The comparisons DxfKindEqual made in this process so far.
std::int64_t DxfKindComparisons();

class DxfLeftOut {
 public:
  // `count` more entities of the kind of that DXF name.
  void AddKind(const std::string& name, std::int64_t count = 1);
  void Add(DxfLeftOutReason reason, std::int64_t count = 1);
  bool Empty() const;
  // "12 SPLINE, 3 HATCH, 41 paper-space entities, 2 entities with values
  // out of range, 10 3D lines, 1 3D polyline": the kinds in the order first
  // met, the first kDxfKindsNamed by name ("... 1 WIPEOUT and 7 more kinds
  // (9 entities)"), then the reasons.
  std::string Describe() const;
  // Lines or polylines (ThreeDLine, ThreeDPolyline) that left the
  // drawing's plane.
  bool LeftOutOffPlane() const;

  // `count` 3D lines or polylines (ThreeDLine, ThreeDPolyline) laid flat,
  // their heights from `lowest` to `highest`.
  void AddLaidFlat(DxfLeftOutReason kind, double lowest, double highest, std::int64_t count = 1);
  // "2 3D lines, 1 3D polyline (heights 0.48 to 0.49)"; empty when none
  // was laid flat.
  std::string DescribeLaidFlat() const;

 private:
  std::vector<std::pair<std::string, std::int64_t>> kinds_;
  // Name to its place in kinds_.
  std::unordered_map<std::string, std::size_t, std::hash<std::string>, DxfKindEqual> kindIndex_;
  std::int64_t reasons_[kDxfLeftOutReasons] = {};
  std::int64_t laidFlatLines_ = 0;
  std::int64_t laidFlatPolylines_ = 0;
  double lowestLaidFlat_ = 0.0;
  double highestLaidFlat_ = 0.0;
};

// The $INSUNITS code of millimetres.
inline constexpr int kDxfMillimetres = 4;
// The units a drawing's $INSUNITS names, or null for millimetres, for
// unitless drawings and for numbers the header variable does not define.
const char* DxfUnitsName(int insunits);
// How many millimetres one of those units is; 1 where DxfUnitsName gives
// none.
double DxfMillimetresPerUnit(int insunits);

}  // namespace korv
