/*
 * Changes the process's own environment for a scope and runs scripts to their end, turning
 * failures to start or finish into test failures. Two ScopedEnv objects for one name must end in
 * reverse order, or the wrong value stays.
 */
#include "e2e/installation_scripts.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process/process.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv::e2e {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied before setenv can overwrite it; an empty old_ means unset, unlike a variable set to "".
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::filesystem::path ScriptPath(const std::string& name) {
  // Two steps up: X/Y/demo gives X/scripts/name.
  return testing::TestDataPath("demo").parent_path().parent_path() / "scripts" / name;
}

int RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string error;
  auto child = StartProgram(program, arguments, &error);
  EXPECT_TRUE(child.has_value()) << error;
  // EXPECT_TRUE does not leave the function, so this keeps *child from being read when empty.
  if (!child) return -1;
  std::string why;
  const WaitResult result = testing::WaitForToolToEnd(*child, why);
  if (result.killed) ADD_FAILURE() << program << " did not end: " << why;
  return result.status == WaitStatus::kExited ? result.exitCode : -1;
}

}  // namespace korv::e2e
