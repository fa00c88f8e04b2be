#pragma once
// Appending a line to a file that several programs append to (the
// transaction log): the line lands whole or not at all. A drive that fills
// up in the middle of a line would otherwise leave its head behind, and the
// next line would be glued to it.
#include <filesystem>
#include <string_view>

#include "platform/fs/regular_file.h"

namespace korv {

// How long an appender waits for another program's line to be written.
inline constexpr int kAppendLockWaitMs = 50;

// Opens `file` for appending, made when missing (with its folder's rights),
// through the open of files that are written: one marked read-only, a link,
// a named pipe, a device or a folder is refused at once.
RegularDescriptorOpen OpenForAppending(const std::filesystem::path& file);

// Appends `bytes` to `fd` (opened with O_APPEND) under an advisory lock on
// the file, which every appender takes, and takes back a write cut short by
// truncating the file to its size before. False, with errno set, when the
// bytes are not in the file; the file is then as it was.
bool AppendWhole(int fd, std::string_view bytes);

}  // namespace korv
