// Asks for another name for a drilling tape, in the name-entry dialog of the
// common resource library (COMPRENAME) under a caption of its own.
#pragma once

#include "design/drill/drill_post_processor.h"

namespace korv {

// Runs the dialog over `owner`, offering the tape's current name. OK gives
// the typed name to the post-processor (NameTape); a name it refuses is
// said and the dialog stays open on it. True once the tape took the name,
// false on Cancel, the tape keeping its name.
bool RunTapeNameDialog(HWND owner, DrillPostProcessor& pp);

// The name field of the template.
inline constexpr int kTapeNameField = 140;
inline constexpr const char kTapeNameCaption[] = "Tape Name";

}  // namespace korv
