#include "design/exchange/dxf_blocks.h"

#include <cmath>
#include <limits>

#include "common/geom/numeric.h"
#include "common/model/tolerances.h"

namespace korv {

const DxfBlock* DxfRoot::FindBlock(const std::string& name) const {
  const auto found = byName_.find(name);
  return found != byName_.end() ? found->second : nullptr;
}

void DxfRoot::IndexBlock(const DxfBlock& block) { byName_.emplace(block.Name(), &block); }

void DxfBlock::AddLeftOut(const std::string& kind, int layer) {
  AddLeftOut(LeftOut{kind, DxfLeftOutReason::PaperSpace, layer, 1});
}

void DxfBlock::AddLeftOut(DxfLeftOutReason reason, int layer) { AddLeftOut(LeftOut{std::string(), reason, layer, 1}); }

void DxfBlock::AddLeftOut(const LeftOut& added) {
  // The kind comes last: a name may hold any character.
  const std::string key = std::to_string(static_cast<int>(added.reason)) + ' ' + std::to_string(added.layer) + ' ' +
                          added.kind;
  const auto [at, isNew] = leftOutIndex_.try_emplace(key, leftOut_.size());
  if (isNew) {
    leftOut_.push_back(added);
  } else {
    ++leftOut_[at->second].count;
  }
}

void DxfBlock::CreateElement(DxfBuild& build) const {
  CreateChildren(build);
  for (const LeftOut& entry : leftOut_) {
    // Each entry is work at every expansion, like an entity.
    build.CountVisit();
    if (!build.LayerImported(entry.layer)) continue;
    if (entry.kind.empty()) {
      build.LeftOut().Add(entry.reason, entry.count);
    } else {
      build.LeftOut().AddKind(entry.kind, entry.count);
    }
  }
}

double DxfInsert::Scale(double v) { return std::fabs(v) < kCoincidenceTolerance || !std::isfinite(v) ? 1.0 : v; }

void DxfInsert::SetValue50(double degrees) {
  if (!std::isfinite(degrees)) return;
  const double a = DegreesToRadians(degrees);
  cosine_ = std::cos(a);
  sine_ = std::sin(a);
}

std::int64_t DxfInsert::Copies() const {
  const int columns = columns_ > 1 && columnSpacing_ != 0.0 ? columns_ : 1;
  const int rows = rows_ > 1 && rowSpacing_ != 0.0 ? rows_ : 1;
  return static_cast<std::int64_t>(columns) * rows;
}

namespace {

std::int64_t Sum(std::int64_t a, std::int64_t b) {
  return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max() : a + b;
}

std::int64_t Product(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > std::numeric_limits<std::int64_t>::max() / b ? std::numeric_limits<std::int64_t>::max() : a * b;
}

// The entities the blocks of a file make when inserted, each block counted
// once however often it is inserted.
class EntityTally {
 public:
  explicit EntityTally(const DxfBuild& build) : build_(build) {}

  std::int64_t OfInsert(const DxfInsert& insert, int depth) {
    const DxfBlock* block = build_.FindBlock(insert.BlockName());
    if (block == nullptr || depth >= kMaxDxfInsertDepth) return 0;
    return Product(insert.Copies(), OfBlock(*block, depth + 1));
  }

 private:
  std::int64_t OfBlock(const DxfBlock& block, int depth) {
    const auto known = counted_.find(&block);
    if (known != counted_.end()) return known->second;
    // A block that inserts itself adds nothing more where it does.
    counted_[&block] = 0;
    std::int64_t count = 0;
    for (const DxfEntity* e = block.First(); e != nullptr; e = e->Next()) count = Sum(count, Of(*e, depth));
    counted_[&block] = count;
    return count;
  }
  std::int64_t Of(const DxfEntity& e, int depth) {
    if (const auto* insert = dynamic_cast<const DxfInsert*>(&e)) return OfInsert(*insert, depth);
    if (const auto* polyline = dynamic_cast<const DxfContainer*>(&e)) {
      std::int64_t vertices = 0;
      for (const DxfEntity* v = polyline->First(); v != nullptr; v = v->Next()) ++vertices;
      return vertices;
    }
    return 1;
  }

  const DxfBuild& build_;
  std::unordered_map<const DxfBlock*, std::int64_t> counted_;
};

}  // namespace

std::int64_t DxfInsert::EntitiesMade(const DxfBuild& build) const { return EntityTally(build).OfInsert(*this, 0); }

void DxfInsert::CreateElement(DxfBuild& build) const {
  const DxfBlock* block = build.FindBlock(blockName_);
  if (block == nullptr) {
    build.CountLeftOut(Layer(), DxfLeftOutReason::MissingBlock);
    return;
  }
  if (block->Refused()) {
    build.CountLeftOut(Layer(), DxfLeftOutReason::OutOfRange);
    return;
  }
  // With a spacing of 0 the copies along that axis would coincide: one is
  // placed.
  const int usedColumns = columns_ > 1 && columnSpacing_ != 0.0 ? columns_ : 1;
  const int usedRows = rows_ > 1 && rowSpacing_ != 0.0 ? rows_ : 1;
  // An insert of the drawing itself, not of a block: when the import
  // grows too big while it expands, it is the one named.
  const bool outermost = build.Transforms().Depth() == 0;
  DxfInsertFrame frame;
  frame.base = block->GetPoint();
  frame.xScale = xScale_;
  frame.yScale = yScale_;
  frame.cosine = cosine_;
  frame.sine = sine_;
  frame.mirrorX = Extrusion().ZSign() < 0;
  for (int row = 0; row < usedRows && !build.TooBig(); ++row) {
    for (int column = 0; column < usedColumns && !build.TooBig(); ++column) {
      const double dx = column * columnSpacing_;
      const double dy = row * rowSpacing_;
      frame.insertion = {insertion_.x + dx * cosine_ - dy * sine_, insertion_.y + dx * sine_ + dy * cosine_};
      build.ExpandBlock(*block, frame);
    }
  }
  if (outermost) build.EndOutermostInsert(*this);
}

}  // namespace korv
