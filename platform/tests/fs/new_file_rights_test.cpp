// What every writer of the file layer makes gets the rights its folder
// gives, whatever the umask; what is there keeps its rights; and where a
// link, a folder or a named pipe stands at the name a writer writes, locks
// or appends to, the writer refuses, saying which file and what to do, and
// neither the thing there nor the file a link leads to changes.
#include "platform/fs/new_file_rights.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/shared_open.h"
#include "platform/fs/whole_append.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs `step` with the process's umask set to `mask`.
template <typename Step>
auto WithUmask(mode_t mask, Step step) {
  const mode_t before = ::umask(mask);
  auto result = step();
  ::umask(before);
  return result;
}

// A writer of the file layer: writes `file` ("written", or why not) and
// names what it makes there (the file itself, or a lock file beside it).
struct Writer {
  const char* name;
  bool replaces;  // puts a new file in place of the old one
  std::function<std::string(const fs::path& file)> write;
  std::function<fs::path(const fs::path& file)> makes = [](const fs::path& file) { return file; };
};

std::string Outcome(bool ok, const std::string& why) { return ok ? "written" : "not written: " + why; }

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"an atomic write", true,
       [](const fs::path& file) {
         std::string why;
         return Outcome(WriteFileAtomically(file, "new\r\n", &why).Confirmed(), why);
       }},
      {"a temporary file filled and committed", true,
       [](const fs::path& file) {
         std::string why;
         TempFile temp = CreateTempFileFor(file, &why);
         if (temp.fd < 0) return Outcome(false, why);
         if (!WriteAllToFile(temp.fd, "new\r\n")) {
           DiscardTempFile(temp);
           return Outcome(false, "write failed");
         }
         return Outcome(CommitTempFile(temp, file, &why).Confirmed(), why);
       }},
      {"an append", false,
       [](const fs::path& file) {
         const RegularDescriptorOpen log = OpenForAppending(file);
         if (!log) return Outcome(false, log.notRegular ? file.string() + ": " + kLinkOrNotAFileCause : "cannot open");
         const bool ok = AppendWhole(log.fd, "new\r\n");
         ::close(log.fd);
         return Outcome(ok, "append failed");
       }},
      {"a stream written whole", false,
       [](const fs::path& file) {
         const RegularFileOpen out = OpenRegularFileForWriting(file, "wb");
         if (!out) return Outcome(false, out.notRegular ? file.string() + ": " + kLinkOrNotAFileCause : "cannot open");
         const bool ok = std::fputs("new\r\n", out.file) >= 0;
         return Outcome(std::fclose(out.file) == 0 && ok, "write failed");
       }},
      {"a shared open that makes the file", false,
       [](const fs::path& file) {
         SharedFile held;
         if (!held.Open(file, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenAlways)) {
           return Outcome(false, held.errorText());
         }
         return Outcome(::ftruncate(held.fd(), 0) == 0 && ::write(held.fd(), "new\r\n", 5) == 5, "write failed");
       }},
      {"a lock", false,
       [](const fs::path& file) {
         FileLock lock;
         std::string why;
         return Outcome(lock.TryAcquire(file, &why) == LockState::kAcquired, why);
       },
       [](const fs::path& file) { return FileLock::LockPathFor(file); }},
  };
  return writers;
}

// Whatever the umask, a new file gets read and write for the users its
// folder lets read and write, and never the right to run it; a new folder
// gets its folder's rights without the sticky bit.
TEST(NewFileRights, WhatAWriterMakesHasItsFoldersRightsWhateverTheUmask) {
  TempDir dir;
  const struct {
    mode_t folder;
    mode_t file;
    mode_t subfolder;
  } cases[] = {
      {02775, 0664, 02775},  // the shop's group writes, new files take its group
      {0770, 0660, 0770},
      {0755, 0644, 0755},
      {0750, 0640, 0750},
      {0700, 0600, 0700},
      {01777, 0666, 0777},   // every user writes; the sticky bit is not passed on
  };
  int n = 0;
  for (const auto& c : cases) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
      const fs::path folder = dir / ("folder" + std::to_string(n++));
      fs::create_directory(folder);
      ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
      SCOPED_TRACE(::testing::Message() << std::oct << "folder " << c.folder << ", umask " << mask);
      for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const fs::path file = folder / (std::string(writer.name) + ".dat");
        EXPECT_EQ(WithUmask(mask, [&] { return writer.write(file); }), "written");
        EXPECT_EQ(ModeOf(writer.makes(file)), c.file) << std::oct << ModeOf(writer.makes(file));
      }
      const fs::path made = folder / "made";
      EXPECT_TRUE(WithUmask(mask, [&] { return MakeFolder(made); }));
      EXPECT_EQ(ModeOf(made), c.subfolder) << std::oct << ModeOf(made);
      const fs::path inside = made / "inside";
      EXPECT_TRUE(WithUmask(mask, [&] { return MakeFolders(inside / "deeper"); }));
      EXPECT_EQ(ModeOf(inside), c.subfolder) << std::oct << ModeOf(inside);
      EXPECT_EQ(ModeOf(inside / "deeper"), c.subfolder) << std::oct << ModeOf(inside / "deeper");
      EXPECT_TRUE(MakeFolders(inside));
    }
  }
}

// A file that is there keeps the rights it has, whoever writes it next, and
// so does a folder: no writer widens or narrows what it did not make. A
// replaced file never gets the right to be run.
TEST(NewFileRights, WhatIsThereKeepsItsRights) {
  TempDir dir;
  const fs::path folder = dir / "shared";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 02777), 0);
  const struct {
    mode_t before;
    mode_t after;  // of a file put in its place
  } cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0660, 0660}, {0666, 0666}, {04755, 0644}};
  for (const auto& c : cases) {
    for (const Writer& writer : Writers()) {
      // What a file written in place (appended to, emptied, locked) keeps
      // of the rights no data file needs is the kernel's to say.
      if (!writer.replaces && c.before != c.after) continue;
      SCOPED_TRACE(::testing::Message() << writer.name << ", " << std::oct << c.before);
      const fs::path file = folder / (std::string(writer.name) + ".dat");
      const fs::path made = writer.makes(file);
      WriteFileBytes(made, "old\r\n");
      ASSERT_EQ(::chmod(made.c_str(), c.before), 0);
      EXPECT_EQ(WithUmask(077, [&] { return writer.write(file); }), "written");
      EXPECT_EQ(ModeOf(made), c.after) << std::oct << ModeOf(made);
      fs::remove(made);
    }
  }
  EXPECT_FALSE(MakeFolder(folder));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ModeOf(folder), 02777u);
}

// What may stand at a name a writer writes, in place of a plain file: a
// link to a file of the user running the writer (one only that user may
// read), a link that leads nowhere, a folder and a named pipe.
struct StandIn {
  const char* name;
  std::function<void(const fs::path& at, const fs::path& own)> place;
};

const std::vector<StandIn>& StandIns() {
  static const std::vector<StandIn> standIns = {
      {"a link to a file of the user's own", [](const fs::path& at, const fs::path& own) { fs::create_symlink(own, at); }},
      {"a link to where a file of the user's own would be",
       [](const fs::path& at, const fs::path& own) { fs::create_symlink(own.parent_path() / "not yet", at); }},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
      {"a named pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
  };
  return standIns;
}

TEST(NewFileRights, EveryWriterRefusesALinkOrWhatIsNoFileAndChangesNothing) {
  TempDir dir;
  const fs::path home = dir / "home";
  fs::create_directory(home);
  const fs::path own = home / "settings.ini";
  const fs::path folder = dir / "shared";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  for (const StandIn& standIn : StandIns()) {
    for (const Writer& writer : Writers()) {
      SCOPED_TRACE(std::string(standIn.name) + ", " + writer.name);
      WriteFileBytes(own, "private\r\n");
      ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
      const fs::path file = folder / "file.dat";
      const fs::path at = writer.makes(file);
      standIn.place(at, own);
      struct stat before {};
      ASSERT_EQ(::lstat(at.c_str(), &before), 0);

      const std::string said = writer.write(file);
      EXPECT_EQ(said.rfind("not written: ", 0), 0u) << said;
      EXPECT_NE(said.find(at.string()), std::string::npos) << said;
      EXPECT_NE(said.find("remove it"), std::string::npos) << said;

      struct stat after {};
      ASSERT_EQ(::lstat(at.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(ReadFileBytes(own), "private\r\n");
      EXPECT_EQ(ModeOf(own), 0600u);
      EXPECT_FALSE(fs::exists(home / "not yet"));
      // Nothing left beside it either: no temporary file, no lock file.
      int entries = 0;
      for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path() != at;
      EXPECT_EQ(entries, 0);
      fs::remove_all(at);
      fs::remove_all(file);
    }
  }
}

// A link put at the name while the new bytes were being written is not
// replaced either: the writer that puts its file in place looks again.
TEST(NewFileRights, ALinkPutInPlaceDuringAWriteIsNotReplaced) {
  TempDir dir;
  const fs::path own = dir / "own.ini";
  WriteFileBytes(own, "private\r\n");
  const fs::path target = dir / "jobqueue.dat";
  WriteFileBytes(target, "old\r\n");
  std::string why;
  TempFile temp = WriteFlushedTempFile(target, "new\r\n", &why);
  ASSERT_GE(temp.fd, 0) << why;
  fs::remove(target);
  fs::create_symlink(own, target);
  EXPECT_FALSE(PlaceFlushedTempFile(temp, target, &why));
  EXPECT_EQ(why, target.string() + ": it is a link to " + own.string() + ": remove it, then try again");
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(ReadFileBytes(own), "private\r\n");
  EXPECT_FALSE(fs::exists(temp.path));
}

}  // namespace
}  // namespace korv
