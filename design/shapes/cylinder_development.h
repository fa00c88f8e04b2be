// Flat patterns of the right cylinder (plane or cylindrical end cuts) and
// of the oblique cylinder (elliptic section cut by two inclined planes).
// Each becomes one closed profile, drawn and selected.
#pragma once

#include "common/model/design_database.h"
#include "design/shapes/profile_builder.h"
#include "design/shapes/shape_parameters.h"

namespace korv {

struct RightCylinderWork {
  int result = 0;
  double circumference = 0;
  double effectiveDiameter = 0;
  double riseL = 0;
  double riseR = 0;
  double startAngleL = 0;  // degrees
  double startAngleR = 0;
  double sweep = 360;      // (0, 360]
  double shift = 0;
  double baseLength = 0;
  double dimC = 0;
  double dimC2 = 0;
  DrawSink* dc = nullptr;
  DesignDatabase* design = nullptr;
  double originX = 0;
  double originY = 0;
  Point leftEndPoint{};
};

struct ObliqueCylinderWork {
  double a = 0;        // half the Y diameter (the tilt's axis)
  double b = 0;        // half the X diameter
  double length = 0;
  double angleA = 90;  // between each end plane and the axis, degrees
  double angleA2 = 90;
  double seam = 0;
  double eA = 0;
  double eB = 0;
  double offsetB = 0;
  double offsetA = 0;
  DrawSink* dc = nullptr;
  DesignDatabase* design = nullptr;
  double originX = 0;
  double originY = 0;
};

// The axial offset of a right-cylinder end at station angle theta (never
// above 0), by the end's contour.
double PlaneCutOffset(double rise, double thetaDegrees);
double CylinderCutOffset(double connectingDiameter, double radius, double offset, double angleDegrees,
                         double thetaDegrees);
// Offset of the left (right == false) or right end of a right cylinder.
double RightCylinderEndOffset(const RightCylinderParameters& p, const RightCylinderWork& w, bool right,
                              double thetaDegrees);

// The true perimeter of the ellipse with semi-axes a and b.
double EllipsePerimeter(double a, double b);

int DevelopRightCylinder(DrawSink* dc, DesignDatabase& design, double x, double y);
// Develops the cylinder of `parameters` (the dialog's record, or a lobster
// piece's); 0 when its check fails.
int DevelopRightCylinderProfile(RightCylinderWork& work, const RightCylinderParameters& parameters,
                                const DevelopmentOptions& options);

int DevelopObliqueCylinder(DrawSink* dc, DesignDatabase& design, double x, double y);
// Fills the layout values of a work record from a, b, length, the angles
// and the seam.
void PrepareObliqueCylinderWork(ObliqueCylinderWork& work);
int DevelopObliqueCylinderProfile(ObliqueCylinderWork& work, const DevelopmentOptions& options);

}  // namespace korv
