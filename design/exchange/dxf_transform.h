#pragma once
// The stack of insert transforms through which a block's objects reach the
// design: each INSERT that expands pushes a frame (the block's base point,
// the insertion point, the two scales and the rotation) and pops it when
// its block is made. Points and vectors go through every frame, innermost
// first (so circles, arcs and ellipses are made from the images of their
// half-diameters); text heights take the product of the x scales'
// magnitudes; a stack with an odd number of mirroring frames (a negative
// scale product) reverses the turning sense of arcs and ellipses. Below
// every frame lies the drawing's unit: a drawing whose header names its
// units other than millimetres is scaled to millimetres on the way out.
#include <vector>

#include "common/model/point.h"

namespace korv {

struct DxfInsertFrame {
  Point base{0.0, 0.0};
  Point insertion{0.0, 0.0};
  double xScale = 1.0;
  double yScale = 1.0;
  double cosine = 1.0;
  double sine = 0.0;
  // The INSERT is seen from below (extrusion 0, 0, -1): what it places in
  // its own plane is mirrored in x on the way to the drawing's.
  bool mirrorX = false;
};

class DxfTransformStack {
 public:
  void PushInsertFrame(const DxfInsertFrame& frame);
  void PopInsertFrame();
  int Depth() const { return static_cast<int>(composed_.size()); }
  // Millimetres per drawing unit, applied after every frame; set before
  // the first frame is pushed.
  void SetUnitScale(double millimetresPerUnit);

  Point TransformPoint(const Point& p) const;
  // The direction of a vector after the frames (no translation).
  Point TransformVector(const Point& v) const;
  double TransformLength(double length) const;
  // True when the frames together mirror.
  bool Mirrored() const;

 private:
  // The frames composed into one affine map: x' = a x + b y + tx,
  // y' = c x + d y + ty; `length` the product of the x scales' magnitudes.
  struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    double length = 1;
  };
  // The map of no frame: the unit's scale alone.
  const Affine& Top() const { return composed_.empty() ? unit_ : composed_.back(); }
  // No frame and millimetres: points stay exactly as read.
  bool Identity() const { return composed_.empty() && !scaled_; }
  Affine unit_;
  bool scaled_ = false;
  std::vector<Affine> composed_;
};

}  // namespace korv
