#include "design/exchange/dxf_transform.h"

#include <cmath>

namespace korv {

void DxfTransformStack::PushInsertFrame(const DxfInsertFrame& f) {
  // The frame's own map: p -> R (S (p - base)) + insertion.
  Affine m;
  m.a = f.cosine * f.xScale;
  m.b = -f.sine * f.yScale;
  m.c = f.sine * f.xScale;
  m.d = f.cosine * f.yScale;
  m.tx = f.insertion.x - (m.a * f.base.x + m.b * f.base.y);
  m.ty = f.insertion.y - (m.c * f.base.x + m.d * f.base.y);
  m.length = std::fabs(f.xScale);
  if (f.mirrorX) {
    m.a = -m.a;
    m.b = -m.b;
    m.tx = -m.tx;
  }
  if (composed_.empty() && !scaled_) {
    composed_.push_back(m);
    return;
  }
  // The outer frames, and the unit's scale, act after this one.
  const Affine& o = Top();
  Affine r;
  r.a = o.a * m.a + o.b * m.c;
  r.b = o.a * m.b + o.b * m.d;
  r.c = o.c * m.a + o.d * m.c;
  r.d = o.c * m.b + o.d * m.d;
  r.tx = o.a * m.tx + o.b * m.ty + o.tx;
  r.ty = o.c * m.tx + o.d * m.ty + o.ty;
  r.length = o.length * m.length;
  composed_.push_back(r);
}

void DxfTransformStack::SetUnitScale(double millimetresPerUnit) {
  unit_ = Affine{};
  unit_.a = unit_.d = unit_.length = millimetresPerUnit;
  scaled_ = millimetresPerUnit != 1.0;
}

void DxfTransformStack::PopInsertFrame() {
  if (!composed_.empty()) composed_.pop_back();
}

Point DxfTransformStack::TransformPoint(const Point& p) const {
  if (Identity()) return p;
  const Affine& m = Top();
  return {m.a * p.x + m.b * p.y + m.tx, m.c * p.x + m.d * p.y + m.ty};
}

Point DxfTransformStack::TransformVector(const Point& v) const {
  if (Identity()) return v;
  const Affine& m = Top();
  return {m.a * v.x + m.b * v.y, m.c * v.x + m.d * v.y};
}

double DxfTransformStack::TransformLength(double length) const {
  return Identity() ? length : length * Top().length;
}

bool DxfTransformStack::Mirrored() const {
  const Affine& m = Top();
  return m.a * m.d - m.b * m.c < 0.0;
}

}  // namespace korv
