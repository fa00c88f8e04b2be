// The lobster-back bend: N short pieces turning a pipe through an angle on
// a centre-line radius, developed flat with the cylinder patterns and
// labelled with the number of pieces of each kind to cut.
#pragma once

#include "common/model/design_database.h"
#include "design/shapes/shape_parameters.h"

namespace korv {

struct LobsterBackWork {
  double r = 0;
  double throatRadius = 0;
  double bendAngle = 0;  // degrees
  int pieces = 1;
  double gap = 0;
  DrawSink* dc = nullptr;
  DesignDatabase* design = nullptr;
  double originX = 0;
  double originY = 0;
  double jointAngle = 0;  // radians
  double innerLength = 0;
  double outerLength = 0;
  double halfDifference = 0;
  double midLength = 0;
  double a = 0;
  double b = 0;
};

inline constexpr const char kObliqueLobsterLabel[] = " Oblique Cylinder for Lobster Back Bend, %d needed ";
inline constexpr const char kRightLobsterLabel[] = "Right Cylinder\n for\nLobster Back Bend\n%d needed";

int DevelopLobsterBack(DrawSink* dc, DesignDatabase& design, double x, double y);
void DevelopLobsterBackOblique(LobsterBackWork& work, int seamOption, const DevelopmentOptions& options);
void DevelopLobsterBackRight(LobsterBackWork& work, int seamOption, const DevelopmentOptions& options);

}  // namespace korv
