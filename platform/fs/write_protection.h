#pragma once
// Whether a file may be written or replaced. A file marked read-only (its
// owner may not write it) is refused to every user, the superuser included,
// as the read-only attribute is on the drives the programs were written
// for: a writer that replaces files by renaming a new one over them, or
// opens them as the superuser, would otherwise take no notice of the mark.
// A file this process may not write for its permissions is refused too.
// Every writer asks here before it writes a file in place or over it.
#include <filesystem>

namespace korv {

// True when `file` exists and may not be written: marked read-only, or not
// writable by this process. A missing file is not protected (it may be
// made); a path that is no file (a folder) is left to the writer's open.
bool IsWriteProtected(const std::filesystem::path& file);

}  // namespace korv
