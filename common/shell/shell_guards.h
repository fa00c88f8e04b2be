#pragma once
// The guards a CAD shell's wiring holds for a program run: each value it
// gives the program state, and each service it installs, is put back when
// the guards go, the last first.
#include <memory>
#include <vector>

#include "common/program/scoped_install.h"

namespace korv {

class ShellGuards {
 public:
  ShellGuards() = default;
  ~ShellGuards() {
    while (!guards_.empty()) guards_.pop_back();
  }
  ShellGuards(const ShellGuards&) = delete;
  ShellGuards& operator=(const ShellGuards&) = delete;

  // Gives `variable` the value until the guards go.
  template <typename T, typename V>
  void Value(T& variable, V&& value) {
    guards_.push_back(std::make_shared<ScopedValue<T>>(variable, T(std::forward<V>(value))));
  }
  // Installs the value through its setter until the guards go.
  template <typename T>
  void Install(T (*set)(T), T value) {
    guards_.push_back(std::make_shared<ScopedInstall<T>>(set, std::move(value)));
  }

 private:
  std::vector<std::shared_ptr<void>> guards_;
};

}  // namespace korv
