// The drilling post-processor options dialog (DRILLPPOPTIONS of the second
// resource library): machine, program ID, path optimisation and outputs.
#pragma once

#include <memory>
#include <string>

#include "design/drill/drill_post_processor.h"
#include "design/drill/drill_run.h"

namespace korv {

// Runs the dialog for the component. The result is the chosen machine
// number (0 for Cancel or no machine configured); the choices are filled in
// *choice (without the post-processor). `environment` makes the temporary
// post-processors the dialog validates program IDs with.
int RunDrillOptionsDialog(HWND owner, Element* component, const DrillPostEnvironment& environment,
                          DrillRunChoice* choice);

LRESULT DrillPPOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Controls of the dialog.
inline constexpr int kDrillDeviceButton = 1010;
inline constexpr int kDrillMachineCombo = 1011;
inline constexpr int kDrillProgIdEdit = 1012;
inline constexpr int kDrillToPrinter = 1013;
inline constexpr int kDrillProgramOutput = 1014;
inline constexpr int kDrillToJobqueue = 1015;
inline constexpr int kDrillToPsion = 1016;
inline constexpr int kDrillOptimisationCombo = 1017;

inline constexpr const char* kQueuedProgIdText =
    "Another tape on the Job Queue is using this Program ID\nDo you want to overwrite the Job Queue entry?";
// Yes takes the number from the other tape's job: No is the default button.
inline constexpr unsigned kQueuedProgIdStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

}  // namespace korv
