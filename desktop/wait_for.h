#pragma once
// Waiting for what a person waits for (a window to appear, a file to be
// written) with a deadline: the condition is polled, never assumed after a
// fixed sleep, so a fast machine is not slowed and a slow one not failed.
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace korv::desktop {

// What a program does at once on a machine that is not overloaded. A wait
// for the programs goes on past it while they are still at work
// (DesktopTest::WaitFor).
inline constexpr int kWindowWaitMs = 20000;

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = kWindowWaitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

template <typename T>
std::optional<T> WaitForValue(const std::function<std::optional<T>()>& probe, int milliseconds = kWindowWaitMs) {
  std::optional<T> value;
  WaitFor([&] { return (value = probe()).has_value(); }, milliseconds);
  return value;
}

}  // namespace korv::desktop
