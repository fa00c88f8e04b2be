#pragma once
// Whole-file operations with the system's semantics that the POSIX calls do
// not have on their own.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace korv {

enum class MoveResult { Moved, TargetExists, SourceMissing, Failed };

// Renames `from` to `to`; never replaces an existing `to` (the check and the
// rename are one step, so a file that appears meanwhile is not lost).
MoveResult MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::string* error = nullptr);

// Bytes free for an unprivileged user on the file system holding `hostPath`
// (the path or its nearest existing parent folder).
std::optional<std::uint64_t> FreeDiskSpace(const std::filesystem::path& hostPath);

}  // namespace korv
