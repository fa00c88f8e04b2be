#pragma once
// The nesting program's command dispatcher: every menu item, floating menu
// item, key, toolbar button and command the program sends itself either
// acts at once or makes itself the current command so that the next clicks
// belong to it.
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kNestHelpFile[] = "korvaline.chm";
inline constexpr const char kNestHelpOnHelpFile[] = "winhelp.hlp";
inline constexpr const char kNestHelpMissingText[] = "The help file %s is not installed.";
inline constexpr const char kConfirmNestDeleteText[] = "Confirm deletion of active profiles / components";
inline constexpr const char kConfirmNestDeleteCaption[] = "Korvaline";
inline constexpr const char kTooCloseText[] =
    "%ld parts in Nest are closer than the recommended clearance of %g mm.\n\n\t\tDo you wish to continue ?";
inline constexpr const char kTooCloseCaption[] = "Post process warning";
// Yes posts parts that may cut into each other: No is the default button.
inline constexpr unsigned kTooCloseQuestionStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
inline constexpr const char kNoLeadInUnarchiveText[] = "Components with no leadin will not be unarchived";
inline constexpr const char kNoDefaultLeadInText[] = "Components with no default leadin will not have leadins reset";
inline constexpr const char kSelectFirstComponent[] = "Select first component";
inline constexpr int kResetLeadInQuestion = 30350;
inline constexpr int kClearPathQuestion = 30410;

void HandleNestingCommand(HWND window, int command, LPARAM control, int notification);
// Ends whatever the current command is doing; back to Select.
void CancelNestingCommand(HWND window);
// Starts a command whose clicks pick elements or points.
void StartPickCommand(HWND window, int command);
// Whether the dispatcher has a row for the command; any other command
// reaches only the common tail.
bool HasNestDispatcherRow(int command);
// The commands whose work another part of the program installs; their
// rows do the common part and hand the rest to NestWork().commands.
bool IsServedByOtherPart(int command);

}  // namespace korv
