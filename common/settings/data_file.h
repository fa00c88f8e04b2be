#pragma once
// The one data file the design program keeps open (the open design's
// geometry file, held without sharing until the design is closed or
// replaced) and the file test that the settings and file dialogs use.
#include <filesystem>
#include <string_view>

#include "platform/fs/shared_open.h"

namespace korv {

// True while the shared data file is open.
bool IsDataFileOpen();
// Closes the shared data file; 1 when one was open, 0 when nothing was.
int CloseDataFile();
// Closes any open data file, then opens an existing file (named the
// programs' way) for reading and writing with no sharing. The shared file,
// or none on failure.
SharedFile* OpenDataFile(std::string_view path);
// The same, creating the file or emptying an existing one.
SharedFile* CreateDataFile(std::string_view path);
// The shared data file itself, open or not.
SharedFile& DataFile();

// 1 when the file (named the programs' way) exists and can be opened for
// reading and writing with no sharing; 0 for an empty name, a missing,
// read-only or busy file.
int FileExists(std::string_view path);
// The same for a host path.
int HostFileExists(const std::filesystem::path& path);

}  // namespace korv
