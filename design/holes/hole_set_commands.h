// The drilling-extensions commands on hole sets: 4060 to 4066 make a regular
// set at a picked origin, 4068 a random set from the selection, 4070 edits a
// set, 4072 includes and excludes single holes.
//
// The design program's shell calls these after its picks: it asks for the
// origin ("Pick location of set origin") and calls CreateHoleSetCommand; for
// 4068 it calls CreateHoleSetCommand at once (kind 4) with the shell in
// selection mode; for 4070 it asks for a set and calls EditHoleSetCommand;
// for 4072 it takes FirstSelectedSet, calls StartSetPointSelection, then
// ToggleSetHoleExclusion for each pick, and EndSetPointSelection when the
// tool ends.
#pragma once

#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

// The set kind a creating command makes (0 to 4), -1 for other commands.
int SetKindOfCommand(int command);

// 1 when a set was made, 0 on Cancel (or when a random set got no hole).
int CreateHoleSetCommand(HWND window, DrawSink* dc, DesignDatabase& design, int setKind, double x, double y);
// 1 when the set was changed. A set that a component uses is not edited:
// "Can't find a hole set" on the status line, and 0.
int EditHoleSetCommand(HWND window, DrawSink* dc, DesignDatabase& design, Element* set);
// The first selected set, or null (then 4072 does nothing).
Element* FirstSelectedSet(const DesignDatabase& design);
void StartSetPointSelection(HWND window, DrawSink* dc, DesignDatabase& design, Element* set);
void ToggleSetHoleExclusion(HWND window, DrawSink* dc, DesignDatabase& design, Element* set, Element* picked);
// The include/exclude tool ended: excluded holes are no longer shown.
void EndSetPointSelection(DrawSink* dc, DesignDatabase& design, Element* set);

inline constexpr const char* kGroupQuestion =
    "The selected entities are different. Would you like to group similar entities into individual Random Hole "
    "Sets?";
inline constexpr const char* kGroupCaption = "Create Random Set";

}  // namespace korv
