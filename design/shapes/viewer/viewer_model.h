// What the 3D viewer does to its model besides drawing it: the shape's
// model and title by the viewer's shape index, rotations, the depth order
// of the facets, their shades and the box the first drawing fits.
#pragma once

#include <string>

#include "common/model/tolerances.h"
#include "design/shapes/wire_model.h"

namespace korv {

// The drawing styles.
enum ViewerStyle : int { kStyleNormal = 0, kStyleHiddenLine = 1, kStyleSolid = 2, kStyleShading = 3 };
inline constexpr int kViewerStyleCount = 4;

// The angle the shading rule uses where a quotient has a zero denominator.
inline constexpr float kViewAngle = static_cast<float>(PI) / 4;

// Fills the model from the shape dialog's record of the shape (sizes as
// typed) and returns the viewer's title.
std::string BuildViewerModel(int shapeIndex, const ShapeLibraryState& state, ShapeWireModel& model);

void ClearDepthOrder(ShapeWireModel& model);
// Inserts before the first entry whose depth is greater: ascending, equal
// depths in insertion order.
void InsertDepthOrder(ShapeWireModel& model, int facet, float depth);
int ShadeLevel(const WireFacet& facet);
// Centroids (of the distinct points), depth order and shade colours.
void PrepareModel(ShapeWireModel& model);
// Turns every point about X, then Y, then Z (degrees).
void RotateModel(ShapeWireModel& model, float angleX, float angleY, float angleZ);

struct ModelBounds {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// The box of all points (each widened by half a unit, truncated), made
// symmetric about the origin: (-Mx, -My, Mx, My) with My at least Mx.
ModelBounds ComputeModelBounds(const ShapeWireModel& model);

}  // namespace korv
