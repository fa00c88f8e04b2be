#include "design/exchange/dxf_entities.h"

#include <cmath>
#include <utility>

#include "common/annot/texts.h"
#include "common/geom/circle_construct.h"
#include "common/geom/sane_length.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/tolerances.h"
#include "design/exchange/dxf_bulge.h"
#include "design/shapes/standard_profiles.h"

namespace korv {

namespace {


// The parameters of a whole ellipse lie within this of 0 and of a full turn.
constexpr double kFullEllipseLow = 6.282685307;
constexpr double kFullEllipseHigh = 6.283685307;

// A parameter brought into [0, 2 pi).
double TurnParameter(double t) {
  double r = std::fmod(t, TWO_PI);
  if (r < 0) r += TWO_PI;
  if (r >= TWO_PI) r = 0;
  return r;
}

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A point in an entity's own plane as seen in the drawing's: mirrored in x
// when seen from below.
Point OwnPlane(const Point& p, int zSign) { return zSign < 0 ? Point{-p.x, p.y} : p; }

// POLYLINE flags of meshes, whose vertices are corners of faces, not a
// path.
constexpr int kPolygonMeshFlag = 16;
constexpr int kPolyfaceMeshFlag = 64;

}  // namespace

int ExtrusionSign(double value) { return value > -1.0005 && value < -0.9995 ? -1 : 1; }

bool DxfExtrusion::InDrawingPlane() const {
  // A direction of no length says nothing: the drawing's plane.
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0.0) return true;
  return std::fabs(x) < kCoincidenceTolerance * length && std::fabs(y) < kCoincidenceTolerance * length;
}

Element* AddDxfText(DesignDatabase& design, const std::string& text, const Point& at, double height, double angle) {
  if (!Finite(at) || !std::isfinite(height) || !std::isfinite(angle)) return nullptr;
  Point top{at.x, at.y + height};
  if (angle != 0.0) RotatePointAbout(top, top, at, angle);
  return CreateText(design, text, top, height, angle, nullptr);
}

namespace {

// The image through the insert transforms of the ellipse c + cos t u + sin t w
// of a block's plane (u and w its half-diameters at the parameters 0 and
// pi/2), told by its axes as the ellipse builder takes them: the point of
// the image at parameter t is centre + cos(t - shift) major + sin(t - shift)
// minor, the minor axis a quarter turn clockwise of the major one when the
// transforms mirror.
struct EllipseImage {
  Point centre;
  Point major;
  Point minor;
  double shift = 0.0;
  bool mirrored = false;
  double MajorLength() const { return std::hypot(major.x, major.y); }
  double MinorLength() const { return std::hypot(minor.x, minor.y); }
  // Turns, mirrors and equal scales keep a circle a circle.
  bool IsCircle() const { return std::fabs(MajorLength() - MinorLength()) < kCoincidenceTolerance; }
};

EllipseImage ImageOf(const DxfTransformStack& t, const Point& centre, const Point& u, const Point& w) {
  EllipseImage image;
  image.centre = t.TransformPoint(centre);
  const Point tu = t.TransformVector(u);
  const Point tw = t.TransformVector(w);
  // The images of u and w are conjugate half-diameters; unequal scales
  // leave them off a right angle, and the axes then lie at the parameter
  // where the half-diameter is longest. At a right angle they are the axes.
  const double uu = tu.x * tu.x + tu.y * tu.y;
  const double ww = tw.x * tw.x + tw.y * tw.y;
  const double uw = tu.x * tw.x + tu.y * tw.y;
  if (std::fabs(uw) > kRoundingTolerance * std::sqrt(uu * ww)) image.shift = 0.5 * std::atan2(2.0 * uw, uu - ww);
  const double c = std::cos(image.shift);
  const double s = std::sin(image.shift);
  image.major = {c * tu.x + s * tw.x, c * tu.y + s * tw.y};
  image.minor = {c * tw.x - s * tu.x, c * tw.y - s * tu.y};
  image.mirrored = image.major.x * image.minor.y - image.major.y * image.minor.x < 0.0;
  return image;
}

// Makes the loose arcs of an ellipse image, from the parameter `start` to
// `end` of the ellipse it is the image of when partial, whole otherwise.
void AddEllipseImage(DxfBuild& build, const EllipseImage& image, bool partial, double start, double end) {
  DxfEllipseRecord record;
  record.partial = partial ? 1 : 0;
  record.centreX = image.centre.x;
  record.centreY = image.centre.y;
  record.majorX = image.major.x;
  record.majorY = image.major.y;
  record.majorLength = image.MajorLength();
  record.minorLength = image.MinorLength();
  // A mirror runs the ellipse the other way round: the parameters of its
  // reflected points are the negated ones.
  if (image.mirrored) {
    record.startParameter = TurnParameter(image.shift - end);
    record.endParameter = TurnParameter(image.shift - start);
  } else {
    record.startParameter = TurnParameter(start - image.shift);
    record.endParameter = TurnParameter(end - image.shift);
  }
  // Without both axes there is no ellipse to approximate.
  if (!DrawingPointInRange(image.centre) || !DrawingPointInRange(image.major) ||
      !DrawingValueInRange(record.majorLength) || !DrawingValueInRange(record.minorLength) || !std::isfinite(start) ||
      !std::isfinite(end) || record.majorLength < kCoincidenceTolerance ||
      record.minorLength < kCoincidenceTolerance) {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  AddDxfEllipse(&build.Design(), &record);
}

// A circle of a block's plane, centre and radius, as an ellipse: its
// half-diameters at the angles 0 and 90 degrees, seen from below mirrored
// in x like its centre.
EllipseImage ImageOfCircle(const DxfTransformStack& t, const Point& centre, double radius, int zSign) {
  return ImageOf(t, OwnPlane(centre, zSign), OwnPlane({radius, 0.0}, zSign), {0.0, radius});
}

}  // namespace

void AddTransformedEllipse(DxfBuild& build, const Point& centre, const Point& vector, double ratio, double start,
                           double end, int zSign) {
  const bool partial = !(start > -kCoincidenceTolerance && start < kCoincidenceTolerance && end > kFullEllipseLow &&
                         end < kFullEllipseHigh);
  // The minor axis is the extrusion times the major one: a quarter turn
  // anticlockwise of it, clockwise seen from below.
  const double across = zSign < 0 ? -ratio : ratio;
  const Point minor{-vector.y * across, vector.x * across};
  AddEllipseImage(build, ImageOf(build.Transforms(), centre, vector, minor), partial, start, end);
}

bool DxfBuild::CheckBudget() {
  if (ElementsMade() >= elementBudget_ || MemoryUsed() >= elementBudget_ * static_cast<std::int64_t>(sizeof(Element))) {
    tooBig_ = true;
  }
  return tooBig_;
}

namespace {

std::string BlockNameForMessage(const DxfBlock& block) { return block.Name().empty() ? std::string("?") : block.Name(); }

}  // namespace

void DxfBuild::ExpandBlock(const DxfBlock& block, const DxfInsertFrame& frame) {
  CountVisit();
  if (tooBig_ || CheckBudget()) return;
  for (const DxfBlock* open : expanding_) {
    if (open != &block) continue;
    if (selfInserted_.empty()) selfInserted_ = BlockNameForMessage(block);
    return;
  }
  if (transforms_.Depth() >= kMaxDxfInsertDepth) {
    if (tooDeep_.empty()) tooDeep_ = BlockNameForMessage(block);
    return;
  }
  expanding_.push_back(&block);
  transforms_.PushInsertFrame(frame);
  block.CreateElement(*this);
  transforms_.PopInsertFrame();
  expanding_.pop_back();
}

DxfContainer::~DxfContainer() {
  DxfEntity* e = head_;
  while (e != nullptr) {
    DxfEntity* next = e->next_;
    delete e;
    e = next;
  }
}

DxfEntity* DxfContainer::Append(DxfEntity* child) {
  child->prev_ = tail_;
  child->next_ = nullptr;
  if (tail_ != nullptr) {
    tail_->next_ = child;
  } else {
    head_ = child;
  }
  tail_ = child;
  return child;
}

void DxfContainer::CreateChildren(DxfBuild& build) const {
  for (const DxfEntity* e = head_; e != nullptr && !build.CheckBudget(); e = e->Next()) {
    build.CountVisit();
    if (e->Refused()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::OutOfRange);
    } else if (e->InPaperSpace()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::PaperSpace);
    } else if (e->DrawnInOwnPlane() && !e->Extrusion().InDrawingPlane()) {
      build.CountLeftOut(e->Layer(), DxfLeftOutReason::NotInPlane);
    } else {
      e->CreateElement(build);
    }
  }
}

const DxfBlock* DxfRoot::FindBlock(const std::string& name) const {
  const auto found = byName_.find(name);
  return found != byName_.end() ? found->second : nullptr;
}

void DxfRoot::IndexBlock(const DxfBlock& block) { byName_.emplace(block.Name(), &block); }

const DxfBlock* DxfBuild::FindBlock(const std::string& name) const { return root_.FindBlock(name); }

void DxfBlock::AddLeftOut(const std::string& kind, bool paperSpace, int layer) {
  for (LeftOut& entry : leftOut_) {
    if (entry.kind == kind && entry.paperSpace == paperSpace && entry.layer == layer) {
      ++entry.count;
      return;
    }
  }
  leftOut_.push_back({kind, paperSpace, layer, 1});
}

void DxfBlock::CreateElement(DxfBuild& build) const {
  CreateChildren(build);
  for (const LeftOut& entry : leftOut_) {
    // Each entry is work at every expansion, like an entity.
    build.CountVisit();
    if (!build.LayerImported(entry.layer)) continue;
    if (entry.paperSpace) {
      build.LeftOut().Add(DxfLeftOutReason::PaperSpace, entry.count);
    } else {
      build.LeftOut().AddKind(entry.kind, entry.count);
    }
  }
}

double DxfInsert::Scale(double v) { return std::fabs(v) < kCoincidenceTolerance || !std::isfinite(v) ? 1.0 : v; }

void DxfInsert::SetValue50(double degrees) {
  if (!std::isfinite(degrees)) return;
  const double a = DegreesToRadians(degrees);
  cosine_ = std::cos(a);
  sine_ = std::sin(a);
}

void DxfInsert::CreateElement(DxfBuild& build) const {
  const DxfBlock* block = build.FindBlock(blockName_);
  if (block == nullptr) return;
  if (block->Refused()) {
    build.CountLeftOut(Layer(), DxfLeftOutReason::OutOfRange);
    return;
  }
  const int columns = columns_ > 1 ? columns_ : 1;
  const int rows = rows_ > 1 ? rows_ : 1;
  // With a spacing of 0 the copies along that axis would coincide: one is
  // placed.
  const int usedColumns = columnSpacing_ != 0.0 ? columns : 1;
  const int usedRows = rowSpacing_ != 0.0 ? rows : 1;
  DxfInsertFrame frame;
  frame.base = block->GetPoint();
  frame.xScale = xScale_;
  frame.yScale = yScale_;
  frame.cosine = cosine_;
  frame.sine = sine_;
  frame.mirrorX = Extrusion().ZSign() < 0;
  for (int row = 0; row < usedRows && !build.TooBig(); ++row) {
    for (int column = 0; column < usedColumns && !build.TooBig(); ++column) {
      const double dx = column * columnSpacing_;
      const double dy = row * rowSpacing_;
      frame.insertion = {insertion_.x + dx * cosine_ - dy * sine_, insertion_.y + dx * sine_ + dy * cosine_};
      build.ExpandBlock(*block, frame);
    }
  }
}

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

namespace {

// The next vertex after `v` that is not a spline frame vertex, or none.
const DxfEntity* NextDrawnVertex(const DxfEntity* v) {
  for (const DxfEntity* n = v->Next(); n != nullptr; n = n->Next()) {
    if (n->IsVertex() == 0) return nullptr;
    if (n->IsSplineFrameVertex() == 0) return n;
  }
  return nullptr;
}

// A segment from `from` to `to` in the block's plane, with the bulge of
// the vertex it leaves. Unequal scales make a bulged one part of an
// ellipse.
void AddTransformedSegment(DxfBuild& build, const Point& from, const Point& to, double bulge) {
  DxfTransformStack& t = build.Transforms();
  CircleData arc{};
  if (BulgeToArc(from, to, bulge, arc)) {
    const EllipseImage image = ImageOfCircle(t, arc.centre, arc.radius, 1);
    if (!image.IsCircle()) {
      AddEllipseImage(build, image, true, std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x),
                      std::atan2(arc.end.y - arc.centre.y, arc.end.x - arc.centre.x));
      return;
    }
  }
  const Point s = t.TransformPoint(from);
  const Point e = t.TransformPoint(to);
  if (!DrawingPointInRange(s) || !DrawingPointInRange(e)) {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  AddBulgedSegment(build.Design(), s, e, t.Mirrored() ? -bulge : bulge);
}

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

}  // namespace korv

namespace korv {

void AddDxfLwPolyline(DxfBuild& build, const std::vector<DxfPolyVertex>& vertices, bool closed, int zSign) {
  // Seen from below, the mirror in x turns every bulge the other way.
  const double bulgeSign = zSign < 0 ? -1.0 : 1.0;
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    AddTransformedSegment(build, OwnPlane(vertices[i].point, zSign), OwnPlane(vertices[i + 1].point, zSign),
                          vertices[i].bulge * bulgeSign);
  }
  if (closed && vertices.size() > 1) {
    AddTransformedSegment(build, OwnPlane(vertices.back().point, zSign), OwnPlane(vertices.front().point, zSign),
                          vertices.back().bulge * bulgeSign);
  }
}

void DxfLwPolyline::CreateElement(DxfBuild& build) const {
  if (!build.LayerImported(Layer())) return;
  AddDxfLwPolyline(build, vertices_, (flags_ & 1) != 0, Extrusion().ZSign());
}

}  // namespace korv
