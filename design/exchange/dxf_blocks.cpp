#include "design/exchange/dxf_blocks.h"

#include <cmath>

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
  for (LeftOut& entry : leftOut_) {
    if (entry.kind == added.kind && entry.reason == added.reason && entry.layer == added.layer) {
      ++entry.count;
      return;
    }
  }
  leftOut_.push_back(added);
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
  const int columns = columns_ > 1 ? columns_ : 1;
  const int rows = rows_ > 1 ? rows_ : 1;
  // With a spacing of 0 the copies along that axis would coincide: one is
  // placed.
  const int usedColumns = columnSpacing_ != 0.0 ? columns : 1;
  const int usedRows = rowSpacing_ != 0.0 ? rows : 1;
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
}

}  // namespace korv
