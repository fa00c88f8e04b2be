#pragma once
// What a DXF entity makes its elements with: the design, the layer choice,
// the file's blocks, the stack of insert transforms and the count of what
// is left out, with the guards that keep an import's work in proportion to
// its file; and an entity's extrusion, which says whether it lies in the
// drawing's plane.
#include <cstdint>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "design/exchange/dxf_heights.h"
#include "design/exchange/dxf_layers.h"
#include "design/exchange/dxf_left_out.h"
#include "design/exchange/dxf_transform.h"

namespace korv {

class DxfBlock;
class DxfInsert;
class DxfRoot;

// -1 for an extrusion component of about -1, else 1.
int ExtrusionSign(double value);

// An entity's extrusion direction (codes 210, 220, 230): the normal of the
// plane its own coordinates lie in, (0, 0, 1) when the file gives none.
struct DxfExtrusion {
  double x = 0.0;
  double y = 0.0;
  double z = 1.0;
  // Along z, up or down: the plane is the drawing's. Any other plane
  // would need a projection the design cannot show as drawn, so such an
  // entity is left out.
  bool InDrawingPlane() const;
  // -1 seen from below, else 1.
  int ZSign() const { return ExtrusionSign(z); }
};

// What the entities make their elements with: the design, the layer choice,
// the file's blocks and the transforms, the count of what is left out,
// and the guards that keep an import's work in
// proportion to its file: against blocks that insert themselves, blocks
// nested without end, and inserts that multiply a few bytes into more
// elements or memory than the budget allows.
class DxfBuild {
 public:
  DxfBuild(DesignDatabase& design, const DxfLayerTable& layers, const DxfRoot& root)
      : design_(design), layers_(layers), root_(root), startCount_(design.elementCount) {}

  DesignDatabase& Design() { return design_; }
  bool LayerImported(int index) const { return layers_.LayerImported(index); }
  DxfTransformStack& Transforms() { return transforms_; }
  // The first block of that name in the whole file, or none: an INSERT
  // finds its block when it is expanded, so a block may place a block
  // defined after it.
  const DxfBlock* FindBlock(const std::string& name) const;
  DxfLeftOut& LeftOut() { return leftOut_; }
  const DxfLeftOut& LeftOut() const { return leftOut_; }
  // Counts an entity left out on a layer being imported; one on a layer
  // the user left out is no loss.
  void CountLeftOut(int layer, DxfLeftOutReason reason) {
    if (LayerImported(layer)) leftOut_.Add(reason);
  }
  // Counts a 3D line or polyline (ThreeDLine, ThreeDPolyline) laid flat on
  // a layer being imported.
  void CountLaidFlat(int layer, DxfLeftOutReason kind, const DxfHeights& heights) {
    if (LayerImported(layer)) leftOut_.AddLaidFlat(kind, heights.Lowest(), heights.Highest());
  }

  // Makes the block's elements through one more frame. A block already
  // being expanded, or one that would lie deeper than kMaxDxfInsertDepth,
  // is not expanded: the first such block of the build is remembered for
  // the caller's message. Nothing is expanded once the budget is spent.
  void ExpandBlock(const DxfBlock& block, const DxfInsertFrame& frame);

  // The first block that inserted itself, empty when none did.
  const std::string& SelfInsertedBlock() const { return selfInserted_; }
  // The first block left out for lying too deep, empty when none was.
  const std::string& TooDeepBlock() const { return tooDeep_; }

  // The import's budget: at most `elements` elements made, and at most the
  // memory of that many element records held by what it made (a text
  // element holds its text besides its record).
  void SetElementBudget(std::int64_t elements) { elementBudget_ = elements; }
  std::int64_t ElementsMade() const { return static_cast<std::int64_t>(design_.elementCount) - startCount_; }
  std::int64_t MemoryUsed() const {
    return ElementsMade() * static_cast<std::int64_t>(sizeof(Element)) + textBytes_;
  }
  // Counts the text a text element made through an insert holds.
  void CountText(std::size_t bytes) { textBytes_ += static_cast<std::int64_t>(bytes); }
  // Set once the budget of elements or memory is spent, or after visiting
  // ten objects for every element the budget allows (blocks of nothing but
  // degenerate entities, arrayed a billion times, make no elements).
  bool TooBig() const { return tooBig_; }
  // Compares what was made with the budget; the answer is TooBig().
  bool CheckBudget();
  // Counts one object made or expanded through an insert.
  void CountVisit() {
    if (++visits_ > elementBudget_ * 10) tooBig_ = true;
  }

  // An insert of the drawing (not of a block) has been expanded: when the
  // budget ran out while it was, its block and the entities it would make
  // are kept for the message that refuses the file.
  void EndOutermostInsert(const DxfInsert& insert);
  // The block of the insert whose expansion spent the budget, empty when
  // none did, and the entities that insert would make.
  const std::string& TooBigInsertBlock() const { return tooBigBlock_; }
  std::int64_t TooBigInsertEntities() const { return tooBigEntities_; }

 private:
  DesignDatabase& design_;
  const DxfLayerTable& layers_;
  const DxfRoot& root_;
  DxfTransformStack transforms_;
  DxfLeftOut leftOut_;
  std::vector<const DxfBlock*> expanding_;
  std::string selfInserted_;
  std::string tooDeep_;
  bool tooBig_ = false;
  std::int64_t startCount_;
  std::int64_t elementBudget_ = kElementWarningLimit;
  std::int64_t textBytes_ = 0;
  std::int64_t visits_ = 0;
  std::string tooBigBlock_;
  std::int64_t tooBigEntities_ = 0;
};

// Inserts nested deeper make nothing: real drawings nest a few levels, and
// the expansion recurses once per level.
inline constexpr int kMaxDxfInsertDepth = 64;

}  // namespace korv
