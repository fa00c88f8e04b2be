#pragma once
// Whole-file replacement that a reader never sees half-done: the new bytes go
// to a unique temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target.
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

struct TempFile {
  int fd = -1;
  std::filesystem::path path;
};

// A new, empty file with an unpredictable name in `folder`, opened for
// writing (mode 0600 widened by the umask-free default of 0644 on success)
// and locked (flock) until its descriptor is closed, so nobody takes it for
// a dead writer's leftover. Returns fd -1 and sets *error when the folder
// cannot take a file.
TempFile CreateUniqueTempFile(const std::filesystem::path& folder, std::string_view prefix,
                              std::string* error = nullptr);

// Writes `bytes` to a unique temporary file beside `target` and renames it
// over `target`. On failure the target is untouched (or, when only the
// folder flush after the rename failed, already replaced), the temporary
// file is removed, *error says why, and false is returned. Temporary files
// of `target` that killed writers left behind are removed first.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr);

}  // namespace korv
