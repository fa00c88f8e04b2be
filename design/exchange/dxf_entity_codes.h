#pragma once
// What a DXF entity is made of, read the same way in the entities section
// and in blocks: the one list of the entity names the reader makes
// something of, each with the class that holds it, and the one decoder of
// the group codes an entity takes its values from.
#include <cstddef>
#include <memory>
#include <string>

#include "design/exchange/dxf_group_pair.h"

namespace korv {

// The entity kinds the reader knows by name.
enum class DxfKind {
  None,
  Point,
  Line,
  Arc,
  Circle,
  Vertex,
  Polyline,
  Insert,
  Text,
  Ellipse,
  MText,
  LwPolyline,
  Other,  // an entity of a kind the reader does not make; the last
};

inline constexpr std::size_t kDxfKindCount = static_cast<std::size_t>(DxfKind::Other) + 1;

class DxfEntity;

// The kind of the entity a code 0 names (exact, upper-case names); Other
// for every other word.
DxfKind DxfKindOfName(const std::string& name);

// A new entity of a kind named in the table, as both readers hold it;
// none for None and Other.
std::unique_ptr<DxfEntity> MakeDxfEntity(DxfKind kind);
// Makes `entity`, one of that kind, a new one in its own memory: the
// direct reader keeps the entity of each kind it last finished and renews
// it for the next, so that reading costs no allocation per entity.
void RenewDxfEntity(DxfKind kind, DxfEntity& entity);
// Whether a block keeps entities of the kind; one it does not keep makes
// nothing there and is counted as left out by its name.
bool DxfKindKeptInBlocks(DxfKind kind);

// Words that start no drawn entity wherever they stand: the words of the
// file's sections, in any case, and viewports, windows onto the drawing.
bool IsDxfStructureWord(const std::string& value);

// Code 67 (kDxfSpaceCode) with this value puts an entity in paper space.
inline constexpr int kDxfPaperSpace = 1;

// Gives an entity the value of one group code: its text (1), points (10,
// 20 and 11, 21), heights (30, 31), the values of codes 40 to 51, flags and
// counts (70, 71), extrusion (210, 220, 230) and paper space (67). Names
// (2) and layers (8) are looked up in what each reader keeps, so the
// readers take those codes themselves. x values and bulges are multiplied
// by `sign`: a polyline's vertices lie in its plane, mirrored when it is
// seen from below.
//
// Both readers hold an entity as the DxfEntity of its kind and give it the
// values through its virtual setters.
template <class Entity>
void TakeDxfEntityValue(Entity& e, const DxfGroupPair& pair, double sign) {
  switch (pair.code) {
    case kDxfTextCode:
      e.SetText(pair.text);
      break;
    case 10:
      e.SetX(pair.Real() * sign);
      break;
    case 20:
      e.SetY(pair.Real());
      break;
    case 11:
      e.SetX2(pair.Real());
      break;
    case 21:
      e.SetY2(pair.Real());
      break;
    case 30:
      e.SetZ(pair.Real());
      break;
    case 31:
      e.SetZ2(pair.Real());
      break;
    case 40:
      e.SetValue40(pair.Real());
      break;
    case 41:
      e.SetValue41(pair.Real());
      break;
    case 42:
      e.SetValue42(pair.Real() * sign);
      break;
    case 44:
      e.SetValue44(pair.Real());
      break;
    case 45:
      e.SetValue45(pair.Real());
      break;
    case 50:
      e.SetValue50(pair.Real());
      break;
    case 51:
      e.SetValue51(pair.Real());
      break;
    case 70:
      e.SetFlags70(pair.Short());
      break;
    case 71:
      e.SetValue71(pair.Short());
      break;
    case 210:
      e.SetExtrusionX(pair.Real());
      break;
    case 220:
      e.SetExtrusionY(pair.Real());
      break;
    case 230:
      e.SetExtrusionZ(pair.Real());
      break;
    case kDxfSpaceCode:
      if (pair.Short() == kDxfPaperSpace) e.SetPaperSpace();
      break;
    default:
      break;
  }
}

// The number codes above, those an entity builds geometry from: a value
// out of range in one of them leaves the entity out.
inline bool IsDxfEntityNumberCode(int code) {
  switch (code) {
    case 10: case 11: case 20: case 21: case 30: case 31: case 40: case 41: case 42: case 44: case 45:
    case 50: case 51: case 70: case 71: case 210: case 220: case 230:
      return true;
    default:
      return false;
  }
}

}  // namespace korv
