#pragma once
// The filters the nesting commands run over the selection before they act
// on it: archived elements and the start marker take no part in moves,
// copies and the cutting-state commands.
#include "common/model/design_database.h"
#include "nest/path/nest_order.h"

namespace korv {

// Takes every archived element out of the selection (from the last
// selected on); marks the document modified.
void DeselectArchived(DrawSink* dc, DesignDatabase& document);
// Takes the last selected start marker out of the selection.
void DeselectStartEntity(DrawSink* dc, DesignDatabase& document);

// The window selection of the nest: every entity of the nest (not the
// plate) wholly inside the box changes its selection; without Shift the
// entities outside it leave the selection.
void SelectBoxedNestElements(DrawSink* dc, DesignDatabase& document, unsigned keys, const Point& corner1,
                               const Point& corner2);

// The tests that enable the Group menu's entries.
// The selection holds a free component instance and otherwise only such
// instances, texts, stop markers and moves.
bool CanCreateGroup(const DesignDatabase& document);
// A selected element is a placed group.
bool AnySelectedIsGroup(const DesignDatabase& document);
// Every selected element is a placed group (false for none selected).
bool AllSelectedAreGroups(const DesignDatabase& document);

}  // namespace korv
