#pragma once
// The box both CAD programs show when memory runs out: string 50520 with
// what the program was doing in place of its %s ("to activate all", "to
// import the file"). A command that runs out of memory ends with this box
// and the program goes on; the main window procedure shows it for any
// command that did not say what it was doing. The command lets go of what
// it built before; the box then has that room for its own drawing
// (platform/win/room_for_windows.h).
namespace korv {

// "Not enough memory <operation>\nFree memory by closing other
// applications and try again.", captioned with the program's title.
void ReportOutOfMemory(const char* operation);

// The operation text of a command that ran out at the main window.
inline constexpr char kOutOfMemoryInCommand[] = "to finish the command";
// The operation text of an open of a design or a nest that ran out; the
// document on screen stays.
inline constexpr char kOpenOutOfMemoryText[] = "to open the file";
// The operation text of a save that ran out; nothing is written.
inline constexpr char kSaveOutOfMemoryText[] = "to save the file";

}  // namespace korv
