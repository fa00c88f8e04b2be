#pragma once
// The address space a window program keeps free for its windows: the
// toolkit's own allocations (a repaint, a dialog, a thread, the box that
// says memory ran out) are not checked by the toolkit, and where they failed
// the program ended with a signal or waited for ever. Under a limit on the
// address space, a program that starts without this room says it has not
// enough memory to start, and a long command that would eat into it stops
// as if memory ran out, so what follows it has the room.
#include <cstddef>

namespace korv {

inline constexpr std::size_t kRoomForWindowsBytes = std::size_t{24} << 20;

// Throws std::bad_alloc when the process is limited and has less than
// kRoomForWindowsBytes of its address space left.
void KeepRoomForWindows();

}  // namespace korv
