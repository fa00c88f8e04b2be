/*
 * Works out the trigonometry of a frame once and reuses it for many points. RotatePoint does the
 * turning about the origin, and the centre and circle functions add the shift around it.
 */
#include "design/shapes/frame3d.h"

#include <cmath>

namespace korv {

Frame3D MakeFrame3D(double angleX, double angleY, double angleZ) {
  return {angleX,           angleY,           angleZ,           std::sin(angleX), std::cos(angleX),
          std::sin(angleY), std::cos(angleY), std::sin(angleZ), std::cos(angleZ)};
}

double Distance3D(const Point3D& a, const Point3D& b) {
  double planar = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  return std::sqrt(planar * planar + (b.z - a.z) * (b.z - a.z));
}

Point3D RotatePoint(const Point3D& p, const Frame3D& f) {
  double x1 = p.x * f.cosZ - p.y * f.sinZ;
  double y1 = p.x * f.sinZ + p.y * f.cosZ;
  // A positive angleY turns +x towards +z: at 90 degrees (1, 0, 0) becomes (0, 0, 1). The order of
  // the three turns matters, since rotations do not commute.
  double x2 = x1 * f.cosY - p.z * f.sinY;
  double z1 = x1 * f.sinY + p.z * f.cosY;
  double y2 = y1 * f.cosX - z1 * f.sinX;
  double z2 = y1 * f.sinX + z1 * f.cosX;
  return {x2, y2, z2};
}

Point3D RotatePointAboutCentre(Point3D& point, const Frame3D& frame, const Point3D& centre) {
  Point3D offset{point.x - centre.x, point.y - centre.y, point.z - centre.z};
  Point3D turned = RotatePoint(offset, frame);
  point = {turned.x + centre.x, turned.y + centre.y, turned.z + centre.z};
  return point;
}

Point3D CirclePoint3D(const Circle3D& circle, double angle) {
  // The circle starts flat in its own XY plane, with the angle counted from local +x before the
  // frame tilts it.
  Point3D local{circle.radius * std::cos(angle), circle.radius * std::sin(angle), 0};
  Point3D turned = RotatePoint(local, circle.frame);
  return {turned.x + circle.x, turned.y + circle.y, turned.z + circle.z};
}

}  // namespace korv
