// The faceted 3D model of a developed shape that the 3D viewer shows: up
// to 360 four-cornered facets whose edges carry a visibility kind, and one
// builder per shape that fills it from the shape dialogs' current records
// (sizes as typed, single precision, centred on the shape).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "design/shapes/shape_parameters.h"

namespace korv {

inline constexpr int kWireModelCapacity = 360;
inline constexpr int kWirePointsPerFacet = 4;

// The kind of the edge from a point to the next point of its facet.
inline constexpr std::uint32_t kEdgeOutline = 1;   // a rim: end, cut, top or bottom outline
inline constexpr std::uint32_t kEdgeInternal = 2;  // between two facets of one curved surface
inline constexpr std::uint32_t kEdgeFold = 5;      // fold or bend line

struct WirePoint {
  float x = 0;
  float y = 0;
  float z = 0;
  std::uint32_t kind = kEdgeOutline;
};

struct WireFacet {
  std::int32_t pointCount = 0;
  std::array<WirePoint, kWirePointsPerFacet> points{};
  float centroidX = 0;
  float centroidY = 0;
  float centroidZ = 0;
  std::uint32_t spare[2] = {0, 0};
  std::uint32_t fillColour = 0;
};

struct ShapeWireModel {
  std::int32_t capacity = kWireModelCapacity;
  std::int32_t pointsPerFacet = kWirePointsPerFacet;
  std::int32_t count = 0;
  std::vector<WireFacet> facets = std::vector<WireFacet>(kWireModelCapacity);
  std::int32_t orderCount = 0;
  std::vector<std::int32_t> depthOrder = std::vector<std::int32_t>(kWireModelCapacity);
  float scale = 1.0f;
  std::uint32_t fitPending = 1;
};

// 1, or 0 when the model is full.
int AddFacet(ShapeWireModel& model, const WireFacet& facet);
void ClearModel(ShapeWireModel& model);

void BuildRightCylinderModel(const RightCylinderParameters& parameters, ShapeWireModel& model);
void BuildObliqueCylinderModel(const ObliqueCylinderParameters& parameters, ShapeWireModel& model);
void BuildRightConeModel(const RightConeParameters& parameters, ShapeWireModel& model);
void BuildObliqueConeModel(const ObliqueConeParameters& parameters, ShapeWireModel& model);
void BuildRectangleTransformerModel(const TransformerParameters& parameters, ShapeWireModel& model);
void BuildCircleToRectangleModel(const TransformerParameters& parameters, ShapeWireModel& model);
void BuildInclinedCircleToRectangleModel(const TransformerParameters& parameters, ShapeWireModel& model);
void BuildCircleToSlotModel(const TransformerParameters& parameters, ShapeWireModel& model);
void BuildSemiCircleToRectangleModel(const TransformerParameters& parameters, ShapeWireModel& model);
void BuildObliqueLobsterModel(const LobsterBackParameters& parameters, ShapeWireModel& model);
void BuildRightLobsterModel(const LobsterBackParameters& parameters, ShapeWireModel& model);

// The stations of a ring from the seam to the finish angle (whole
// degrees): 360 when they are equal; a span under 10 gives no facet.
int RingSpan(int seam, int finish);

}  // namespace korv
