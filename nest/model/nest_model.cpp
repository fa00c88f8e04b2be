/*
 * Creates and edits the nest held in design.container: a header element with the linked list of
 * its plate, placed parts, texts, stops and other entities. The plate goes at the head of that
 * list and reaches its outline profile through its first member; releasing the nest, removing the
 * outline and searching for cuttable entities all rely on that place. Thickness and density are
 * read from the material tables into the header, and the cutting process is then read by that
 * thickness, so the material values must be set before the process is loaded. The remaining
 * functions walk the entity list to shift it or to answer what it holds.
 */
#include "nest/model/nest_model.h"

#include <algorithm>
#include <cstring>

#include "common/component/lead_settings.h"
#include "common/geom/line_construct.h"
#include "common/instances/refresh.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/model/empty_box.h"
#include "common/model/hole_sets.h"
#include "common/model/widen_box.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"

namespace korv {

namespace {

UserSettings& User() { return ProgramConfiguration().user; }

// The first box replaces the plate's extents outright; later ones can only enlarge them.
void Widen(Element* plate, const Point& low, const Point& high, bool first) {
  ComponentData& c = plate->cmp;
  if (first) {
    c.lowerLeft = low;
    c.upperRight = high;
    return;
  }
  WidenBox(c.lowerLeft, c.upperRight, low, high);
}

// The profile's extents from its elements' end points (the outline is made
// of lines only).
void ProfileBox(const Element* profile, Point& low, Point& high) {
  // A profile with no elements gives back this empty box unchanged.
  low = kEmptyBoxLowerLeft;
  high = kEmptyBoxUpperRight;
  const auto take = [&](const Point& p) { WidenBox(low, high, p); };
  // Each element stores only where it ends, so both ends of its line are taken too, which brings
  // in the start of an open profile. The walk stops at the profile's last element even if next
  // leads further.
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    take(e->pfElem.destination);
    if (const Element* base = e->pfElem.base) {
      if (base->kind == kLineKind) {
        take(base->line.start);
        take(base->line.end);
      }
    }
    if (e == profile->profile.last) break;
  }
}

// Clears kNestTextLength + 1 bytes and copies at most kNestTextLength, so the field stays
// null-terminated and a longer text is cut short without notice. The field must have room for that
// extra byte.
void CopyText(char* field, std::string_view text) {
  std::memset(field, 0, kNestTextLength + 1);
  std::memcpy(field, text.data(), std::min(text.size(), kNestTextLength));
}

// The view points into the field itself: it lives no longer than the header and changes when the
// field is rewritten.
std::string_view TextOf(const char* field) { return {field, ::strnlen(field, kNestTextLength)}; }

// Looks at the component's direct members only.
bool ComponentHasRole(const Element* component, std::int8_t role) {
  for (const Element* m = component->cmp.first; m != nullptr; m = m->next) {
    if (m->kind == kComponentElemKind && m->cmpElem.role == role) return true;
  }
  return false;
}

// A text flagged for line marking, even a bare "!" with nothing after it:
// the nest then asks for the line marking process, though the
// post-processor has nothing of it to mark.
bool IsFlaggedForMarking(const Element* e) { return e->kind == kTextKind && !e->text.empty() && e->text[0] == '!'; }

// A placed component whose component line-marks, at this level.
bool InstanceLineMarks(const Element* e) {
  return IsComponentInstance(e) && ComponentHasRole(e->nestElem.definition, kRoleLineMarked);
}

// Called with levels 2, it accepts component instances and flagged texts in the group itself, then
// goes into nested groups with levels 1, where only component instances count. A flagged text
// inside a nested group, or anything a further group down, is therefore not found.
bool GroupLineMarks(const Element* group, int levels) {
  for (const Element* m = group->group.first; m != nullptr; m = m->next) {
    if (InstanceLineMarks(m)) return true;
    if (levels == 2 && IsFlaggedForMarking(m)) return true;
    if (levels > 1 && IsGroupInstance(m) && GroupLineMarks(m->nestElem.definition, levels - 1)) return true;
  }
  return false;
}

// A group instance answers no here, so NestHasPunching opens groups itself. The instance test
// comes first because only then is nestElem the valid record to read.
bool InstancePunches(const Element* e) {
  return IsComponentInstance(e) && FindDrillProfileRecord(e->nestElem.definition, false) != nullptr;
}

}  // namespace

Element* CreateNestHeader(DesignDatabase& design) {
  Element* header = AppendElement(design, kNestKind);
  NestData& n = header->nest;
  // Left unset so that LoadNestProcess takes both the kerf choice and the kerf from the process;
  // any other value makes it keep what the header holds.
  n.kerfProgrammed = kNestValueUnset;
  n.kerf = 0.0;
  n.autoClearanceCheck = User().Nest.NestCheck ? 1 : 0;
  n.tracePlateOutline = User().Nest.TracePlateOutline ? 1 : 0;
  n.prePiercePlate = 0;
  header->drive.clear();
  header->directory.clear();
  header->name.clear();
  design.container = header;
  return header;
}

Element* CurrentNestHeader(const DesignDatabase& design) {
  Element* c = design.container;
  return c != nullptr && c->kind == kNestKind ? c : nullptr;
}

// Does nothing unless the current container is a nest. The outline pointer has to be read before
// DeleteContainer, since it is reached through the plate and its member; the profile is deleted
// last, when no plate refers to it. The insertion point is cleared because it may name an entity
// of the deleted list.
void ReleaseNestHeader(DesignDatabase& design) {
  Element* header = CurrentNestHeader(design);
  if (header == nullptr) return;
  Element* outline = header->nest.first != nullptr && header->nest.first->kind == kPlateKind &&
                             header->nest.first->cmp.first != nullptr
                         ? header->nest.first->cmp.first->cmpElem.target
                         : nullptr;
  DeleteContainer(design);
  design.container = nullptr;
  design.program->cuttingInsertionPoint = nullptr;
  if (outline != nullptr) DeleteProfile(design, outline);
}

// With a container open, which must then be a nest, the plate is linked in front of all entities
// and counted; in an empty list it becomes the last entity too. With none open it is returned
// unlinked. Its box starts empty and is filled by AddPlateMember.
Element* CreatePlateElement(DesignDatabase& design, std::string_view secondName, std::string_view name) {
  Element* nest = design.container;
  Element* plate = AllocateElement(design, kPlateKind);
  plate->cmp.lowerLeft = kEmptyBoxLowerLeft;
  plate->cmp.upperRight = kEmptyBoxUpperRight;
  plate->cmp.area = 0.0;
  plate->cmp.perimeter = 0.0;
  plate->cmp.angle = 0.0;
  plate->cmp.flagByte = 1;
  plate->drive = User().CurrentProdDrive;
  plate->directory = std::string(secondName);
  plate->name = std::string(name);
  if (nest != nullptr) {
    NestData& n = nest->nest;
    plate->next = n.first;
    plate->prev = nullptr;
    if (n.first != nullptr) n.first->prev = plate;
    n.first = plate;
    if (n.last == nullptr) n.last = plate;
    ++n.count;
  }
  return plate;
}

Element* AddPlateMember(DesignDatabase& design, Element* plate, Element* profile, std::uint8_t mark,
                        const LeadInRecord& leadIn, const LeadOutRecord& leadOut) {
  Element* member = AllocateElement(design, kComponentElemKind);
  member->cmpElem.target = profile;
  member->cmpElem.role = static_cast<std::int8_t>(mark);
  member->cmpElem.leadIn = leadIn;
  member->cmpElem.leadOut = leadOut;
  member->cmpElem.sense = 1;
  // The member counts as one user of the profile.
  ++profile->profile.users;
  ComponentData& c = plate->cmp;
  // Must be read before the member is linked, because linking sets c.first and the box would then
  // be widened instead of replaced.
  const bool first = c.first == nullptr;
  member->prev = c.last;
  if (c.last != nullptr) c.last->next = member;
  c.last = member;
  if (c.first == nullptr) c.first = member;
  ++c.count;
  Point low;
  Point high;
  ProfileBox(profile, low, high);
  Widen(plate, low, high, first);
  return member;
}

void BuildPlateOutline(DesignDatabase& design) {
  Element* nest = CurrentNestHeader(design);
  if (nest == nullptr) return;
  const double x = nest->nest.size[0];
  const double y = nest->nest.size[1];
  // For positive sizes the corners run anticlockwise from the origin.
  const Point corners[] = {{0, 0}, {x, 0}, {x, y}, {0, y}};
  Element* plate = CreatePlateElement(design, "", "");
  Element* profile = CreateProfile(design);
  for (int i = 0; i < 4; ++i) {
    const Point& a = corners[i];
    // The modulo leads the fourth side back to the first corner: for i = 3 it runs from (0, y) to
    // (0, 0).
    Point b = corners[(i + 1) % 4];
    // A side without length is left out: with x = 0 the sides for i = 0 and i = 2 are skipped.
    if (a.x == b.x && a.y == b.y) continue;
    Element* line = CreateLineTwoPoints(design, a, b, 1);
    if (line == nullptr) continue;
    JoinElementToProfile(nullptr, design, profile, line, b, true);
  }
  const Point origin{0, 0};
  CloseProfile(nullptr, design, profile, &origin, kPlateCloseTolerance);
  LeadInRecord leadIn{};
  LeadOutRecord leadOut{};
  leadOut.type = kLeadOutNone;
  AddPlateMember(design, plate, profile, 1, leadIn, leadOut);
  // The head of the list is now the plate just created.
  design.program->cuttingInsertionPoint = nest->nest.first;
}

void RemovePlateOutline(DesignDatabase& design) {
  Element* nest = CurrentNestHeader(design);
  if (nest == nullptr) return;
  Element* plate = nest->nest.first;
  if (plate == nullptr || plate->kind != kPlateKind) return;
  // Taken before the plate is dissolved, as it can't be reached through the plate afterwards.
  Element* profile = plate->cmp.first != nullptr ? plate->cmp.first->cmpElem.target : nullptr;
  DissolveComponent(design, plate, false);
  if (profile != nullptr) DeleteProfile(design, profile);
}

Element* CreatePlacedInstance(DesignDatabase& design, Element* definition, const Point& position, double angle,
                              std::int8_t mirror, std::uint8_t enslaved, std::uint8_t archived,
                              std::uint32_t kerfState) {
  Element* instance = AllocateElement(design, kNestElemKind);
  NestElemData& p = instance->nestElem;
  p.definition = definition;
  p.position = position;
  p.leadOut.type = kLeadOutNone;
  p.mirror = mirror;
  p.enslaved = enslaved;
  p.archived = archived;
  p.angle = angle;
  p.chain = 0;
  p.geometrySet = static_cast<std::int32_t>(kerfState);
  AppendToContainer(design, instance);
  // Refreshed last, once definition, position, angle and mirror are all stored.
  RefreshInstance(instance);
  return instance;
}

// Drive, directory and material number must already be in the header. The thickness goes into
// size[2], beside the plate's x and y in size[0] and size[1].
void SetNestMaterialValues(Element* header) {
  NestData& n = header->nest;
  n.size[2] = GetMaterialThicknessValue(header->drive, header->directory, n.materialNumber);
  n.density = GetMaterialDensity(header->drive, header->directory, n.materialNumber);
  SetNestWeightFactors(header);
}

// The factors are copies, so this must run again whenever thickness or density changes.
void SetNestWeightFactors(Element* header) {
  NestData& n = header->nest;
  n.weightFactor[0] = n.size[2];
  n.weightFactor[1] = n.density;
}

// Reads the process into the shared lead settings, replacing what they held. The record is chosen
// by material and by the thickness in size[2], so SetNestMaterialValues has to come first.
void LoadNestProcess(Element* header) {
  NestData& n = header->nest;
  ProcessParameters& process = GetLeadSettings().process;
  const std::string name = GetMaterialProcess(header->drive, header->directory, n.materialNumber);
  ReadProcessRecord(name, n.size[2], process);
  if (n.kerfProgrammed == kNestValueUnset) {
    n.kerfProgrammed = process.addKerf != 0 ? 1 : 0;
    n.kerf = process.nozzleSize;
  }
  const UserSettings& user = User();
  // This limit also applies to a kerf the header already had. With a clearance of 5, a kerf of 8
  // or -1 becomes 5, while 0 and 3 stay.
  if (user.Nest.AllowKerfProg && (n.kerf < 0.0 || n.kerf > user.Nest.Clearance)) n.kerf = user.Nest.Clearance;
  if (n.autoClearanceCheck == kNestValueUnset) n.autoClearanceCheck = user.Nest.NestCheck ? 1 : 0;
}

PlateAdjustEdges UserPlateAdjustEdges() { return {User().PlateAdjust.Horizontal, User().PlateAdjust.Vertical}; }

void ShiftNestForPlateEdge(Element* header, double dx, double dy) {
  ShiftNestForPlateEdge(header, dx, dy, UserPlateAdjustEdges());
}

// The two edges are tested differently: x moves only for an exact left choice, y for anything but
// top. With dx 100 and dy 50, left and top give a shift of (100, 0), and a horizontal choice other
// than left with bottom gives (0, 50).
void ShiftNestForPlateEdge(Element* header, double dx, double dy, const PlateAdjustEdges& edges) {
  const bool left = edges.horizontal == kChoiceLeft;
  const bool bottom = edges.vertical != kChoiceTop;
  if (!left && !bottom) return;
  const Point shift{left ? dx : 0.0, bottom ? dy : 0.0};
  const auto move = [&shift](Point& p) {
    p.x += shift.x;
    p.y += shift.y;
  };
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kPlateKind:
        // The plate stays where it is; the entities move relative to it.
        break;
      case kIcmKind:
        move(e->icm.start);
        move(e->icm.end);
        // The normal form is derived from the two ends, so it is recomputed after both have moved.
        UpdateSegmentNormalForm(e);
        break;
      case kHeadSpacingKind:
        move(e->headSpacing.position);
        break;
      case kStopKind:
      case kStartKind:
        move(e->marker.position);
        break;
      case kDimAngleKind:
        move(e->dimAngle.anchor);
        break;
      case kDimLineKind:
        move(e->dimLine.anchor);
        break;
      case kDimRadiusKind:
      case kDimDiameterKind:
        move(e->dimRadius.centre);
        break;
      case kTextKind:
        move(e->textData.position);
        break;
      case kNestElemKind:
        move(e->nestElem.position);
        break;
      default:
        break;
    }
  }
}

// A placed group counts without a look at its members, while a placed component needs a lead-in.
// Enslaved or archived instances never count, and the null test must precede the read of the
// definition's kind.
bool IsCuttableEntity(const Element* e) {
  switch (e->kind) {
    case kNestElemKind: {
      if (e->nestElem.enslaved != 0 || e->nestElem.archived != 0 || e->nestElem.definition == nullptr) return false;
      if (e->nestElem.definition->kind == kGroupKind) return true;
      return PlacedComponentHasLeadIn(e);
    }
    case kTextKind:
      // Needs at least one character after the "!": "!A" counts, while a bare "!" does not,
      // although it does count as flagged for marking. The size test also guards the read of
      // text[0].
      return e->textData.archived == 0 && e->text.size() >= 2 && e->text[0] == '!';
    case kStopKind:
    case kStartKind:
      return e->marker.archived == 0;
    case kIcmKind:
      return true;
    default:
      return false;
  }
}

Element* FirstCuttableEntity(const Element* header) {
  if (header == nullptr || header->nest.first == nullptr) return nullptr;
  // Starts at the second entity because the head is the plate's place; a nest with only its plate
  // gives null.
  for (Element* e = header->nest.first->next; e != nullptr; e = e->next) {
    if (IsCuttableEntity(e)) return e;
  }
  return nullptr;
}

Element* LastCuttableEntity(const Element* header) {
  if (header == nullptr) return nullptr;
  // Walks backwards and stops before the head, so the plate's place is left out here as well.
  for (Element* e = header->nest.last; e != nullptr && e != header->nest.first; e = e->prev) {
    if (IsCuttableEntity(e)) return e;
  }
  return nullptr;
}

// The search begins after the given entity and takes any placed instance, enslaved and archived
// ones included.
Element* NextPlacedInstance(const Element* entity) {
  if (entity == nullptr) return nullptr;
  for (Element* e = entity->next; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) return e;
  }
  return nullptr;
}

// Searches from the given entity to the end of the list, so pass the nest's first entity to ask
// about the whole nest; null gives 0.
int NestHasLineMarking(const Element* entity) {
  for (const Element* e = entity; e != nullptr; e = e->next) {
    if (InstanceLineMarks(e) || IsFlaggedForMarking(e)) return 1;
    if (IsGroupInstance(e) && GroupLineMarks(e->nestElem.definition, 2)) return 1;
  }
  return 0;
}

int NestHasPunching(const Element* entity) {
  for (const Element* e = entity; e != nullptr; e = e->next) {
    if (InstancePunches(e)) return 1;
    if (IsGroupInstance(e)) {
      // Only the group's direct members are tested; groups within it are not opened.
      for (const Element* m = e->nestElem.definition->group.first; m != nullptr; m = m->next) {
        if (InstancePunches(m)) return 1;
      }
    }
  }
  return 0;
}

// Follows the design's own list only and does not descend into a container's entities.
Element* FindFirstElementOfKind(const DesignDatabase& design, int kind) {
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kind) return e;
  }
  return nullptr;
}

void SetNestProgramId(Element* header, std::string_view id) { CopyText(header->nest.programId, id); }
std::string_view NestProgramId(const Element* header) { return TextOf(header->nest.programId); }
void SetNestSecondText(Element* header, std::string_view text) { CopyText(header->nest.secondText, text); }
std::string_view NestSecondText(const Element* header) { return TextOf(header->nest.secondText); }

}  // namespace korv
