#pragma once
// Opening a file that someone else put in a folder (a tape in a tape folder,
// a batch response in an output folder) for reading. Only a regular file is
// read: a named pipe would block the opening program until a writer comes,
// a device (/dev/zero, a serial line) never ends or acts on being opened,
// and a folder has nothing to read. The type is looked at before the open,
// so no device is ever opened, and again on the open descriptor, so nothing
// put in its place meanwhile is read. The open itself never blocks.
#include <cstdio>
#include <filesystem>

namespace korv {

struct RegularFileOpen {
  std::FILE* file = nullptr;  // open for reading in binary mode; the caller closes it
  // Why it did not open: the open's errno (ENOENT for a missing file), or 0
  // with notRegular set for something that is there but no regular file.
  int error = 0;
  bool notRegular = false;
  explicit operator bool() const { return file != nullptr; }
};

RegularFileOpen OpenRegularFile(const std::filesystem::path& path);

// True when `path` names a regular file now (following links), without
// opening it.
bool IsRegularFileNow(const std::filesystem::path& path);

}  // namespace korv
