#pragma once
// The cutting path's commands and tools in the nesting program: clearing
// and editing the moves, the Feed toggle, start and stop markers, the
// cutting-order tool, the group path editor and lead-in editing. Commands
// take the NestCommandWork form, tools the NestToolWork form.
#include "nest/shell/nest_services.h"

namespace korv {

// A stop marker of the configured marker size at a point.
Element* NewStopMarker(DesignDatabase& document, Point at);

// The moves: cleared, the Feed toggle, and a move's edit (press, release,
// and its end when Select interrupts it).
void ClearPathCommand(HWND window, DesignDatabase& document, int command);
void ToggleFeedPress(NestClick& click);
void EditMovePress(NestClick& click);
void EditMoveRelease(NestClick& click);
void EndMoveEdit(HWND window, DesignDatabase& document, int command);

// Markers dragged in from the cursor.
void AddStopCommand(HWND window, DesignDatabase& document, int command);
void AddStartCommand(HWND window, DesignDatabase& document, int command);

// The cutting-order tool. Its end says in the status window that the nest
// was reordered, and when the picks would have cut an opening before a part
// placed in it, that such parts were kept ahead of their hosts.
inline constexpr const char kNestReordered[] = "Nest reordered";
inline constexpr const char kInnerPartsKeptFirst[] = "Nest reordered; parts in openings are cut first";
void ReorderPress(NestClick& click);
void ReorderStepCommand(HWND window, DesignDatabase& document, int command);
void FinishReorderCommand(HWND window, DesignDatabase& document, int command);
// Backspace: the last cutting-order pick or the last group path segment.
void RemoveLastPickCommand(HWND window, DesignDatabase& document, int command);

// The group path editor.
void BeginPathEdit(HWND window, DesignDatabase& document, int command);
void PathEditPress(NestClick& click);
void DeleteGroupPathCommand(HWND window, DesignDatabase& document, int command);

// Lead-ins and cutting direction of placed parts.
void LeadInPress(NestClick& click);
void DirectionPress(NestClick& click);

}  // namespace korv
