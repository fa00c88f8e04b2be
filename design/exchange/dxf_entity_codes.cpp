#include "design/exchange/dxf_entity_codes.h"

namespace korv {

namespace {

struct KindName {
  const char* name;
  DxfKind kind;
};

constexpr KindName kKindNames[] = {
    {"ARC", DxfKind::Arc},          {"CIRCLE", DxfKind::Circle},         {"ELLIPSE", DxfKind::Ellipse},
    {"INSERT", DxfKind::Insert},    {"LINE", DxfKind::Line},             {"LWPOLYLINE", DxfKind::LwPolyline},
    {"MTEXT", DxfKind::MText},      {"POINT", DxfKind::Point},           {"POLYLINE", DxfKind::Polyline},
    {"TEXT", DxfKind::Text},        {"VERTEX", DxfKind::Vertex},
};

}  // namespace

DxfKind DxfKindOfName(const std::string& name) {
  for (const KindName& k : kKindNames) {
    if (name == k.name) return k.kind;
  }
  return DxfKind::Other;
}

bool IsDxfStructureWord(const std::string& value) { return IsDxfSectionWord(value) || value == "VIEWPORT"; }

}  // namespace korv
