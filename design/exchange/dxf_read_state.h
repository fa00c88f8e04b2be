#pragma once
// Inside the DXF reader: what one import keeps while it reads, the state of
// the block-object reader and of the direct reader of the other sections.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/model/tolerances.h"
#include "design/exchange/dxf_entities.h"
#include "design/exchange/dxf_entity_codes.h"
#include "design/exchange/dxf_group_pair.h"
#include "design/exchange/dxf_layers.h"

namespace korv {

// The entity being read by the direct reader, made into elements when the
// next entity starts (by then its layer and all its values are known). It
// takes its group codes' values through TakeDxfEntityValue, each setter
// keeping what its kind uses.
struct DxfDirectEntity {
  void SetText(const std::string& value);
  void SetX(double v);
  void SetY(double v);
  void SetX2(double v) { second.x = v; }
  void SetY2(double v) { second.y = v; }
  void SetZ(double v);
  void SetZ2(double v);
  void SetValue40(double v);
  void SetValue41(double v);
  void SetValue42(double v);
  void SetValue44(double v);
  void SetValue45(double v);
  void SetValue50(double v);
  void SetValue51(double v);
  void SetFlags70(int v);
  void SetValue71(int v);
  void SetExtrusionX(double v);
  void SetExtrusionY(double v);
  void SetExtrusionZ(double v);
  void SetPaperSpace() { paperSpace = true; }

  DxfKind kind = DxfKind::None;
  bool dropped = false;  // its layer is not imported
  bool notFlat = false;  // its two points lie at different heights
  bool refused = false;  // a value it takes is out of range
  bool paperSpace = false;
  std::string name;      // Other: its DXF name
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
  DxfExtrusion extrusion;
  int zSign = 1;  // of the extrusion, or of its polyline for a vertex
  int flags = 0;
  double ratio = 0.0;
  double startParameter = 0.0;
  double endParameter = TWO_PI;
  double bulge = 0.0;
  std::vector<DxfPolyVertex> vertices;  // LWPOLYLINE
  std::unique_ptr<DxfInsert> insert;
  std::string insertBlock;  // INSERT: the name of its block
};

// A POLYLINE of the direct reader from its header to its SEQEND.
struct DxfDirectPolyline {
  bool open = false;
  bool closed = false;
  bool dropped = false;
  bool refused = false;
  bool paperSpace = false;
  bool notInPlane = false;  // drawn in a plane other than the drawing's
  int flags = 0;
  int zSign = 1;
  std::vector<DxfPolyVertex> vertices;  // spline frame vertices left out
};

struct DxfReadState {
  DxfReadState(DesignDatabase& design, std::int64_t elementBudget)
      : build(design, layers, root), lastBefore(design.last), modifiedBefore(design.modified) {
    build.SetElementBudget(elementBudget);
  }

  DxfLayerTable layers;
  DxfGroupPair pair;
  DxfRoot root;  // the file's blocks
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

  // The section being read (its name after 0 SECTION, 2 <name>), and the
  // header variable whose value comes next.
  std::string section;
  bool sectionStarting = false;
  bool sawSection = false;
  std::string headerVariable;
  int insunits = 0;  // $INSUNITS; 0 when the header does not say

  // Block objects.
  bool inBlocks = false;
  DxfBlock* currentBlock = nullptr;
  DxfEntity* currentEntity = nullptr;
  DxfPolyline* currentPolyline = nullptr;
  DxfInsert* waitingInsert = nullptr;
  // An entity of a block that makes nothing, until its layer is known.
  std::unique_ptr<DxfEntity> blockLeftOut;
  std::string blockLeftOutKind;

  // The direct reader.
  DxfDirectEntity entity;
  DxfDirectPolyline polyline;
  // INSERTs of the entities naming a block not read yet: expanded at the
  // end of the file, when every block is known.
  std::vector<std::unique_ptr<DxfInsert>> laterInserts;
};

}  // namespace korv
