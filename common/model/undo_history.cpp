#include "common/model/undo_history.h"

#include <cstring>

#include "common/model/design_database.h"

namespace korv {

namespace {

DocumentState CopyDocumentState(const DesignDatabase& design) {
  DocumentState state;
  state.drive = design.drive;
  state.directory = design.directory;
  state.name = design.name;
  state.proposedName = design.proposedName;
  state.modified = design.modified;
  state.elementCount = design.elementCount;
  state.setCount = design.setCount;
  state.first = design.first;
  state.last = design.last;
  state.container = design.container;
  state.lowerLeft = design.lowerLeft;
  state.upperRight = design.upperRight;
  state.units = design.units;
  return state;
}

// Header and kind data compared field for field; the union byte for byte,
// as far as the kind uses it.
bool SameRecord(const Element& a, const Element& b) {
  return a.kind == b.kind && a.activeIndex == b.activeIndex && a.useCount == b.useCount &&
         a.hidden == b.hidden && a.number == b.number && a.order == b.order && a.next == b.next &&
         a.prev == b.prev && a.copyNext == b.copyNext && a.copyPrev == b.copyPrev &&
         a.drive == b.drive && a.directory == b.directory && a.name == b.name &&
         a.description == b.description &&
         std::memcmp(a.kindBytes, b.kindBytes, KindDataBytes(a.kind)) == 0;
}

}  // namespace

void CreateUndoHistory(UndoHistory& history, DesignDatabase& design) {
  history.design = &design;
  history.watched.clear();
  history.owned.clear();
  history.steps.clear();
  history.current = -1;
}

void ClearUndoHistory(UndoHistory& history) {
  if (history.design != nullptr) CommitWatches(history);
  while (!history.steps.empty()) history.steps.pop_back();
  history.current = -1;
  history.owned.clear();
  history.watched.clear();
}

WatchedEntry* WatchElement(UndoHistory& history, Element* element) {
  auto entry = std::make_unique<WatchedEntry>();
  entry->element = element;
  entry->snapshot = SnapshotElement(*entry);
  history.watched.push_back(std::move(entry));
  return history.watched.back().get();
}

bool CommitWatches(UndoHistory& history) {
  if (history.design == nullptr || history.design->activeSet.count != 0) return false;
  bool recorded = false;
  for (auto& entry : history.watched) {
    if (ElementChanged(*entry) != 0) {
      RecordChange(history, kChangeModified, *entry);
      recorded = true;
    }
  }
  return recorded;
}

int ElementChanged(WatchedEntry& entry) {
  if (entry.snapshot == nullptr) {
    entry.snapshot = SnapshotElement(entry);
    return 0;
  }
  if (entry.element == nullptr || entry.element->kind == kTextKind) return 0;
  return SameRecord(*entry.element, entry.snapshot->copy) ? 0 : 1;
}

void RecordChange(UndoHistory& history, int kind, WatchedEntry& entry) {
  DiscardRedoSteps(history);
  if (history.current < 0 || history.steps[static_cast<std::size_t>(history.current)].changes.empty()) {
    OpenStep(history);
  }
  ChangeRecord change;
  change.kind = kind;
  change.entry = &entry;
  if (kind == kChangeModified) {
    change.before = std::move(entry.snapshot);
    entry.snapshot = SnapshotElement(entry);
  }
  history.steps[static_cast<std::size_t>(history.current)].changes.push_back(std::move(change));
}

void OpenStep(UndoHistory& history) {
  DiscardRedoSteps(history);
  if (history.current >= 0 && history.steps[static_cast<std::size_t>(history.current)].changes.empty()) {
    history.steps[static_cast<std::size_t>(history.current)].document =
        CopyDocumentState(*history.design);
    return;
  }
  UndoStep step;
  step.document = CopyDocumentState(*history.design);
  history.steps.push_back(std::move(step));
  history.current = static_cast<int>(history.steps.size()) - 1;
}

void DiscardRedoSteps(UndoHistory& history) {
  while (static_cast<int>(history.steps.size()) > history.current + 1) history.steps.pop_back();
}

std::unique_ptr<ElementSnapshot> SnapshotElement(const WatchedEntry& entry) {
  if (entry.element == nullptr) return nullptr;
  auto snapshot = std::make_unique<ElementSnapshot>();
  snapshot->copy = *entry.element;  // texts are copied with the record
  return snapshot;
}

void FreeSnapshot(std::unique_ptr<ElementSnapshot>& snapshot) { snapshot.reset(); }

}  // namespace korv
