/*
 * Trims the selection before a command runs, applies a window selection to the nest, and answers
 * the questions that enable the Group menu. All of it works on the document's active set, which
 * the removals shorten while it is being walked, so those loops run from the end. The menu tests
 * only read the set.
 */
#include "nest/edit/selection_filters.h"

#include <algorithm>

#include "common/edit/box_select.h"
#include "common/model/active_set.h"

namespace korv {

void DeselectArchived(DrawSink* dc, DesignDatabase& document) {
  ActiveSet& set = document.activeSet;
  for (int i = set.count - 1; i >= 0; --i) {
    // A removal may shorten the set by more than one, so the index is checked again before it is
    // used.
    if (i >= set.count) continue;
    Element* e = set.entries[static_cast<std::size_t>(i)];
    if (e != nullptr && IsArchivedElement(e)) RemoveFromActiveSet(dc, document, e);
  }
  // Set even when nothing was archived.
  document.modified = 1;
}

void DeselectStartEntity(DrawSink* dc, DesignDatabase& document) {
  ActiveSet& set = document.activeSet;
  for (int i = set.count - 1; i >= 0; --i) {
    Element* e = set.entries[static_cast<std::size_t>(i)];
    if (e != nullptr && e->kind == kStartKind) {
      RemoveFromActiveSet(dc, document, e);
      return;
    }
  }
}

void SelectBoxedNestElements(DrawSink* dc, DesignDatabase& document, unsigned keys, const Point& corner1,
                               const Point& corner2) {
  Element* nest = document.container;
  if (nest == nullptr) return;
  // The corners may come in any order, so a window dragged in any direction gives the same box.
  const Point min{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y)};
  const Point max{std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y)};
  for (Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kPlateKind) continue;
    if (IsElementInBox(e, min, max) != 0) {
      // An element inside the box is toggled: a second window over it takes it out again, with or
      // without Shift.
      if (IsElementActive(e)) {
        RemoveFromActiveSet(dc, document, e);
      } else {
        AddToActiveSet(dc, document, e, false);
      }
    } else if ((keys & kMouseKeyShift) == 0) {
      RemoveFromActiveSet(dc, document, e);
    }
  }
}

namespace {

// The final count makes an empty selection fail, where the loop alone would pass it.
template <typename F>
bool AllSelected(const DesignDatabase& document, F test) {
  const ActiveSet& set = document.activeSet;
  for (int i = 0; i < set.count; ++i) {
    if (!test(set.entries[static_cast<std::size_t>(i)])) return false;
  }
  return set.count > 0;
}

}  // namespace

bool CanCreateGroup(const DesignDatabase& document) {
  bool component = false;
  // The test also notes whether a component was seen, so AllSelected must finish before
  // `component` is read. Texts alone pass the test but still give false.
  const bool others = AllSelected(document, [&component](const Element* e) {
    if (e->kind == kNestElemKind && !IsGroupInstance(e)) {
      if (e->nestElem.enslaved != 0 || e->nestElem.archived != 0) return false;
      component = true;
      return true;
    }
    // Placed groups reach this line and fail it, so a selection that holds a group cannot be
    // grouped again.
    return e->kind == kTextKind || e->kind == kStopKind || e->kind == kIcmKind;
  });
  return others && component;
}

bool AnySelectedIsGroup(const DesignDatabase& document) {
  const ActiveSet& set = document.activeSet;
  for (int i = 0; i < set.count; ++i) {
    if (IsGroupInstance(set.entries[static_cast<std::size_t>(i)])) return true;
  }
  return false;
}

bool AllSelectedAreGroups(const DesignDatabase& document) { return AllSelected(document, IsGroupInstance); }

}  // namespace korv
