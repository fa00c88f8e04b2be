#pragma once
// The DXF entity kinds that draw: each class holds what its group codes
// give and makes its elements, in a block through the insert transforms
// and read directly in the drawing's own frame (dxf_entity.h). The kinds
// are made by their names through the table in dxf_entity_codes.cpp.
#include <string>
#include <vector>

#include "common/model/tolerances.h"
#include "design/exchange/dxf_entity.h"
#include "design/exchange/dxf_shapes.h"

namespace korv {

// POLYLINE flag of a 3D polyline, whose vertices are points of the drawing.
inline constexpr int kDxf3dPolylineFlag = 8;

// The classes with one point from codes 10 and 20.
class DxfPointEntity : public DxfEntity {
 public:
  void SetX(double x) override { point_.x = x; }
  void SetY(double y) override { point_.y = y; }
  Point GetPoint() const override { return point_; }

 protected:
  Point point_{0.0, 0.0};
};

class DxfPoint : public DxfPointEntity {
 public:
  bool ChecksHeights() const override { return true; }
  void CreateElement(DxfBuild& build) const override;
};

class DxfLine : public DxfPointEntity {
 public:
  void SetX2(double x) override { end_.x = x; }
  void SetY2(double y) override { end_.y = y; }
  bool ChecksHeights() const override { return true; }
  // Between its two ends: laid flat when a hair off the plane.
  DxfFlatness Flatness() const override { return Heights().Flatness(); }
  DxfHeights Heights() const override;
  DxfLeftOutReason OffPlaneReason() const override { return DxfLeftOutReason::ThreeDLine; }
  Point GetPoint2() const override { return end_; }
  void CreateElement(DxfBuild& build) const override;

 private:
  Point end_{0.0, 0.0};
};

// Circles and arcs lie in their own plane: seen from below (extrusion 0,
// 0, -1) their centre is mirrored in x and an arc runs the other way.
class DxfCircle : public DxfPointEntity {
 public:
  void SetValue40(double r) override { radius_ = r; }
  bool ChecksHeights() const override { return true; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;
  // Read directly, a negative radius is out of range.
  void CreateDirect(DxfDirectBuild& direct) const override;

 protected:
  double radius_ = 0.0;
};

class DxfArc : public DxfCircle {
 public:
  void SetValue50(double degrees) override { start_ = degrees; }
  void SetValue51(double degrees) override { end_ = degrees; }
  void CreateElement(DxfBuild& build) const override;
  // Read directly, only a radius below the tolerance leaves it out; its
  // ends are not held to the drawing's range.
  void CreateDirect(DxfDirectBuild& direct) const override;

 private:
  double start_ = 0.0;
  double end_ = 0.0;
};

class DxfEllipse : public DxfPointEntity {
 public:
  void SetX2(double x) override { vector_.x = x; }
  void SetY2(double y) override { vector_.y = y; }
  void SetValue40(double ratio) override { ratio_ = ratio; }
  void SetValue41(double t) override { start_ = t; }
  void SetValue42(double t) override { end_ = t; }
  Point GetPoint2() const override { return vector_; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;

 private:
  Point vector_{0.0, 0.0};
  double ratio_ = 0.0;
  double start_ = 0.0;
  double end_ = TWO_PI;
};

// A TEXT. In a block it keeps its text and height as the file gives them
// and turns with the inserts; read directly its paragraph marks become
// line breaks and it is drawn half as high again as the file says.
class DxfText : public DxfPointEntity {
 public:
  void SetText(const std::string& text) override { text_ = text; }
  void SetValue40(double h) override {
    height_ = h;
    heightGiven_ = true;
  }
  void SetValue50(double degrees) override { rotation_ = degrees; }
  bool ChecksHeights() const override { return true; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;
  void CreateDirect(DxfDirectBuild& direct) const override;
  // Its text too (code 1; an MTEXT's further chunks, code 3, are not read).
  bool UsesValueOf(int code) const override { return code == kDxfTextCode || DxfPointEntity::UsesValueOf(code); }

 protected:
  // Read directly: the text with its paragraph marks as line breaks, and
  // the height drawn.
  std::string DirectText() const;
  double DirectHeight() const;

  std::string text_;
  double height_ = 10.0;
  bool heightGiven_ = false;
  double rotation_ = 0.0;
};

// An MTEXT, read directly only (blocks count it as left out): its text at
// its insertion point, unturned.
class DxfMText : public DxfText {
 public:
  void CreateElement(DxfBuild&) const override {}
  void CreateDirect(DxfDirectBuild& direct) const override;
};

// A POLYLINE read directly, from its header to its SEQEND: its header's
// values and the vertices that draw.
struct DxfDirectPolyline {
  bool open = false;
  bool closed = false;
  bool dropped = false;
  bool refused = false;
  bool paperSpace = false;
  bool notInPlane = false;  // drawn in a plane other than the drawing's
  // A 3D polyline's drawn vertices with their heights.
  DxfHeights heights;
  int flags = 0;
  int zSign = 1;
  std::vector<DxfPolyVertex> vertices;  // spline frame vertices left out
};

// Makes the elements of the polyline read directly, or counts it as left
// out, and closes it.
void FinishDxfDirectPolyline(DxfBuild& build, DxfDirectPolyline& polyline);

// A POLYLINE: in a block the container of its vertices; read directly its
// header, which the vertices after it join.
class DxfPolyline : public DxfContainer {
 public:
  void SetFlags70(int flags) override { flags_ = flags; }
  // A 3D polyline's vertices are points of the drawing.
  bool DrawnInOwnPlane() const override { return (flags_ & kDxf3dPolylineFlag) == 0; }
  // The segments between its vertices, spline frame vertices left out, and
  // the closing one when the polyline is closed.
  void CreateElement(DxfBuild& build) const override;
  // Opens the polyline its vertices join; it is judged and made at its
  // end (FinishDxfDirectPolyline).
  void CreateDirect(DxfDirectBuild& direct) const override;
  int ZSign() const { return Extrusion().ZSign(); }
  // Its drawn vertices with their heights (a 2D polyline's lie in its own
  // plane: none).
  DxfHeights Heights() const override;

 private:
  int flags_ = 0;
};

class DxfVertex : public DxfPointEntity {
 public:
  void SetValue42(double b) override {
    bulge_ = b;
    hasBulge_ = 1;
  }
  void SetFlags70(int flags) override { flags_ = flags; }
  // A vertex goes with its polyline.
  void SetPaperSpace() override {}
  bool ChecksHeights() const override { return true; }
  int IsVertex() const override { return 1; }
  int HasBulge() const override { return hasBulge_; }
  double GetBulge() const override { return bulge_; }
  int IsSplineFrameVertex() const override { return (flags_ & 16) != 0 ? 1 : 0; }
  // The segment to the next vertex of its polyline (spline frame vertices
  // skipped), when there is one.
  void CreateElement(DxfBuild& build) const override;
  // Joins the polyline being read; outside one it is counted as left out.
  void CreateDirect(DxfDirectBuild& direct) const override;

 private:
  double bulge_ = 0.0;
  int hasBulge_ = 0;
  int flags_ = 0;
};

// A light-weight polyline (LWPOLYLINE).
class DxfLwPolyline : public DxfEntity {
 public:
  void SetX(double x) override { vertices_.push_back({{x, 0.0}, 0.0}); }
  void SetY(double y) override {
    if (!vertices_.empty()) vertices_.back().point.y = y;
  }
  void SetValue42(double b) override {
    if (!vertices_.empty()) vertices_.back().bulge = b;
  }
  void SetFlags70(int flags) override { flags_ = flags; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;

 private:
  std::vector<DxfPolyVertex> vertices_;
  int flags_ = 0;
};

}  // namespace korv
