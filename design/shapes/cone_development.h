// Flat patterns of the right cone (ends optionally cut by inclined planes)
// and of the oblique cone, laid out about the apex: the picked point is the
// apex of the pattern and every station lies at its true distance from it.
#pragma once

#include <vector>

#include "common/model/design_database.h"
#include "design/shapes/shape_parameters.h"

namespace korv {

struct ConeWork {
  double topStartAngle = 0;   // degrees
  double baseStartAngle = 0;
  bool right = false;
  double sector = 0;          // radians, right cones only
  double apexHeight = 0;      // from the large end's plane
  double baseDiameter = 0;
  double apexOffset = 0;      // horizontal, from the base centre
  double topHeight = 0;       // apex to the small end's plane; 0: full cone
  double topCut = 0;          // radians
  double baseCut = 0;
  double startAngle = 0;      // seam, degrees
  double sweep = 360;         // (0, 360]
  DrawSink* dc = nullptr;
  DesignDatabase* design = nullptr;
  double originX = 0;
  double originY = 0;
};

// The generator length from the apex to the edge point at station angle
// theta (degrees), before any cut: apex height, edge diameter, apex offset.
double ConeGeneratorLength(double apexHeight, double diameter, double offset, double thetaDegrees);

// One edge's stations as the development lays them out: the flat point and
// the station angle (degrees) of each.
struct ConeStation {
  Point point;
  double theta;
};
std::vector<ConeStation> SampleConeEdgeStations(const ConeWork& work, double apexHeight, double diameter,
                                                double offset, double cut, double start, double accuracy);

int DevelopRightCone(DrawSink* dc, DesignDatabase& design, double x, double y);
int DevelopObliqueCone(DrawSink* dc, DesignDatabase& design, double x, double y);
int DevelopConeProfile(ConeWork& work, const DevelopmentOptions& options);

}  // namespace korv
