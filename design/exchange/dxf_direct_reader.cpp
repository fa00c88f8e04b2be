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

void DxfDirectEntity::SetText(const std::string& value) {
  if (kind == DxfKind::Text || kind == DxfKind::MText) text = DxfTextValue(value);
}

void DxfDirectEntity::SetX(double v) {
  if (kind == DxfKind::Insert) {
    insert->SetX(v);
  } else if (kind == DxfKind::LwPolyline) {
    vertices.push_back({{v, 0.0}, 0.0});
  } else {
    first.x = v;
  }
}

void DxfDirectEntity::SetY(double v) {
  if (kind == DxfKind::Insert) {
    insert->SetY(v);
  } else if (kind == DxfKind::LwPolyline) {
    if (!vertices.empty()) vertices.back().point.y = v;
  } else {
    first.y = v;
  }
}

void DxfDirectEntity::SetZ(double v) {
  if (HasElementOpen(kind) && !haveZ) {
    haveZ = true;
    z = v;
  }
}

void DxfDirectEntity::SetZ2(double v) {
  // A line or text that leaves the drawing's plane is not imported.
  if (HasElementOpen(kind) && haveZ && !(std::fabs(v - z) < kCoincidenceTolerance)) notFlat = true;
}

void DxfDirectEntity::SetValue40(double v) {
  if (kind == DxfKind::Circle || kind == DxfKind::Arc) radius = v;
  if (kind == DxfKind::Text || kind == DxfKind::MText) height = kDxfTextHeightFactor * v;
  if (kind == DxfKind::Ellipse) ratio = v;
}

void DxfDirectEntity::SetValue41(double v) {
  if (kind == DxfKind::Insert) insert->SetValue41(v);
  if (kind == DxfKind::Ellipse) startParameter = v;
}

void DxfDirectEntity::SetValue42(double v) {
  if (kind == DxfKind::Vertex) bulge = v;
  if (kind == DxfKind::Insert) insert->SetValue42(v);
  if (kind == DxfKind::Ellipse) endParameter = v;
  if (kind == DxfKind::LwPolyline && !vertices.empty()) vertices.back().bulge = v;
}

void DxfDirectEntity::SetValue44(double v) {
  if (kind == DxfKind::Insert) insert->SetValue44(v);
}

void DxfDirectEntity::SetValue45(double v) {
  if (kind == DxfKind::Insert) insert->SetValue45(v);
}

void DxfDirectEntity::SetValue50(double v) {
  if (kind == DxfKind::Arc) startAngle = v;
  if (kind == DxfKind::Insert) insert->SetValue50(v);
  if (kind == DxfKind::Text) textAngle = DegreesToRadians(v);
}

void DxfDirectEntity::SetValue51(double v) {
  if (kind == DxfKind::Arc) endAngle = v;
}

void DxfDirectEntity::SetFlags70(int v) {
  flags = v;
  if (kind == DxfKind::Insert) insert->SetFlags70(v);
}

void DxfDirectEntity::SetValue71(int v) {
  if (kind == DxfKind::Insert) insert->SetValue71(v);
}

void DxfDirectEntity::SetExtrusionX(double v) {
  extrusion.x = v;
  if (kind == DxfKind::Insert) insert->SetExtrusionX(v);
}

void DxfDirectEntity::SetExtrusionY(double v) {
  extrusion.y = v;
  if (kind == DxfKind::Insert) insert->SetExtrusionY(v);
}

void DxfDirectEntity::SetExtrusionZ(double v) {
  extrusion.z = v;
  if (kind == DxfKind::Arc || kind == DxfKind::Circle || kind == DxfKind::Polyline || kind == DxfKind::LwPolyline) {
    zSign = ExtrusionSign(v);
  }
  if (kind == DxfKind::Insert) insert->SetExtrusionZ(v);
}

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
        AddTransformedEllipse(read_->build, e.first, e.second, e.ratio, e.startParameter, e.endParameter,
                              e.extrusion.ZSign());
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
  e.kind = DxfKindOfName(value);
  if (e.kind == DxfKind::Other) {
    // A file written before sections holds nothing but entities.
    const bool inEntities = EqualsNoCase(read_->section, "ENTITIES") || !read_->sawSection;
    if (IsDxfStructureWord(value) || !inEntities) {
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
  if (pair.code == 2) {
    if (e.kind == DxfKind::Insert) {
      e.insert->SetBlockName(pair.text);
      e.insertBlock = pair.text;
    } else if (EqualsNoCase(pair.text, "BLOCKS")) {
      s.inBlocks = true;
    }
  } else if (pair.code == 8) {
    SetDirectLayer(pair.text);
  } else {
    // A vertex lies in its polyline's plane.
    TakeDxfEntityValue(e, pair, e.kind == DxfKind::Vertex ? e.zSign : 1);
  }
  return true;
}

}  // namespace korv
