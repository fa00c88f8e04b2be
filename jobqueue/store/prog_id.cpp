// The program-number counter as the job queue manager uses it: key
// NextProgID of [PostProc] and [DrillPP] in the network settings file, one
// sequence for cutting and drilling, as the CAD programs' posts keep it
// (common/settings/program_id_counter.h): the last number is the greater of
// the two, and a number taken is stored in both.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/program_path.h"
#include "jobqueue/store/write_failure.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/profile/ini_text.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

constexpr const char* kSections[] = {"PostProc", "DrillPP"};
constexpr const char* kKey = "NextProgID";

bool ReadText(const std::filesystem::path& path, std::string& text, bool& exists) {
  text.clear();
  exists = false;
  // Read to be changed: a link at its name is not read through.
  const WholeFileRead read = ReadWholeFileToChange(path, text);
  if (!read.opened && !read.notRegular) {
    std::error_code ec;
    return !std::filesystem::exists(path, ec) && !ec;
  }
  exists = true;
  return static_cast<bool>(read);
}

struct CounterLine {
  long value = 0;
  size_t begin = std::string::npos;  // the key line, when present
  size_t end = 0;
  size_t insertAt = std::string::npos;  // after the section's last non-blank line
  bool sectionFound = false;
};

CounterLine FindCounter(std::string_view text, std::string_view section) {
  CounterLine out;
  std::vector<ini::Line> lines = ini::ScanLines(text);
  long header = ini::FindSection(lines, section);
  if (header < 0) return out;
  out.sectionFound = true;
  size_t end = ini::SectionEnd(lines, static_cast<size_t>(header));
  size_t last = static_cast<size_t>(header);
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    if (lines[i].kind != ini::LineKind::Blank) last = i;
    if (lines[i].kind == ini::LineKind::Key && ini::SameName(lines[i].name, kKey) && out.begin == std::string::npos) {
      out.value = AtoiC(lines[i].value);
      out.begin = lines[i].begin;
      out.end = lines[i].end;
    }
  }
  out.insertAt = lines[last].next;
  return out;
}

// The last number handed out on the site.
long LastNumber(std::string_view text) {
  long last = 0;
  for (const char* section : kSections) last = std::max(last, FindCounter(text, section).value);
  return last;
}

// The text with `line` as the counter line of `section`.
std::string WithCounterLine(const std::string& text, std::string_view section, const std::string& line) {
  const CounterLine counter = FindCounter(text, section);
  if (counter.begin != std::string::npos) return text.substr(0, counter.begin) + line + text.substr(counter.end);
  if (counter.sectionFound) {
    std::string before = text.substr(0, counter.insertAt);
    if (!before.empty() && before.back() != '\n') before += "\r\n";
    return before + line + "\r\n" + text.substr(counter.insertAt);
  }
  std::string updated = text;
  if (!updated.empty() && updated.back() != '\n') updated += "\r\n";
  return updated + "[" + std::string(section) + "]\r\n" + line + "\r\n";
}

}  // namespace

int32_t GetNextProgID(JobQueueStore& store) {
  std::optional<std::filesystem::path> path = ResolveProgramPath(store.CounterFile());
  std::string text;
  bool exists = false;
  if (!path || !ReadText(*path, text, exists)) return 1;
  return static_cast<int32_t>(LastNumber(text) + 1);
}

bool SetNextProgID(JobQueueStore& store, std::string* why) {
  const std::string file = store.CounterFile();
  auto fail = [&](std::string_view cause) {
    if (why) *why = WriteFailureText(file, cause);
    return false;
  };
  std::optional<std::filesystem::path> path = ResolveProgramPath(file);
  if (!path) return fail(ErrorText(kErrPathNotFound));
  // The read and the write happen inside the counter file's lock, the same
  // lock the CAD programs take when they reserve a number.
  FileLock lock;
  std::string lockError;
  const LockState locked = lock.AcquireWithin(*path, kSharedFileLockWaitMs, {}, &lockError);
  if (locked == LockState::kBusy) return fail(kFileBusyCause);
  if (locked != LockState::kAcquired) return fail(lockError);
  std::string text;
  bool exists = false;
  if (!ReadText(*path, text, exists)) {
    return fail(IsLinkOrNotAFile(*path) ? LinkOrNotAFileCause(*path) : ErrorText(kErrDeviceIo));
  }
  const std::string line = std::string(kKey) + "=" + FormatC("%ld", LastNumber(text) + 1);
  std::string updated = text;
  for (const char* section : kSections) updated = WithCounterLine(updated, section, line);
  const FileWrite wrote = WriteFileAtomically(*path, updated);
  if (!wrote.NewFileStands()) return fail(WriteFailureCause(*path, errno));
  // The number is taken: a job that took it again would be overwritten.
  if (wrote.Unconfirmed() && why) *why = UnconfirmedWriteText(file, errno);
  return true;
}

}  // namespace korv
