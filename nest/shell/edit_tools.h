#pragma once
// The placing and editing commands and tools of the nesting program: the
// clearance check (on demand and after edits), placing a group, head
// spacing, the cutting state of the selection, slide to contact, and fill.
// Commands take the NestCommandWork form, tools the NestToolWork form.
#include "nest/shell/nest_services.h"

namespace korv {

// After an edit of the placed parts (mode 0 every part's, 1 the
// selection's): parts placed in another's opening are put ahead of it in
// the cutting order (the owner repainted when the order changed), then the
// automatic clearance check runs with its progress window over the main
// window; the parts closer than the clearance.
long AfterPartsEdited(HWND owner, DesignDatabase& document, int mode);
void ClearanceCheckCommand(HWND window, DesignDatabase& document, int command);

// Placing: a group added and dragged from the cursor, the drop of any drag,
// a drag of fresh copies beginning and being abandoned.
void AddGroupAndDrag(HWND window, DesignDatabase& document, int command);
void DropRelease(NestClick& click);
void CopyDragStarts(DesignDatabase& document);
void DragAbandoned(HWND window, DesignDatabase& document);

// Head spacing: two parts picked, then the mark dragged into place.
void HeadSpacingCommand(HWND window, DesignDatabase& document, int command);
void HeadSpacingPress(NestClick& click);
void HeadSpacingRelease(NestClick& click);
void EditPropertiesPress(NestClick& click);

// The cutting state of the selection.
void EnslaveCommand(HWND window, DesignDatabase& document, int command);
void FreeCommand(HWND window, DesignDatabase& document, int command);
void ArchiveCommand(HWND window, DesignDatabase& document, int command);
void UnarchiveCommand(HWND window, DesignDatabase& document, int command);
void ResetLeadInCommand(HWND window, DesignDatabase& document, int command);

// Slide to contact: Enter or End in a drag, then the direction's release.
void SlideKey(HWND window, DesignDatabase& document, bool useNozzle);
void SlideRelease(NestClick& click);

// Fill: the dialog, then the pitch picks and the area.
void FillCommand(HWND window, DesignDatabase& document, int command);
void FillPress(NestClick& click);
void FillRelease(NestClick& click);

}  // namespace korv
