#pragma once
// Why the job queue file or the program id counter was not written, as the
// user is told it in a box: the file as the programs name it, a colon and
// the cause ("c:\vendrake\system\jobqueue.dat: No space left on device").
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

inline constexpr const char* kFileBusyCause = "in use by another program";
inline constexpr const char* kFileReadOnlyCause = "marked read-only";

std::string WriteFailureText(std::string_view file, std::string_view cause);

// The cause of a write of `host` that failed with `err`: a link or what is
// no file at its name, and a file marked read-only, are told as such (its
// writers refuse them), anything else by the system's text for `err`.
std::string WriteFailureCause(const std::filesystem::path& host, int err);

}  // namespace korv
