#pragma once
// What every thread of the process takes of its address space, the
// toolkit's threads (its display connection's reader, its message bus
// connection, the file dialog's folder reader, ...) and the program's own.
// By default each sets aside the system's stack size, 8 MB, and the first
// allocation of each takes a heap of its own, reserving 64 MB; under a
// limit on the address space a handful of them took the room the program
// needed to run, or the next thread could not be made at all.
#include <cstddef>

namespace korv {

// The stack a thread gets when whoever makes it names no size: ample for
// the work these threads do, which holds no large buffers on the stack.
inline constexpr std::size_t kThreadStackBytes = std::size_t{1} << 20;

// From now on a thread made without a stack size of its own gets
// kThreadStackBytes, and every thread allocates from the one heap. Call it
// before the first thread is made. False when the system refused it.
bool KeepThreadsSmall();

}  // namespace korv
