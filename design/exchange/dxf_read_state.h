#pragma once
// Inside the DXF reader: what one import keeps while it reads, the state of
// the block-object reader and of the direct reader of the other sections.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "design/exchange/dxf_blocks.h"
#include "design/exchange/dxf_entities.h"
#include "design/exchange/dxf_entity_codes.h"
#include "design/exchange/dxf_group_pair.h"
#include "design/exchange/dxf_layers.h"
#include "design/exchange/line_list.h"

namespace korv {

// The entity being read by the direct reader, made into elements when the
// next entity starts (by then its layer and all its values are known).
struct DxfDirectEntity {
  DxfKind kind = DxfKind::None;
  bool dropped = false;  // its layer is not imported
  // x values and bulges are multiplied by this: a vertex lies in its
  // polyline's plane.
  int sign = 1;
  std::unique_ptr<DxfEntity> record;  // none for None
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
  LineList cutLines;          // lines longer than the reader takes

  // The section being read (its name after 0 SECTION, 2 <name>), and the
  // header variable whose value comes next.
  std::string section;
  bool sectionStarting = false;
  bool sawSection = false;
  std::string headerVariable;
  int insunits = 0;  // $INSUNITS; 0 when the header does not say
  bool insunitsGiven = false;  // the header names $INSUNITS, whatever its value
  int measurement = 1;  // $MEASUREMENT: 0 imperial, 1 metric (also when the header does not say)

  // Block objects.
  bool inBlocks = false;
  DxfBlock* currentBlock = nullptr;
  DxfEntity* currentEntity = nullptr;
  DxfPolyline* currentPolyline = nullptr;
  DxfInsert* waitingInsert = nullptr;
  // An entity of a block that makes nothing, until its layer is known.
  std::unique_ptr<DxfUnreadEntity> blockLeftOut;
  bool strayBlockVertexRun = false;  // the last entity was a VERTEX outside a polyline

  // The direct reader.
  DxfDirectEntity entity;
  // The entity of each kind last finished, renewed for the next one.
  std::array<std::unique_ptr<DxfEntity>, kDxfKindCount> spareEntities;
  DxfDirectPolyline polyline;
  bool strayVertexRun = false;  // the last entity was a VERTEX outside a polyline
  // INSERTs of the entities naming a block not read yet: expanded at the
  // end of the file, when every block is known.
  std::vector<std::unique_ptr<DxfEntity>> laterInserts;
};

}  // namespace korv
