// Files a machine dialogue names itself rather than taking them from the job
// queue: workspace files, listings, boot programs and batch output read as
// the port's tape, and workspace uploads written beside their target and
// put in place only once complete.
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/port_files.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/regular_file.h"

namespace korv {

bool DncServer::OpenTapeFile(int16_t n, const std::string& path) {
  if (!ValidPort(n)) return false;
  // The port's former transfer file is closed before the new path is resolved, so a failed open
  // does not bring it back.
  CloseTransferFile(n);
  std::optional<std::filesystem::path> host = ResolveProgramPath(path);
  RegularFileOpen opened = host ? OpenRegularFile(*host) : RegularFileOpen{};
  if (!opened) return false;
  auto file = std::make_unique<PortFile>();
  file->file = opened.file;
  files_[static_cast<size_t>(n)] = std::move(file);
  // Set only once the file is open; the failing returns above leave FileNumber as
  // CloseTransferFile left it.
  port(n).FileNumber = n;
  return true;
}

// Gives -1 for an invalid port, no open file or an upload; SeekTape refuses negative positions, so
// that -1 cannot be sought by mistake.
long DncServer::TapePosition(int16_t n) const {
  const PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  if (!file || !file->file || file->upload) return -1;
  return std::ftell(file->file);
}

bool DncServer::SeekTape(int16_t n, long position) {
  PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  if (!file || !file->file || file->upload || position < 0) return false;
  // A successful fseek also clears the end-of-file mark, so a tape read to its end can be read
  // again.
  return std::fseek(file->file, position, SEEK_SET) == 0;
}

// Peeks for a line instead of asking feof, which turns true only after a read has hit the end.
bool DncServer::TapeAtEnd(int16_t n) {
  std::string line;
  return !PeekTapeLine(n, line);
}

bool DncServer::OpenUploadAs(int16_t n, const std::string& path) {
  if (!ValidPort(n)) return false;
  CloseTransferFile(n);
  std::optional<std::filesystem::path> target = ResolveProgramPath(path);
  // An unresolved path stops here, before the empty optional is dereferenced.
  return target && BeginUploadFile(n, *target, nullptr);
}

// Takes the line without its ending; CR LF is added here.
bool DncServer::WriteUploadLine(int16_t n, const std::string& line) {
  return WriteUploadBytes(n, line + "\r\n");
}

bool DncServer::CompleteUpload(int16_t n) { return StoreUploadFile(n, nullptr); }

// False also means no upload or a failed one, and then stored is left untouched.
bool DncServer::UploadBroughtNoLine(int16_t n, bool* stored) const {
  const PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  if (!file || !file->upload || file->failed || file->linesWritten > 0) return false;
  if (stored) {
    // With the error code, a failed lookup does not throw and reads as no stored file.
    std::error_code ec;
    *stored = std::filesystem::is_regular_file(file->destination, ec);
  }
  return true;
}

}  // namespace korv
