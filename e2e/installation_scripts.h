#pragma once
// The scripts that make an installation, run as a user runs them from the
// source tree, and the environment they and the programs read, set for a
// test's time.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korv::e2e {

// An environment variable set (or, with no value, unset) for the object's
// time and put back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// scripts/`name` of the source tree.
std::filesystem::path ScriptPath(const std::string& name);

// Runs a program (a script) with `arguments` to its end and gives its exit
// code; -1 when it could not be started or had to be ended.
int RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace korv::e2e
