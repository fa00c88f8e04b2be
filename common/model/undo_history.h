// The editing history of a document: steps, each with a copy of the
// document's state taken when it was opened and the element changes made
// during it, and a list of watched elements compared against snapshots.
//
// No command watches elements or opens steps yet, so in practice the history
// stays empty; the document makes it at reset and frees it when cleared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/model/element.h"
#include "common/model/point.h"

namespace korv {

struct DesignDatabase;

// A private copy of an element record (with its texts).
struct ElementSnapshot {
  Element copy;
};

struct WatchedEntry {
  Element* element = nullptr;
  std::unique_ptr<ElementSnapshot> snapshot;
};

inline constexpr int kChangeModified = 1;

struct ChangeRecord {
  int kind = kChangeModified;
  WatchedEntry* entry = nullptr;
  std::unique_ptr<ElementSnapshot> before;  // the element before the change
};

// The document's own fields as they were when a step was opened.
struct DocumentState {
  std::string drive, directory, name, proposedName;
  std::uint8_t modified = 0;
  std::int32_t elementCount = 0;
  std::int32_t setCount = 0;
  Element* first = nullptr;
  Element* last = nullptr;
  Element* container = nullptr;
  Point lowerLeft{}, upperRight{};
  std::int32_t units = 0;
};

struct UndoStep {
  std::vector<ChangeRecord> changes;
  DocumentState document;
};

class UndoHistory {
 public:
  DesignDatabase* design = nullptr;
  std::vector<std::unique_ptr<WatchedEntry>> watched;
  std::vector<std::unique_ptr<WatchedEntry>> owned;
  std::vector<UndoStep> steps;
  int current = -1;  // index of the current step, -1 before the first
};

void CreateUndoHistory(UndoHistory& history, DesignDatabase& design);
void ClearUndoHistory(UndoHistory& history);
// Watches an element from now on (takes its first snapshot).
WatchedEntry* WatchElement(UndoHistory& history, Element* element);
// Records a change for every watched element that differs from its snapshot;
// only while the document's active set is empty. True when one was recorded.
bool CommitWatches(UndoHistory& history);
// 1 when the element differs from the entry's snapshot (a TEXT never does);
// an entry without a snapshot takes one and counts as unchanged.
int ElementChanged(WatchedEntry& entry);
void RecordChange(UndoHistory& history, int kind, WatchedEntry& entry);
void OpenStep(UndoHistory& history);
void DiscardRedoSteps(UndoHistory& history);
std::unique_ptr<ElementSnapshot> SnapshotElement(const WatchedEntry& entry);
void FreeSnapshot(std::unique_ptr<ElementSnapshot>& snapshot);

}  // namespace korv
