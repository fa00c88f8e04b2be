#include "design/exchange/dxf_entities.h"

#include <cmath>
#include <utility>

#include "common/annot/texts.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/sane_length.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Texts read directly are drawn half as high again as the file states.
constexpr double kDxfTextHeightFactor = 1.5;

// POLYLINE flags of meshes, whose vertices are corners of faces, not a
// path.
constexpr int kPolygonMeshFlag = 16;
constexpr int kPolyfaceMeshFlag = 64;

}  // namespace

void DxfPoint::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  const Point p = build.Transforms().TransformPoint(point_);
  if (DrawingPointInRange(p)) {
    CreatePoint(build.Design(), p);
  } else {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
  }
}

// Line points are the drawing's own, whatever the line's extrusion.
void DxfLine::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  const Point s = build.Transforms().TransformPoint(point_);
  const Point e = build.Transforms().TransformPoint(end_);
  if (DrawingPointInRange(s) && DrawingPointInRange(e)) {
    CreateLineTwoPoints(build.Design(), s, e, 1);
  } else {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
  }
}

// Unequal scales make a circle or an arc of a block an ellipse or a part of
// one, made as the ELLIPSE entities are.
void DxfCircle::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  const EllipseImage image = ImageOfCircle(build.Transforms(), point_, radius_, Extrusion().ZSign());
  if (!image.IsCircle()) {
    AddEllipseImage(build, image, false, 0.0, TWO_PI);
    return;
  }
  const Point c = image.centre;
  const double r = image.MajorLength();
  if (DrawingPointInRange(c) && DrawingValueInRange(r) && r >= kCoincidenceTolerance) {
    CreateCircle(build.Design(), c, r);
  } else {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
  }
}

void DxfCircle::CreateDirect(DxfDirectBuild& direct) const {
  if (radius_ < 0.0) {
    direct.build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  CreateElement(direct.build);
}

void DxfArc::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  DxfTransformStack& t = build.Transforms();
  const double a1 = DegreesToRadians(start_);
  const double a2 = DegreesToRadians(end_);
  const EllipseImage image = ImageOfCircle(t, point_, radius_, Extrusion().ZSign());
  if (!image.IsCircle()) {
    AddEllipseImage(build, image, true, a1, a2);
    return;
  }
  Point s{point_.x + radius_ * std::cos(a1), point_.y + radius_ * std::sin(a1)};
  Point e{point_.x + radius_ * std::cos(a2), point_.y + radius_ * std::sin(a2)};
  const Point c = image.centre;
  s = t.TransformPoint(OwnPlane(s, Extrusion().ZSign()));
  e = t.TransformPoint(OwnPlane(e, Extrusion().ZSign()));
  const double r = image.MajorLength();
  if (!DrawingPointInRange(c) || !DrawingPointInRange(s) || !DrawingPointInRange(e) || !DrawingValueInRange(r) ||
      r < kCoincidenceTolerance) {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  // A mirror turns the arc's sense: counter-clockwise it now runs from the
  // image of its end to the image of its start.
  if (image.mirrored) std::swap(s, e);
  CreateArcThreePoints(build.Design(), c, s, e, r);
}

void DxfArc::CreateDirect(DxfDirectBuild& direct) const {
  const double r = radius_;
  if (r < kCoincidenceTolerance) {
    direct.build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  const double a1 = DegreesToRadians(start_);
  const double a2 = DegreesToRadians(end_);
  Point c = point_;
  Point s{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
  Point t{c.x + r * std::cos(a2), c.y + r * std::sin(a2)};
  // Seen from below (extrusion 0, 0, -1) the arc is mirrored in x and
  // runs the other way round.
  if (Extrusion().ZSign() < 0) {
    c.x = -c.x;
    s.x = -s.x;
    t.x = -t.x;
    std::swap(s, t);
  }
  // In millimetres, when the drawing's units are others.
  const DxfTransformStack& unit = direct.build.Transforms();
  c = unit.TransformPoint(c);
  s = unit.TransformPoint(s);
  t = unit.TransformPoint(t);
  const double radius = unit.TransformLength(r);
  if (!Finite(s) || !Finite(t)) return;
  if (!DrawingPointInRange(c) || !DrawingPointInRange(s) || !DrawingPointInRange(t) || !DrawingValueInRange(radius)) {
    direct.build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  CreateArcThreePoints(direct.build.Design(), c, s, t, radius);
}

void DxfEllipse::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  AddTransformedEllipse(build, point_, vector_, ratio_, start_, end_, Extrusion().ZSign());
}

void DxfText::CreateElement(DxfBuild& build) const {
  if (text_.empty()) return;
  DxfTransformStack& t = build.Transforms();
  const double angle = DegreesToRadians(rotation_);
  const Point at = t.TransformPoint(point_);
  // The text runs along its transformed base line, so a mirrored text is
  // turned, never written backwards.
  const Point along = t.TransformVector({std::cos(angle), std::sin(angle)});
  const double turned = std::hypot(along.x, along.y) > 0 ? Atan2Positive(along.x, along.y) : 0.0;
  const double height = std::fabs(t.TransformLength(height_));
  if (!DrawingPointInRange(at) || !DrawingValueInRange(height)) {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  if (AddDxfText(build.Design(), text_, at, height, NormaliseAngle(turned)) != nullptr) {
    build.CountText(text_.size() + 1);
  }
}

// Each backslash-P (a paragraph break) becomes CR LF, but not one that
// ends the text.
std::string DxfText::DirectText() const {
  std::string out;
  out.reserve(text_.size());
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\\' && i + 2 < text_.size() && text_[i + 1] == 'P') {
      out += "\r\n";
      ++i;
    } else {
      out += text_[i];
    }
  }
  return out;
}

double DxfText::DirectHeight() const { return heightGiven_ ? kDxfTextHeightFactor * height_ : height_; }

void DxfText::CreateDirect(DxfDirectBuild& direct) const {
  if (text_.empty()) return;
  const DxfTransformStack& unit = direct.build.Transforms();
  AddDxfText(direct.build.Design(), DirectText(), unit.TransformPoint(point_), unit.TransformLength(DirectHeight()),
             DegreesToRadians(rotation_));
}

void DxfMText::CreateDirect(DxfDirectBuild& direct) const {
  const DxfTransformStack& unit = direct.build.Transforms();
  const Point at = unit.TransformPoint(point_);
  const double height = unit.TransformLength(DirectHeight());
  if (!text_.empty() && Finite(at) && std::isfinite(height)) {
    CreateText(direct.build.Design(), DirectText(), at, height, 0.0, nullptr);
  }
}

namespace {

// The next vertex after `v` that is not a spline frame vertex, or none.
const DxfEntity* NextDrawnVertex(const DxfEntity* v) {
  for (const DxfEntity* n = v->Next(); n != nullptr; n = n->Next()) {
    if (n->IsVertex() == 0) return nullptr;
    if (n->IsSplineFrameVertex() == 0) return n;
  }
  return nullptr;
}

// The segment that leaves a vertex of a block's polyline, with its bulge.
void AddTransformedSegment(DxfBuild& build, const DxfEntity& from, const Point& to) {
  AddTransformedSegment(build, from.GetPoint(), to, from.HasBulge() != 0 ? from.GetBulge() : 0.0);
}

}  // namespace

void DxfVertex::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer()) || IsSplineFrameVertex() != 0) return;
  const DxfEntity* next = NextDrawnVertex(this);
  if (next != nullptr) AddTransformedSegment(build, *this, next->GetPoint());
}

void DxfPolyline::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  if ((flags_ & kPolyfaceMeshFlag) != 0) {
    build.LeftOut().Add(DxfLeftOutReason::PolyfaceMesh);
    return;
  }
  if ((flags_ & kPolygonMeshFlag) != 0) {
    build.LeftOut().Add(DxfLeftOutReason::PolygonMesh);
    return;
  }
  const DxfHeights heights = Heights();
  if (heights.Flatness() == DxfFlatness::Steep) {
    build.LeftOut().Add(DxfLeftOutReason::ThreeDPolyline);
    return;
  }
  if (heights.Flatness() == DxfFlatness::LaidFlat) build.CountLaidFlat(Layer(), DxfLeftOutReason::ThreeDPolyline, heights);
  CreateChildren(build);
  if ((flags_ & 1) == 0) return;
  const DxfEntity* first = nullptr;
  const DxfEntity* last = nullptr;
  for (const DxfEntity* v = First(); v != nullptr; v = v->Next()) {
    if (v->IsVertex() == 0 || v->IsSplineFrameVertex() != 0) continue;
    if (first == nullptr) first = v;
    last = v;
  }
  if (first == nullptr || first == last || !build.LayerImported(last->Layer())) return;
  AddTransformedSegment(build, *last, first->GetPoint());
}

DxfHeights DxfPolyline::Heights() const {
  DxfHeights heights;
  if ((flags_ & kDxf3dPolylineFlag) == 0) return heights;
  for (const DxfEntity* v = First(); v != nullptr; v = v->Next()) {
    if (v->IsVertex() == 0 || v->IsSplineFrameVertex() != 0) continue;
    heights.Add(v->GetPoint(), v->Z());
  }
  if ((flags_ & 1) != 0) heights.Close();
  return heights;
}

DxfHeights DxfLine::Heights() const {
  DxfHeights heights;
  if (!HasZ2()) return heights;
  heights.Add(point_, Z());
  heights.Add(end_, Z2());
  return heights;
}

void DxfVertex::CreateDirect(DxfDirectBuild& direct) const {
  DxfDirectPolyline& p = direct.polyline;
  if (!p.open) {
    // A vertex no POLYLINE opened draws nothing; a run of them is counted
    // once, as the polyline it was meant to be.
    if (!direct.strayVertexRun) direct.build.LeftOut().Add(DxfLeftOutReason::VertexRun);
    direct.strayVertexRun = true;
    return;
  }
  if (IsSplineFrameVertex() != 0 || !Finite(point_)) return;
  if ((p.flags & kDxf3dPolylineFlag) != 0) p.heights.Add(point_, Z());
  p.vertices.push_back({point_, std::isfinite(bulge_) ? bulge_ : 0.0});
}

void DxfPolyline::CreateDirect(DxfDirectBuild& direct) const {
  DxfDirectPolyline& p = direct.polyline;
  p.closed = (flags_ & 1) != 0;
  p.flags = flags_;
  p.zSign = ZSign();
  p.paperSpace = InPaperSpace();
  p.refused = Refused();
  p.notInPlane = DrawnInOwnPlane() && !Extrusion().InDrawingPlane();
}

void FinishDxfDirectPolyline(DxfBuild& build, DxfDirectPolyline& p) {
  if (!p.open) return;
  DxfLeftOut& leftOut = build.LeftOut();
  if (p.dropped) {
    // Its layer was left out by the user.
  } else if (p.paperSpace) {
    leftOut.Add(DxfLeftOutReason::PaperSpace);
  } else if ((p.flags & kPolyfaceMeshFlag) != 0) {
    leftOut.Add(DxfLeftOutReason::PolyfaceMesh);
  } else if ((p.flags & kPolygonMeshFlag) != 0) {
    leftOut.Add(DxfLeftOutReason::PolygonMesh);
  } else if (p.refused) {
    leftOut.Add(DxfLeftOutReason::OutOfRange);
  } else if (p.notInPlane) {
    leftOut.Add(DxfLeftOutReason::NotInPlane);
  } else {
    if (p.closed) p.heights.Close();
    const DxfFlatness flatness = p.heights.Flatness();
    if (flatness == DxfFlatness::Steep) {
      leftOut.Add(DxfLeftOutReason::ThreeDPolyline);
    } else {
      if (flatness == DxfFlatness::LaidFlat) {
        leftOut.AddLaidFlat(DxfLeftOutReason::ThreeDPolyline, p.heights.Lowest(), p.heights.Highest());
      }
      // The polyline's own plane is taken into its vertices as they are read.
      AddDxfLwPolyline(build, p.vertices, p.closed, 1);
    }
  }
  p = DxfDirectPolyline{};
}

void DxfLwPolyline::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  AddDxfLwPolyline(build, vertices_, (flags_ & 1) != 0, Extrusion().ZSign());
}

}  // namespace korv
