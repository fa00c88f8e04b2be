#pragma once
// The cutting post-processing run of the nesting program (Nest/Post
// Process) on the nest in memory, through the program's windows: its page
// headings, the cutting analysis, the placed parts drawn and the skeleton
// cuts.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

// 0 when the run failed.
int RunPostProcessing(HWND window, DesignDatabase& document, Element* header);

}  // namespace korv
