/*
 * Fills the viewer's wire model from the recorded shape parameters and derives what drawing needs
 * from it. BuildViewerModel picks the builder and the title; PrepareModel then computes each
 * facet's centroid, its place in the depth order and its grey shade. RotateModel changes the
 * points in place and leaves those derived values stale, so PrepareModel must run again after it.
 * ComputeModelBounds reads the points alone and can be called without that preparation.
 */
#include "design/shapes/viewer/viewer_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korv {

std::string BuildViewerModel(int shapeIndex, const ShapeLibraryState& s, ShapeWireModel& model) {
  // Cleared before the choice, so an unknown shape, transformer variant or lobster method returns
  // a title with an empty model.
  ClearModel(model);
  std::string title = " 3D Viewer - ";
  switch (shapeIndex) {
    case kViewerRightCylinder:
      BuildRightCylinderModel(s.rightCylinder, model);
      return title + "Right Cylinder";
    case kViewerObliqueCylinder:
      BuildObliqueCylinderModel(s.obliqueCylinder, model);
      return title + "Oblique Cylinder";
    case kViewerRightCone:
      BuildRightConeModel(s.rightCone, model);
      return title + "Right Cone";
    case kViewerObliqueCone:
      BuildObliqueConeModel(s.obliqueCone, model);
      return title + "Oblique Cone";
    case kViewerTransformer: {
      title += "Transformer : ";
      const TransformerParameters& t = s.transformer;
      switch (GetTransformerVariant(t)) {
        case 1:
          BuildRectangleTransformerModel(t, model);
          return title + "Rectangle to Rectangle";
        case 2:
          // Both circle to rectangle forms share one variant and one title; a nonzero inclination
          // selects the other builder.
          if (t.inclinedAngle != 0) {
            BuildInclinedCircleToRectangleModel(t, model);
          } else {
            BuildCircleToRectangleModel(t, model);
          }
          return title + "Circle to Rectangle";
        case 3:
          BuildCircleToSlotModel(t, model);
          return title + "Circle to Slot";
        case 4:
          BuildSemiCircleToRectangleModel(t, model);
          return title + "Semi-Circle to Rectangle";
        default:
          return title;
      }
    }
    case kViewerLobsterBack:
      title += "Lobster-Back bend : ";
      if (s.lobsterBack.method == kLobsterObliqueMethod) {
        BuildObliqueLobsterModel(s.lobsterBack, model);
        return title + "Oblique Cylinder";
      }
      if (s.lobsterBack.method == kLobsterRightMethod) {
        BuildRightLobsterModel(s.lobsterBack, model);
        return title + "Right Cylinder";
      }
      return title;
    default:
      return title + "Shape not found";
  }
}

void ClearDepthOrder(ShapeWireModel& model) { model.orderCount = 0; }

// The search compares with the centroids stored in the facets and not with depths kept in the
// list, so a facet's centroid must be set before it is inserted. With depths 2, 5, 5 in the list,
// a new 3 goes to position 1 and a new 5 to position 3. Once the list is full, further facets are
// dropped silently.
void InsertDepthOrder(ShapeWireModel& model, int facet, float depth) {
  if (model.orderCount >= model.capacity) return;
  int at = 0;
  while (at < model.orderCount && model.facets[model.depthOrder[at]].centroidZ <= depth) ++at;
  // Runs from the end downwards so that no entry is overwritten before it has been moved.
  for (int i = model.orderCount; i > at; --i) model.depthOrder[i] = model.depthOrder[i - 1];
  model.depthOrder[at] = facet;
  ++model.orderCount;
}

// Adds the cosines of three angles taken from quotients of the centroid's coordinates. Each cosine
// lies between 0 and 1, so the result stays within 0 to 192. A centroid at (1, 0, 0) gives 1 +
// 0.707 + 1 = 2.707, times 64 and truncated: 173.
int ShadeLevel(const WireFacet& f) {
  auto term = [](float numerator, float denominator) {
    float angle = denominator == 0 ? kViewAngle : std::atan(numerator / denominator);
    return std::cos(angle);
  };
  float sum = term(f.centroidY, f.centroidX) + term(f.centroidZ, f.centroidY) + term(f.centroidZ, f.centroidX);
  return static_cast<int>(64 * sum);
}

void PrepareModel(ShapeWireModel& model) {
  ClearDepthOrder(model);
  for (int i = 0; i < model.count; ++i) {
    WireFacet& f = model.facets[i];
    float x = 0, y = 0, z = 0;
    int n = 0;
    for (int j = 0; j < f.pointCount; ++j) {
      const WirePoint& p = f.points[j];
      // A point that recurs later in the facet counts once.
      bool recurs = false;
      // A closed outline A, B, C, A skips its first A and averages three points, so the closing
      // point does not pull the centroid towards it. The exact comparison still holds after turns,
      // since equal points go through the same arithmetic.
      for (int k = j + 1; k < f.pointCount; ++k) {
        recurs |= f.points[k].x == p.x && f.points[k].y == p.y && f.points[k].z == p.z;
      }
      if (recurs) continue;
      x += p.x;
      y += p.y;
      z += p.z;
      ++n;
    }
    // A facet without points keeps its former centroid and still enters the depth order.
    if (n > 0) {
      f.centroidX = x / n;
      f.centroidY = y / n;
      f.centroidZ = z / n;
    }
    InsertDepthOrder(model, i, f.centroidZ);
    unsigned g = static_cast<unsigned>(ShadeLevel(f)) & 255u;
    // The same level in all three colour bytes gives a grey: 135 becomes 0x878787.
    f.fillColour = g | (g << 8) | (g << 16);
  }
}

void RotateModel(ShapeWireModel& model, float angleX, float angleY, float angleZ) {
  const auto radians = [](float degrees) { return static_cast<float>(DegreesToRadians(degrees)); };
  float ax = radians(angleX), ay = radians(angleY), az = radians(angleZ);
  float cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
        sz = std::sin(az);
  for (int i = 0; i < model.count; ++i) {
    WireFacet& f = model.facets[i];
    for (int j = 0; j < f.pointCount; ++j) {
      WirePoint& p = f.points[j];
      // Each turn works on the result of the one before, so their order matters. Both new
      // coordinates are computed before either is stored, as each needs the two old values. A turn
      // of 90 degrees about X takes (0, 1, 0) to (0, 0, 1).
      float y = p.y * cx - p.z * sx, z = p.z * cx + p.y * sx;
      p.y = y;
      p.z = z;
      float x = p.x * cy - p.z * sy;
      z = p.z * cy + p.x * sy;
      p.x = x;
      p.z = z;
      x = p.x * cz - p.y * sz;
      y = p.y * cz + p.x * sz;
      p.x = x;
      p.y = y;
    }
  }
}

ModelBounds ComputeModelBounds(const ShapeWireModel& model) {
  // Without this return the starting values of 1e30 would reach the int casts below, which cannot
  // hold them.
  if (model.count == 0) return {};
  float loX = 1e30f, hiX = -1e30f, loY = 1e30f, hiY = -1e30f;
  for (int i = 0; i < model.count; ++i) {
    const WireFacet& f = model.facets[i];
    for (int j = 0; j < f.pointCount; ++j) {
      loX = std::min(loX, f.points[j].x - 0.5f);
      hiX = std::max(hiX, f.points[j].x + 0.5f);
      loY = std::min(loY, f.points[j].y - 0.5f);
      hiY = std::max(hiY, f.points[j].y + 0.5f);
    }
  }
  int xMin = static_cast<int>(loX), xMax = static_cast<int>(hiX);
  int yMin = static_cast<int>(loY), yMax = static_cast<int>(hiY);
  // With x from -10 to 20 and y from -5 to 5, mx is 20 and my is raised to 20, giving (-20, -20,
  // 20, 20). A tall model raises my alone; mx stays as it is.
  int mx = std::max(std::abs(xMin), std::abs(xMax));
  int my = std::max({std::abs(yMin), std::abs(yMax), mx});
  return {-mx, -my, mx, my};
}

}  // namespace korv
