#pragma once
// The filter program: options from the argument list, the input tape read,
// the filter chosen by -T run, and the result put in place under the -O path
// only when it is complete.
#include <iosfwd>
#include <string>
#include <vector>

namespace korv {

inline constexpr int kFilterSucceeded = 0;
inline constexpr int kFilterFailed = 1;

// Runs one filter job; `args` are the program's arguments without its name.
// Information and errors go to `log`. Returns the program's exit code.
int RunFilterProgram(const std::vector<std::string>& args, std::ostream& log);

}  // namespace korv
