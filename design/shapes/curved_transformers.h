// The transformers with a circle on top: circle to rectangle (its bottom
// possibly inclined), circle to slot and semi-circle to rectangle. Each
// surface is cut into thin triangles between stations of the top circle
// and the bottom outline, laid flat one after the other.
#pragma once

#include <array>
#include <vector>

#include "design/shapes/shape_parameters.h"
#include "design/shapes/transformer_strip.h"

namespace korv {

// The circle-to-rectangle development of one validated work copy; the
// semi-circle development derives from it and develops its own surface.
class CircleToRectangleDevelopment {
 public:
  CircleToRectangleDevelopment(const TransformerParameters& work, const TransformerRun& run);
  virtual ~CircleToRectangleDevelopment() = default;
  // Lays the pieces out; `laid` (when given) receives every generator. 1.
  virtual int Develop(std::vector<LaidGenerator>* laid = nullptr);

 protected:
  TransformerRun run_;
  double bottomX_ = 0, bottomY_ = 0, height_ = 0, topDiameter_ = 0;
  double offsetX_ = 0, minusOffsetY_ = 0, topRadius_ = 0, bendRadius_ = 0;
  int seamAngle_ = 0;
  int pieces_ = 1;
  bool sideCut_ = false;
  double inclined_ = 0;  // |inclined angle|, degrees
};

class SemiCircleToRectangleDevelopment : public CircleToRectangleDevelopment {
 public:
  SemiCircleToRectangleDevelopment(const TransformerParameters& work, const TransformerRun& run);
  int Develop(std::vector<LaidGenerator>* laid = nullptr) override;

 private:
  double bottomDiameter_ = 0, bottomRadius_ = 0;
  double bottomRadiusPlusOffsetX_ = 0, bottomRadiusMinusOffsetY_ = 0;
  double bottomSide_ = 0, halfBottomSide_ = 0;  // with the bend allowance
  TransformerParameters work_;
};

struct CircleToSlotDevelopment {
  TransformerRun run;
  int seamAngle = 0;
  int pieces = 1;
  double height = 0;
  double bottomDiameter = 0;  // the slot's width
  double topDiameter = 0;
  double bottomX = 0;  // the slot's length
  bool sideCut = false;
};
CircleToSlotDevelopment MakeCircleToSlot(const TransformerParameters& work, const TransformerRun& run);
int DevelopCircleToSlot(const CircleToSlotDevelopment& development, std::vector<LaidGenerator>* laid = nullptr);

// The four corner circles of the circle-to-rectangle's bottom (c0 at
// (X, 0), c1 at (X, Y), c2 at (0, Y), c3 at (0, 0)), turned with the
// incline about the side x = X, and the top circle.
struct CornerCircles {
  std::array<Circle3D, 4> corners;
  Frame3D incline;
  bool inclined = false;
  Point3D pivot;
};
struct TopStation {
  Point3D top;
  Point3D first;   // at a boundary: the point at the angle on the pair's first corner
  Point3D second;  // the point at the angle on the corner the quadrant is fanned around
  Point3D middle;  // at a boundary: between first and second
  bool boundary = false;
};
// The station of the top circle at theta (radians from the side x = X).
TopStation TopCircleStation(const CornerCircles& corners, const Circle3D& top, double theta);

// A triangle with sides a and b over the base c split at the foot of its
// altitude: the base's parts from a's end and from b's end, and the
// altitude (the middle of the base when a part would be negative).
struct AltitudeFoot {
  double fromA = 0;
  double fromB = 0;
  double altitude = 0;
};
AltitudeFoot SplitAtAltitudeFoot(double a, double b, double c);

// The development of a work copy by its variant; 1.
int DevelopCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                             std::vector<LaidGenerator>* laid = nullptr);
int DevelopCircleToSlot(const TransformerParameters& work, const TransformerRun& run,
                        std::vector<LaidGenerator>* laid = nullptr);
int DevelopSemiCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                                 std::vector<LaidGenerator>* laid = nullptr);

}  // namespace korv
