// The auxiliary copy of a finished tape, in the folder a machine control or
// a transfer program reads, optionally without the first header line.

#include "common/paths/data_paths.h"
#include "common/model/element.h"
#include "nest/postproc/nest_post_processor.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/path_name.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/shared_open.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr const char* kAuxCaption = "Create Auxiliary Tape";
constexpr const char* kCantOpenText = "Can't open file\n%s";
constexpr const char* kCantCreateText = "Can't create file\n%s";
constexpr std::size_t kBlockSize = 512;

// The whole tape, read under an open that shares it with nobody.
std::optional<std::string> ReadTapeUnshared(const std::string& winPath) {
  SharedFile hold;
  if (!hold.OpenWin(winPath, FileAccess::Read, FileShare::None, FileDisposition::OpenExisting)) return std::nullopt;
  std::string bytes;
  if (ReadWholeDescriptor(hold.fd(), bytes) != 0) return std::nullopt;
  return bytes;
}

}  // namespace

std::string NestPostProcessor::AuxiliaryTapePath() const {
  const std::string name = settings.auxUseProgID != 0 && nest_ != nullptr ? std::string(nest_->nest.programId) : tapeName;
  return FormatC("%s\\%s%s", settings.auxFilePath.c_str(), name.c_str(), settings.auxFileExtension.c_str());
}

int NestPostProcessor::CreateAuxiliaryTape() {
  if (output.tapeFile == 0 || settings.auxFilePath.empty() || !tapeWritten_) return 1;
  std::optional<std::string> bytes;
  for (;;) {
    bytes = ReadTapeUnshared(tapePath);
    if (bytes) break;
    if (Ask(FormatC(kCantOpenText, tapePath.c_str()), kAuxCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP) == IDABORT) {
      return 0;
    }
  }
  std::string copy = std::move(*bytes);
  if (settings.noTapeHeader == 0 && settings.auxNoTapeHeader != 0 && !copy.empty() && copy[0] == '-') {
    const std::size_t lf = copy.find('\n');
    if (lf != std::string::npos && lf < kBlockSize) copy.erase(0, lf + 1);
  }
  const std::string path = AuxiliaryTapePath();
  const std::string name = path.substr(settings.auxFilePath.size() + 1);
  for (;;) {
    // The copy replaces an older one whole; a name that could lead out of
    // the folder is never created.
    std::optional<std::filesystem::path> target;
    if (IsSafePathName(name)) target = ResolveWinPath(path);
    const FileWrite wrote = target ? WriteFileAtomically(*target, copy) : FileWrite{};
    // A copy in place is written, whatever the drive reported after it.
    if (wrote.Unconfirmed()) Ask(UnconfirmedWriteText(path, errno), kAuxCaption, MB_OK | MB_ICONEXCLAMATION);
    if (wrote.NewFileStands()) return 1;
    std::string text = FormatC(kCantCreateText, path.c_str());
    if (target) text = WithLinkOrNotAFileLine(text, *target);
    if (Ask(text, kAuxCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP) == IDABORT) {
      return 0;
    }
  }
}

}  // namespace korv
