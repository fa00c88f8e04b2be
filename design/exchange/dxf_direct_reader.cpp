// The direct reader: outside the BLOCKS section each entity becomes
// elements of the design as soon as the next one starts, when all its
// values and its layer are known.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/annot/texts.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/tolerances.h"
#include "design/exchange/dxf_bulge.h"
#include "design/exchange/dxf_importer.h"
#include "design/exchange/dxf_read_state.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

// Texts are drawn half as high again as the file states.
constexpr double kDxfTextHeightFactor = 1.5;

struct KindName {
  const char* name;
  DxfKind kind;
};

constexpr KindName kDirectKinds[] = {
    {"ARC", DxfKind::Arc},          {"CIRCLE", DxfKind::Circle},         {"ELLIPSE", DxfKind::Ellipse},
    {"INSERT", DxfKind::Insert},    {"LINE", DxfKind::Line},             {"LWPOLYLINE", DxfKind::LwPolyline},
    {"MTEXT", DxfKind::MText},      {"POINT", DxfKind::Point},           {"POLYLINE", DxfKind::Polyline},
    {"TEXT", DxfKind::Text},        {"VERTEX", DxfKind::Vertex},
};

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The text of a code 1: each backslash-P (a paragraph break) becomes CR LF,
// but not one that ends the text.
std::string DxfTextValue(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size() && value[i + 1] == 'P') {
      out += "\r\n";
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

// POLYLINE flags of meshes, whose vertices are corners of faces, not a
// path.
constexpr int kPolygonMeshFlag = 16;
constexpr int kPolyfaceMeshFlag = 64;
constexpr int kPaperSpace = 1;  // the value of code 67

// The kinds whose coordinates lie in the plane of their extrusion; a
// line's, a point's and a 3D polyline's are the drawing's own, whatever
// their extrusion.
bool DrawnInOwnPlane(const DxfDirectEntity& e) {
  switch (e.kind) {
    case DxfKind::Arc:
    case DxfKind::Circle:
    case DxfKind::Ellipse:
    case DxfKind::Text:
    case DxfKind::MText:
    case DxfKind::LwPolyline:
    case DxfKind::Insert:
      return true;
    case DxfKind::Polyline:
      return (e.flags & kDxf3dPolylineFlag) == 0;
    default:
      return false;
  }
}

bool HasElementOpen(DxfKind kind) {
  switch (kind) {
    case DxfKind::Point:
    case DxfKind::Line:
    case DxfKind::Arc:
    case DxfKind::Circle:
    case DxfKind::Text:
    case DxfKind::MText:
    case DxfKind::Vertex:
      return true;
    default:
      return false;
  }
}

}  // namespace

void DxfImporter::FinishPolyline() {
  DxfDirectPolyline& p = read_->polyline;
  if (!p.open) return;
  DxfLeftOut& leftOut = read_->build.LeftOut();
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
    // The polyline's own plane is taken into its vertices as they are read.
    AddDxfLwPolyline(read_->build, p.vertices, p.closed, 1);
  }
  p = DxfDirectPolyline{};
}

void DxfImporter::ExpandLaterInserts() {
  for (const std::unique_ptr<DxfInsert>& insert : read_->laterInserts) {
    if (read_->build.TooBig()) break;
    insert->CreateElement(read_->build);
  }
  read_->laterInserts.clear();
}

void DxfImporter::FinishDirectEntity() {
  DxfDirectEntity& e = read_->entity;
  DesignDatabase& design = *design_;
  const DxfKind kind = e.kind;
  // A polyline's header decides for its vertices; they are judged at its
  // end.
  const bool leftOut = kind != DxfKind::Polyline && kind != DxfKind::Vertex && (e.paperSpace || e.refused);
  if (kind != DxfKind::None && !e.dropped && leftOut) {
    read_->build.LeftOut().Add(e.paperSpace ? DxfLeftOutReason::PaperSpace : DxfLeftOutReason::OutOfRange);
  } else if (kind != DxfKind::None && !e.dropped && e.notFlat) {
    read_->build.LeftOut().Add(kind == DxfKind::Line ? DxfLeftOutReason::ThreeDLine : DxfLeftOutReason::NotInPlane);
  } else if (kind != DxfKind::None && kind != DxfKind::Polyline && !e.dropped && DrawnInOwnPlane(e) &&
             !e.extrusion.InDrawingPlane()) {
    read_->build.LeftOut().Add(DxfLeftOutReason::NotInPlane);
  } else if (kind != DxfKind::None && !e.dropped) {
    switch (kind) {
      case DxfKind::Point:
        if (Finite(e.first)) CreatePoint(design, e.first);
        break;
      case DxfKind::Line:
        if (Finite(e.first) && Finite(e.second)) CreateLineTwoPoints(design, e.first, e.second, 1);
        break;
      case DxfKind::Circle: {
        Point c = e.first;
        if (e.zSign < 0) c.x = -c.x;
        if (e.radius >= kCoincidenceTolerance) {
          CreateCircle(design, c, e.radius);
        } else {
          read_->build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
        }
        break;
      }
      case DxfKind::Arc: {
        const double r = e.radius;
        if (r < kCoincidenceTolerance) {
          read_->build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
          break;
        }
        const double a1 = DegreesToRadians(e.startAngle);
        const double a2 = DegreesToRadians(e.endAngle);
        Point c = e.first;
        Point s{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        Point t{c.x + r * std::cos(a2), c.y + r * std::sin(a2)};
        // Seen from below (extrusion 0, 0, -1) the arc is mirrored in x and
        // runs the other way round.
        if (e.zSign < 0) {
          c.x = -c.x;
          s.x = -s.x;
          t.x = -t.x;
          std::swap(s, t);
        }
        if (Finite(s) && Finite(t)) CreateArcThreePoints(design, c, s, t, r);
        break;
      }
      case DxfKind::Text:
        if (!e.text.empty()) AddDxfText(design, e.text, e.first, e.height, e.textAngle);
        break;
      case DxfKind::MText:
        if (!e.text.empty() && Finite(e.first) && std::isfinite(e.height)) {
          CreateText(design, e.text, e.first, e.height, 0.0, nullptr);
        }
        break;
      case DxfKind::Vertex:
        if (read_->polyline.open && (e.flags & 16) == 0 && Finite(e.first)) {
          read_->polyline.vertices.push_back({e.first, std::isfinite(e.bulge) ? e.bulge : 0.0});
        }
        break;
      case DxfKind::Polyline:
        read_->polyline.closed = (e.flags & 1) != 0;
        read_->polyline.flags = e.flags;
        read_->polyline.zSign = e.zSign;
        read_->polyline.paperSpace = e.paperSpace;
        read_->polyline.refused = e.refused;
        read_->polyline.notInPlane = DrawnInOwnPlane(e) && !e.extrusion.InDrawingPlane();
        break;
      case DxfKind::Ellipse:
        AddTransformedEllipse(read_->build, e.first, e.second, e.ratio, e.startParameter, e.endParameter);
        break;
      case DxfKind::LwPolyline:
        AddDxfLwPolyline(read_->build, e.vertices, (e.flags & 1) != 0, e.zSign);
        break;
      case DxfKind::Insert:
        if (read_->build.FindBlock(e.insertBlock) != nullptr) {
          e.insert->CreateElement(read_->build);
        } else {
          // Its block may be defined further on.
          read_->laterInserts.push_back(std::move(e.insert));
        }
        break;
      case DxfKind::Other:
        read_->build.LeftOut().AddKind(e.name);
        break;
      case DxfKind::None:
        break;
    }
  }
  if (kind == DxfKind::Polyline && e.dropped) read_->polyline.dropped = true;
  // The vertex list keeps its room for the next polyline.
  std::vector<DxfPolyVertex> vertices = std::move(e.vertices);
  vertices.clear();
  e = DxfDirectEntity{};
  e.vertices = std::move(vertices);
}

void DxfImporter::StartDirectEntity(const std::string& value) {
  DxfDirectEntity& e = read_->entity;
  e.kind = DxfKind::Other;
  for (const KindName& k : kDirectKinds) {
    if (value == k.name) {
      e.kind = k.kind;
      break;
    }
  }
  if (e.kind == DxfKind::Other) {
    // The markers of the file's structure are no entities, and a viewport
    // is a window onto the drawing, not part of it.
    // A file written before sections holds nothing but entities.
    const bool inEntities = EqualsNoCase(read_->section, "ENTITIES") || !read_->sawSection;
    if (IsDxfSectionWord(value) || value == "VIEWPORT" || !inEntities) {
      e.kind = DxfKind::None;
    } else {
      e.name = value;
    }
  }
  // A polyline ends at its SEQEND; one left open ends where another entity
  // starts.
  if (e.kind != DxfKind::Vertex && read_->polyline.open) FinishPolyline();
  if (e.kind == DxfKind::Polyline) read_->polyline.open = true;
  if (e.kind == DxfKind::Insert) e.insert = std::make_unique<DxfInsert>();
  if (e.kind == DxfKind::Vertex) e.zSign = read_->polyline.zSign;
}

void DxfImporter::SetDirectLayer(const std::string& layer) {
  DxfDirectEntity& e = read_->entity;
  if (!read_->layersOption || e.kind == DxfKind::None || e.kind == DxfKind::Insert) return;
  if (read_->layers.IsLayerImported(layer) == 0) e.dropped = true;
}

bool DxfImporter::ProcessDirectPair() {
  DxfReadState& s = *read_;
  const DxfGroupPair& pair = s.pair;
  DxfDirectEntity& e = s.entity;
  if (pair.code == 0) {
    FinishDirectEntity();
    s.sectionStarting = EqualsNoCase(pair.text, "SECTION");
    s.sawSection = s.sawSection || s.sectionStarting;
    s.headerVariable.clear();
    if (EqualsNoCase(pair.text, "ENDSEC")) s.section.clear();
    if (!PassUnsupportedEntity(pair.text)) return false;
    if (pair.text == "SEQEND") {
      FinishPolyline();
      return true;
    }
    StartDirectEntity(pair.text);
    return true;
  }
  if (e.kind == DxfKind::None) {
    if (pair.code == 2 && s.sectionStarting) {
      s.section = pair.text;
      s.sectionStarting = false;
    }
    if (pair.code == 2 && EqualsNoCase(pair.text, "BLOCKS")) s.inBlocks = true;
    if (pair.code == 9) s.headerVariable = pair.text;
    if (pair.code == 70 && s.headerVariable == "$INSUNITS") s.insunits = pair.Short();
    return true;
  }
  const double v = pair.Real();
  switch (pair.code) {
    case 1:
      if (e.kind == DxfKind::Text || e.kind == DxfKind::MText) e.text = DxfTextValue(pair.text);
      break;
    case 2:
      if (e.kind == DxfKind::Insert) {
        e.insert->SetBlockName(pair.text);
        e.insertBlock = pair.text;
      } else if (EqualsNoCase(pair.text, "BLOCKS")) {
        s.inBlocks = true;
      }
      break;
    case 8:
      SetDirectLayer(pair.text);
      break;
    case 10:
      if (e.kind == DxfKind::Insert) {
        e.insert->SetX(v);
      } else if (e.kind == DxfKind::LwPolyline) {
        e.vertices.push_back({{v, 0.0}, 0.0});
      } else if (e.kind == DxfKind::Vertex) {
        e.first.x = v * e.zSign;
      } else {
        e.first.x = v;
      }
      break;
    case 20:
      if (e.kind == DxfKind::Insert) {
        e.insert->SetY(v);
      } else if (e.kind == DxfKind::LwPolyline) {
        if (!e.vertices.empty()) e.vertices.back().point.y = v;
      } else {
        e.first.y = v;
      }
      break;
    case 11:
      e.second.x = v;
      break;
    case 21:
      e.second.y = v;
      break;
    case 30:
      if (HasElementOpen(e.kind) && !e.haveZ) {
        e.haveZ = true;
        e.z = v;
      }
      break;
    case 31:
      // A line or text that leaves the drawing's plane is not imported.
      if (HasElementOpen(e.kind) && e.haveZ && !(std::fabs(v - e.z) < kCoincidenceTolerance)) e.notFlat = true;
      break;
    case 40:
      if (e.kind == DxfKind::Circle || e.kind == DxfKind::Arc) e.radius = v;
      if (e.kind == DxfKind::Text || e.kind == DxfKind::MText) e.height = kDxfTextHeightFactor * v;
      if (e.kind == DxfKind::Ellipse) e.ratio = v;
      break;
    case 41:
      if (e.kind == DxfKind::Insert) e.insert->SetValue41(v);
      if (e.kind == DxfKind::Ellipse) e.startParameter = v;
      break;
    case 42:
      if (e.kind == DxfKind::Vertex) e.bulge = v * e.zSign;
      if (e.kind == DxfKind::Insert) e.insert->SetValue42(v);
      if (e.kind == DxfKind::Ellipse) e.endParameter = v;
      if (e.kind == DxfKind::LwPolyline && !e.vertices.empty()) e.vertices.back().bulge = v;
      break;
    case 44:
      if (e.kind == DxfKind::Insert) e.insert->SetValue44(v);
      break;
    case 45:
      if (e.kind == DxfKind::Insert) e.insert->SetValue45(v);
      break;
    case 50:
      if (e.kind == DxfKind::Arc) e.startAngle = v;
      if (e.kind == DxfKind::Insert) e.insert->SetValue50(v);
      if (e.kind == DxfKind::Text) e.textAngle = DegreesToRadians(v);
      break;
    case 51:
      if (e.kind == DxfKind::Arc) e.endAngle = v;
      break;
    case 70:
      e.flags = pair.Short();
      if (e.kind == DxfKind::Insert) e.insert->SetFlags70(pair.Short());
      break;
    case 71:
      if (e.kind == DxfKind::Insert) e.insert->SetValue71(pair.Short());
      break;
    case 210:
      e.extrusion.x = v;
      if (e.kind == DxfKind::Insert) e.insert->SetExtrusionX(v);
      break;
    case 220:
      e.extrusion.y = v;
      if (e.kind == DxfKind::Insert) e.insert->SetExtrusionY(v);
      break;
    case 230:
      e.extrusion.z = v;
      if (e.kind == DxfKind::Arc || e.kind == DxfKind::Circle || e.kind == DxfKind::Polyline ||
          e.kind == DxfKind::LwPolyline) {
        e.zSign = ExtrusionSign(v);
      }
      if (e.kind == DxfKind::Insert) e.insert->SetExtrusionZ(v);
      break;
    case 67:
      if (pair.Short() == kPaperSpace) e.paperSpace = true;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace korv
