// Guards that put back what was there: a service installed for a program
// run (or a test), and program state swapped for the length of an
// operation, are restored when the guard goes, on every way out.
#pragma once

#include <utility>

namespace korv {

// Installs a value through a setter that returns the value it replaces, and
// installs that one again on destruction.
template <typename T>
class ScopedInstall {
 public:
  using Setter = T (*)(T);
  ScopedInstall(Setter set, T value) : set_(set), previous_(set(std::move(value))) {}
  ~ScopedInstall() { set_(std::move(previous_)); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

 private:
  Setter set_;
  T previous_;
};

// Gives a variable a value for the guard's lifetime (or only keeps the
// value it has, for code that changes it in between), and puts the value it
// had back.
template <typename T>
class ScopedValue {
 public:
  explicit ScopedValue(T& variable) : variable_(variable), previous_(variable) {}
  ScopedValue(T& variable, T value) : variable_(variable), previous_(std::move(variable)) {
    variable_ = std::move(value);
  }
  ~ScopedValue() { variable_ = std::move(previous_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T previous_;
};

}  // namespace korv
