#pragma once
// The address space the process may still take under its limit (RLIMIT_AS,
// as a workstation's administrator or `prlimit --as` sets it). A program
// that used it all up had nothing left for the toolkit's own allocations,
// which it does not check: the toolkit then ended the program.
#include <cstddef>
#include <optional>

namespace korv {

// What the process maps now, in bytes; none when it cannot be read.
// Allocates nothing.
std::optional<std::size_t> AddressSpaceInUse();

// What the process may still map before its limit: none when it has no
// limit (or the figures cannot be read). Allocates nothing, so it may be
// asked when memory is short.
std::optional<std::size_t> AddressSpaceLeft();

// True when the process has a limit and less than `room` left under it.
bool AddressSpaceShort(std::size_t room);

// Gives the system back the address space the C library's heap holds
// free, such as what a failed command let go of. The heap keeps what is
// freed mapped, for its own later allocations; but under a limit the
// toolkit maps what it draws a window with (its picture, a font file)
// outside the heap, and a heap that kept the room left it none. Allocates
// nothing.
void GiveFreedMemoryBack();

// For tests of what short room does, where the test program can set no
// limit: AddressSpaceLeft gives `left` from now on, until it is called
// again with nullopt.
void PretendAddressSpaceLeft(std::optional<std::size_t> left);

}  // namespace korv
