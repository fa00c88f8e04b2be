#pragma once
// The address space a window program keeps free for its windows: the
// toolkit's own allocations (a repaint, a dialog, a thread, the box that
// says memory ran out) are not checked by the toolkit, and where they failed
// the program ended with a signal or waited for ever. Under a limit on the
// address space, a program that starts without this room says it has not
// enough memory to start, and a long command that would eat into it stops
// as if memory ran out, so what follows it has the room.
#include <cstddef>
#include <string>

namespace korv {

inline constexpr std::size_t kRoomForWindowsBytes = std::size_t{24} << 20;

// Throws std::bad_alloc when the process is limited and has less than
// kRoomForWindowsBytes of its address space left.
void KeepRoomForWindows();

// Returns when a program that has started has its windows' room left, what
// its heap holds free counted (a document named on the command line whose
// open ran out of memory let go of it). Else the program cannot go on, and
// says so in a box as well as on standard error: its windows go, a box
// says "<program>: not enough memory to start", and std::bad_alloc is
// thrown for the program's main to end with that line.
void KeepRoomToStart(const std::string& program);

// Called before a box that says memory ran out, once the work that ran out
// has let go of what it built. What it freed goes back to the system, where
// the toolkit maps the box's picture and its font; and the windows waiting
// to be painted (a main window shown just before a start-up open failed,
// the part of it a progress window covered) are painted now, before the
// box is mapped, so that the box is drawn as soon as the window manager
// shows it rather than black behind their painting.
void MakeRoomForMemoryBox();

}  // namespace korv
