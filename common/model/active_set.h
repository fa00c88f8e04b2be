// The selection of a document: an array of elements in which every element
// knows its own position (Element::activeIndex), so the selection test is one
// comparison and removal needs no search.
//
// Capacity starts at the ActiveEntities setting (256 when 0) and doubles when
// full; the set never holds more than 15001 entries: an element beyond that
// is simply not selected. Profiles and sets used by a component are locked
// and never selected.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// Entries the set holds at most.
inline constexpr int kActiveSetLimit = 15001;

void CreateActiveSet(DesignDatabase& design);
void FreeActiveSet(DesignDatabase& design);
void GrowActiveSet(DesignDatabase& design);

void AddToActiveSet(DrawSink* dc, DesignDatabase& design, Element* element, bool force);
void RemoveFromActiveSet(DrawSink* dc, DesignDatabase& design, Element* element);
void ClearActiveSet(DrawSink* dc, DesignDatabase& design);
// Selects every element of the list that is not hidden. The caller redraws.
void ActivateAll(DesignDatabase& design);

bool IsElementActive(const Element* element);
bool IsElementLocked(const Element* element);
int GetActiveCount(const DesignDatabase& design);
// The first entry, or the first of the kind when kind is not 0.
Element* GetFirstActive(const DesignDatabase& design, int kind);
Element* GetFirstActiveLineOrCircle(const DesignDatabase& design);
void DrawActiveSet(DrawSink* dc, DesignDatabase& design, PenRef pen);

// Queries for enabling commands.
bool AnyActiveOfKind(const DesignDatabase& design, int kind);
bool AllActiveOfKind(const DesignDatabase& design, int kind);
bool AnyActiveProfileNotOpen(const DesignDatabase& design);
bool AnyActiveOpenProfileOfTwo(const DesignDatabase& design);
bool AnyActiveIncompleteProfile(const DesignDatabase& design);
bool AnyActiveProfileClosable(const DesignDatabase& design);
bool AnyActiveIncompleteProfileOfTwo(const DesignDatabase& design);
bool AnyActiveProfileOfTwo(const DesignDatabase& design);

// Commands on the selection.
void DissolveActiveProfiles(DrawSink* dc, DesignDatabase& design);
void DissolveActiveComponents(DrawSink* dc, DesignDatabase& design, bool keep);
// Edit/Delete: removes the selection from the document, keeping profiles,
// components and the cutting sequence consistent.
void DeleteActiveSet(DrawSink* dc, DesignDatabase& design);

}  // namespace korv
