#pragma once
// What a DXF import leaves out of the design, counted so that it can say
// so afterwards: entities of kinds it does not read (by their DXF name),
// paper-space entities, polyface and polygon meshes, entities with a
// value out of range, lines whose ends lie at different heights and 3D
// polylines whose vertices do (laid flat they would come in foreshortened),
// entities drawn in a plane other than the drawing's (their extrusion not
// along z), runs of vertices that no polyline holds, and inserts of blocks
// the file does not define; and the drawing's units when its header names
// units other than millimetres (its numbers are read as millimetres all
// the same).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

class DxfLeftOut {
 public:
  // `count` more entities of the kind of that DXF name.
  void AddKind(const std::string& name, std::int64_t count = 1);
  void Add(DxfLeftOutReason reason, std::int64_t count = 1);
  bool Empty() const;
  // "12 SPLINE, 3 HATCH, 41 paper-space entities, 2 entities with values
  // out of range, 10 3D lines, 1 3D polyline": the kinds in the order first
  // met, then the reasons.
  std::string Describe() const;

 private:
  std::vector<std::pair<std::string, std::int64_t>> kinds_;
  std::int64_t reasons_[kDxfLeftOutReasons] = {};
};

// The units a drawing's $INSUNITS names, or null for millimetres, for
// unitless drawings and for numbers the header variable does not define.
const char* DxfUnitsName(int insunits);

}  // namespace korv
