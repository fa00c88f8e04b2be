#pragma once
// The soak's programs started with their output kept in files of its
// records, and the stacks of a program that hangs taken while it hangs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/process.h"

namespace korv::soak {

// Starts `program` with `arguments`, its standard output going to `output`
// and its standard error to `errors` (each appended to; an empty path
// leaves that stream to this program's).
std::optional<ChildProcess> StartWithOutputTo(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              const std::filesystem::path& output,
                                              const std::filesystem::path& errors, std::string* error);

// Appends the stack of every thread of process `pid` to `file`, as the
// debugger shows it, waiting at most a minute; false when there is no
// debugger or it took none.
bool AppendStacks(int pid, const std::filesystem::path& file);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

}  // namespace korv::soak
