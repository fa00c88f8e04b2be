#pragma once
// The BLOCKS section as the import keeps it while it reads: a root holding
// the blocks, each block holding its entities (a polyline its vertices),
// and the INSERT entity, in a block or read directly, that makes its
// block's elements through one more insert transform.
//
// Every object is owned by the container it is appended to.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/exchange/dxf_entity.h"

namespace korv {

class DxfRoot : public DxfContainer {
 public:
  // The first block of that name (exact comparison), or none.
  const DxfBlock* FindBlock(const std::string& name) const;
  // Makes the block known by its name, unless a block of that name is
  // known already.
  void IndexBlock(const DxfBlock& block);

 private:
  std::unordered_map<std::string, const DxfBlock*> byName_;
};

inline constexpr std::size_t kDxfBlockNameLength = 79;

class DxfBlock : public DxfContainer {
 public:
  void SetName(const std::string& name) override { name_ = name.substr(0, kDxfBlockNameLength); }
  void SetX(double x) override { base_.x = x; }
  void SetY(double y) override { base_.y = y; }
  void SetFlags70(int flags) override { flags_ = flags; }
  void CreateElement(DxfBuild& build) const override;
  Point GetPoint() const override { return base_; }
  // A block's own header says nothing of the space of what it holds.
  void SetPaperSpace() override {}
  const std::string& Name() const { return name_; }

  // An entity of the block that makes nothing, on that layer: of a kind
  // the import does not read (by its DXF name), or for a reason (in paper
  // space, a run of vertices outside a polyline). Counted as left out at
  // every expansion.
  void AddLeftOut(const std::string& kind, int layer);
  void AddLeftOut(DxfLeftOutReason reason, int layer);

 private:
  struct LeftOut {
    std::string kind;         // empty for a reason
    DxfLeftOutReason reason;  // only when the kind is empty
    int layer;
    std::int64_t count;
  };
  void AddLeftOut(const LeftOut& entry);
  std::string name_;
  Point base_{0.0, 0.0};
  int flags_ = 0;
  std::vector<LeftOut> leftOut_;  // one entry per kind, reason and layer
  // Each entry's place in leftOut_ by its kind, reason and layer, so that a
  // block of many kinds is read in time in proportion to it.
  std::unordered_map<std::string, std::size_t, std::hash<std::string>, DxfKindEqual> leftOutIndex_;
};

class DxfInsert : public DxfEntity {
 public:
  void SetX(double x) override { insertion_.x = x; }
  void SetY(double y) override { insertion_.y = y; }
  void SetValue41(double v) override { xScale_ = Scale(v); }
  void SetValue42(double v) override { yScale_ = Scale(v); }
  void SetValue44(double v) override { columnSpacing_ = v; }
  void SetValue45(double v) override { rowSpacing_ = v; }
  void SetValue50(double degrees) override;
  void SetFlags70(int count) override { columns_ = count; }
  void SetValue71(int count) override { rows_ = count; }
  bool DrawnInOwnPlane() const override { return true; }
  Point GetPoint() const override { return insertion_; }
  // Places the block of its name at every position of its column and row
  // array; the array's offsets are turned with the insert but not scaled.
  void CreateElement(DxfBuild& build) const override;
  // Read directly, it may place a block defined further on.
  bool WaitsForLaterBlocks(const DxfBuild& build) const override { return build.FindBlock(blockName_) == nullptr; }

  void SetBlockName(const std::string& name) { blockName_ = name; }
  const std::string& BlockName() const { return blockName_; }
  // The copies of its block it places: its columns and rows, one along an
  // axis whose spacing is 0 (the copies there would coincide).
  std::int64_t Copies() const;
  // The entities it would make: its copies times what its block holds,
  // the inserts in the block counted the same way (a polyline as many as
  // its vertices); at most the largest count.
  std::int64_t EntitiesMade(const DxfBuild& build) const;

 private:
  static double Scale(double v);
  Point insertion_{0.0, 0.0};
  std::string blockName_;
  double xScale_ = 1.0;
  double yScale_ = 1.0;
  double cosine_ = 1.0;
  double sine_ = 0.0;
  int columns_ = 1;
  int rows_ = 1;
  double columnSpacing_ = 0.0;
  double rowSpacing_ = 0.0;
};

}  // namespace korv
