#include "design/exchange/dxf_build.h"

#include <cmath>

#include "common/model/tolerances.h"
#include "design/exchange/dxf_blocks.h"

namespace korv {

int ExtrusionSign(double value) { return value > -1.0005 && value < -0.9995 ? -1 : 1; }

bool DxfExtrusion::InDrawingPlane() const {
  // A direction of no length says nothing: the drawing's plane.
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0.0) return true;
  return std::fabs(x) < kCoincidenceTolerance * length && std::fabs(y) < kCoincidenceTolerance * length;
}

bool DxfBuild::CheckBudget() {
  if (ElementsMade() >= elementBudget_ || MemoryUsed() >= elementBudget_ * static_cast<std::int64_t>(sizeof(Element))) {
    tooBig_ = true;
  }
  return tooBig_;
}

namespace {

std::string BlockNameForMessage(const DxfBlock& block) { return block.Name().empty() ? std::string("?") : block.Name(); }

}  // namespace

void DxfBuild::ExpandBlock(const DxfBlock& block, const DxfInsertFrame& frame) {
  CountVisit();
  if (tooBig_ || CheckBudget()) return;
  for (const DxfBlock* open : expanding_) {
    if (open != &block) continue;
    if (selfInserted_.empty()) selfInserted_ = BlockNameForMessage(block);
    return;
  }
  if (transforms_.Depth() >= kMaxDxfInsertDepth) {
    if (tooDeep_.empty()) tooDeep_ = BlockNameForMessage(block);
    return;
  }
  expanding_.push_back(&block);
  transforms_.PushInsertFrame(frame);
  block.CreateElement(*this);
  transforms_.PopInsertFrame();
  expanding_.pop_back();
}

const DxfBlock* DxfBuild::FindBlock(const std::string& name) const { return root_.FindBlock(name); }

void DxfBuild::EndOutermostInsert(const DxfInsert& insert) {
  if (!tooBig_ || !tooBigBlock_.empty()) return;
  tooBigBlock_ = insert.BlockName().empty() ? std::string("?") : insert.BlockName();
  tooBigEntities_ = insert.EntitiesMade(*this);
}

}  // namespace korv
