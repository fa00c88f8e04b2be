/*
 * Keeps one SharedFile in program state; opening replaces its file, and returned pointers all
 * refer to that same object.
 */
#include "common/settings/data_file.h"
#include "common/program/program_state.h"

namespace korv {
namespace {

SharedFile* OpenShared(std::string_view path, FileDisposition disposition) {
  SharedFile& file = DataFile();
  // Closed before the path is checked, so an empty path or failed open leaves no data file open.
  file.Close();
  if (path.empty()) return nullptr;
  if (!file.OpenWin(path, FileAccess::ReadWrite, FileShare::None, disposition)) return nullptr;
  return &file;
}

}  // namespace

SharedFile& DataFile() { return ProgramMember<SharedFile>(); }

bool IsDataFileOpen() { return DataFile().is_open(); }

int CloseDataFile() {
  if (!DataFile().is_open()) return 0;
  DataFile().Close();
  return 1;
}

SharedFile* OpenDataFile(std::string_view path) { return OpenShared(path, FileDisposition::OpenExisting); }

SharedFile* CreateDataFile(std::string_view path) { return OpenShared(path, FileDisposition::CreateAlways); }

int FileExists(std::string_view path) {
  if (path.empty()) return 0;
  // A separate object leaves DataFile() untouched; a file held open there is unshared, so it
  // counts as busy and gives 0.
  SharedFile probe;
  return probe.OpenWin(path, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting) ? 1 : 0;
}

int HostFileExists(const std::filesystem::path& path) {
  if (path.empty()) return 0;
  SharedFile probe;
  return probe.Open(path, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting) ? 1 : 0;
}

}  // namespace korv
