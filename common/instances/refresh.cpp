/*
 * Brings a placed instance up to date by turning and mirroring its shared component or group
 * definition to the instance's own angle and mirror byte. RefreshInstance picks the path by the
 * definition's kind; both paths restore the reference state, mirror, rotate, note the result and
 * copy the box into the instance. A definition therefore lies as its last refreshed instance needs
 * it, so refresh an instance right before reading geometry through it. Groups recurse: computing a
 * group's box refreshes its members, which may be groups themselves.
 */
#include "common/instances/refresh.h"

#include <cmath>

#include "common/annot_core/text_frame.h"
#include "common/geom/numeric.h"
#include "common/instances/extents.h"
#include "common/instances/mirror.h"
#include "common/instances/reference_state.h"
#include "common/model/cutting_sequence.h"
#include "common/model/services.h"
#include "common/program/program_state.h"

namespace korv {

namespace {

struct RefreshHooks {
  // Not owned. While it is null, a differing geometry set is left unswapped.
  ProgramHooks* hooks = nullptr;
};

ProgramHooks*& InstalledRefreshHooks() { return ProgramMember<RefreshHooks>().hooks; }

// Turns about the origin, counter-clockwise for a positive angle: (2, 0) with c = 0 and s = 1
// gives (0, 2). Callers pass cosine and sine so that one pair serves a whole definition.
Point Turn(const Point& p, double c, double s) { return {c * p.x - s * p.y, s * p.x + c * p.y}; }

void TurnInPlace(Point& p, double c, double s) { p = Turn(p, c, s); }

void RefreshComponentInstance(Element* instance, Element* definition) {
  NestElemData& n = instance->nestElem;
  ComponentData& d = definition->cmp;
  bool changed = false;
  ProgramHooks* hooks = InstalledRefreshHooks();
  // The swap comes before the orientation test, which has to read the angle and mirror byte the
  // definition has afterwards.
  if (n.geometrySet != d.geometrySet && hooks != nullptr && hooks->SwapComponentGeometry(definition) != 0) {
    changed = true;
  }
  // Below the angle tolerance the definition stays as it is and only the box is copied.
  if (n.mirror != d.mirror || std::fabs(n.angle - d.angle) >= kAngleTolerance) {
    // Derived from the reference state, not from where the last instance
    // left the geometry, so turning back and forth never drifts.
    RestoreReferenceState(definition);
    // Mirror first: it also replaces the definition's angle by pi minus that angle, and the turn
    // is measured from there. From a reference at 0 degrees to a mirrored instance at 150,
    // mirroring gives 180 and the turn is -30.
    if (n.mirror != d.mirror) MirrorComponentDefinition(instance);
    // After the restore the angle is that of the reference: if it is 0, the last instance left 30
    // and this one needs 75, the turn is 75 and not 45. The test is exact, so the definition ends
    // at the instance's very angle.
    if (n.angle != d.angle) RotateComponentDefinition(instance);
    UpdateComponentExtents(definition);
    // Must follow the last write to the geometry; anything changed later would look like an edit
    // and turn the present orientation into the new reference.
    NoteRefreshedState(definition);
    GetPlacedExtents(instance);
    return;
  }
  if (changed) UpdateComponentExtents(definition);
  GetPlacedExtents(instance);
}

void RotatePathPoint(Point& p, double delta) { RotateVector(p, p, delta); }

void RefreshGroupInstance(Element* instance, Element* group) {
  NestElemData& n = instance->nestElem;
  GroupData& g = group->group;
  bool mirrored = n.mirror != g.mirror;
  // Mirroring alone would take the group to pi minus its angle, so only the rest is turned: a
  // group at 30 degrees and a mirrored instance at 150 leave a delta of 0.
  double delta = mirrored ? n.angle - (PI - g.angle) : n.angle - g.angle;
  bool rotate = std::fabs(delta) >= kAngleTolerance;
  bool changed = mirrored || rotate;
  if (changed) {
    // As for components: start from the reference state.
    RestoreReferenceState(group);
    // The restore may have changed the group's angle and mirror byte, so both decisions are made
    // again. The earlier value of changed is kept: even if the reference already fits, as when
    // going from 0 to 30 and back to 0, members need new frames and the state must be noted.
    mirrored = n.mirror != g.mirror;
    delta = mirrored ? n.angle - (PI - g.angle) : n.angle - g.angle;
    rotate = delta != 0.0;
  }

  if (g.flagC != 0) {
    for (Element* p = g.pathFirst; p != nullptr; p = p->next) {
      GroupPathData& path = p->groupPath;
      if (mirrored) {
        path.start.x = -path.start.x;
        path.end.x = -path.end.x;
        path.kFlag = static_cast<std::int8_t>(-path.kFlag);
        // The centre is transformed only for segment type 3, and mirroring reverses dFlag along
        // with it; kFlag is reversed for the other types too.
        if (path.segmentType == 3) {
          path.centre.x = -path.centre.x;
          path.dFlag = static_cast<std::int8_t>(-path.dFlag);
        }
      }
      if (rotate) {
        RotatePathPoint(path.start, delta);
        RotatePathPoint(path.end, delta);
        if (path.segmentType == 3) RotatePathPoint(path.centre, delta);
      }
      if (p == g.pathLast) break;
    }
  }

  for (Element* m = g.first; m != nullptr; m = m->next) {
    bool handled = true;
    switch (m->kind) {
      case kNestElemKind:
        // Mirroring precedes rotation for every member, because delta was worked out for the
        // mirrored group. MirrorInstance and RotateElementOrientation leave the position alone, so
        // it is moved separately in group coordinates.
        if (mirrored) {
          MirrorInstance(m);
          m->nestElem.position.x = -m->nestElem.position.x;
        }
        if (rotate) {
          RotateElementOrientation(m, delta);
          RotateVector(m->nestElem.position, m->nestElem.position, delta);
        }
        if (changed && m->nestElem.definition != nullptr &&
            m->nestElem.definition->kind == kComponentKind) {
          UpdateComponentExtents(m->nestElem.definition);
        }
        break;
      case kTextKind:
        if (mirrored) {
          m->textData.position.x = -m->textData.position.x;
          MirrorText(m);
        }
        if (rotate) {
          RotateVector(m->textData.position, m->textData.position, delta);
          m->textData.angle = NormaliseAngle(m->textData.angle + delta);
        }
        break;
      case kStopKind:
        if (mirrored) m->marker.position.x = -m->marker.position.x;
        if (rotate) RotateVector(m->marker.position, m->marker.position, delta);
        break;
      case kIcmKind:
        if (mirrored) {
          m->icm.start.x = -m->icm.start.x;
          m->icm.end.x = -m->icm.end.x;
        }
        if (rotate) {
          RotateVector(m->icm.start, m->icm.start, delta);
          RotateVector(m->icm.end, m->icm.end, delta);
          // Runs once, after the last change to the two ends, whether the move was mirrored,
          // turned or both.
          UpdateSegmentNormalForm(m);
        } else if (mirrored) {
          UpdateSegmentNormalForm(m);
        }
        break;
      default:
        handled = false;
        break;
    }
    if (changed && handled) GetPlacedExtents(m);
    if (m == g.last) break;
  }

  // Stored before the state is noted, since angle and mirror byte are part of the snapshot.
  g.mirror = n.mirror;
  g.angle = n.angle;
  if (changed) NoteRefreshedState(group);
  // Ends in GetGroupExtents, which refreshes the members and so turns their definitions too. The
  // box offsets this writes are not in the snapshot, so they do not disturb the state just noted.
  GetPlacedExtents(instance);
}

}  // namespace

// Returns the previous hooks so that a caller can put them back.
ProgramHooks* SetRefreshHooks(ProgramHooks* hooks) {
  ProgramHooks* previous = InstalledRefreshHooks();
  InstalledRefreshHooks() = hooks;
  return previous;
}

// Elements other than placed instances only get their frame measured. An instance without a
// definition, or with one that is neither component nor group, is left unchanged.
void RefreshInstance(Element* element) {
  if (element == nullptr) return;
  if (element->kind != kNestElemKind) {
    GetPlacedExtents(element);
    return;
  }
  Element* definition = element->nestElem.definition;
  if (definition == nullptr) return;
  if (definition->kind == kComponentKind) {
    RefreshComponentInstance(element, definition);
  } else if (definition->kind == kGroupKind) {
    RefreshGroupInstance(element, definition);
  }
}

// Turns an element in place by an angle in radians, without moving its position. An instance's
// lead points turn along only for a component with its lead flag set.
void RotateElementOrientation(Element* element, double angle) {
  if (element == nullptr) return;
  if (element->kind == kNestElemKind) {
    NestElemData& n = element->nestElem;
    n.angle = NormaliseAngle(angle + n.angle);
    if (n.definition != nullptr && n.definition->kind == kComponentKind && n.leadFlag != 0) {
      double c = std::cos(angle);
      double s = std::sin(angle);
      ForEachLeadPoint(n.leadIn, n.leadOut, [&](Point& p) { TurnInPlace(p, c, s); });
    }
  } else if (element->kind == kTextKind) {
    element->textData.angle = NormaliseAngle(element->textData.angle + angle);
  }
}

// Works on offsets from the centre, both taken before the point is overwritten: about (10, 0), a
// quarter turn takes (12, 0) to (10, 2).
void RotateMove(Element* move, const Point& centre, double c, double s) {
  auto about = [&](Point& p) {
    double x = p.x - centre.x;
    double y = p.y - centre.y;
    p = {centre.x + c * x - s * y, centre.y + c * y + s * x};
  };
  about(move->icm.start);
  about(move->icm.end);
}

void RotateComponentDefinition(Element* instance) {
  Element* definition = instance->nestElem.definition;
  ComponentData& d = definition->cmp;
  // The difference has to be taken before the definition's angle is overwritten. The instance must
  // have a component definition, which is not checked here, and the component's own box is left to
  // the caller.
  double delta = instance->nestElem.angle - d.angle;
  d.angle = instance->nestElem.angle;
  double c = std::cos(delta);
  double s = std::sin(delta);
  for (Element* ce = d.first; ce != nullptr; ce = ce->next) {
    Element* target = ce->cmpElem.target;
    if (target != nullptr && target->kind == kSetKind) {
      RotateSetGeometry(target, c, s, delta);
    } else if (target != nullptr && target->kind == kProfileKind) {
      RotateProfileGeometry(target, c, s);
      ForEachLeadPoint(ce->cmpElem.leadIn, ce->cmpElem.leadOut,
                       [&](Point& p) { TurnInPlace(p, c, s); });
    }
    if (ce == d.last) break;
  }
}

void RotateProfileGeometry(Element* profile, double c, double s) {
  ProfileData& p = profile->profile;
  TurnInPlace(p.startPoint, c, s);
  for (Element* e = p.first; e != nullptr; e = e->next) {
    RotateProfileElement(e, c, s);
    if (e == p.last) break;
  }
  UpdateProfileExtents(profile);
}

void RotateProfileElement(Element* element, double c, double s) {
  TurnInPlace(element->pfElem.destination, c, s);
  Element* base = element->pfElem.base;
  if (base == nullptr) return;
  switch (base->kind) {
    case kPointKind:
      TurnInPlace(base->point.position, c, s);
      break;
    case kLineKind: {
      LineData& l = base->line;
      TurnInPlace(l.start, c, s);
      TurnInPlace(l.end, c, s);
      // The unit direction is turned as a vector with the same cosine and sine as the ends, so it
      // stays consistent with them without computing an angle.
      Point direction = Turn({l.cos, l.sin}, c, s);
      l.cos = direction.x;
      l.sin = direction.y;
      break;
    }
    case kCircleKind:
      // Radius and arc direction need no change, since a turn keeps both.
      TurnInPlace(base->circle.centre, c, s);
      TurnInPlace(base->circle.start, c, s);
      TurnInPlace(base->circle.end, c, s);
      break;
    default:
      break;
  }
}

void RotateSetGeometry(Element* set, double c, double s, double angle) {
  // Hole angles are held in degrees, so a turn of pi / 6 adds 30. The sum is not normalised; the
  // hole boxes use only its sine and cosine.
  double degrees = RadiansToDegrees(angle);
  for (Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    RotateHole(hole, c, s, degrees);
    if (hole == set->set.last) break;
  }
  UpdateSetExtents(set);
}

void RotateHole(Element* hole, double c, double s, double degrees) {
  TurnInPlace(hole->setElem.position, c, s);
  hole->setElem.angle += degrees;
}

void GetPlacedExtents(Element* element) {
  if (element == nullptr) return;
  switch (element->kind) {
    case kTextKind:
      MeasureText(element);
      break;
    case kHeadSpacingKind:
      SetHeadSpacingFrame(element);
      break;
    case kStopKind:
    case kStartKind:
      SetMarkerFrame(element);
      break;
    case kNestElemKind: {
      NestElemData& n = element->nestElem;
      Element* definition = n.definition;
      if (definition == nullptr) break;
      // A component's box is only copied, so it must already match this instance's orientation. A
      // group's box is recomputed here. The instance keeps its own copy because the shared
      // definition may next be turned for another instance.
      if (definition->kind == kComponentKind) {
        n.lowerLeftOffset = definition->cmp.lowerLeft;
        n.upperRightOffset = definition->cmp.upperRight;
      } else if (definition->kind == kGroupKind) {
        GetGroupExtents(definition);
        n.lowerLeftOffset = definition->group.lowerLeft;
        n.upperRightOffset = definition->group.upperRight;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace korv
