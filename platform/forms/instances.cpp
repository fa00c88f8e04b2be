#include "platform/forms/instances.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/windows_dir.h"

namespace korv {

namespace {

constexpr const char* kRecordSuffix = ".instance";

std::filesystem::path RecordFolder() { return WindowsDirectory() / "instances"; }

// The record this program holds: its descriptor keeps the lock.
struct OwnRecord {
  int fd = -1;
  std::filesystem::path path;
  std::string written;
};

OwnRecord& Own() {
  static OwnRecord record;
  return record;
}

std::string RecordText() {
  const FormsState& s = FormsRt();
  std::string text = s.app.ExeName + "\n" + s.app.Title + "\n";
  for (Form* f : s.loaded) text += f->Caption() + "\n";
  return text;
}

bool OpenOwnRecord() {
  OwnRecord& own = Own();
  if (own.fd >= 0) return true;
  MakeFolders(RecordFolder());
  own.path = RecordFolder() / (FormsRt().app.ExeName + "." + std::to_string(getpid()) + kRecordSuffix);
  // The record is locked under a name no reader looks at and only then
  // renamed into place: a reader finding an unlocked record removes it as
  // left by a program that has gone, so it must never see one unlocked.
  std::filesystem::path locking = own.path;
  locking += ".new";
  own.fd = OpenRegularForWriting(locking, O_RDWR | O_CREAT | O_TRUNC, 0600).fd;
  if (own.fd < 0) return false;
  if (flock(own.fd, LOCK_EX | LOCK_NB) != 0 || rename(locking.c_str(), own.path.c_str()) != 0) {
    unlink(locking.c_str());
    close(own.fd);
    own.fd = -1;
    return false;
  }
  return true;
}

bool ReadAll(int fd, std::string* text) {
  text->clear();
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    if (n < 0) return false;
    if (n == 0) return true;
    text->append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

// A record being rewritten may be read half old, half new: it is read until
// two reads in a row agree. A live record is never empty (it names its
// program), so an empty read is a rewrite caught in the middle too.
bool ReadSettled(int fd, std::string* text) {
  std::string again;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!ReadAll(fd, text) || !ReadAll(fd, &again)) return false;
    if (*text == again && !text->empty()) return true;
    usleep(200);
  }
  return !text->empty();
}

}  // namespace

void PublishInstanceTitles() {
  const FormsState& s = FormsRt();
  if (s.app.ExeName.empty() || s.ended) return;
  if (!OpenOwnRecord()) return;
  std::string text = RecordText();
  OwnRecord& own = Own();
  if (text == own.written) return;
  // Written over the old text and only then cut to length, so the record is
  // never empty while it changes; readers wait for two equal reads.
  if (pwrite(own.fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
      ftruncate(own.fd, static_cast<off_t>(text.size())) == 0) {
    own.written = text;
  }
}

void ReleaseInstanceRecord() {
  OwnRecord& own = Own();
  if (own.fd < 0) return;
  std::error_code ec;
  std::filesystem::remove(own.path, ec);
  close(own.fd);
  own.fd = -1;
  own.written.clear();
}

std::vector<InstanceRecord> RunningInstances() {
  std::vector<InstanceRecord> records;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(RecordFolder(), ec)) {
    const std::filesystem::path& path = entry.path();
    std::string name = path.filename().string();
    if (name.size() <= std::string(kRecordSuffix).size() ||
        name.compare(name.size() - std::string(kRecordSuffix).size(), std::string::npos, kRecordSuffix) != 0) {
      continue;
    }
    InstanceRecord record;
    std::string text;
    if (Own().fd >= 0 && path == Own().path) {
      record.pid = getpid();
      text = RecordText();
    } else {
      int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it: its program has gone.
        std::filesystem::remove(path, ec);
        close(fd);
        continue;
      }
      bool read = errno == EWOULDBLOCK && ReadSettled(fd, &text);
      close(fd);
      if (!read) continue;
      std::size_t dot = name.rfind('.', name.size() - std::string(kRecordSuffix).size() - 1);
      record.pid = dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
    }
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (first) {
        record.exeName = line;
        first = false;
      } else {
        record.titles.push_back(line);
      }
      start = end + 1;
    }
    records.push_back(std::move(record));
  }
  return records;
}

bool PrevInstance() {
  const std::string& exe = FormsRt().app.ExeName;
  for (const InstanceRecord& r : RunningInstances()) {
    if (r.exeName == exe && r.pid != getpid()) return true;
  }
  return false;
}

bool FindWindowByTitle(const std::string& title) {
  for (const InstanceRecord& r : RunningInstances()) {
    for (const std::string& t : r.titles) {
      if (t == title) return true;
    }
  }
  return false;
}

}  // namespace korv
