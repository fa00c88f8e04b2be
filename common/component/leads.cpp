/*
 * Attaches profiles to a component and works out where their lead-ins and lead-outs begin and end.
 * A pick finds a complete profile, takes lead values from stored records or the current options,
 * locates the element to lead on, builds the lead-in, applies the overrun and then builds the
 * lead-out. A major with pre-cut elements is added as an outline first, then split into open
 * pieces that go back through the major pick with `rebuild` set. Rebuilding stored leads takes the
 * same route, passing the stored values through the program-wide options. The picks also keep the
 * component's area and perimeter totals.
 */
#include "common/component/leads.h"

#include <cmath>

#include "common/component/component.h"
#include "common/component/lead_geometry.h"
#include "common/component/lead_records.h"
#include "common/component/lead_settings.h"
#include "common/component/process_leads.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/profile/profile_messages.h"
#include "common/profile/profile_pick.h"
#include "common/program/scoped_install.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

bool HasPreCut(const Element* profile) {
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    if (e->pfElem.preCut != 0) return true;
  }
  return false;
}

// True for a profile without elements too, so an empty closed profile is refused as a major just
// like one with nothing left to cut.
bool AllPreCut(const Element* profile) {
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    if (e->pfElem.preCut == 0) return false;
  }
  return true;
}

void Draw(DrawSink* dc, DesignDatabase& design, Element* e) {
  if (dc != nullptr && e != nullptr) dc->DrawElement(design, *e, kPenByState);
}

// Copies the settings of a lead but none of its points: entry, pierce, exit and end are worked out
// again for the new pick. The flag bits travel along inside `type`.
void CopyStoredValues(const Element* from, LeadInRecord& in, LeadOutRecord& out) {
  const LeadInRecord& fi = from->cmpElem.leadIn;
  const LeadOutRecord& fo = from->cmpElem.leadOut;
  in.type = fi.type;
  in.length = fi.length;
  in.angle = fi.angle;
  in.side = fi.side;
  out.type = fo.type;
  out.extension = fo.extension;
  out.length = fo.length;
  out.angle = fo.angle;
  out.overrun = fo.overrun;
}

// `sign` is 1 for a major and -1 for a minor, which puts the lead on the outside or the inside.
// The low byte of `type` holds the shape and must be masked out, since the extension and low power
// flags share the field. Whatever is not an arc goes through the line routine.
void BuildLeadIn(const Element* element, const Element* profile, LeadInRecord& in, int sign) {
  int type = in.type & 0xFF;
  if (type == kLeadInArc || type == kLeadInA180) {
    LeadInArcPoints(element, profile, in, 1, sign, type == kLeadInA180);
  } else {
    LeadInLinePoint(element, profile, in, 1, sign);
  }
}

// Needs the finished lead-in and an exit already set in `out`. With no element, or with type none,
// the record stays as the overrun step left it.
void BuildLeadOut(const Element* element, const Element* profile, const LeadInRecord& in, LeadOutRecord& out,
                  int sign) {
  if (element == nullptr) return;
  if (out.type == kLeadOutLine) {
    LeadOutLinePoint(element, profile, in, out, 1, sign);
  } else if (out.type == kLeadOutArc || out.type == kLeadOutA180) {
    LeadOutArcPoints(element, profile, in, out, 1, sign, out.type == kLeadOutA180);
  }
}

Element* FindProfile(DesignDatabase& design, Element* given, const Point& point, double pickTolerance) {
  if (given != nullptr) return given;
  return pick::FindProfileAtPoint(design, point, pickTolerance);
}

// The complete profile picked (or given) for a lead, or null with the
// refusal shown: no profile there, or one that is not complete.
Element* FindCompleteProfile(DesignDatabase& design, Element* given, const Point& point, double pickTolerance) {
  Element* profile = FindProfile(design, given, point, pickTolerance);
  if (profile == nullptr || profile->kind != kProfileKind) {
    // A loose line or a text where a profile was looked for (the marking
    // lines and texts of a DSTV file come in so): the error says how to
    // make it one that can be picked.
    int error = kErrorNoProfile;
    if (given == nullptr) {
      const Element* loose = pick::FindElementAtPoint(design, point, pickTolerance);
      if (loose != nullptr && (loose->kind == kLineKind || loose->kind == kCircleKind)) {
        error = kErrNoProfileLooseGeometry;
      } else if (pick::FindTextAtPoint(design, point, pickTolerance) != nullptr) {
        error = kErrNoProfileText;
      }
    }
    ShowStatusError(design, error);
    return nullptr;
  }
  if (!IsCompleteProfile(profile)) {
    ShowStatusError(design, kErrIncompleteProfile);
    return nullptr;
  }
  return profile;
}

}  // namespace

// Control splits by what the component already holds. Without a first element, a closed profile
// becomes the major, through BuildPreCutMajor if some of its elements are pre-cut. With one, a
// pick replaces the leads of that major or of one of its open pieces. With `rebuild` set, a new
// element is added even though a first one exists.
Element* PickMajorProfile(DrawSink* dc, DesignDatabase& design, Element* component, unsigned keyState, Point& point,
                          Element* given, bool rebuild, double pickTolerance) {
  SetLeadSideOverride(false, 0);
  double tol = given != nullptr ? kCoincidenceTolerance : pickTolerance;
  Element* profile = FindCompleteProfile(design, given, point, pickTolerance);
  if (profile == nullptr) return nullptr;
  ComponentData& k = component->cmp;
  Element* first = k.first;
  bool piece = false;
  // Open profiles are accepted only behind an outline with pre-cut elements, so BuildPreCutMajor
  // has to create the outline before it leads its pieces.
  if (!IsOpenProfile(profile)) {
    if (AllPreCut(profile)) {
      ShowStatusError(design, kErrorNoProfile);
      return nullptr;
    }
  } else {
    if (first == nullptr || first->cmpElem.role != kRoleMajorWithPreCut) {
      ShowStatusError(design, kErrOpenAsMajor);
      return nullptr;
    }
    piece = true;
  }
  // On success the caller gets the outline, not a piece. The calls coming back from
  // BuildPreCutMajor find `first` set and so do not enter here again.
  if (first == nullptr && HasPreCut(profile)) {
    return BuildPreCutMajor(dc, design, component, profile, false) != 0 ? component->cmp.first : nullptr;
  }

  Element* reversedPiece = nullptr;
  // On a major cut in pieces the pick has to hit an end of a piece. The pieces follow the outline
  // directly in the list, so the walk stops at the first element with another role.
  if (first != nullptr && !rebuild && first->cmpElem.role == kRoleMajorWithPreCut) {
    Element* match = nullptr;
    for (Element* e = first->next; e != nullptr && e->cmpElem.role == kRoleOpenMajorPiece; e = e->next) {
      Element* q = e->cmpElem.target;
      if (PointDistance(point, q->profile.startPoint) <= pickTolerance) {
        point = q->profile.startPoint;
        match = e;
        break;
      }
      // A pick at the far end means cutting the piece the other way: the profile is reversed and
      // its sense negated, and the old end becomes the start that `point` snaps to.
      if (PointDistance(point, q->profile.last->pfElem.destination) <= pickTolerance) {
        ReverseProfile(design, q, true);
        e->cmpElem.sense = static_cast<std::int8_t>(-e->cmpElem.sense);
        point = q->profile.startPoint;
        reversedPiece = e;
        match = e;
        break;
      }
    }
    if (match == nullptr) {
      ShowStatusError(design, kErrorNoProfile);
      return nullptr;
    }
    profile = match->cmpElem.target;
    piece = true;
  }

  LeadInRecord in{};
  LeadOutRecord out{};
  const LeadSettings& settings = GetLeadSettings();
  // Picking an existing major again keeps its lead values; Control asks for the current options
  // instead. A rebuild must not copy from `first`, because behind a new outline that record is
  // still empty.
  if (first != nullptr && (keyState & kKeyControl) == 0 && !rebuild) {
    CopyStoredValues(first, in, out);
  } else {
    const LeadRecords fromProcess = LeadRecordsFromProcess(settings.process);
    in = fromProcess.in;
    out = fromProcess.out;
    // The lead-in side is the negative of the major direction: direction 1 gives side -1, and
    // FindLeadElement below is handed the negated side, 1 again.
    in.side = static_cast<std::int8_t>(-settings.process.majorDirection);
  }
  Element* element = nullptr;
  int corner = 0;
  if (piece) {
    Element* pieceElement = FindComponentElementOfProfile(component, profile);
    int sense = pieceElement != nullptr ? pieceElement->cmpElem.sense : 1;
    if (rebuild) {
      in.side = static_cast<std::int8_t>(-SignOf(settings.process.majorDirection));
    } else {
      // The outline's side is the reference and the sense says whether the piece runs with or
      // against it: side -1 with sense -1 gives side 1.
      in.side = static_cast<std::int8_t>(first->cmpElem.leadIn.side * sense);
    }
    // The override is state kept outside this function, so it has to be cleared on the ways out
    // from here on; left set, it would carry over into the leads of the next profile.
    SetLeadSideOverride(true, -SignOf(in.side));
    // An open piece is entered at its start point, so no element is searched for: the lead-in
    // takes the second element of the chain and the lead-out the last but one. A chain with a
    // single element is refused.
    element = profile->profile.first->next;
    point = profile->profile.startPoint;
    if (element == nullptr) {
      SetLeadSideOverride(false, 0);
      ShowStatusError(design, kErrorNoProfile);
      return nullptr;
    }
  } else {
    // FindLeadElement may move `point`, so the recorded entry is kept aside to be put back unless
    // a corner was found.
    const Point stored = point;
    element = FindLeadElement(design, profile, point, corner, -in.side, (in.type & kLeadInExtensionBit) != 0, 1, tol);
    if (element == nullptr) return nullptr;
    // A stored entry is kept as stored (see RebuildStoredMajorLead).
    if (rebuild && corner == 0) point = stored;
  }
  in.entry = point;
  BuildLeadIn(element, profile, in, 1);
  // Stored leads are not checked for proximity, so a part that was saved can be read back whatever
  // the current options say.
  if (const int tooClose = rebuild ? 0 : LeadInProximityError(profile, in); tooClose != 0) {
    ShowStatusError(design, tooClose);
    // The piece was reversed before its lead was known to fit. Profile and sense are both turned
    // back, as the two have to agree.
    if (reversedPiece != nullptr) {
      ReverseProfile(design, reversedPiece->cmpElem.target, true);
      reversedPiece->cmpElem.sense = static_cast<std::int8_t>(-reversedPiece->cmpElem.sense);
    }
    SetLeadSideOverride(false, 0);
    return nullptr;
  }
  // An open piece does not come back to its entry, so there is nothing to overrun.
  if (piece) out.overrun = 0.0;
  int landing = 0;
  Element* exitElement =
      ApplyLeadOutOverrun(design, in, out, element, profile, piece ? kRoleOpenMajorPiece : kRoleClosedMajor, landing);
  point = out.exit;
  if (piece) {
    exitElement = profile->profile.last->prev;
  } else if (exitElement == nullptr && out.type != kLeadOutNone) {
    // A copy is searched with, so that the exit in `out` is not moved by the search.
    Point at = out.exit;
    int exitCorner = 0;
    exitElement = FindLeadElement(design, profile, at, exitCorner, -in.side, false, 1, kCoincidenceTolerance);
  }
  BuildLeadOut(exitElement, profile, in, out, 1);
  SetLeadSideOverride(false, 0);

  // Replaces the leads of an element already in the component. Area and perimeter stay as they
  // are, since the profile itself is the same.
  if (first != nullptr && !rebuild) {
    Element* target = piece ? FindComponentElementOfProfile(component, profile) : first;
    if (!piece && first->cmpElem.target != profile) {
      ShowStatusError(design, kErrDissolveToReplaceMajor);
      return nullptr;
    }
    if (target == nullptr) return nullptr;
    // Erased before the records change, while the component still has the leads that are on the
    // screen.
    if (dc != nullptr) dc->DrawElement(design, *component, dc->ErasePen());
    target->cmpElem.leadIn = in;
    target->cmpElem.leadOut = out;
    // The outline mirrors the leads of its first piece but keeps its own side, because the sides
    // of the other pieces are derived from it. Taking over side 1 from a piece with sense -1 would
    // turn an outline side of -1 and flip the pieces picked later.
    if (piece && target == first->next) {
      std::int8_t ownSide = first->cmpElem.leadIn.side;
      first->cmpElem.leadIn = in;
      first->cmpElem.leadIn.side = ownSide;
      first->cmpElem.leadOut = out;
      target->cmpElem.leadIn.side = ownSide;
      profile->hidden = 1;
    }
    Draw(dc, design, component);
    design.modified = 1;
    return target;
  }
  Element* made = CreateComponentElement(design, component, profile, piece ? kRoleOpenMajorPiece : kRoleClosedMajor,
                                         &in, &out);
  // Drawn once it belongs to the component: in the component's colour,
  // with its leads.
  Draw(dc, design, component);
  // A rebuilt profile adds to the totals, as several pieces may follow one outline; a newly picked
  // major starts them afresh.
  if (rebuild) {
    k.area += std::fabs(profile->profile.area);
    k.perimeter += std::fabs(profile->profile.perimeter);
  } else {
    k.area = std::fabs(profile->profile.area);
    k.perimeter = std::fabs(profile->profile.perimeter);
  }
  design.modified = 1;
  return made;
}

// Picking a profile that is already a minor takes it out first, then either stops there (pick at
// the old entry) or adds it again with the new entry. A closed profile gets computed leads; an
// open one is cut from end to end without any.
Element* PickMinorProfile(DrawSink* dc, DesignDatabase& design, Element* component, unsigned keyState, Point& point,
                          Element* given, std::int8_t role, bool rebuild, double pickTolerance) {
  double tol = given != nullptr ? kCoincidenceTolerance : pickTolerance;
  Element* profile = FindCompleteProfile(design, given, point, pickTolerance);
  if (profile == nullptr) return nullptr;
  ComponentData& k = component->cmp;
  if (k.first != nullptr && k.first->cmpElem.target == profile) {
    ShowStatusError(design, kErrMajorAsMinor);
    return nullptr;
  }
  bool open = IsOpenProfile(profile);
  if (!open && HasPreCut(profile)) {
    ShowStatusError(design, kErrPreCutAsMinor);
    return nullptr;
  }
  if (open) {
    bool atStart = PointDistance(point, profile->profile.startPoint) <= pickTolerance;
    bool atEnd = PointDistance(point, profile->profile.last->pfElem.destination) <= pickTolerance;
    if (!atStart && !atEnd) {
      ShowStatusError(design, kErrPickOpenEnd);
      return nullptr;
    }
  }
  bool control = (keyState & kKeyControl) != 0;
  LeadInRecord in{};
  LeadOutRecord out{};
  bool haveValues = false;
  Element* existing = FindComponentElementOfProfile(component, profile);
  if (existing != nullptr) {
    // A rebuild keeps the element and its stored values; a pick releases it, so what is needed
    // later is copied out before the release.
    if (rebuild) {
      CopyStoredValues(existing, in, out);
      haveValues = true;
    } else {
      if (dc != nullptr) dc->DrawElement(design, *component, dc->ErasePen());
      if (profile->profile.users > 0) --profile->profile.users;
      if (!control) {
        CopyStoredValues(existing, in, out);
        haveValues = true;
      }
      Point oldEntry = existing->cmpElem.leadIn.entry;
      if (existing->cmpElem.role == kRoleMinor) {
        // Undoes what adding the profile did. With a major of 1000 and a hole of 100 the area goes
        // from 900 back to 1000, and to 900 again if the hole is added anew below. Other roles
        // count in the perimeter only.
        k.area += std::fabs(profile->profile.area);
        k.perimeter -= std::fabs(profile->profile.perimeter);
      } else {
        k.perimeter -= std::fabs(profile->profile.perimeter);
      }
      ReleaseComponentElement(design, component, existing, false);
      existing = nullptr;
      design.modified = 1;
      // A pick on the old entry works as a toggle and leaves the profile removed. Control on an
      // open profile is the exception: it goes on and adds it again with the current options.
      if (PointDistance(point, oldEntry) <= pickTolerance && !(open && control)) {
        Draw(dc, design, component);
        return nullptr;
      }
    }
  }
  if (!haveValues || control) {
    const LeadSettings& settings = GetLeadSettings();
    const LeadRecords fromProcess = LeadRecordsFromProcess(settings.process);
    in = fromProcess.in;
    out = fromProcess.out;
    // For an open profile the side means the kerf side, for a closed one the cutting direction;
    // the options keep the two apart.
    in.side = static_cast<std::int8_t>(open ? settings.process.minorOpenKerf : settings.process.minorDirection);
  }
  if (!open) {
    int corner = 0;
    const Point stored = point;
    Element* element = FindLeadElement(design, profile, point, corner, in.side,
                                       (in.type & kLeadInExtensionBit) != 0, -1, tol);
    if (element == nullptr) return nullptr;
    if (rebuild && corner == 0) point = stored;
    in.entry = point;
    BuildLeadIn(element, profile, in, -1);
    if (const int tooClose = rebuild ? 0 : LeadInProximityError(profile, in); tooClose != 0) {
      ShowStatusError(design, tooClose);
      return nullptr;
    }
    int landing = 0;
    Element* exitElement = ApplyLeadOutOverrun(design, in, out, element, profile, kRoleMinor, landing);
    if (exitElement == nullptr && out.type != kLeadOutNone) {
      Point at = out.exit;
      int exitCorner = 0;
      exitElement = FindLeadElement(design, profile, at, exitCorner, in.side, false, -1, kCoincidenceTolerance);
    }
    BuildLeadOut(exitElement, profile, in, out, -1);
    point = out.exit;
  } else {
    // The pick is known to lie at one of the ends, so if it is not the start it is the far end,
    // and reversing makes the cut begin where the user picked.
    if (PointDistance(point, profile->profile.startPoint) > pickTolerance) ReverseProfile(design, profile, true);
    in.entry = profile->profile.startPoint;
    in.pierce = in.entry;
    in.arcCentre = {};
    out.type = kLeadOutNone;
    out.length = 0.0;
    out.angle = 0.0;
    out.exit = profile->profile.last->pfElem.destination;
    out.end = out.exit;
    point = out.exit;
  }
  Element* result = existing;
  // An element kept by a rebuild is already in the totals, so only its records are replaced.
  if (rebuild && existing != nullptr) {
    existing->cmpElem.leadIn = in;
    existing->cmpElem.leadOut = out;
  } else {
    result = CreateComponentElement(design, component, profile, role, &in, &out);
    if (role == kRoleMinor) {
      k.area -= std::fabs(profile->profile.area);
      k.perimeter += std::fabs(profile->profile.perimeter);
    } else {
      k.perimeter += std::fabs(profile->profile.perimeter);
    }
  }
  Draw(dc, design, component);
  design.modified = 1;
  return result;
}

// Adds the outline, collects the elements between pre-cut ones into runs in cutting order, and
// makes an open profile of each run that PickMajorProfile then leads.
int BuildPreCutMajor(DrawSink* dc, DesignDatabase& design, Element* component, Element* profile, bool nesting) {
  ProfileData& p = profile->profile;
  if (p.first == nullptr || AllPreCut(profile)) return 0;
  std::vector<Element*> elements;
  for (Element* e = p.first; e != nullptr; e = e->next) elements.push_back(e);
  const int n = static_cast<int>(elements.size());
  // Wraps the index both ways, so the walk may run past either end: with 6 elements, -1 becomes 5
  // and 6 becomes 0.
  auto cut = [&](int i) { return elements[static_cast<std::size_t>((i % n + n) % n)]->pfElem.preCut != 0; };

  const LeadSettings& settings = GetLeadSettings();
  LeadInRecord emptyIn{};
  LeadOutRecord emptyOut{};
  emptyIn.side = static_cast<std::int8_t>(-settings.process.majorDirection);
  Element* outline = CreateComponentElement(design, component, profile, kRoleMajorWithPreCut, &emptyIn, &emptyOut);
  // As for a closed major: an outline drawn clockwise has a negative area,
  // which the component does not take over.
  component->cmp.area = std::fabs(p.area);
  component->cmp.perimeter = std::fabs(p.perimeter);
  if (nesting) return 1;

  // The walk follows the cutting direction, not the drawing order. A clockwise outline (negative
  // area) with major direction 1 gives -1, so the elements are taken backwards.
  int w = SignOf(p.area) * settings.process.majorDirection;
  int step = w > 0 ? 1 : -1;
  // Runs in walking order: each starts where a pre-cut element (in walking
  // order) is followed by one that is not.
  std::vector<std::vector<int>> runs;
  int origin = 0;
  while (cut(origin) == false && runs.empty()) {
    // Start the walk just after a pre-cut element so no run is split.
    origin -= step;
    if (std::abs(origin) > n) break;
  }
  // Starts behind the pre-cut origin and ends on it. With 6 elements, 2 and 3 pre-cut and step 1,
  // the origin is -3 (element 3) and the walk 4, 5, 0, 1, 2, 3 yields the single run 4, 5, 0, 1.
  for (int j = 0; j < n; ++j) {
    int i = origin + step * (j + 1);
    if (cut(i)) continue;
    if (runs.empty() || cut(i - step)) runs.emplace_back();
    runs.back().push_back((i % n + n) % n);
  }
  bool firstPiece = true;
  for (const std::vector<int>& run : runs) {
    Element* q = CreateProfile(design);
    Point runStart{};
    Point runEnd{};
    for (std::size_t r = 0; r < run.size(); ++r) {
      Element* src = elements[static_cast<std::size_t>(run[r])];
      Point from = ElementStartPoint(profile, src);
      Point to = src->pfElem.destination;
      // Walking backwards, an element is entered at its destination, so its ends change places;
      // the direction of arcs is turned below by `w` for the same reason.
      if (step < 0) std::swap(from, to);
      if (r == 0) runStart = from;
      runEnd = to;
      Point at = from;
      Element* pe = JoinElementToProfile(nullptr, design, q, src->pfElem.base, at, false);
      if (pe == nullptr) pe = AddProfileElement(design, q, src->pfElem.base, from, to, src->kind, 0);
      pe->kind = src->kind;
      pe->pfElem.destination = to;
      pe->pfElem.cornerSize = src->pfElem.cornerSize;
      pe->pfElem.direction = static_cast<std::int8_t>(SignOf(src->pfElem.direction * w));
    }
    ReverseProfile(design, q, false);
    bool fixed = FixProfileEndPoint(nullptr, design, q, runStart, kCoincidenceTolerance) != 0 &&
                 FixProfileEndPoint(nullptr, design, q, runEnd, kCoincidenceTolerance) != 0;
    Point at = q->profile.startPoint;
    // `rebuild` makes the piece take the current options instead of the outline's empty records,
    // skips the search for an existing piece and adds to the totals.
    Element* led = fixed ? PickMajorProfile(nullptr, design, component, 0, at, q, true, kCoincidenceTolerance) : nullptr;
    if (led == nullptr) {
      DeleteProfile(design, q);
      ClearActiveSet(dc, design);
      AddToActiveSet(dc, design, component, false);
      return 0;
    }
    // The piece lies on edges the outline already has. A later pick still reaches it through the
    // component's element list.
    q->hidden = 1;
    if (firstPiece) {
      std::int8_t ownSide = outline->cmpElem.leadIn.side;
      outline->cmpElem.leadIn = led->cmpElem.leadIn;
      outline->cmpElem.leadIn.side = ownSide;
      outline->cmpElem.leadOut = led->cmpElem.leadOut;
      // What is cut is the pieces, not the outline as well: the component's
      // perimeter counts the pieces only, as the component file reader has it.
      component->cmp.perimeter = std::fabs(q->profile.perimeter);
      // Later pieces add their perimeter in PickMajorProfile: with an outline of 400 and pieces of
      // 100 and 150, the total is reset to 100 after the first and ends at 250.
      firstPiece = false;
    }
  }
  Draw(dc, design, component);
  design.modified = 1;
  return 1;
}

namespace {

void LoadStored(LeadSettings& s, const LeadInRecord& in, const LeadOutRecord& out) {
  LoadProcessFromLeadRecords(s.process, in, out);
  s.proximityCheck = 0;
}

}  // namespace

// PickMajorProfile negates the major direction to get the side, so the negative is stored here:
// side -1 becomes direction 1 and comes out as -1. The options must be saved before LoadStored
// overwrites them.
Element* RebuildStoredMajorLead(DesignDatabase& design, Element* component, Element* profile,
                                const LeadInRecord& leadIn, const LeadOutRecord& leadOut, int side) {
  LeadSettings& s = GetLeadSettings();
  ScopedValue<LeadSettings> saved(s);
  LoadStored(s, leadIn, leadOut);
  s.process.majorDirection = static_cast<std::int8_t>(-side);
  Point at = leadIn.entry;
  return PickMajorProfile(nullptr, design, component, 0, at, profile, true, kCoincidenceTolerance);
}

// Both side fields are set because only the pick finds out whether the profile is open or closed.
// If the profile already has an element in the component, its own stored values are used instead
// of these.
Element* RebuildStoredMinorLead(DesignDatabase& design, Element* component, Element* profile,
                                const LeadInRecord& leadIn, const LeadOutRecord& leadOut, int side,
                                std::int8_t role) {
  LeadSettings& s = GetLeadSettings();
  ScopedValue<LeadSettings> saved(s);
  LoadStored(s, leadIn, leadOut);
  s.process.minorDirection = static_cast<std::int8_t>(side);
  s.process.minorOpenKerf = static_cast<std::int8_t>(side);
  Point at = leadIn.entry;
  return PickMinorProfile(nullptr, design, component, 0, at, profile, role, true, kCoincidenceTolerance);
}

}  // namespace korv
