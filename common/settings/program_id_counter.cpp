#include "common/settings/program_id_counter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/write_protection.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

constexpr const char* kCuttingSection = "PostProc";
constexpr const char* kDrillingSection = "DrillPP";

const char* SectionFor(int kind) {
  switch (kind) {
    case kProgIdCutting:
      return kCuttingSection;
    case kProgIdDrilling:
      return kDrillingSection;
    default:
      return nullptr;
  }
}

int64_t StoredNumber(long n) { return n < 2 ? 1 : n; }

// A cause told in a box as a line of its own: a capital and a full stop.
std::string SentenceOf(std::string cause) {
  if (!cause.empty() && cause[0] >= 'a' && cause[0] <= 'z') cause[0] = static_cast<char>(cause[0] - 'a' + 'A');
  return cause + ".";
}

// The counter file under its lock: read, changed and written back while the
// lock is held, so no other program can pass between the read and the write.
class CounterFile {
 public:
  explicit CounterFile(const ProgramIdCounter& counter) : counter_(counter), file_(HostPathFor(counter.path)) {}

  // Takes the lock and reads the file; a missing file reads as empty. Shows
  // the network message when the file cannot be had within the time limit.
  bool Open() {
    const SettingsUi& ui = GetSettingsUi();
    HWND owner = counter_.owner;
    auto pump = [&ui, owner] {
      if (ui.pumpMessages) ui.pumpMessages(owner);
    };
    std::string why;
    const LockState locked =
        file_.empty() ? LockState::kCannotCreate : lock_.AcquireWithin(file_, counter_.timeoutMs, pump, &why);
    if (locked == LockState::kAcquired && ReadBytes()) return true;
    lock_.Release();
    std::string text =
        FormatC("Can't access network file %s\nPlease contact your Network Supervisor", counter_.path.c_str());
    // A lock file or a counter file no program may use says which, and
    // what to do about it; a counter file busy past the wait says it is in
    // use.
    if (locked != LockState::kAcquired && !why.empty()) text += "\n" + SentenceOf(why);
    if (locked == LockState::kAcquired) text = WithLinkOrNotAFileLine(text, file_);
    ShowSettingsWarning(owner, text);
    return false;
  }

  std::string Read(const char* section) const {
    char value[15];
    ReadIniValueFromText(text_, section, kProgIdKey, "1", value, sizeof value);
    return value;
  }

  // The two sections' numbers as stored (below 2 counts as 1).
  std::array<int64_t, 2> Numbers() const {
    return {StoredNumber(AtoiC(Read(kCuttingSection))), StoredNumber(AtoiC(Read(kDrillingSection)))};
  }

  // The sections hold the numbers, written as one replacement of the file.
  // True once the new file stands: numbers the drive did not confirm are
  // taken (or given back) all the same, and the box says what it reported,
  // since doing it again would give one number to two tapes.
  bool Write(int64_t cutting, int64_t drilling) {
    std::string text = RewriteIniText(text_, kCuttingSection, kProgIdKey, FormatC("%ld", static_cast<long>(cutting)));
    text = RewriteIniText(text, kDrillingSection, kProgIdKey, FormatC("%ld", static_cast<long>(drilling)));
    std::string why;
    const FileWrite wrote = WriteFileAtomically(file_, text, &why);
    if (wrote.Unconfirmed()) ShowSettingsWarning(counter_.owner, UnconfirmedWriteText(counter_.path, errno));
    if (wrote.NewFileStands()) return true;
    ShowSettingsWarning(counter_.owner,
                        WithLinkOrNotAFileLine(FormatC("Can't access network file %s\nPlease contact your Network "
                                                       "Supervisor",
                                                       counter_.path.c_str()),
                                               file_));
    return false;
  }

 private:
  bool ReadBytes() {
    std::error_code ec;
    auto status = std::filesystem::symlink_status(file_, ec);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    // A read-only counter must not be replaced behind its owner's back, nor
    // a link or what is no file read or written through.
    if (status.type() != std::filesystem::file_type::regular || IsWriteProtected(file_)) return false;
    return static_cast<bool>(ReadWholeFileToChange(file_, text_));
  }

  const ProgramIdCounter& counter_;
  std::filesystem::path file_;
  FileLock lock_;
  std::string text_;
};

}  // namespace

void InitProgramIdCounter(ProgramIdCounter& counter) { counter = ProgramIdCounter{}; }

void FreeProgramIdCounter(ProgramIdCounter& counter) {
  counter.path.clear();
  counter.reserved = false;
}

std::string GivenBackProgIDText(std::string_view number) {
  return "Program number " + std::string(number) + " is given back: the next tape takes it.";
}

std::string ApplyRemoteDrive(std::string_view path, std::string_view remoteDrive,
                             std::string_view currentProdDrive) {
  std::string out(path);
  if (!remoteDrive.empty() && !currentProdDrive.empty() && !out.empty() &&
      EqualsNoCase(remoteDrive.substr(0, 1), currentProdDrive.substr(0, 1))) {
    out[0] = remoteDrive[0];
  }
  return out;
}

int ReserveNextProgID(ProgramIdCounter& counter, HWND owner, std::string_view counterPath, int kind) {
  const Configuration& config = ProgramConfiguration();
  counter.path = ApplyRemoteDrive(counterPath, config.system.RemoteDrive, config.user.CurrentProdDrive);
  counter.owner = owner;
  counter.kind = kind;
  counter.reserved = false;
  counter.text.clear();
  const char* section = SectionFor(kind);
  if (!section) return 0;

  CounterFile file(counter);
  if (!file.Open()) return 0;
  // One sequence for the site, whichever kind asks: the next number follows
  // the last of either section, and both sections then hold it.
  const std::array<int64_t, 2> before = file.Numbers();
  const int64_t n = std::max(before[0], before[1]);
  if (!file.Write(n + 1, n + 1)) return 0;
  counter.number = n;
  counter.before = before;
  counter.text = FormatC("%ld", static_cast<long>(n + 1));
  counter.reserved = true;
  return 1;
}

const std::string& GetProgIDText(const ProgramIdCounter& counter) { return counter.text; }

void ReleaseProgID(ProgramIdCounter& counter) {
  const char* section = SectionFor(counter.kind);
  if (!counter.reserved || !section) return;
  CounterFile file(counter);
  if (!file.Open()) {
    counter.text.clear();
    return;
  }
  counter.text = file.Read(section);
  // Given back only while no program of either kind has taken a later one:
  // both sections then hold it still, and take back what they held.
  const std::array<int64_t, 2> now = file.Numbers();
  const bool stillLast = now[0] == counter.number + 1 && now[1] == counter.number + 1;
  if (stillLast && file.Write(counter.before[0], counter.before[1])) {
    counter.reserved = false;
  }
}

}  // namespace korv
