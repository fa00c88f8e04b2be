// Orientation frames and circles in space, for the developments whose
// outlines lie on turned planes: points turned about Z, then Y, then X,
// and true 3D distances.
#pragma once

namespace korv {

struct Point3D {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Rotation angles (radians) about X, Y and Z with their sines and cosines;
// the rotations read only the sines and cosines.
struct Frame3D {
  double angleX = 0;
  double angleY = 0;
  double angleZ = 0;
  double sinX = 0;
  double cosX = 1;
  double sinY = 0;
  double cosY = 1;
  double sinZ = 0;
  double cosZ = 1;
};

struct Circle3D {
  double x = 0;
  double y = 0;
  double z = 0;
  Frame3D frame;
  double radius = 0;
};

// A frame with the sines and cosines of its angles filled in.
Frame3D MakeFrame3D(double angleX, double angleY, double angleZ);

double Distance3D(const Point3D& a, const Point3D& b);
Point3D RotatePoint(const Point3D& point, const Frame3D& frame);
// Turns the point about the centre in place and returns it.
Point3D RotatePointAboutCentre(Point3D& point, const Frame3D& frame, const Point3D& centre);
Point3D CirclePoint3D(const Circle3D& circle, double angle);

}  // namespace korv
