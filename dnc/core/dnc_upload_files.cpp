// The file an upload is written to: a unique temporary file beside its
// destination, named as every atomic writer names its own, so a dead
// server's leftover is removed like theirs. Every write is checked; a
// write the drive refuses fails the whole upload, which then stores
// nothing, and only an upload written in full is renamed into place.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dnc/core/dnc_server.h"
#include "dnc/core/port_files.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/drive_place.h"

namespace korv {

bool DncServer::BeginUploadFile(int16_t n, const std::filesystem::path& destination, std::string* why) {
  CloseTransferFile(n);
  // What a server that died in an upload of the same name left goes first.
  RemoveStaleTempFiles(destination);
  TempFile temp = CreateTempFileFor(destination, why);
  if (temp.fd < 0) return false;
  auto file = std::make_unique<PortFile>();
  file->upload = true;
  file->temp = temp;
  file->destination = destination;
  files_[static_cast<size_t>(n)] = std::move(file);
  port(n).FileNumber = n;
  return true;
}

bool DncServer::WriteUploadBytes(int16_t n, std::string_view bytes) {
  PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  if (!file || !file->upload || file->failed) return false;
  if (WriteAllToFile(file->temp.fd, bytes)) {
    // Every caller writes whole lines, each ended CR LF.
    file->linesWritten += static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
    return true;
  }
  file->failed = true;
  file->failure = std::string("cannot write ") + file->temp.path.filename().string() + ": " + std::strerror(errno);
  ::close(file->temp.fd);
  file->temp.fd = -1;
  std::error_code ec;
  RemoveBeneathDrive(file->temp.path, ec);
  return false;
}

bool DncServer::StoreUploadFile(int16_t n, std::string* why) {
  if (!ValidPort(n)) return false;
  std::unique_ptr<PortFile> file = std::move(files_[static_cast<size_t>(n)]);
  port(n).FileNumber = kNoFile;
  if (!file || !file->upload) return false;
  if (file->failed) {
    if (why) *why = file->failure;
    return false;
  }
  return CommitTempFile(file->temp, file->destination, why).Confirmed();
}

void DncServer::ReportUploadTimeout(int16_t n) {
  const PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  if (!file || !file->upload || file->failed) {
    ReportPortTimeout(n);
    return;
  }
  const long lines = file->linesWritten;
  // Without a line nothing is stored, which the upload's end logs.
  if (lines == 0) {
    ReportPortTimeout(n);
    return;
  }
  ReportPortTimeout(n, ", storing the " + std::to_string(lines) + (lines == 1 ? " line" : " lines") + " received");
}

void DncServer::RemoveDeadUploads() {
  const std::optional<std::string> folder =
      DataTreePath::Below(state_.UploadDirectory, TreeSpelling::Small).Folder(DataFolder::Tape).Text();
  if (!folder) return;
  if (std::optional<std::filesystem::path> host = ResolveProgramPath(*folder)) RemoveStaleTempFilesIn(*host);
}

}  // namespace korv
