// The placed parts of a nest turned into tool operations: punching, line
// marking, minor and major profiles, group paths, moves and markers, the
// loop's end.
#include <string>

#include "common/instances/refresh.h"
#include "common/model/element.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "nest/postproc/nest_entities.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/post_walk_state.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr std::uint8_t kRoundHoleKind = 1;
// GetElementStartPoint's choice of the outline's start.
constexpr int kStartAtMajor = 2;

// With punchAll zero, only round-hole sets marked markOnly qualify, so an ordinary hole set is
// passed over here. The kind is tested first because the round parameters are read only for that
// kind.
bool PunchSetQualifies(const Element* set, int punchAll) {
  if (punchAll != 0) return true;
  return set->set.params.holeKind == kRoundHoleKind && set->set.params.hole.round.markOnly == 1;
}

}  // namespace

// Walks the component's hole sets in list order and punches each hole of the qualifying ones. A
// closing visit (last nonzero) and an instance that is not a component write nothing and return 0;
// sets without holes do not count as found.
int NestPostProcessor::PunchInstance(Element* instance, int first, int last) {
  if (last != 0 || !IsComponentInstance(instance)) return 0;
  RefreshInstance(instance);
  const Point at = instance->nestElem.position;
  bool found = false;
  bool punched = false;
  for (Element* e = instance->nestElem.definition->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.role != kRoleHoleSet) continue;
    const Element* set = e->cmpElem.target;
    if (set == nullptr || !PunchSetQualifies(set, options.punchAllFeatures) || set->set.first == nullptr) continue;
    found = true;
    for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
      const Point p{hole->setElem.position.x + at.x, hole->setElem.position.y + at.y};
      if (first != 0) {
        // The offset is taken from the instance's own position, because CloseLoopAt adds the
        // closing instance's position to it. With a hole at (30, 20) and the instance at (100,
        // 50), the tool moves to (130, 70); closing at an instance at (400, 50) then goes to (430,
        // 70), the same hole one pitch on.
        loopOffset = hole->setElem.position;
        MoveTo(p.x, p.y);
        if (options.loopCheck == 0) GuardedBeginLoop();
      }
      if (tool.punchOffset == 0) SetPunchOffset(1);
      // The very first hole was already reached above, where the loop start had to follow the
      // move, so it gets no second move.
      if (first == 0) MoveTo(p.x, p.y);
      GuardedPunch();
      GuardedPunchOff();
      first = 0;
      punched = true;
    }
  }
  if (punched && IsPunchPlateFirst() == 0) SetPunchOffset(0);
  return found ? 1 : 0;
}

// Returns 1 when marking belongs to the instance, even on the closing visit, where nothing is
// written. The caller uses the result to know whether the first operation has been spent.
int NestPostProcessor::MarkInstanceProfiles(Element* instance, int first, int last) {
  if (FirstInstanceElementOfRole(instance, kRoleLineMarked) == nullptr) return 0;
  if (last != 0) return 1;
  if (IsGroupInstance(instance)) {
    // The members carry the marking; they are marked where they lie.
    int marked = 0;
    for (Element* m = instance->nestElem.definition->group.first; m != nullptr; m = m->next) {
      // The first flag stays up until a member has really marked something, so the loop starts at
      // that member and not at an unmarked one before it. Only direct component members are
      // marked; a group inside the group is not entered.
      if (IsComponentInstance(m) && MarkInstanceProfiles(m, first, 0) != 0) {
        first = 0;
        marked = 1;
      }
    }
    return marked;
  }
  RefreshInstance(instance);
  const Point at = instance->nestElem.position;
  bool firstProfile = true;
  for (Element* e = instance->nestElem.definition->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.role != kRoleLineMarked) continue;
    // Holds the height for the travel between two marked profiles; CutProfile releases it again
    // after its move to the next pierce, under the same option.
    if (!firstProfile && options.freezeHeightWhileMarking == 0) GuardedFreezeHeight();
    CutProfile(e, at.x, at.y, nullptr, nullptr, first);
    GuardedLineOff();
    first = 0;
    firstProfile = false;
  }
  // Marking done part by part closes its operation here. When the plate is marked first, the
  // operation stays open and only the height is frozen for the travel onwards.
  if (options.markPlateFirst == 0) {
    EndOperation();
  } else if (options.freezeHeightWhileMarking == 0) {
    GuardedFreezeHeight();
  }
  return 1;
}

// Writes the inner work in a fixed order: punching, line marking, then minor profiles. Whichever
// writes first clears the first flag, so the loop is begun once. The result is nonzero when the
// instance has such work, also on a closing visit that writes none of it.
int NestPostProcessor::PunchAndMarkInstance(Element* instance, int first, int last) {
  const Element* minor = FirstInstanceElementOfRole(instance, kRoleMinor);
  int emitted = 0;
  if (IsPunchPlateFirst() == 0 && settings.punchEnabled != 0) {
    if (PunchInstance(instance, first, last) != 0) {
      first = 0;
      emitted = 1;
      // With minor profiles to come, the loop below ends the operation before each of them, so it
      // need not be ended here.
      if (minor == nullptr) EndOperation();
    }
  }
  if (options.markPlateFirst == 0 && MarkInstanceProfiles(instance, first, last) != 0) {
    first = 0;
    emitted = 1;
  }
  if (minor == nullptr || !IsComponentInstance(instance)) return emitted;
  if (last != 0) return 1;
  RefreshInstance(instance);
  const Point at = instance->nestElem.position;
  for (Element* e = instance->nestElem.definition->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.role != kRoleMinor) continue;
    // Closes whatever is still open, be it punching, marking or the previous minor, before
    // CutProfile moves to the next pierce.
    EndOperation();
    CutProfile(e, at.x, at.y, nullptr, nullptr, first);
    first = 0;
  }
  EndOperation();
  return 1;
}

void NestPostProcessor::CutInstance(Element* instance, int first, int last) {
  if (!IsComponentInstance(instance)) return;
  RefreshInstance(instance);
  NestElemData& n = instance->nestElem;
  // The closing visit cuts nothing: it only returns to the loop's repeat point, measured from this
  // instance's position.
  if (last != 0) {
    CloseLoopAt(n.position.x, n.position.y);
    return;
  }
  const bool own = UsesOwnLeads(instance);
  bool firstProfile = true;
  for (Element* e = n.definition->cmp.first; e != nullptr; e = e->next) {
    const int role = e->cmpElem.role;
    if (role != kRoleClosedMajor && role != kRoleOpenMajorPiece) continue;
    if (!firstProfile) EndOperation();
    // An instance with its own leads overrides those of the component; null makes CutProfile fall
    // back on the component element's records.
    CutProfile(e, n.position.x, n.position.y, own ? &n.leadIn : nullptr, own ? &n.leadOut : nullptr, first);
    first = 0;
    firstProfile = false;
  }
  const bool punch = settings.punchEnabled != 0;
  const Point start = GetElementStartPoint(instance, 0, options.markPlateFirst != 0, punch,
                                           punch && options.punchAllFeatures != 0);
  ui_->DrawPathText({start.x + instanceOffset.x, start.y + instanceOffset.y},
                    FormatC("%d", instanceNumberBase + static_cast<int>(instance->order)), 1);
}

void NestPostProcessor::CloseLoopAt(double x, double y) {
  MoveTo(x + loopOffset.x, y + loopOffset.y);
  // The repeated passage must begin with the kerf side that CutProfile recorded at the loop's
  // start. If it began on the left (1) and the last cut left the kerf on the right (-1), the left
  // code is written before the loop's end. A recorded side of 0 writes no code here.
  if (options.loopCheck == 1 && tool.loopKerfSide != tool.kerf) {
    if (tool.loopKerfSide == -1) {
      GuardedKerfRight();
    } else if (tool.loopKerfSide == 1) {
      GuardedKerfLeft();
    }
  }
  GuardedEndLoop();
}

void NestPostProcessor::CutGroupPath(Element* groupInstance, int /*first*/, int last) {
  if (!GroupHasOwnPath(groupInstance)) return;
  RefreshInstance(groupInstance);
  EndOperation();
  const Element* segment = groupInstance->nestElem.definition->group.pathFirst;
  if (segment == nullptr) return;
  MoveTo(segment->groupPath.start.x, segment->groupPath.start.y);
  // The closing visit goes to the path's start but cuts none of it.
  if (last != 0) return;
  bool cutting = false;
  Point previous = segment->groupPath.start;
  for (; segment != nullptr; segment = segment->next) {
    const GroupPathData& s = segment->groupPath;
    // A segment with flag1 zero is travelled with the cut ended; a run of flagged segments shares
    // one cut, so the low-power codes and the kerf side come from the run's first segment.
    if (s.flag1 == 0) {
      if (cutting) EndOperation();
      cutting = false;
    } else if (!cutting) {
      if (s.flag2 != 0) {
        if (s.pierce != 0) GuardedLowPowerPierce();
        if (s.lowPower != 0) GuardedLowPowerCut();
      }
      BeginCut(s.kFlag);
      cutting = true;
    }
    if (s.segmentType == 3) {
      // End and centre are both measured from the previous segment's end. From (10, 0) to (30, 0)
      // about (20, 0), the move is (20, 0) with the centre at (10, 0).
      ArcMoveBy(s.end.x - previous.x, s.end.y - previous.y, s.centre.x - previous.x, s.centre.y - previous.y,
                s.dFlag);
    } else {
      MoveBy(s.end.x - previous.x, s.end.y - previous.y);
    }
    previous = s.end;
  }
}

int NestPostProcessor::EmitMove(Element* entity, int onlyStart) {
  switch (entity->kind) {
    case kStopKind:
      MoveTo(entity->marker.position.x, entity->marker.position.y);
      DrawVerifyElement(entity, kPenNormal, instanceOffset);
      GuardedProgramStop();
      break;
    case kStartKind:
      MoveTo(entity->marker.position.x, entity->marker.position.y);
      DrawVerifyElement(entity, kPenNormal, instanceOffset);
      break;
    case kIcmKind: {
      const IcmData& m = entity->icm;
      // A feed move is made with the process on and no kerf side; a rapid one, or one asked only
      // for its start, ends the running operation first.
      if (m.feed != 0 && onlyStart == 0) {
        BeginCut(0);
      } else {
        EndOperation();
      }
      Point target = m.end;
      Element* next = entity->next;
      if (onlyStart != 0) {
        target = m.start;
      } else if (next != nullptr && next->kind == kNestElemKind) {
        // Leaves the switch without a move: the last cuttable part of a loop is not cut, and
        // CloseLoopAt makes its own move to the repeat point.
        if (IsLoopActive() != 0 && next == lastCuttable_) break;
        const PostWalkState& walk = PostWalk();
        const bool markOnly = options.markPlateFirst != 0 &&
                              FirstInstanceElementOfRole(next, kRoleLineMarked) != nullptr &&
                              FirstInstanceElementOfRole(next, kRoleMinor) == nullptr;
        // Held-back chains and moves lead into a part whose inner profiles
        // were cut already, as does marking done first on a part without
        // them: the move goes to where its outline starts. Otherwise to
        // its first cut.
        const int mode =
            walk.pendingChainStart != nullptr || walk.lastChainMove != nullptr || markOnly ? kStartAtMajor : -1;
        const bool punch = settings.punchEnabled != 0;
        target = GetElementStartPoint(next, mode, options.markPlateFirst != 0, punch,
                                      punch && options.punchAllFeatures != 0);
      }
      MoveTo(target.x, target.y);
      break;
    }
    default:
      break;
  }
  return 1;
}

}  // namespace korv
