/*
 * Moves selected elements between the fixed run at the head of the nest list and the cut elements
 * behind it, and keeps the joining moves in step. The end of the run is the program's
 * cuttingInsertionPoint, which Unlink and JoinFixedRun must keep right between them. Each command
 * takes a copy of the selection, drops what it can't handle, then for each element unlinks it,
 * changes its state and puts it back at the run's end or the list's end. Resetting leads moves
 * nothing in the list but aims the neighbouring moves anew.
 */
#include "nest/edit/cutting_state.h"

#include <vector>

#include "common/instances/sequence_services.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "nest/edit/selection_filters.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"

namespace korv {

namespace {

// A copy, because the callers take elements out of the active set while they walk. It holds plain
// pointers, so an element that is deleted on the way must not be in it.
std::vector<Element*> Selected(const DesignDatabase& document) {
  const ActiveSet& set = document.activeSet;
  return {set.entries.begin(), set.entries.begin() + set.count};
}

void Erase(DrawSink* dc, DesignDatabase& document, Element* e) {
  if (dc != nullptr) dc->DrawElement(document, *e, dc->ErasePen());
}
void Draw(DrawSink* dc, DesignDatabase& document, Element* e) {
  if (dc != nullptr) dc->DrawElement(document, *e, kPenByState);
}

// Without a message sink the answer counts as OK.
bool Ask(DesignDatabase& document, const char* text) {
  MessageSink* messages = document.program->messages;
  if (messages == nullptr) return true;
  return messages->ShowMessageBox(text, kCuttingStateCaption, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDOK;
}

void DeleteMove(DrawSink* dc, DesignDatabase& document, Element* move) {
  // Taken out of the active set first, so that no pointer to the deleted move stays there.
  if (IsElementActive(move)) RemoveFromActiveSet(nullptr, document, move);
  Erase(dc, document, move);
  DeleteContainerElement(document, move, false);
}

// The moves right before the element (annotations passed over) and right
// after it go.
void DeleteMovesAround(DrawSink* dc, DesignDatabase& document, Element* e) {
  for (Element* p = e->prev; p != nullptr;) {
    Element* before = p->prev;
    if (IsMove(p)) {
      DeleteMove(dc, document, p);
    } else if (!IsAnnotationElement(p)) {
      break;
    }
    p = before;
  }
  for (Element* n = e->next; n != nullptr;) {
    Element* after = n->next;
    if (IsMove(n)) {
      DeleteMove(dc, document, n);
    } else if (!IsAnnotationElement(n)) {
      break;
    }
    n = after;
  }
}

// Out of the nest list; the fixed-run end steps back when it was this one.
void Unlink(DesignDatabase& document, Element* e) {
  ProgramContext& program = *document.program;
  // Must be done while the element still knows its neighbour. When it was alone in the run, the
  // end steps back to the plate. The list's count is lowered by hand here and raised again in
  // JoinFixedRun.
  if (program.cuttingInsertionPoint == e) program.cuttingInsertionPoint = e->prev;
  UnlinkFromContainer(document, e);
  --document.container->nest.count;
}

// After the fixed-run end, becoming the new end.
void JoinFixedRun(DesignDatabase& document, Element* e) {
  ProgramContext& program = *document.program;
  // The element must already be unlinked. Without a known end it goes right after the first
  // element of the list. Since it becomes the new end, elements joined one after the other keep
  // their order.
  Element* after = program.cuttingInsertionPoint;
  if (after == nullptr) after = document.container->nest.first;
  if (after == nullptr) {
    AppendToContainer(document, e);
  } else {
    InsertAfterInContainer(document, after, e);
    ++document.container->nest.count;
  }
  program.cuttingInsertionPoint = e;
}

// Kinds not listed, moves among them, are left as they are.
void SetArchivedByte(Element* e, std::uint8_t value) {
  switch (e->kind) {
    case kNestElemKind:
      e->nestElem.archived = value;
      break;
    case kTextKind:
      e->textData.archived = value;
      break;
    case kHeadSpacingKind:
      e->headSpacing.archived = value;
      break;
    case kStopKind:
      e->marker.archived = value;
      break;
    default:
      break;
  }
}

// At the end of the nest list, joined to what was last: a move there now
// ends where the element is cut from; the plate, an enslaved part or an
// archived element needs no move; anything else gets a new one.
void AppendJoined(DrawSink* dc, DesignDatabase& document, Element* e) {
  // Looked up before the element is appended. The callers unlink the element and clear its
  // enslaved or archived state first, so the join is judged by its new state.
  Element* last = document.container->nest.last;
  while (last != nullptr && IsAnnotationElement(last)) last = last->prev;
  const bool joined = IsMoveJoinedEntity(e);
  if (joined && last != nullptr) {
    if (IsMove(last)) {
      last->icm.end = Sequence().GetElementStartPoint(e, 0);
      UpdateSegmentNormalForm(last);
      Draw(dc, document, last);
    } else if (last->kind != kPlateKind && !IsFixedRunEntity(last)) {
      Element* move = MakeRapidMove(document, last, e);
      AppendToContainer(document, move);
      Draw(dc, document, move);
    }
  }
  AppendToContainer(document, e);
}

}  // namespace

Point ElementReferencePoint(const Element* e) {
  switch (e->kind) {
    case kNestElemKind:
      return e->nestElem.position;
    case kTextKind:
      return e->textData.position;
    case kHeadSpacingKind:
      return e->headSpacing.position;
    case kStopKind:
    case kStartKind:
      return e->marker.position;
    case kIcmKind:
      return e->icm.start;
    default:
      return {};
  }
}

int DeselectWithoutLeadIn(DrawSink* dc, DesignDatabase& document) {
  int removed = 0;
  for (Element* e : Selected(document)) {
    if (IsComponentInstance(e) && !PlacedComponentHasLeadIn(e)) {
      RemoveFromActiveSet(dc, document, e);
      removed = 1;
    }
  }
  return removed;
}

bool SelectionHasEnslaved(const DesignDatabase& document) {
  for (Element* e : Selected(document)) {
    if (IsPlacedInstance(e) && e->nestElem.enslaved != 0) return true;
  }
  return false;
}

int EnslaveSelection(DrawSink* dc, DesignDatabase& document) {
  if (document.container == nullptr || !Ask(document, kEnslaveQuestion)) return 0;
  // Only placed parts stay selected (selected moves may be deleted below).
  for (Element* e : Selected(document)) {
    if (!IsPlacedInstance(e)) RemoveFromActiveSet(dc, document, e);
  }
  // A second copy, without the moves just taken out: those may be deleted in this loop and their
  // pointers would dangle.
  for (Element* e : Selected(document)) {
    if (e->nestElem.enslaved != 0) continue;
    e->nestElem.enslaved = 1;
    e->nestElem.chain = 0;
    // The moves are found through the element's neighbours, so they must go before it is unlinked.
    // With plate, A, move, B, move, C and no fixed run yet, enslaving B leaves plate, B, A, C.
    DeleteMovesAround(dc, document, e);
    Unlink(document, e);
    JoinFixedRun(document, e);
    Draw(dc, document, e);
    document.modified = 1;
  }
  return 1;
}

void FreeSelection(DrawSink* dc, DesignDatabase& document) {
  if (document.container == nullptr) return;
  for (Element* e : Selected(document)) {
    if (!IsPlacedInstance(e) || e->nestElem.enslaved == 0) continue;
    // Erased while it still has its old state, then drawn again in the new one.
    Erase(dc, document, e);
    Unlink(document, e);
    e->nestElem.enslaved = 0;
    AppendJoined(dc, document, e);
    Draw(dc, document, e);
  }
  document.modified = 1;
}

int SetArchived(DrawSink* dc, DesignDatabase& document, bool archive, bool ask) {
  if (document.container == nullptr) return 0;
  if (archive) {
    if (ask && !Ask(document, kArchiveQuestion)) return 0;
    for (Element* e : Selected(document)) {
      if (IsMove(e)) RemoveFromActiveSet(dc, document, e);
    }
    for (Element* e : Selected(document)) {
      DeleteMovesAround(dc, document, e);
      // An enslaved part already stands in the fixed run, so it keeps its place and only gets the
      // archived byte.
      if (!(IsPlacedInstance(e) && e->nestElem.enslaved != 0)) {
        Unlink(document, e);
        JoinFixedRun(document, e);
      }
      SetArchivedByte(e, 1);
      if (e->kind == kNestElemKind) e->nestElem.chain = 0;
      Draw(dc, document, e);
    }
  } else {
    for (Element* e : Selected(document)) {
      if (IsMove(e) || !IsArchivedElement(e)) RemoveFromActiveSet(dc, document, e);
    }
    for (Element* e : Selected(document)) {
      // Still enslaved, so it stays in the fixed run and gets no move.
      if (IsPlacedInstance(e) && e->nestElem.enslaved != 0) {
        e->nestElem.archived = 0;
        continue;
      }
      Erase(dc, document, e);
      Unlink(document, e);
      SetArchivedByte(e, 0);
      AppendJoined(dc, document, e);
      Draw(dc, document, e);
    }
  }
  document.modified = 1;
  return 1;
}

void ArchiveInstancesWithoutLeadIn(DrawSink* dc, DesignDatabase& document) {
  bool any = false;
  for (Element* e : Selected(document)) {
    if (IsComponentInstance(e) && !PlacedComponentHasLeadIn(e)) {
      e->nestElem.archived = 1;
      any = true;
    }
  }
  if (any) SetArchived(dc, document, true, false);
}

void ResetLeadIns(DrawSink* dc, DesignDatabase& document) {
  for (Element* e : Selected(document)) {
    if (IsMove(e)) continue;
    Erase(dc, document, e);
    if (IsComponentInstance(e)) {
      const Element* component = e->nestElem.definition;
      // Only the low byte of the type tells whether there is a lead-in: 0x0100 counts as none, and
      // the part then keeps its own leads.
      if (component->cmp.first != nullptr && (component->cmp.first->cmpElem.leadIn.type & 0xFF) != 0) {
        NestElemData& n = e->nestElem;
        n.leadIn = LeadInRecord{};
        n.leadOut = LeadOutRecord{};
        n.leadOut.type = kLeadOutNone;
        n.leadFlag = 0;
      }
      Element* before = e->prev;
      while (before != nullptr && IsAnnotationElement(before)) before = before->prev;
      if (IsMove(before)) {
        // Comes after the leads are reset, because the start and end points are asked for anew and
        // the moves must meet the leads now in force.
        before->icm.end = Sequence().GetElementStartPoint(e, 0);
        UpdateSegmentNormalForm(before);
        Draw(dc, document, before);
      }
      Element* after = e->next;
      while (after != nullptr && IsAnnotationElement(after)) after = after->next;
      if (IsMove(after)) {
        after->icm.start = Sequence().GetElementEndPoint(e);
        UpdateSegmentNormalForm(after);
        Draw(dc, document, after);
      }
    }
    Draw(dc, document, e);
  }
  document.modified = 1;
}

}  // namespace korv
