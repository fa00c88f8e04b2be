/*
 * Copies or transforms the selected elements by one shared transform, and runs the copy and move
 * commands click by click. The dialog functions fill the copy settings, BuildCopyTransform turns
 * these and the reference points into a transform for one place, and ApplyCopyTransform maps each
 * point through it. CopyActiveSet collects new elements in a copy list that finally becomes the
 * selection, while TransformActiveSet changes the selected elements themselves. Settings,
 * transform and run state are shared records, so a transform must be built before anything is
 * copied or transformed.
 */
#include "common/edit/copy_transform.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "common/annot/texts.h"
#include "common/annot_core/anchors.h"
#include "common/annot_core/text_frame.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/profile/profile_area.h"
#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"
#include "platform/text/c_locale.h"
#include "platform/win/win_types.h"

namespace korv {

namespace {

// State of one copy run or duplicate.
struct CopyRun {
  Element* wanted = nullptr;      // the element whose copy the caller wants
  Element* wantedCopy = nullptr;  // and that copy
  bool quiet = false;             // copies made and selected without drawing
  bool exact = false;             // ApplyCopyTransform leaves points alone
  // Saved around a duplicate.
  std::int32_t command = 0;
  std::int32_t quantity1 = 0;
  std::int32_t quantity2 = 0;
  double rotation = 0.0;
  std::uint16_t mirror = kMirrorNone;
  double scale = 1.0;
};

// ProgramMember hands out the same record on each call, so what BeginElementDuplicate stores is
// seen by CopyActiveSet and EndElementDuplicate.
CopyRun& Run() { return ProgramMember<CopyRun>(); }

// A null dc means no drawing, which is how a quiet run suppresses output.
void Draw(DrawSink* dc, DesignDatabase& design, Element* e, PenRef pen) {
  if (dc != nullptr && e != nullptr) dc->DrawElement(design, *e, pen);
}

void Erase(DrawSink* dc, DesignDatabase& design, Element* e) {
  if (dc != nullptr && e != nullptr) dc->DrawElement(design, *e, dc->ErasePen());
}

// This looks at the chosen mirror only. With kMirrorLine and no mirrorLine, angles of arcs and
// instances would flip while MirrorPoint leaves the points alone, so the line must be set before a
// run.
bool Mirroring() { return GetCopySettings().mirror != kMirrorNone; }

// Turning an angle of degrees (drill hole sets): the rotation of the place
// and the mirror in the order the settings give; nothing in arc mode
// without rotation.
double TurnDegrees(double degrees) {
  if (IsCopyArcMode()) return degrees;
  double turn = RadiansToDegrees(GetCopyTransform().angle);
  // The order matters. With kMirrorX, an angle of 30 and a turn of 90, mirroring first gives -30 +
  // 90 = 60, while turning first gives -120.
  if (GetCopySettings().mirrorOrder == kMirrorThenRotate) return MirrorAngle(degrees) + turn;
  return MirrorAngle(degrees + turn);
}

float TurnFloat(float degrees) { return static_cast<float>(TurnDegrees(degrees)); }

// Area (closed profiles, or always when asked) and perimeter measured from
// the profile's geometry as it now lies.
void MeasureProfile(Element* profile, bool areaWhenOpen) {
  ProfileData& p = profile->profile;
  // An open profile gets area 0 unless areaWhenOpen is set. CopyProfile leaves it unset, and
  // TransformElement sets it.
  p.area = (areaWhenOpen || (p.flags & kProfileOpen) == 0) ? GetProfileArea(profile) : 0.0;
  p.perimeter = GetProfilePerimeter(profile, 0);
}

void LinkProfileElement(Element* profile, Element* element) {
  ProfileData& p = profile->profile;
  element->prev = p.last;
  element->next = nullptr;
  if (p.last != nullptr) {
    p.last->next = element;
  } else {
    p.first = element;
  }
  p.last = element;
}

void LinkHole(Element* set, Element* hole) {
  SetData& s = set->set;
  hole->prev = s.last;
  hole->next = nullptr;
  if (s.last != nullptr) {
    s.last->next = hole;
  } else {
    s.first = hole;
  }
  s.last = hole;
}

void ShowWait(DesignDatabase& design, bool on) {
  if (design.program != nullptr && design.program->status != nullptr) {
    design.program->status->SetWaitCursor(on);
  }
}

void RunAfterEditCheck(DesignDatabase& design, void* checkWindow) {
  // Without a check window no clearance check runs; CopyCommandStep passes null.
  if (checkWindow != nullptr) Hooks(design).RunAutoClearanceCheck(checkWindow, design, 1);
}

}  // namespace

CopySettings& GetCopySettings() { return ProgramMember<CopySettings>(); }

CopyTransform& GetCopyTransform() { return ProgramMember<CopyTransform>(); }

// In this mode the copies travel along an arc but keep the orientation of the original.
// TurnDegrees and ApplyCopyTransform both depend on it.
bool IsCopyArcMode() {
  const CopySettings& s = GetCopySettings();
  return s.command == kCommandCopyArc && s.rotateCopies == 0;
}

void BuildCopyTransform(const Point& ref1, const Point& dest1, const Point& ref2,
                        const Point& dest2, int i, int j) {
  CopyTransform& t = GetCopyTransform();
  const CopySettings& s = GetCopySettings();
  // The step i multiplies the rotation, so with 30 degrees the third place is turned by 90. The
  // step j adds no turn.
  t.angle = DegreesToRadians(s.rotation * i);
  t.sin = std::sin(t.angle);
  t.cos = std::cos(t.angle);
  if (s.command != kCommandCopyArc) {
    // i counts steps from ref1 to dest1, and j steps from ref2 to dest2. With steps (10,0) and
    // (0,5), i = 2 and j = 1 give the offset (20,5).
    t.offset = {(dest2.x - ref2.x) * j + (dest1.x - ref1.x) * i,
                (dest2.y - ref2.y) * j + (dest1.y - ref1.y) * i};
    // The centre is the reference point after the move, because ApplyCopyTransform adds the offset
    // before it scales, mirrors and turns.
    t.centre = {ref1.x + t.offset.x, ref1.y + t.offset.y};
  } else {
    t.offset = {0, 0};
    t.centre = ref1;
    // arcPoint is where ref2 lands after the turn. ApplyCopyTransform turns each point back about
    // it to keep the copies upright.
    RotatePointAbout(ref2, t.arcPoint, t.centre, t.angle);
  }
}

// The steps run in a fixed order: move, scale, mirror if it comes first, turn, turn back in arc
// mode, then mirror if it comes last. Changing the order changes the result, since scale, mirror
// and turn all refer to the moved centre.
Point ApplyCopyTransform(const Point& point) {
  if (Run().exact) return point;
  const CopyTransform& t = GetCopyTransform();
  const CopySettings& s = GetCopySettings();
  Point q{point.x + t.offset.x, point.y + t.offset.y};
  q = {(q.x - t.centre.x) * s.scale + t.centre.x, (q.y - t.centre.y) * s.scale + t.centre.y};
  if (s.mirrorOrder == kMirrorThenRotate) q = MirrorPoint(q);
  double x = q.x - t.centre.x;
  double y = q.y - t.centre.y;
  // With offset and centre both (10,0), scale 2 and a turn of 90 degrees, the point (1,0) moves to
  // (11,0), scales to (12,0) and turns to (10,2).
  q = {x * t.cos - y * t.sin + t.centre.x, y * t.cos + x * t.sin + t.centre.y};
  // Turning back about arcPoint leaves a plain shift by arcPoint - ref2. With centre (0,0), ref2
  // (10,0) and 90 degrees, arcPoint is (0,10), and (12,0) goes to (0,12) and then to (2,10).
  if (IsCopyArcMode()) RotatePointAbout(q, q, t.arcPoint, -t.angle);
  if (s.mirrorOrder == kRotateThenMirror) q = MirrorPoint(q);
  return q;
}

// kMirrorX keeps x and flips y about the centre; kMirrorY does the reverse. With the centre at x =
// 20, kMirrorY sends x = 23 to 17.
Point MirrorPoint(const Point& point) {
  const CopySettings& s = GetCopySettings();
  const CopyTransform& t = GetCopyTransform();
  switch (s.mirror) {
    case kMirrorX:
      return {point.x, 2.0 * t.centre.y - point.y};
    case kMirrorY:
      return {2.0 * t.centre.x - point.x, point.y};
    case kMirrorLine: {
      if (s.mirrorLine == nullptr) return point;
      const LineData& l = s.mirrorLine->line;
      // tt is the distance along the line and n the signed distance from it; the result keeps tt
      // and reverses n. For the line y = 5 (cos 1, sin 0, d 5), the point (2,8) has tt 2 and n 3
      // and lands on (2,2).
      double tt = point.y * l.sin + point.x * l.cos;
      double n = point.y * l.cos - point.x * l.sin - l.d;
      return {tt * l.cos - (l.d - n) * l.sin, tt * l.sin + (l.d - n) * l.cos};
    }
    default:
      return point;
  }
}

// fmod keeps the sign, so 450 becomes 90 but -30 stays -30. Results lie between -360 and 360, both
// excluded.
double NormaliseDegrees(double degrees) { return std::fmod(degrees, 360.0); }

// Gives the direction that a line at this angle has after the mirror. An angle of 30 becomes -30
// with kMirrorX, 150 with kMirrorY and 60 with a mirror line at 45 degrees.
double MirrorAngle(double degrees) {
  const CopySettings& s = GetCopySettings();
  double a = degrees;
  switch (s.mirror) {
    case kMirrorX:
      a = -degrees;
      break;
    case kMirrorY:
      a = 180.0 - degrees;
      break;
    case kMirrorLine:
      if (s.mirrorLine != nullptr) {
        double direction = RadiansToDegrees(std::atan2(s.mirrorLine->line.sin, s.mirrorLine->line.cos));
        a = 2.0 * direction - degrees;
      }
      break;
    default:
      break;
  }
  return NormaliseDegrees(a);
}

// For angles measured relative to something that is itself mirrored, such as a pitch: the sense
// flips, and the direction of the axis plays no part.
double MirrorSense(double degrees) {
  return NormaliseDegrees(Mirroring() ? -degrees : degrees);
}

// ---------------------------------------------------------------------------
// The copy list.

void ResetCopyList(DesignDatabase& design) {
  design.copyFirst = nullptr;
  design.copyLast = nullptr;
}

// Takes the list apart but keeps the elements in the design. The next link is read before it is
// cleared, or the walk would stop at the first element.
void DiscardCopyList(DesignDatabase& design) {
  Element* e = design.copyFirst;
  while (e != nullptr) {
    Element* next = e->copyNext;
    e->copyNext = nullptr;
    e->copyPrev = nullptr;
    e = next;
  }
  ResetCopyList(design);
}

// The copy list has its own links, copyPrev and copyNext, so an element can be in it while prev
// and next hold its place elsewhere.
void AppendToCopyList(DesignDatabase& design, Element* element) {
  element->copyPrev = design.copyLast;
  element->copyNext = nullptr;
  if (design.copyLast != nullptr) {
    design.copyLast->copyNext = element;
  } else {
    design.copyFirst = element;
  }
  design.copyLast = element;
}

void ActivateCopyList(DrawSink* dc, DesignDatabase& design) {
  DrawSink* draw = Run().quiet ? nullptr : dc;
  // This empties the selection that CopyActiveSet reads its sources from, so it may run only after
  // the last copy is made.
  ClearActiveSet(draw, design);
  for (Element* e = design.copyFirst; e != nullptr; e = e->copyNext) {
    AddToActiveSet(draw, design, e, false);
  }
  DiscardCopyList(design);
}

// ---------------------------------------------------------------------------
// Per-kind copies.

Element* CopyProfile(DrawSink* dc, DesignDatabase& design, Element* profile, bool exact) {
  // The copy receives its own geometry: each base is copied with CopyElement and belongs to the
  // new profile element, so changing one profile later does not alter the other.
  const ProfileData& source = profile->profile;
  Element* copy = AppendElement(design, kProfileKind);
  copy->profile.lowerLeft = kEmptyBoxLowerLeft;
  copy->profile.upperRight = kEmptyBoxUpperRight;
  // While exact is set, ApplyCopyTransform returns points unchanged. The flag is shared by all
  // callers, so it has to be cleared again before returning.
  if (exact) Run().exact = true;
  for (Element* pe = source.first; pe != nullptr; pe = pe->next) {
    Element* base = pe->pfElem.base;
    Element* geometry = base != nullptr ? CopyElement(dc, design, base) : nullptr;
    if (geometry != nullptr) {
      // CopyElement carried over the source's use count. It restarts at 0 and becomes 1 when the
      // new element takes the geometry as its base.
      geometry->useCount = 0;
      geometry->hidden = base->hidden;
    }
    Element* element = AllocateElement(design, pe->kind);
    element->pfElem.base = geometry;
    if (geometry != nullptr) ++geometry->useCount;
    element->pfElem.destination = ApplyCopyTransform(pe->pfElem.destination);
    element->pfElem.preCut = pe->pfElem.preCut;
    element->pfElem.fileWord = pe->pfElem.fileWord;
    if (pe->kind == kChamferElemKind || pe->kind == kChamferElem2Kind) {
      element->pfElem.cornerSize = pe->pfElem.cornerSize;
    }
    std::int8_t direction = pe->pfElem.direction;
    if (base != nullptr && base->kind == kCircleKind && Mirroring() && !exact) {
      // A mirror reverses the sense in which an arc is run through, so the direction changes sign.
      // Lines need no such change.
      direction = static_cast<std::int8_t>(-direction);
    }
    element->pfElem.direction = direction;
    LinkProfileElement(copy, element);
    if (pe == source.last) break;
  }
  ProfileData& p = copy->profile;
  p.startPoint = ApplyCopyTransform(source.startPoint);
  p.firstJoint = ApplyCopyTransform(source.firstJoint);
  p.lastJoint = ApplyCopyTransform(source.lastJoint);
  p.count = source.count;
  p.flags = source.flags;
  // An ordinary copy stands alone, so it starts with no users; an exact copy keeps the source's
  // count.
  p.users = exact ? source.users : 0;
  // Extents, area and perimeter are worked out from the copied elements, so all of them must be
  // linked in by now.
  UpdateProfileExtents(copy);
  MeasureProfile(copy, false);
  if (exact) Run().exact = false;
  return copy;
}

// Parameters and holes are first copied as they are, then TransformHoleSet transforms the whole
// set once. Transforming anything during the copy would apply the transform twice.
Element* CopyHoleSet(DrawSink* /*dc*/, DesignDatabase& design, Element* set) {
  Element* copy = AppendElement(design, kSetKind);
  const SetData& s = set->set;
  SetData& c = copy->set;
  c.basePoint = s.basePoint;
  c.showExcluded = s.showExcluded;
  c.params = s.params;
  for (int i = 0; i < 16; ++i) c.excluded[i] = s.excluded[i];
  c.statusWord = s.statusWord;
  c.users = 0;
  for (Element* hole = s.first; hole != nullptr; hole = hole->next) {
    Element* h = AllocateElement(design, kSetElemKind);
    h->setElem = hole->setElem;
    LinkHole(copy, h);
    if (hole == s.last) break;
  }
  TransformHoleSet(copy);
  return copy;
}

Element* CopyPlacedInstance(DrawSink* dc, DesignDatabase& design, Element* instance) {
  // An instance can only be placed in an open container; without one nothing is copied.
  if (design.container == nullptr) return nullptr;
  const CopySettings& settings = GetCopySettings();
  const CopyTransform& t = GetCopyTransform();
  SequenceServices& sequence = Sequence();
  // Annotations and skeleton elements at the tail are stepped over to find the element the new
  // instance has to be joined to.
  Element* last = design.container->nest.last;
  while (last != nullptr && (IsAnnotationElement(last) || IsSkeletonElement(last))) last = last->prev;
  const NestElemData& source = instance->nestElem;
  Element* move = nullptr;
  // A connecting move is added when the sequence does not already end in a move and the instance
  // is not enslaved. It is appended before the instance so that it lies between the two, and its
  // end is filled in further down, once the copy has a start point.
  if (last != nullptr && last->kind != kIcmKind && source.enslaved == 0) {
    move = AllocateElement(design, kIcmKind);
    move->icm.start = sequence.GetElementEndPoint(last);
    AppendToContainer(design, move);
  }
  double angle = settings.rotateCopies != 0 ? source.angle + t.angle : source.angle;
  // The mirror state is a sign, so mirroring a mirrored instance brings it back.
  std::int8_t mirror = Mirroring() ? static_cast<std::int8_t>(-source.mirror) : source.mirror;
  Element* copy = Hooks(design).CreatePlacedInstance(
      design, source.definition, ApplyCopyTransform(source.position), angle, mirror,
      source.enslaved, source.archived, source.statusWord);
  if (copy == nullptr) {
    // If no instance could be created, the move appended above would lead nowhere, so it is
    // removed again.
    if (move != nullptr) DeleteContainerElement(design, move, true);
    return nullptr;
  }
  NestElemData& n = copy->nestElem;
  n.leadIn = source.leadIn;
  n.leadOut = source.leadOut;
  n.leadFlag = source.leadFlag;
  n.lowerLeftOffset = source.lowerLeftOffset;
  n.upperRightOffset = source.upperRightOffset;
  if (settings.rotateCopies != 0) {
    // The copy was created with the turn already in its angle. It is taken out before
    // RotateElementOrientation applies the same turn, otherwise the turn would count twice.
    n.angle -= t.angle;
    RotateElementOrientation(copy, t.angle);
  }
  sequence.MarkInstanceChains(design, true);
  // The end to be set belongs to the new move or, if none was made, to a move that already closed
  // the sequence. An empty sequence has nothing to join.
  Element* joined = move != nullptr ? move : (last != nullptr && last->kind == kIcmKind ? last : nullptr);
  if (joined != nullptr) {
    joined->icm.end = sequence.GetElementStartPoint(copy, 0);
    // The stored normal form depends on both ends, so it is renewed whenever one of them changes.
    UpdateSegmentNormalForm(joined);
    Draw(dc, design, joined, kPenByState);
  }
  return copy;
}

// Returns null when nothing was made, as for a kind without a case or for an instance or move with
// no open container. Callers must check for that.
Element* CopyElement(DrawSink* dc, DesignDatabase& design, Element* element) {
  const CopySettings& s = GetCopySettings();
  const CopyTransform& t = GetCopyTransform();
  Element* copy = nullptr;
  switch (element->kind) {
    case kPointKind:
      copy = CreatePoint(design, ApplyCopyTransform(element->point.position));
      break;
    case kLineKind:
      copy = CreateLineTwoPoints(design, ApplyCopyTransform(element->line.start),
                                 ApplyCopyTransform(element->line.end), element->line.segment);
      break;
    case kCircleKind: {
      const CircleData& c = element->circle;
      double radius = s.scale * c.radius;
      if (c.arc == 0) {
        copy = CreateCircle(design, ApplyCopyTransform(c.centre), radius);
      } else {
        copy = CreateArcThreePoints(design, ApplyCopyTransform(c.centre), ApplyCopyTransform(c.start),
                                    ApplyCopyTransform(c.end), radius);
        // A mirror reverses the sense from start to end. The quarter arc from (1,0) to (0,1) about
        // the origin, mirrored in the x axis, ends at (0,-1). To run in the same sense as before
        // it must go from (0,-1) to (1,0), hence the exchange.
        if (copy != nullptr && Mirroring()) std::swap(copy->circle.start, copy->circle.end);
      }
      break;
    }
    case kProfileKind:
      copy = CopyProfile(dc, design, element, false);
      break;
    case kNestElemKind:
      copy = CopyPlacedInstance(dc, design, element);
      break;
    case kTextKind: {
      const TextData& text = element->textData;
      // The text turns with the transform only if copies are rotated. A mirror moves its position
      // but does not change its angle.
      double angle = s.rotateCopies != 0 ? text.angle + t.angle : text.angle;
      copy = CreateText(design, element->text, ApplyCopyTransform(text.position),
                        s.scale * text.height, angle, nullptr);
      break;
    }
    case kHeadSpacingKind:
      // Label height and spacing are passed on unchanged; the scale affects only where the marker
      // lands.
      copy = CreateHeadSpacing(design, ApplyCopyTransform(element->headSpacing.position),
                               element->headSpacing.labelHeight, element->headSpacing.spacing);
      break;
    case kStopKind:
      copy = Hooks(design).CreateStopMarker(design, ApplyCopyTransform(element->marker.position));
      break;
    case kStartKind:
      copy = CreateStartMarker(design, ApplyCopyTransform(element->marker.position),
                               element->marker.size);
      break;
    case kIcmKind: {
      if (design.container == nullptr) break;
      copy = AllocateElement(design, kIcmKind);
      copy->icm.start = ApplyCopyTransform(element->icm.start);
      copy->icm.end = ApplyCopyTransform(element->icm.end);
      copy->icm.feed = element->icm.feed;
      UpdateSegmentNormalForm(copy);
      AppendToContainer(design, copy);
      break;
    }
    case kSetKind:
      copy = CopyHoleSet(dc, design, element);
      break;
    default:
      break;
  }
  if (copy != nullptr) {
    copy->hidden = element->hidden;
    copy->useCount = element->useCount;
  }
  return copy;
}

// ---------------------------------------------------------------------------
// Per-kind transforms in place.

void TransformHoleSet(Element* set) {
  SetData& s = set->set;
  HoleSetParams& p = s.params;
  double sc = GetCopySettings().scale;
  bool arcMode = IsCopyArcMode();
  // For setKind 4 the base point stays as it is, and the geometry held by the single holes is
  // transformed in the loop below.
  if (p.setKind != 4) s.basePoint = ApplyCopyTransform(s.basePoint);
  switch (p.setKind) {
    case 0:
      p.set.rectangular.length = static_cast<float>(p.set.rectangular.length * sc);
      p.set.rectangular.height = static_cast<float>(p.set.rectangular.height * sc);
      p.set.rectangular.angle = TurnFloat(p.set.rectangular.angle);
      // A mirror puts the rectangle on the other side of its length direction. With kMirrorX,
      // angle 0 and height 20, the angle stays 0 and the height becomes -20, so the set extends
      // downwards.
      if (Mirroring()) p.set.rectangular.height = -p.set.rectangular.height;
      break;
    case 1:
      p.set.circular.startAngle = TurnFloat(p.set.circular.startAngle);
      // The pitch is a step between angles, so a mirror reverses its sign (30 becomes -30) while a
      // turn leaves it alone. The start angle takes the full turn.
      p.set.circular.pitch = static_cast<float>(MirrorSense(p.set.circular.pitch));
      break;
    case 2:
      p.set.linear.pitch = static_cast<float>(p.set.linear.pitch * sc);
      p.set.linear.angle = TurnFloat(p.set.linear.angle);
      break;
    case 3:
      p.set.grid.pitch1 = static_cast<float>(p.set.grid.pitch1 * sc);
      p.set.grid.pitch2 = static_cast<float>(p.set.grid.pitch2 * sc);
      p.set.grid.angle1 = TurnFloat(p.set.grid.angle1);
      p.set.grid.angle2 = TurnFloat(p.set.grid.angle2);
      break;
    default:
      break;
  }
  if (!arcMode) {
    if (p.holeKind == 2) {
      float& a = p.hole.slot.angle;
      // An angle that rotates with the set is relative to it, and the set's own angle has already
      // taken the turn, so only the sense is mirrored. Otherwise the angle is absolute and gets
      // the full turn. The rectangle below follows the same rule.
      a = (p.hole.slot.rotateWithSet != 0 && p.setKind != 4) ? static_cast<float>(MirrorSense(a))
                                                              : TurnFloat(a);
    } else if (p.holeKind == 3) {
      float& a = p.hole.rectangle.angle;
      a = (p.hole.rectangle.rotateWithSet != 0 && p.setKind != 4)
              ? static_cast<float>(MirrorSense(a))
              : TurnFloat(a);
    }
  }
  for (Element* hole = s.first; hole != nullptr; hole = hole->next) {
    SetElemData& h = hole->setElem;
    h.position = ApplyCopyTransform(h.position);
    if ((p.holeKind == 2 || p.holeKind == 3) && !arcMode) h.angle = TurnDegrees(h.angle);
    if (p.setKind == 4) {
      if (h.geometryKind == 1) {
        h.geometry.point.position = ApplyCopyTransform(h.geometry.point.position);
      } else if (h.geometryKind == 3) {
        CircleData& c = h.geometry.circle;
        c.centre = ApplyCopyTransform(c.centre);
        c.start = ApplyCopyTransform(c.start);
        c.end = ApplyCopyTransform(c.end);
      }
    }
    if (hole == s.last) break;
  }
  // The extents come from the hole positions, so they are renewed after the last hole has moved.
  UpdateSetExtents(set);
}

// Call this after the element has its new position and orientation, since the ends are read from
// it as it now lies. Each move is erased before its end changes, because its old course is unknown
// afterwards. Neighbours that are not moves are left alone.
void ReattachInterCutMoves(DrawSink* dc, DesignDatabase& design, Element* element) {
  SequenceServices& sequence = Sequence();
  if (element->prev != nullptr && element->prev->kind == kIcmKind) {
    Element* move = element->prev;
    Erase(dc, design, move);
    move->icm.end = sequence.GetElementStartPoint(element, 0);
    UpdateSegmentNormalForm(move);
    Draw(dc, design, move, kPenByState);
  }
  if (element->next != nullptr && element->next->kind == kIcmKind) {
    Element* move = element->next;
    Erase(dc, design, move);
    move->icm.start = sequence.GetElementEndPoint(element);
    UpdateSegmentNormalForm(move);
    Draw(dc, design, move, kPenByState);
  }
}

void TransformElement(DrawSink* dc, DesignDatabase& design, Element* element) {
  const CopySettings& s = GetCopySettings();
  const CopyTransform& t = GetCopyTransform();
  switch (element->kind) {
    case kPointKind:
      element->point.position = ApplyCopyTransform(element->point.position);
      break;
    case kLineKind: {
      LineData& l = element->line;
      // Both mapped points are computed before the call starts, so writing the result into the
      // same line data does not disturb its input.
      SetLineFromPoints(l, ApplyCopyTransform(l.start), ApplyCopyTransform(l.end));
      break;
    }
    case kCircleKind: {
      CircleData& c = element->circle;
      c.centre = ApplyCopyTransform(c.centre);
      if (c.arc != 0) {
        c.start = ApplyCopyTransform(c.start);
        c.end = ApplyCopyTransform(c.end);
        if (Mirroring()) std::swap(c.start, c.end);
      }
      c.radius *= s.scale;
      break;
    }
    case kProfileKind: {
      ProfileData& p = element->profile;
      for (Element* pe = p.first; pe != nullptr; pe = pe->next) {
        Element* base = pe->pfElem.base;
        // The base geometry is transformed along with its profile element. This relies on one base
        // per element, as CopyProfile creates them; a base shared by two elements would be
        // transformed twice.
        if (base != nullptr) TransformElement(dc, design, base);
        pe->pfElem.destination = ApplyCopyTransform(pe->pfElem.destination);
        if (base != nullptr && base->kind == kCircleKind && Mirroring()) {
          pe->pfElem.direction = static_cast<std::int8_t>(-pe->pfElem.direction);
        }
        if (pe == p.last) break;
      }
      p.startPoint = ApplyCopyTransform(p.startPoint);
      p.firstJoint = ApplyCopyTransform(p.firstJoint);
      p.lastJoint = ApplyCopyTransform(p.lastJoint);
      UpdateProfileExtents(element);
      MeasureProfile(element, true);
      break;
    }
    case kNestElemKind: {
      NestElemData& n = element->nestElem;
      n.position = ApplyCopyTransform(n.position);
      RotateElementOrientation(element, t.angle);
      if (Mirroring()) n.mirror = static_cast<std::int8_t>(-n.mirror);
      // The moves can be attached only now, because position, angle and mirror all bear on where
      // the cut starts and ends.
      ReattachInterCutMoves(dc, design, element);
      break;
    }
    case kTextKind: {
      TextData& text = element->textData;
      text.position = ApplyCopyTransform(text.position);
      text.angle += t.angle;
      text.height *= s.scale;
      // Height and angle have changed, so the text has to be measured again; IsTextInBox works
      // with its stored corners.
      MeasureText(element);
      break;
    }
    case kHeadSpacingKind:
      element->headSpacing.position = ApplyCopyTransform(element->headSpacing.position);
      break;
    case kStopKind:
    case kStartKind:
      element->marker.position = ApplyCopyTransform(element->marker.position);
      ReattachInterCutMoves(dc, design, element);
      break;
    case kSetKind:
      TransformHoleSet(element);
      break;
    // An inter-cut move ends up here. It is not transformed itself; its ends follow the
    // neighbouring instances and markers through ReattachInterCutMoves.
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The runs.

void FilterInterCutMoves(DrawSink* dc, DesignDatabase& design, const std::vector<int>& order,
                         std::string& marks) {
  // order lists indices into the active set in container sequence, and marks runs parallel to
  // order, so it must be at least as long. 'A' keeps an entry and 'I' drops it.
  ActiveSet& set = design.activeSet;
  auto elementAt = [&](std::size_t x) { return set.entries[static_cast<std::size_t>(order[x])]; };
  for (std::size_t x = 0; x < order.size(); ++x) {
    Element* e = elementAt(x);
    if (e == nullptr) continue;
    if (e->kind != kIcmKind) {
      marks[x] = 'A';
      continue;
    }
    Element* previous = e->prev;
    // A move is worth copying when the element it starts from is copied too.
    if (previous != nullptr && previous->kind != kIcmKind && IsElementActive(previous)) {
      marks[x] = 'A';
    } else if (previous != nullptr && previous->kind == kIcmKind && IsElementActive(previous) &&
               x >= 1) {
      marks[x] = 'A';
      // A chain of selected moves is kept even if nothing selected stands before it. For an
      // unselected part followed by selected moves m1 and m2, m1 is first marked 'I', and m2 then
      // sets both to 'A'.
      marks[x - 1] = 'A';
    } else {
      marks[x] = 'I';
    }
  }
  // Dropping waits for a second pass because the entry after a move may still change its mark.
  for (std::size_t x = 0; x < order.size(); ++x) {
    if (marks[x] != 'I') continue;
    Element* e = elementAt(x);
    if (e == nullptr) continue;
    Draw(dc, design, e, Frame().MovePen(e->icm.feed == 1));
    e->activeIndex = -1;
    // The slot is set to null instead of being removed, so the indices in order and in the other
    // elements stay valid. Loops over the entries have to skip nulls.
    set.entries[static_cast<std::size_t>(order[x])] = nullptr;
  }
}

// New elements go to the copy list and not straight into the selection, because the selection
// supplies the sources for every place in turn.
void CopyActiveSet(DrawSink* dc, DesignDatabase& design, const Point& ref1, const Point& dest1,
                   const Point& ref2, const Point& dest2, void* checkWindow) {
  CopySettings& settings = GetCopySettings();
  CopyRun& run = Run();
  FrameServices& frame = Frame();
  ResetCopyList(design);
  frame.CaptureMouse();
  ShowWait(design, true);
  // Both ways out after this point must call finish, or the mouse stays captured and the wait
  // cursor stays on.
  auto finish = [&] {
    ShowWait(design, false);
    frame.ReleaseMouse();
  };

  const int active = design.activeSet.count;
  // Quantities typed as huge numbers must not overflow the count: it
  // saturates, and the question then shows the largest count.
  long long n = 0;
  if (__builtin_mul_overflow(static_cast<long long>(settings.quantity1),
                             static_cast<long long>(settings.quantity2), &n) ||
      __builtin_mul_overflow(n, static_cast<long long>(active), &n)) {
    n = LLONG_MAX;
  }
  // The product includes the original place: 2 by 3 places with 5 selected elements count as 30,
  // though 25 copies are made.
  if (n > kCopyQuestionLimit) {
    // With no message service the answer stays 0 and counts as a refusal.
    int answer = 0;
    if (design.program != nullptr && design.program->messages != nullptr) {
      answer = design.program->messages->ShowMessageBox(FormatC(kCopyQuestionFormat, n),
                                                        frame.settings.programTitle,
                                                        MB_YESNO | MB_ICONQUESTION);
    }
    if (answer != IDYES) {
      DiscardCopyList(design);
      finish();
      return;
    }
  }

  std::vector<int> order;
  std::string marks(static_cast<std::size_t>(active), 'A');
  if (design.container != nullptr) {
    // Copies are made in container sequence, not in the order of selection, so that every move is
    // appended between the copies it joins. The index check skips elements whose activeIndex does
    // not match the entry in the set.
    for (Element* m = design.container->nest.first; m != nullptr; m = m->next) {
      if (IsElementActive(m) && m->activeIndex < active &&
          design.activeSet.entries[static_cast<std::size_t>(m->activeIndex)] == m) {
        order.push_back(m->activeIndex);
      }
    }
    FilterInterCutMoves(dc, design, order, marks);
  } else {
    for (int k = 0; k < active; ++k) order.push_back(k);
  }

  ProgramContext& program = *design.program;
  for (int i = 0; i < settings.quantity1; ++i) {
    for (int j = 0; j < settings.quantity2; ++j) {
      // Place (0,0) is the original itself. Quantities 2 and 1 therefore give one copy, at i = 1.
      if (i == 0 && j == 0) continue;
      BuildCopyTransform(ref1, dest1, ref2, dest2, i, j);
      for (int k : order) {
        Element* source = design.activeSet.entries[static_cast<std::size_t>(k)];
        if (source == nullptr) continue;
        Element* copy = CopyElement(run.quiet ? nullptr : dc, design, source);
        if (copy == nullptr) continue;
        if (copy->kind == kNestElemKind && copy->nestElem.definition != nullptr &&
            copy->nestElem.definition->kind == kGroupKind) {
          // A group takes the number before the next free one and advances the counter by what
          // NumberNestEntities returns. With the counter at 7 and a return of 3, the group gets 6
          // and the counter becomes 10; a single instance would get 7 and leave 8.
          copy->order = static_cast<std::uint32_t>(program.nextCuttingOrder - 1);
          program.nextCuttingOrder += Hooks(design).NumberNestEntities(copy->nestElem.definition);
        } else if (copy->kind == kNestElemKind || copy->kind == kStartKind) {
          copy->order = static_cast<std::uint32_t>(program.nextCuttingOrder++);
        }
        if (source == run.wanted) {
          run.wantedCopy = copy;
          // Clearing wanted makes the first copy of the element the one that is reported, even if
          // more places follow.
          run.wanted = nullptr;
        }
        AppendToCopyList(design, copy);
      }
    }
  }
  ActivateCopyList(dc, design);
  design.modified = 1;
  finish();
  RunAfterEditCheck(design, checkWindow);
}

void TransformActiveSet(DrawSink* dc, DesignDatabase& design, const Point& ref, const Point& dest,
                        void* checkWindow) {
  // One step of i and none of j gives the offset dest - ref and the rotation once. The second pair
  // of points has no effect with j = 0.
  BuildCopyTransform(ref, dest, ref, dest, 1, 0);
  ActiveSet& set = design.activeSet;
  for (int k = set.count - 1; k >= 0; --k) {
    Element* e = set.entries[static_cast<std::size_t>(k)];
    if (e == nullptr) continue;
    // The element is erased while its old position is still stored, then drawn again after the
    // transform.
    Erase(dc, design, e);
    TransformElement(dc, design, e);
    Draw(dc, design, e, kPenByState);
  }
  design.modified = 1;
  RunAfterEditCheck(design, checkWindow);
}

// Saves the settings and replaces them with those for a single copy without turn, mirror or scale.
// Each call needs its EndElementDuplicate before the next, since there is one set of saved values
// and a second call would overwrite it. The mirror order and rotateCopies need no saving, as they
// have no effect without a mirror or rotation.
void BeginElementDuplicate(Element* element) {
  CopyRun& run = Run();
  CopySettings& s = GetCopySettings();
  run.wanted = element;
  run.wantedCopy = nullptr;
  run.command = s.command;
  run.quantity1 = s.quantity1;
  run.quantity2 = s.quantity2;
  run.rotation = s.rotation;
  run.mirror = s.mirror;
  run.scale = s.scale;
  s.command = kCommandCopySingle;
  s.quantity1 = 2;
  s.quantity2 = 1;
  s.rotation = 0.0;
  s.mirror = kMirrorNone;
  s.scale = 1.0;
  run.quiet = true;
}

// Restores what BeginElementDuplicate saved. The result is null if the wanted element was not
// copied in between. Both pointers are cleared so that a later run does not report into this one.
Element* EndElementDuplicate() {
  CopyRun& run = Run();
  CopySettings& s = GetCopySettings();
  s.command = run.command;
  s.quantity1 = run.quantity1;
  s.quantity2 = run.quantity2;
  s.rotation = run.rotation;
  s.mirror = run.mirror;
  s.scale = run.scale;
  run.quiet = false;
  run.wanted = nullptr;
  Element* copy = run.wantedCopy;
  run.wantedCopy = nullptr;
  return copy;
}

// ---------------------------------------------------------------------------
// The copy dialogs.

CopyDialogFields OpenCopyDialog(int command) {
  CopySettings& s = GetCopySettings();
  // The command is stored as soon as the dialog opens, because ClickCopyDialogRadio uses it to
  // decide whether the mirror order may change.
  s.command = command;
  CopyDialogFields f;
  bool nesting = Frame().settings.nestingProgram;
  f.mirrorsEnabled = !nesting;
  switch (command) {
    case kCommandCopySingle:
    case kCommandMove:
      f.scale = FormatC("%g", s.scale);
      f.rotation = FormatC("%g", s.rotation);
      // Mirror choices are staged, so clicks in a cancelled dialog leave the real settings
      // untouched until ApplyCopyDialog takes them over.
      s.stagedMirror = s.mirror;
      s.stagedOrder = s.mirrorOrder;
      f.scaleEnabled = !nesting;
      break;
    case kCommandCopyLine:
      f.quantity1 = FormatC("%d", std::abs(s.quantity1));
      break;
    case kCommandCopyArc:
      f.quantity1 = FormatC("%d", std::abs(s.quantity1));
      f.rotation = FormatC("%g", s.rotation);
      f.rotateCopies = s.rotateCopies != 0;
      break;
    case kCommandCopyGrid:
      f.quantity1 = FormatC("%d", std::abs(s.quantity1));
      f.quantity2 = FormatC("%d", std::abs(s.quantity2));
      break;
    default:
      break;
  }
  return f;
}

void ClickCopyDialogRadio(int control) {
  CopySettings& s = GetCopySettings();
  // The control numbers of the radio buttons are the mirror values themselves, so the values from
  // kMirrorNone to kMirrorLine must stay consecutive.
  if (control >= kMirrorNone && control <= kMirrorLine) {
    s.stagedMirror = static_cast<std::uint16_t>(control);
  } else if ((control == kRotateThenMirror || control == kMirrorThenRotate) &&
             (s.command == kCommandCopySingle || s.command == kCommandMove)) {
    s.stagedOrder = static_cast<std::uint16_t>(control);
  }
}

void ApplyCopyDialog(int command, const CopyDialogFields& f) {
  // Each known command also resets the scale, rotation or mirror that its dialog does not offer.
  // Without that, a mirror chosen for a single copy would still act on the next grid copy.
  CopySettings& s = GetCopySettings();
  auto number = [](const std::string& text) { return StrToDoubleC(text.substr(0, 80)); };
  auto quantity = [](const std::string& text) {
    long q = AtoiC(text.substr(0, 80));
    // An entry such as 0 or -3 becomes 1, which stands for the original alone and makes no copies.
    if (q < 1) q = 1;
    if (q > 2147483647L) q = 2147483647L;
    return static_cast<std::int32_t>(q);
  };
  switch (command) {
    case kCommandCopySingle:
    case kCommandMove:
      s.scale = number(f.scale);
      s.quantity1 = 2;
      s.quantity2 = 1;
      s.rotation = number(f.rotation);
      s.mirror = s.stagedMirror;
      s.mirrorOrder = s.stagedOrder;
      break;
    case kCommandCopyLine:
      s.scale = 1.0;
      s.rotation = 0.0;
      s.mirror = kMirrorNone;
      s.quantity1 = quantity(f.quantity1);
      s.quantity2 = 1;
      break;
    case kCommandCopyArc:
      s.scale = 1.0;
      s.mirror = kMirrorNone;
      s.quantity1 = quantity(f.quantity1);
      s.quantity2 = 1;
      s.rotation = number(f.rotation);
      s.rotateCopies = f.rotateCopies ? 1 : 0;
      break;
    case kCommandCopyGrid:
      s.scale = 1.0;
      s.rotation = 0.0;
      s.mirror = kMirrorNone;
      s.quantity1 = quantity(f.quantity1);
      s.quantity2 = quantity(f.quantity2);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The commands' clicks.

namespace {

struct CopyCommandPoints {
  Point ref1{};
  Point dest1{};
  Point ref2{};
  Point dest2{};
};

// Each click arrives as a separate call, so the points of the earlier clicks are kept here until
// the command is complete.
CopyCommandPoints& Points() { return ProgramMember<CopyCommandPoints>(); }

// The prompt shown with each command's dialog (2165, 2215, 2260, 2325, 2365).
int DialogPrompt(int command) {
  switch (command) {
    case kCommandCopyArc:
      return command + 10;
    case kCommandCopyGrid:
      return command + 25;
    default:
      return command + 15;
  }
}

void Prompt(DesignDatabase& design, int id) {
  if (design.program != nullptr && design.program->status != nullptr) {
    design.program->status->ShowPrompt(id);
  }
}

int Finish(DesignDatabase& design, DrawSink* dc, const Point& last) {
  FrameServices& frame = Frame();
  frame.PostCommand(kCommandSelect);
  if (design.marker != nullptr) DrawActivePointMarker(*design.marker, dc, last);
  return 0;
}

}  // namespace

// Handles one click and returns the step for the next one; 0 means the command is back at its
// start. A cancelled dialog returns the step whose point must be given again.
int CopyCommandStep(int command, int step, DrawSink* dc, DesignDatabase& design,
                    const Point& point, const CopyDialogRunner& runDialog) {
  FrameServices& frame = Frame();
  CopyCommandPoints& p = Points();
  bool move = command == kCommandMove;
  auto apply = [&](const Point& r1, const Point& d1, const Point& r2, const Point& d2) {
    if (move) {
      TransformActiveSet(dc, design, r1, d1, nullptr);
    } else {
      CopyActiveSet(dc, design, r1, d1, r2, d2, nullptr);
    }
  };
  switch (command) {
    case kCommandCopySingle:
    case kCommandMove:
      if (step == 0) {
        p.ref1 = point;
        frame.BeginRubberBand(kBandLine, frame.WorldToScreen(point));
        return 1;
      }
      if (step == 1) {
        // The second point is constrained relative to the first, so ref1 must have been stored by
        // step 0.
        p.dest1 = frame.OrthoConstrainPoint(point, p.ref1);
        frame.EraseRubberBand();
        Prompt(design, DialogPrompt(command));
        if (runDialog(command) == 0) return 1;
        if (GetCopySettings().mirror == kMirrorLine) {
          // The line of an earlier command must not be used again. Step 3 waits for the user to
          // pick a new one, and the transform is put off until then.
          GetCopySettings().mirrorLine = nullptr;
          frame.PostCommand(kSnapPickElement);
          return 3;
        }
        apply(p.ref1, p.dest1, p.ref1, p.dest1);
        return Finish(design, dc, p.dest1);
      }
      if (step == 3) {
        Element* line = frame.FindElementAtPoint(design, point, kLineKind, 0);
        if (line == nullptr) {
          if (design.program != nullptr && design.program->status != nullptr) {
            design.program->status->ShowError(kErrorNoElement);
          }
          // A click that finds no line stays in this step, so the pick can be repeated.
          return 3;
        }
        {
          // The axis is the line as it lies now: a move that carries the
          // line along still mirrors every element in the same axis. The
          // settings outlive the design, so they keep no pointer into it
          // after the command.
          Element axis;
          axis.kind = kLineKind;
          axis.line = line->line;
          GetCopySettings().mirrorLine = &axis;
          apply(p.ref1, p.dest1, p.ref1, p.dest1);
          // axis lives only in this block, so the pointer to it must be gone before the block
          // ends.
          GetCopySettings().mirrorLine = nullptr;
        }
        return Finish(design, dc, point);
      }
      return 0;
    case kCommandCopyLine:
      if (step == 0) {
        p.ref1 = point;
        frame.BeginRubberBand(kBandLine, frame.WorldToScreen(point));
        return 1;
      }
      p.dest1 = frame.OrthoConstrainPoint(point, p.ref1);
      frame.EraseRubberBand();
      Prompt(design, DialogPrompt(command));
      if (runDialog(command) == 0) return 1;
      apply(p.ref1, p.dest1, p.ref1, p.dest1);
      return Finish(design, dc, p.dest1);
    case kCommandCopyArc:
      if (step == 0) {
        p.ref1 = point;
        Prompt(design, DialogPrompt(command));
        if (runDialog(command) == 0) return 0;
        if (GetCopySettings().rotateCopies != 0) {
          // ref1 is the centre of the arc, and copies that turn with it need no further point.
          // Passing the same point four times gives no offset, so the rotation does all the work.
          apply(p.ref1, p.ref1, p.ref1, p.ref1);
          return Finish(design, dc, p.ref1);
        }
        return 2;
      }
      // The second click supplies ref2, the point that travels along the arc and fixes how far the
      // upright copies shift.
      apply(p.ref1, p.ref1, point, point);
      return Finish(design, dc, point);
    case kCommandCopyGrid:
      switch (step) {
        case 0:
          p.ref1 = point;
          frame.BeginRubberBand(kBandLine, frame.WorldToScreen(point));
          return 1;
        case 1:
          // The first pair of points gives the step between columns of the i count, and the pair
          // from steps 2 and 3 gives the step of the j count.
          p.dest1 = frame.OrthoConstrainPoint(point, p.ref1);
          frame.EraseRubberBand();
          return 2;
        case 2:
          p.ref2 = point;
          frame.BeginRubberBand(kBandLine, frame.WorldToScreen(point));
          return 3;
        default:
          p.dest2 = frame.OrthoConstrainPoint(point, p.ref2);
          frame.EraseRubberBand();
          Prompt(design, DialogPrompt(command));
          if (runDialog(command) == 0) return 3;
          apply(p.ref1, p.dest1, p.ref2, p.dest2);
          return Finish(design, dc, p.dest2);
      }
    default:
      return 0;
  }
}

}  // namespace korv
