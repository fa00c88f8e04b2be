#pragma once
// The cutting state of the selected elements: enslaved parts (kept in
// place, cut by another part's program) and archived elements (not cut)
// form the fixed run at the head of the nest list, right after the plate,
// with no moves between them; everything after it is cut in list order,
// joined by moves. Enslave, Free, Archive and Unarchive move the selection
// into and out of that run; Reset Lead-in gives parts back their
// component's leads.
#include "common/model/design_database.h"

namespace korv {

inline constexpr const char kCuttingStateCaption[] = "Korvaline Lite";
inline constexpr const char kEnslaveQuestion[] =
    "Enslaving these elements will delete all inter-component moves between components";
inline constexpr const char kArchiveQuestion[] =
    "Archiving these elements will delete all inter-component moves between components";
inline constexpr const char kNoLeadInUnarchiveText[] = "Components with no leadin will not be unarchived";
inline constexpr const char kNoLeadInResetText[] = "Components with no default leadin will not have leadins reset";

// Takes every placed component without any lead-in out of the selection;
// 1 when it took one.
int DeselectWithoutLeadIn(DrawSink* dc, DesignDatabase& document);
// A selected element is an enslaved placed part (the last selected too).
bool SelectionHasEnslaved(const DesignDatabase& document);

// After the question (Cancel: 0, nothing changed): every selected placed
// part becomes enslaved, loses the moves on both sides and joins the end of
// the fixed run. Other elements leave the selection.
int EnslaveSelection(DrawSink* dc, DesignDatabase& document);
// Every selected enslaved part goes to the end of the nest list, joined to
// what was last by a move.
void FreeSelection(DrawSink* dc, DesignDatabase& document);
// Archive (with the question when `ask`; Cancel: 0) or unarchive the
// selection. Unarchiving takes moves and elements that are not archived out
// of the selection first.
int SetArchived(DrawSink* dc, DesignDatabase& document, bool archive, bool ask);
// After a drop: when a selected placed component has no lead-in at all,
// the whole selection is archived without a question.
void ArchiveInstancesWithoutLeadIn(DrawSink* dc, DesignDatabase& document);
// The selected parts whose component has a lead-in lose their own leads;
// the moves on each side follow the component's leads again.
void ResetLeadIns(DrawSink* dc, DesignDatabase& document);

// The element's point by kind: a placed part's or text's position, a
// marker's anchor, a move's start.
Point ElementReferencePoint(const Element* element);

}  // namespace korv
