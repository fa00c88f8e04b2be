#pragma once
// What the heap holds for this process: the bytes allocated and not yet
// given back, as the allocator counts them (AddressSanitizer's allocator in
// the sanitized build, the C library's otherwise). A program that keeps
// something each time the user repeats an action grows here even when all
// of it is freed at exit, where a leak checker sees nothing.
#include <cstddef>
#include <functional>

namespace korv::testing {

std::size_t HeapBytesInUse();

// Runs `operation` `settle` times, so that what it builds once (caches,
// fonts, the first window of a kind) is there, then `count` times more,
// and tells the bytes in use it added per operation over the second run.
double HeapGrowthPerOperation(int settle, int count, const std::function<void()>& operation);

}  // namespace korv::testing
