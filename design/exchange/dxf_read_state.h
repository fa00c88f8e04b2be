#pragma once
// Inside the DXF reader: what one import keeps while it reads, the state of
// the block-object reader and of the direct reader of the other sections.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "design/exchange/dxf_entities.h"
#include "design/exchange/dxf_group_pair.h"
#include "design/exchange/dxf_layers.h"

namespace korv {

// The entity kinds of the direct reader.
enum class DxfKind {
  None,
  Point,
  Line,
  Arc,
  Circle,
  Vertex,
  Polyline,
  Insert,
  Text,
  Ellipse,
  MText,
  LwPolyline,
};

struct DxfPolyVertex {
  Point point{0.0, 0.0};
  double bulge = 0.0;
};

// The entity being read by the direct reader, made into elements when the
// next entity starts (by then its layer and all its values are known).
struct DxfDirectEntity {
  DxfKind kind = DxfKind::None;
  bool dropped = false;  // its layer is not imported, or it is not flat
  Point first{0.0, 0.0};
  Point second{0.0, 0.0};
  bool haveZ = false;
  double z = 0.0;
  double radius = 0.0;
  double startAngle = 0.0;  // degrees
  double endAngle = 0.0;
  double textAngle = 0.0;   // radians
  double height = 10.0;
  std::string text;
  int zSign = 1;
  int flags = 0;
  double ratio = 0.0;
  double startParameter = 0.0;
  double endParameter = 6.283185307;
  double bulge = 0.0;
  std::vector<DxfPolyVertex> vertices;  // LWPOLYLINE
  std::unique_ptr<DxfInsert> insert;
};

// A POLYLINE of the direct reader from its header to its SEQEND.
struct DxfDirectPolyline {
  bool open = false;
  bool closed = false;
  bool dropped = false;
  int zSign = 1;
  std::vector<DxfPolyVertex> vertices;  // spline frame vertices left out
};

struct DxfReadState {
  DxfReadState(DesignDatabase& design, std::int64_t elementBudget)
      : build(design, layers), lastBefore(design.last), modifiedBefore(design.modified) {
    build.SetElementBudget(elementBudget);
  }

  DxfLayerTable layers;
  DxfGroupPair pair;
  DxfBuild build;
  bool layersOption = false;
  bool abort = false;
  bool ignoreUnsupported = false;
  bool tooBig = false;
  // The design's last element and modified flag before the import, so that
  // a refused import can leave the design as it was.
  Element* lastBefore;
  std::uint8_t modifiedBefore;
  bool selfInsertReported = false;
  bool tooDeepReported = false;
  std::set<int> askedCodes;  // unrecognised codes the user let pass
  bool passBadValues = false;  // the user let a value that cannot be used pass

  // Block objects.
  bool inBlocks = false;
  DxfRoot root;
  DxfBlock* currentBlock = nullptr;
  DxfEntity* currentEntity = nullptr;
  DxfPolyline* currentPolyline = nullptr;
  DxfInsert* waitingInsert = nullptr;

  // The direct reader.
  DxfDirectEntity entity;
  DxfDirectPolyline polyline;
};

}  // namespace korv
