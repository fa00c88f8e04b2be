#include "design/exchange/dxf_entity_codes.h"

#include <new>

#include "design/exchange/dxf_blocks.h"
#include "design/exchange/dxf_entities.h"

namespace korv {

namespace {

template <class Entity>
std::unique_ptr<DxfEntity> Make() {
  return std::make_unique<Entity>();
}

template <class Entity>
void Renew(DxfEntity& entity) {
  auto& old = static_cast<Entity&>(entity);
  old.~Entity();
  ::new (static_cast<void*>(&old)) Entity();
}

struct KindEntry {
  const char* name;
  DxfKind kind;
  std::unique_ptr<DxfEntity> (*make)();
  void (*renew)(DxfEntity&);
  bool keptInBlocks;
};

// One kind: its name, its class, and whether blocks keep it.
template <class Entity>
constexpr KindEntry Row(const char* name, DxfKind kind, bool keptInBlocks) {
  return {name, kind, &Make<Entity>, &Renew<Entity>, keptInBlocks};
}

constexpr KindEntry kKinds[] = {
    Row<DxfArc>("ARC", DxfKind::Arc, true),
    Row<DxfCircle>("CIRCLE", DxfKind::Circle, true),
    Row<DxfEllipse>("ELLIPSE", DxfKind::Ellipse, true),
    Row<DxfInsert>("INSERT", DxfKind::Insert, true),
    Row<DxfLine>("LINE", DxfKind::Line, true),
    Row<DxfLwPolyline>("LWPOLYLINE", DxfKind::LwPolyline, true),
    Row<DxfMText>("MTEXT", DxfKind::MText, false),
    Row<DxfPoint>("POINT", DxfKind::Point, true),
    Row<DxfPolyline>("POLYLINE", DxfKind::Polyline, true),
    Row<DxfText>("TEXT", DxfKind::Text, true),
    Row<DxfVertex>("VERTEX", DxfKind::Vertex, true),
};

const KindEntry* EntryOf(DxfKind kind) {
  for (const KindEntry& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

}  // namespace

DxfKind DxfKindOfName(const std::string& name) {
  for (const KindEntry& k : kKinds) {
    if (name == k.name) return k.kind;
  }
  return DxfKind::Other;
}

std::unique_ptr<DxfEntity> MakeDxfEntity(DxfKind kind) {
  const KindEntry* entry = EntryOf(kind);
  return entry != nullptr ? entry->make() : nullptr;
}

void RenewDxfEntity(DxfKind kind, DxfEntity& entity) {
  if (const KindEntry* entry = EntryOf(kind)) entry->renew(entity);
}

bool DxfKindKeptInBlocks(DxfKind kind) {
  const KindEntry* entry = EntryOf(kind);
  return entry != nullptr && entry->keptInBlocks;
}

bool IsDxfStructureWord(const std::string& value) { return IsDxfSectionWord(value) || value == "VIEWPORT"; }

}  // namespace korv
