/*
 * Puts obstacles at paths where a program expects a file, and keeps a program that blocks on a
 * named pipe from hanging its test. The two list builders wrap the placing functions in closures,
 * so a test can loop over them and place each when it is due. Both waits share one watchdog:
 * `open` runs on the calling thread while a second thread waits out the deadline, then works the
 * pipe's other end until `open` returns.
 */
#include "platform/testing/not_a_file.h"
#include "platform/testing/test_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace korv::testing {

const char* NotAFileName(NotAFile kind) {
  switch (kind) {
    case NotAFile::kPipe: return "a named pipe";
    case NotAFile::kDevice: return "a device";
    case NotAFile::kFolder: return "a folder";
  }
  return "?";
}

// Errors from clearing the path and making its parents are not looked at here: they surface when
// the thing itself cannot be made. A leftover entry makes mkfifo and the symlink fail, and
// create_directory answers false for a folder already there.
void PlaceNotAFile(const std::filesystem::path& path, NotAFile kind) {
  std::error_code ec;
  // For a symbolic link this removes the link and not its target, so replacing a device leaves
  // /dev/zero alone.
  std::filesystem::remove_all(path, ec);
  std::filesystem::create_directories(path.parent_path(), ec);
  bool made = false;
  switch (kind) {
    case NotAFile::kPipe: made = ::mkfifo(path.c_str(), 0600) == 0; break;
    case NotAFile::kDevice:
      std::filesystem::create_symlink("/dev/zero", path, ec);
      made = !ec;
      break;
    case NotAFile::kFolder: made = std::filesystem::create_directory(path, ec); break;
  }
  if (!made) throw std::runtime_error("cannot place " + std::string(NotAFileName(kind)) + " at " + path.string());
}

void PlaceUnreadableFile(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  std::filesystem::create_directories(path.parent_path(), ec);
  // Unlike the calls above, this overload throws when the link cannot be made.
  std::filesystem::create_symlink("/proc/self/mem", path);
}

std::vector<FileStandIn> FileStandIns() {
  std::vector<FileStandIn> standIns;
  for (NotAFile kind : kNotAFileKinds) {
    standIns.push_back({NotAFileName(kind), [kind](const std::filesystem::path& p) { PlaceNotAFile(p, kind); }, false});
  }
  standIns.push_back({"a file whose reads fail", PlaceUnreadableFile, true});
  return standIns;
}

std::vector<FileStandIn> UnwritableStandIns(const std::string& text) {
  std::vector<FileStandIn> standIns;
  standIns.push_back({"a read-only file",
                      [text](const std::filesystem::path& p) {
                        // The bytes go in before the write permission is taken away; an ordinary
                        // user could not write them afterwards.
                        WriteFileBytes(p, text);
                        std::filesystem::permissions(p, std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
                      },
                      false});
  for (NotAFile kind : kNotAFileKinds) {
    standIns.push_back({NotAFileName(kind), [kind](const std::filesystem::path& p) { PlaceNotAFile(p, kind); }, false});
  }
  return standIns;
}

namespace {

// Runs `open`; once `deadline` has passed without it returning, `release`
// runs on a thread of its own until `open` returns (`done` says when) and
// gives the answer.
bool WatchedOpen(const std::function<void()>& open, std::chrono::milliseconds deadline,
                 const std::function<bool(const std::atomic<bool>& done)>& release) {
  std::atomic<bool> done{false};
  bool answer = false;
  const auto start = std::chrono::steady_clock::now();
  std::thread watch([&] {
    while (!done.load() && std::chrono::steady_clock::now() - start < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An `open` that returned in time leaves the answer false, and the pipe is not touched.
    if (!done.load()) answer = release(done);
  });
  open();
  done = true;
  // `answer` is a plain bool written by the watching thread; the join is what makes reading it
  // afterwards well defined.
  watch.join();
  return answer;
}

}  // namespace

bool WaitedOnPipe(const std::filesystem::path& pipe, const std::function<void()>& open,
                  std::chrono::milliseconds deadline) {
  return WatchedOpen(open, deadline, [&pipe](const std::atomic<bool>& done) {
    bool released = false;
    // A writer's open without waiting succeeds only while a reader waits.
    while (!done.load()) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      // Goes on after the first success, so a program that opens the pipe again is let go again.
      if (fd >= 0) {
        released = true;
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return released;
  });
}

bool WaitedOnPipeToWrite(const std::filesystem::path& pipe, const std::function<void()>& open,
                         std::chrono::milliseconds deadline) {
  return WatchedOpen(open, deadline, [&pipe](const std::atomic<bool>& done) {
    // The reader stays until the writer is done, so its writes never meet a
    // pipe with no reader (which would end the test with SIGPIPE).
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool wrote = false;
    char bytes[4096];
    while (!done.load()) {
      // Zero (no writer) and -1 (nothing to read yet) both mean looking again later.
      if (::read(fd, bytes, sizeof bytes) > 0) wrote = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (::read(fd, bytes, sizeof bytes) > 0) wrote = true;
    ::close(fd);
    // The last drain counts bytes written between the final poll and `done`.
    return wrote;
  });
}

}  // namespace korv::testing
