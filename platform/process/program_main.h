#pragma once
// A program's run from its entry. Memory that runs out while the program
// starts (before its event loop takes events, where each command's own
// boundary takes it) ends the program with one line on standard error and
// exit status 1, never with an uncaught exception; so does a start-up whose
// toolkit cannot make the threads it needs (platform/win/window.h).
#include <cstdio>
#include <new>
#include <string>

namespace korv {

inline constexpr char kNotEnoughMemoryToStart[] = "not enough memory to start";

// "<program>: not enough memory to start" on standard error.
inline void ReportStartOutOfMemory(const std::string& program) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), kNotEnoughMemoryToStart);
  std::fflush(stderr);
}

// Runs `body` (the program's main) and gives its exit status.
template <typename Body>
int RunProgramMain(const char* program, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    ReportStartOutOfMemory(program);
    return 1;
  }
}

}  // namespace korv
