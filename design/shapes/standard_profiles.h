// The standard closed profiles built from a few numbers: rectangle, slot,
// circle, ring segment, the flat pattern of a cone frustum, and the
// ellipse approximated by circular arcs, which also serves the DXF import.
#pragma once

#include <cstdint>
#include <string>

#include "common/model/design_database.h"
#include "design/shapes/shape_parameters.h"

namespace korv {

// The datum flags of [StandardMacros]: 0 bottom-left corner / first circle
// centre, 1 the rectangle's / slot's centre.
bool RectangleCentreDatum();
bool SlotCentreDatum();
void SetRectangleCentreDatum(bool centre);
void SetSlotCentreDatum(bool centre);

Element* BuildRectangleProfile(DesignDatabase& design, double x, double y);
Element* BuildSlotProfile(DesignDatabase& design, double x, double y);
// A radius within 0.0005 of 0 takes half the ellipse's primary size.
Element* BuildCircleProfile(DesignDatabase& design, double x, double y, double radius);
Element* BuildSegmentProfile(DesignDatabase& design, double x, double y);
// Writes the frustum's radii and angle into the segment's numbers and
// builds one piece.
Element* BuildConeDevelopmentProfile(DesignDatabase& design, double x, double y);
// Null in elements-only mode (the arcs stay loose).
Element* BuildEllipseProfile(DesignDatabase& design, double x, double y);

// The ellipse's segment count for primary and secondary sizes.
int EllipseSegmentCount(double primary, double secondary);
double EllipseStepSize(double major, double minor, double delta);

// The DXF import's ellipse: centre, major-axis direction, parameters
// (radians) and the two semi-axes.
struct DxfEllipseRecord {
  std::uint8_t partial = 0;
  double centreX = 0;
  double centreY = 0;
  double majorX = 1;
  double majorY = 0;
  double startParameter = 0;
  double endParameter = 0;
  double majorLength = 0;  // semi-axis along the major direction
  double minorLength = 0;  // semi-axis across it
};

// Builds the ellipse as loose arcs with the builder's own numbers kept.
// 0 when either argument is missing, else 1.
int AddDxfEllipse(DesignDatabase* design, const DxfEllipseRecord* record);

// Controls of the standard profile dialogs (STDRECT, STDOVAL, STDSEGMENT,
// STDCONE, STDELLIPSE) that the checks name and the dialogs fill. The
// rectangle's and slot's left-datum button has the number of the segment's
// radius-ends box.
inline constexpr int kStandardFirstField = 103;
inline constexpr int kStandardSecondField = 122;
inline constexpr int kStandardCornerField = 105;
inline constexpr int kStandardAngleField = 159;
inline constexpr int kStandardLeftDatum = 246;
inline constexpr int kStandardRadiusEndsBox = 246;
inline constexpr int kStandardCentreDatum = 247;
inline constexpr int kStandardConeSmallField = 184;
inline constexpr int kStandardConeLargeField = 187;
inline constexpr int kStandardConePiecesField = 177;

// The dialogs' checks on their numbers: the message of the first failure,
// empty when they pass.
struct StandardCheck {
  std::string message;  // empty: passed
  int field = 0;        // control that receives the focus
};
StandardCheck CheckRectangleValues(double length, double height, double cornerRadius);
StandardCheck CheckSlotValues(double distance, double width);
StandardCheck CheckConeValues(double small, double large, double height, int pieces);
StandardCheck CheckSegmentValues(double outerDiameter, double innerDiameter, double angle, bool radiusEnds);

}  // namespace korv
