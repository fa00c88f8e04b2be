/*
 * Edits the moves of the nest list in place: clearing runs, toggling feed, dragging, splitting and
 * ending the sequence with a stop marker. A run of consecutive moves is handled as one unit, found
 * by walking the list from a member to both ends. Changes of an end point go through helpers that
 * erase, write, refresh the line data and draw again, in that order. Interactive edits share one
 * state: BeginMoveEdit fills it from the press, and FinishMoveEdit consumes it on release, first
 * trying a merge, then a shift of the joint, then a split.
 */
#include "nest/path/move_commands.h"

#include <cmath>

#include "common/frame/pick/pick.h"
#include "common/instances/sequence_services.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/program/program_state.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "nest/path/moves.h"
#include "nest/path/group_definition.h"

namespace korv {

namespace {

Point Start(Element* e, int variant) { return Sequence().GetElementStartPoint(e, variant); }

void Redraw(DrawSink* dc, DesignDatabase& design, Element* e) {
  if (dc != nullptr) dc->DrawElement(design, *e, kPenByState);
}

// Moves one end of a move, keeping its line data and its picture in step.
void SetMoveEnd(DrawSink* dc, DesignDatabase& design, Element* move, const Point& end) {
  // Erasing comes first because the old picture can only be matched while the element still holds
  // the old end. ChooseMoveEditMode later picks against the line data, so that must follow the new
  // end too.
  if (dc != nullptr) dc->DrawElement(design, *move, dc->ErasePen());
  move->icm.end = end;
  UpdateSegmentNormalForm(move);
  Redraw(dc, design, move);
}

void SetMoveStart(DrawSink* dc, DesignDatabase& design, Element* move, const Point& start) {
  if (dc != nullptr) dc->DrawElement(design, *move, dc->ErasePen());
  move->icm.start = start;
  UpdateSegmentNormalForm(move);
  Redraw(dc, design, move);
}

void DeleteMove(DrawSink* dc, DesignDatabase& design, Element* move) {
  if (dc != nullptr) dc->DrawElement(design, *move, dc->ErasePen());
  // The edit state holds a bare pointer, so it is dropped before the element it names goes.
  if (MoveEdit().move == move) MoveEdit().move = nullptr;
  DeleteContainerElement(design, move, false);
}

// Sets whether the part before a run of moves is cut in a feed chain into
// what follows. The part after the run starts where that says (chained, at
// its outline's lead-in, else at its first hole), and its cut-order number
// stands at its start: it is erased as it was drawn and drawn as it now is.
void SetChain(DrawSink* dc, DesignDatabase& design, Element* before, Element* after, int chain) {
  if (before->nestElem.chain == chain) return;
  const bool redraw = dc != nullptr && IsPlacedInstance(after);
  if (redraw) dc->DrawElement(design, *after, dc->ErasePen());
  before->nestElem.chain = static_cast<std::int8_t>(chain);
  if (redraw) Redraw(dc, design, after);
}

// A square test, not a distance: with t = 2 an offset of (2, 2) still passes, although it is about
// 2.83 away.
bool Within(const Point& a, const Point& b, double t) {
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}

}  // namespace

Element* FirstMoveOfChain(Element* move) {
  if (!IsMove(move)) return nullptr;
  Element* first = move;
  for (Element* e = ProfilePrevElement(move); IsMove(e); e = ProfilePrevElement(e)) first = e;
  return first;
}

Element* LastMoveOfChain(Element* move) {
  if (!IsMove(move)) return nullptr;
  Element* last = move;
  for (Element* e = ProfileNextElement(move); IsMove(e); e = ProfileNextElement(e)) last = e;
  return last;
}

// The walk also ends at the first element that is not a move, with the answer 1. Feed flags 1, 1,
// 0 give 0, while an empty range gives 1.
int IsFeedChainTo(Element* first, Element* last) {
  Element* stop = last != nullptr ? ProfileNextElement(last) : nullptr;
  for (Element* e = first; e != nullptr && e != stop; e = ProfileNextElement(e)) {
    if (IsMove(e) && e->icm.feed == 0) return 0;
    if (!IsMove(e)) break;
  }
  return 1;
}

// The order of the tests matters when a and b are the same move: the answer is then 0. With b null
// the answer is 0 as soon as a is met.
int IsMoveBetween(const Element* a, const Element* b, Element* move) {
  for (Element* e = move; IsMove(e); e = ProfilePrevElement(e)) {
    if (e == a) return 0;
    if (e == b) return 1;
  }
  return 1;
}

void ClearMoves(DesignDatabase& design) {
  Element* nest = design.container;
  if (nest == nullptr) return;
  // Chain bytes are cleared in a pass of their own, before any start point is asked for, because
  // where a part starts depends on the byte of the part before it.
  for (Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (IsPlacedInstance(e)) e->nestElem.chain = 0;
  }
  for (Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (!IsMove(e)) continue;
    // This is the first move of its run, since the rest of an earlier run is deleted before the
    // loop steps on.
    Element* first = e;
    Element* last = LastMoveOfChain(first);
    first->icm.feed = 0;
    if (last != first) {
      Element* after = ProfileNextElement(last);
      // With nothing after the run, the surviving move takes over the last move's end, so the path
      // still finishes at the same point.
      first->icm.end = after != nullptr ? Start(after, 0) : last->icm.end;
      Element* m = ProfileNextElement(first);
      while (m != nullptr && m != after) {
        // The successor is read before the deletion, as the element may not be touched afterwards.
        Element* next = ProfileNextElement(m);
        if (IsMove(m)) DeleteContainerElement(design, m, false);
        m = next;
      }
    }
    UpdateSegmentNormalForm(first);
  }
  design.modified = 1;
}

// Flips the flag and then repairs the ends in three cases: a placed instance before the run and a
// group with leads after it, any other run after a placed instance (only the chain byte changes),
// and a run of several moves from a marker to such a group. The run's limits are found once,
// before the flip, and stay valid because no move is added or removed here.
void ToggleMoveFeed(DrawSink* dc, DesignDatabase& design, Element* m, PenRef highlight) {
  if (!IsMove(m)) return;
  // With a highlight pen the user sees what the toggle touches: the move
  // picked stays highlighted until the end, every other move whose end
  // changes is highlighted, changed and drawn normally.
  const bool showing = dc != nullptr && highlight != kPenByState;
  if (showing) dc->DrawElement(design, *m, highlight);
  // Hides the namespace's function of the same name, so the branches below need not care about
  // highlighting. The picked move is put back in the highlight pen after its change, the others by
  // state.
  auto SetMoveEnd = [&](DrawSink* sink, DesignDatabase& doc, Element* move, const Point& end) {
    if (!showing) {
      korv::SetMoveEnd(sink, doc, move, end);
      return;
    }
    sink->DrawElement(doc, *move, move == m ? sink->ErasePen() : highlight);
    if (move != m) {
      korv::SetMoveEnd(sink, doc, move, end);
      return;
    }
    move->icm.end = end;
    UpdateSegmentNormalForm(move);
    sink->DrawElement(doc, *move, highlight);
  };
  Element* first = FirstMoveOfChain(m);
  Element* last = LastMoveOfChain(m);
  Element* before = ProfilePrevElement(first);
  Element* after = ProfileNextElement(last);
  const bool groupAfter = IsGroupInstanceWithLeads(after);

  if (IsPlacedInstance(before) && groupAfter) {
    const std::int8_t c0 = before->nestElem.chain;
    // The rapid leading into the group is looked up before the flip, since the flip may change
    // which move that is.
    Element* r = c0 == 0 ? SkipFeedMovesBackward(last) : nullptr;
    m->icm.feed = m->icm.feed != 0 ? 0 : 1;
    const int c1 = IsFeedChainTo(first, last);
    // The chain byte must be set before the ends are computed, because the start points asked for
    // below depend on it.
    SetChain(dc, design, before, after, c1);
    if (c0 != 0) {
      // A chained move other than the last keeps its end, so the chain
      // stays joined; only the last is re-pointed at the group's start.
      if (m == last) SetMoveEnd(dc, design, m, Start(after, 0));
    } else if (c1 == 1) {
      // The toggled move was the last rapid left, so the run is now all feed and this move simply
      // joins what follows it.
      SetMoveEnd(dc, design, m, Start(ProfileNextElement(m), 0));
    } else if (IsMoveBetween(m, r, last) != 0) {
      // The move lies before the rapid that leads into the group: nothing
      // more changes.
    } else {
      // The former rapid gives up the group's start and is joined to its own successor. With flags
      // 0, 1, 1 and the third move toggled, the first move is re-joined to the second, and the
      // third becomes the rapid that ends at the group.
      if (IsMove(r) && r != m) SetMoveEnd(dc, design, r, Start(ProfileNextElement(r), 0));
      const Point end = (m == last && m->icm.feed != 0) ? Start(after, 1) : Start(ProfileNextElement(m), 0);
      SetMoveEnd(dc, design, m, end);
      // Looked up again because the flip may have moved this role to another move, even to the one
      // just changed, whose end is then set once more.
      Element* rapid = SkipFeedMovesBackward(last);
      if (IsMove(rapid)) SetMoveEnd(dc, design, rapid, Start(after, 0));
    }
    if (showing) dc->DrawElement(design, *m, dc->ErasePen());
    Redraw(dc, design, m);
    return;
  }

  m->icm.feed = m->icm.feed != 0 ? 0 : 1;
  if (IsPlacedInstance(before)) {
    SetChain(dc, design, before, after, IsFeedChainTo(first, last));
  } else if (IsMarker(before) && groupAfter && first != last) {
    const int c1 = IsFeedChainTo(first, last);
    const bool feed = m->icm.feed != 0;
    Element* next = ProfileNextElement(m);
    if (c1 == 1) {
      if (m != last) {
        SetMoveEnd(dc, design, m, next->icm.start);
        SetMoveEnd(dc, design, last, Start(after, -1));
      }
    } else if (m == last) {
      if (!feed) {
        SetMoveEnd(dc, design, m, Start(after, -1));
        Element* previous = ProfilePrevElement(m);
        if (IsMove(previous)) SetMoveEnd(dc, design, previous, m->icm.start);
      } else {
        SetMoveEnd(dc, design, m, Start(after, 1));
        Element* rapid = SkipFeedMovesBackward(last);
        if (IsMove(rapid) && rapid->icm.feed == 0) SetMoveEnd(dc, design, rapid, Start(after, -1));
      }
    } else if (feed) {
      SetMoveEnd(dc, design, m, next->icm.start);
      Element* rapid = SkipFeedMovesBackward(last);
      // Another rapid still stands later in the run, so the group's side is unaffected and only
      // the joint to the next move is renewed.
      if (IsMove(rapid) && rapid->icm.feed == 0) SetMoveEnd(dc, design, rapid, Start(after, -1));
    } else if (IsFeedChainTo(next, last) == 0) {
      SetMoveEnd(dc, design, m, next->icm.start);
    } else {
      // The toggled move is now the last rapid, with only feed moves behind it. Flags 1, 1, 1 with
      // the middle one toggled become 1, 0, 1: the middle move ends at start variant -1 and the
      // third at variant 1.
      SetMoveEnd(dc, design, m, Start(after, -1));
      if (m != first) {
        Element* previous = ProfilePrevElement(m);
        if (IsMove(previous)) SetMoveEnd(dc, design, previous, m->icm.start);
      }
      SetMoveEnd(dc, design, last, Start(after, 1));
    }
  }
  if (showing) dc->DrawElement(design, *m, dc->ErasePen());
  Redraw(dc, design, m);
}

Element* CreateStopMarker(DesignDatabase& design, const Point& point, double size) {
  Element* nest = design.container;
  if (nest == nullptr) return nullptr;
  Element* tail = nest->nest.last;
  // A move already at the tail serves as the way to the marker. Otherwise a rapid is appended, and
  // this has to happen before the marker, since both go to the end of the list.
  if (!IsMove(tail)) {
    while (tail != nullptr && IsAnnotationElement(tail)) tail = tail->prev;
    if (tail != nullptr && tail->kind != kPlateKind) CreateInterCutMove(design, point.x, point.y, 0);
  }
  Element* marker = CreateStopMarkerElement(design, point, size);
  // The marker takes the current number and the counter moves on: at 7, the marker gets 7 and the
  // next element 8.
  marker->order = static_cast<std::uint32_t>(design.program->nextCuttingOrder++);
  design.modified = 1;
  return marker;
}

MoveEditState& MoveEdit() { return ProgramMember<MoveEditState>(); }

std::vector<Element*> MovesAffectedByEdit() {
  const MoveEditState& edit = MoveEdit();
  std::vector<Element*> moves;
  if (edit.move == nullptr) return moves;
  moves.push_back(edit.move);
  Element* neighbour = edit.mode == kEditJointBefore  ? ProfilePrevElement(edit.move)
                       : edit.mode == kEditJointAfter ? ProfileNextElement(edit.move)
                                                      : nullptr;
  if (IsMove(neighbour)) moves.push_back(neighbour);
  return moves;
}

int ChooseMoveEditMode(const Element* move, const Point& p, double tolerance) {
  if (!IsMove(move)) return -1;
  const IcmData& m = move->icm;
  // The pick is expressed as a position along the line and a signed offset from it. For a move
  // from (0, 0) to (10, 0), a pick at (9.5, 0.3) gives 9.5 and 0.3, so with tolerance 1 it counts
  // as the end.
  const double along = p.x * m.cos + p.y * m.sin;
  const double off = p.y * m.cos - p.x * m.sin - m.d;
  if (std::fabs(off) > tolerance || along < m.t1 - tolerance || along > m.t2 + tolerance) return -1;
  // The start is tested first, so on a move shorter than the tolerance a pick near both ends
  // counts as the start.
  if (std::fabs(along - m.t1) <= tolerance) {
    const Element* before = ProfilePrevElement(move);
    if (before != nullptr && before->kind == kPlateKind) return kEditStart;
    if (IsMove(before)) return Sequence().IsFeedMovePair(before, move) ? kEditStart : kEditJointBefore;
    // The start sits on a part or marker and may not be pulled off it, so the drag makes a new
    // node instead.
    return kEditSplit;
  }
  if (std::fabs(along - m.t2) <= tolerance) {
    const Element* after = ProfileNextElement(move);
    if (after == nullptr) return kEditEnd;
    if (IsMove(after)) return Sequence().IsFeedMovePair(move, after) ? kEditSplit : kEditJointAfter;
    return kEditSplit;
  }
  return kEditSplit;
}

Element* BeginMoveEdit(DesignDatabase& design, const Point& p, double tolerance) {
  // The old state is dropped before the search, so a press that misses leaves no edit under way.
  MoveEdit() = {};
  if (design.container == nullptr) return nullptr;
  Element* move = FindComponentMoveAtPoint(design.container, p, tolerance);
  const int mode = ChooseMoveEditMode(move, p, tolerance);
  if (mode < 0) return nullptr;
  MoveEdit() = {move, mode};
  return move;
}

void CancelMoveEdit() { MoveEdit() = {}; }

namespace {

// Drops the dragged joint or end onto a neighbouring point, merging two
// moves into one or deleting one; whether it did.
bool DropMoveJoint(DrawSink* dc, DesignDatabase& design, Element* move, int mode, const Point& p, double t) {
  Element* previous = ProfilePrevElement(move);
  Element* next = ProfileNextElement(move);
  switch (mode) {
    case kEditJointBefore:
      if (!IsMove(previous)) return false;
      // Dropped on the far end of the previous move, which would shrink to nothing. With moves (0,
      // 0)-(5, 0) and (5, 0)-(5, 5), a drop at (0, 0) leaves one move (0, 0)-(5, 5). The point is
      // copied over before its owner is deleted.
      if (Within(p, previous->icm.start, t)) {
        SetMoveStart(dc, design, move, previous->icm.start);
        DeleteMove(dc, design, previous);
        return true;
      }
      if (Within(p, move->icm.end, t)) {
        SetMoveEnd(dc, design, previous, move->icm.end);
        DeleteMove(dc, design, move);
        return true;
      }
      return false;
    case kEditJointAfter:
      if (!IsMove(next)) return false;
      if (Within(p, next->icm.end, t)) {
        SetMoveEnd(dc, design, move, next->icm.end);
        DeleteMove(dc, design, next);
        return true;
      }
      if (Within(p, move->icm.start, t)) {
        SetMoveStart(dc, design, next, move->icm.start);
        DeleteMove(dc, design, move);
        return true;
      }
      return false;
    // A free end dropped back on the start removes the move, with no neighbour to adjust.
    case kEditEnd:
      if (!Within(p, move->icm.start, t)) return false;
      DeleteMove(dc, design, move);
      return true;
    case kEditStart:
      if (!Within(p, move->icm.end, t)) return false;
      DeleteMove(dc, design, move);
      return true;
    default:
      return false;
  }
}

// Both moves at a joint get the same point, so the path stays closed there. A neighbour that is
// not a move is left alone.
void MoveJoint(DrawSink* dc, DesignDatabase& design, Element* move, int mode, const Point& p) {
  Element* previous = ProfilePrevElement(move);
  Element* next = ProfileNextElement(move);
  switch (mode) {
    case kEditJointBefore:
      SetMoveStart(dc, design, move, p);
      if (IsMove(previous)) SetMoveEnd(dc, design, previous, p);
      break;
    case kEditJointAfter:
      SetMoveEnd(dc, design, move, p);
      if (IsMove(next)) SetMoveStart(dc, design, next, p);
      break;
    case kEditEnd:
      SetMoveEnd(dc, design, move, p);
      break;
    case kEditStart:
      SetMoveStart(dc, design, move, p);
      break;
    default:
      break;
  }
}

void SplitMove(DrawSink* dc, DesignDatabase& design, Element* move, const Point& p) {
  Element* piece = AllocateElement(design, kIcmKind);
  piece->icm.start = p;
  // The old end is taken over before the move is shortened to p. Splitting (0, 0)-(10, 0) at (4,
  // 3) gives (0, 0)-(4, 3) and (4, 3)-(10, 0), both with the same feed flag.
  piece->icm.end = move->icm.end;
  piece->icm.feed = move->icm.feed;
  UpdateSegmentNormalForm(piece);
  InsertAfterInContainer(design, move, piece);
  ++design.container->nest.count;
  SetMoveEnd(dc, design, move, p);
  Redraw(dc, design, piece);
}

}  // namespace

void FinishMoveEdit(DrawSink* dc, DesignDatabase& design, const Point& p, double t) {
  // A copy, not a reference, because the shared state is cleared at once; that way every return
  // below leaves no edit under way.
  const MoveEditState edit = MoveEdit();
  MoveEdit() = {};
  Element* move = edit.move;
  if (move == nullptr || design.container == nullptr) return;
  design.modified = 1;
  // A release still on the move is taken as a plain click and only redraws it, except for the
  // joint with the previous move, which follows the pointer even then.
  if (FindComponentMoveAtPoint(design.container, p, t) == move) {
    if (edit.mode == kEditJointBefore) {
      MoveJoint(dc, design, move, edit.mode, p);
    } else {
      Redraw(dc, design, move);
    }
    return;
  }
  // Merging is tried before shifting, since a shift onto a neighbouring point would leave a move
  // of no length.
  if (DropMoveJoint(dc, design, move, edit.mode, p, t)) return;
  if (edit.mode != kEditSplit) {
    MoveJoint(dc, design, move, edit.mode, p);
    return;
  }
  // A release at either end would make a move of no length: only redraw.
  if (Within(p, move->icm.start, t) || Within(p, move->icm.end, t)) {
    Redraw(dc, design, move);
    return;
  }
  SplitMove(dc, design, move, p);
}

}  // namespace korv
