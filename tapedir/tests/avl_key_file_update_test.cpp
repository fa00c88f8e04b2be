// The key file's updates against failed writes, against the program killed
// at any step of its write, and against several programs updating one tape
// directory at once: afterwards the file holds the old tree or the new one
// and opens, a failure is reported, and nothing is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/file_lock.h"
#include "platform/fs/write_faults.h"
#include "platform/text/c_locale.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"
#include "tapedir/avl_journal.h"
#include "tapedir/avl_key_file.h"
#include "tapedir/avl_tape_names.h"
#include "tapedir/tests/avl_checker.h"
#include "tapedir/tests/key_file_driver.h"

namespace korv {
namespace {

using testing::CheckAvlKeyFile;
using testing::KeyFile;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A tape key file's names padded as the checker reports them.
std::vector<std::string> Padded(const std::set<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(n + std::string(14 - n.size(), '\0'));
  return out;
}

// One update of a tape directory, on a key file built from `steps` (a name
// is inserted, "-name" deleted).
struct UpdateCase {
  const char* what;
  std::vector<std::string> steps;
  int op;
  std::string key;
};

const UpdateCase kUpdates[] = {
    {"first insert into an empty file", {}, kAvlInsert, "A"},
    {"insert below a leaf", {"B", "A", "C"}, kAvlInsert, "D"},
    {"insert with a single rotation", {"A", "B"}, kAvlInsert, "C"},
    {"insert with a double rotation", {"A", "C"}, kAvlInsert, "B"},
    {"insert into a freed record", {"A", "B", "C", "-B"}, kAvlInsert, "BB"},
    {"delete of the only key", {"A"}, kAvlDelete, "A"},
    {"delete of a leaf", {"B", "A", "C"}, kAvlDelete, "C"},
    {"delete of the root with two children", {"B", "A", "C", "D"}, kAvlDelete, "B"},
    {"delete with a rotation", {"B", "A", "C", "D"}, kAvlDelete, "A"},
    // A tree of the fewest nodes for its height: losing A rotates at B and
    // again at the root.
    {"delete with rotations up to the root",
     {"E", "B", "H", "A", "C", "F", "J", "D", "G", "I", "K", "L"},
     kAvlDelete,
     "A"},
    {"set all values", {"A", "B", "C"}, kAvlSetAllValues, ""},
};

// The key file of a case before its update, and the names after it.
struct UpdateFixture {
  std::string before;
  std::set<std::string> oldNames, newNames;
};

UpdateFixture BuildCase(const std::string& path, const UpdateCase& c) {
  AvlKeyEngine engine;
  KeyFile kf(engine, path);
  UpdateFixture out;
  EXPECT_EQ(kf.Create("U", 14, 0, 1), 0);
  EXPECT_EQ(kf.Open("U", 0), 0);
  for (const std::string& step : c.steps) {
    if (step[0] == '-') {
      EXPECT_EQ(kf.Run(kAvlDelete, step.substr(1)), 0) << step;
      out.oldNames.erase(step.substr(1));
    } else {
      EXPECT_EQ(kf.Run(kAvlInsert, step, "", 100 + static_cast<int>(out.oldNames.size())), 0) << step;
      out.oldNames.insert(step);
    }
  }
  EXPECT_EQ(kf.Run(kAvlClose), 0);
  out.before = ReadFileBytes(path);
  out.newNames = out.oldNames;
  if (c.op == kAvlInsert) out.newNames.insert(c.key);
  if (c.op == kAvlDelete) out.newNames.erase(c.key);
  return out;
}

int RunUpdate(KeyFile& kf, const UpdateCase& c) { return kf.Run(c.op, c.key, "", 7, 3); }

// The file is a sound key file holding exactly `names`.
void ExpectSound(const std::string& path, const std::set<std::string>& names, const char* what) {
  auto check = CheckAvlKeyFile(path);
  EXPECT_EQ(check.error, "") << what;
  EXPECT_EQ(check.keys, Padded(names)) << what;
}

// The same, and the engine opens it and counts the names.
void ExpectHolds(const std::string& path, const std::set<std::string>& names, const char* what) {
  ExpectSound(path, names, what);
  AvlKeyEngine engine;
  KeyFile kf(engine, path);
  EXPECT_EQ(kf.Open("U", 0), 0) << what;
  EXPECT_EQ(kf.Run(kAvlCount), 0) << what;
  EXPECT_EQ(kf.last.ValueWord, static_cast<int>(names.size())) << what;
}

// Files may grow no further than `limit` bytes while this lives, as on a
// full disk: a write past it fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// The steps of an update's write, counted on a copy of the case.
std::vector<WriteStep> UpdateSteps(const UpdateCase& c) {
  TempDir scratch;
  const std::string path = (scratch / "avlkey.tap").string();
  BuildCase(path, c);
  AvlKeyEngine engine;
  KeyFile kf(engine, path);
  EXPECT_EQ(kf.Open("U", 0), 0);
  WriteFaultPlan plan;
  {
    ScopedWriteFaultPlan counting(plan);
    EXPECT_EQ(RunUpdate(kf, c), 0);
  }
  return plan.steps;
}

// The step of an update at which its first write into the key file itself
// goes out: the journal before it is whole and on the disk, and so is its
// folder entry (flushed by the first update of each open).
int FirstKeyFileWriteStep(const UpdateCase& c) {
  const std::vector<WriteStep> steps = UpdateSteps(c);
  const auto folderSynced = std::find(steps.begin(), steps.end(), WriteStep::kSyncFolder);
  EXPECT_NE(folderSynced, steps.end());
  EXPECT_EQ(std::count(steps.begin(), folderSynced, WriteStep::kSync), 1) << "the journal is flushed first";
  return static_cast<int>(folderSynced - steps.begin()) + 2;
}

// Whether the journal beside `keyFile` holds an update, as a write under
// way leaves it: one that holds none starts with anything but its magic.
bool JournalHoldsAnUpdate(const std::string& keyFile) {
  const auto journal = avl::JournalPathFor(keyFile);
  return std::filesystem::exists(journal) && ReadFileBytes(journal.string()).starts_with("KORVAVLJ");
}

// A full disk as the journal is written (no file may grow), and an I/O
// error on the first write into the key file once the journal is down.
TEST(AvlKeyFileUpdates, AWriteThatFailsLeavesTheOldFileAndIsReported) {
  for (const UpdateCase& c : kUpdates) {
    for (const bool inKeyFile : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inKeyFile ? ", writing the key file" : ", writing the journal"));
      TempDir dir;
      std::string path = (dir / "avlkey.tap").string();
      UpdateFixture f = BuildCase(path, c);
      const int failAt = inKeyFile ? FirstKeyFileWriteStep(c) : 0;
      AvlKeyEngine engine;
      KeyFile kf(engine, path);
      ASSERT_EQ(kf.Open("U", 0), 0);
      ASSERT_EQ(kf.Run(kAvlCount), 0);
      int state;
      if (inKeyFile) {
        WriteFaultPlan plan;
        plan.failAtStep = failAt;
        plan.failErrno = EIO;
        ScopedWriteFaultPlan failing(plan);
        state = RunUpdate(kf, c);
        ASSERT_GE(plan.steps.size(), static_cast<size_t>(failAt));
        EXPECT_EQ(plan.steps[static_cast<size_t>(failAt - 1)], WriteStep::kWrite);
      } else {
        FileSizeLimit full(1);
        state = RunUpdate(kf, c);
      }
      EXPECT_EQ(state, 100 + (inKeyFile ? EIO : EFBIG));
      EXPECT_EQ(ReadFileBytes(path), f.before);
      ExpectSound(path, f.oldNames, c.what);
      // The open file goes on working, and the update goes through once
      // there is room.
      EXPECT_EQ(RunUpdate(kf, c), 0);
      EXPECT_EQ(kf.Run(kAvlClose), 0);
      ExpectHolds(path, f.newNames, c.what);
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
      }
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, (std::vector<std::string>{".avlkey.tap.journal", ".avlkey.tap.lock", "avlkey.tap"}))
          << "no temporary file is left";
      EXPECT_FALSE(JournalHoldsAnUpdate(path));
    }
  }
}

// What the engine reads from the file: every name with its reference and
// value, in key order; nothing when the file is not a sound key file or the
// engine does not open and walk it.
std::optional<std::string> EngineView(const std::string& path) {
  // The open comes first: it finishes or undoes an update a crash cut
  // short, as any program's next open does.
  AvlKeyEngine engine;
  KeyFile kf(engine, path);
  if (kf.Open("U", 0) != 0) return std::nullopt;
  if (!CheckAvlKeyFile(path).error.empty()) return std::nullopt;
  std::string view;
  int state = kf.Run(kAvlFirst);
  for (; state == 0; state = kf.Run(kAvlNext)) {
    view += kf.key() + ":" + std::to_string(kf.last.RecordWord) + ":" + std::to_string(kf.last.ValueWord) + ";";
  }
  if (state != kAvlNoRecord) return std::nullopt;
  return view;
}

// One update with each step of its write failing in turn and with the
// program killed at each step in turn: the tape directory afterwards holds
// the old names or the new ones and opens, and a failure was reported.
// `firstUpdate`: the update is the first in its folder and makes the
// journal; otherwise an earlier update's journal is in place.
void SweepUpdate(const UpdateCase& c, bool firstUpdate) {
  testing::TempDir dir;
  const std::string path = (dir / "avlkey.tap").string();
  const UpdateFixture f = BuildCase(path, c);
  auto write = [&](bool newer) {
    if (!newer) {
      WriteFileBytes(path, f.before);
      if (firstUpdate) std::filesystem::remove(avl::JournalPathFor(path));
      return true;
    }
    AvlKeyEngine engine;
    KeyFile kf(engine, path);
    if (kf.Open("U", 0) != 0) return false;
    const int state = RunUpdate(kf, c);
    kf.Run(kAvlClose);
    // A failed write is reported as the write's error number plus 100.
    if (state != 0) {
      EXPECT_TRUE(state == 100 + ENOSPC || state == 100 + EIO) << state;
    }
    return state == 0;
  };
  testing::SharedFileWriter writer = testing::VersionedWriter(
      std::string(c.what) + (firstUpdate ? ", the first" : ""), dir.path(), write, [&] { return EngineView(path); });
  writer.ownLeftovers = [&] {
    std::vector<std::filesystem::path> left;
    if (JournalHoldsAnUpdate(path)) left.push_back(avl::JournalPathFor(path));
    return left;
  };
  testing::SweepWriteFaults(writer);
}

TEST(AvlKeyFileUpdates, EveryStepOfAnUpdateFailingOrKilledLeavesTheOldOrNewDirectory) {
  for (const UpdateCase& c : kUpdates) {
    for (const bool firstUpdate : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (firstUpdate ? ", no journal yet" : ", over an earlier journal"));
      SweepUpdate(c, firstUpdate);
    }
  }
}

// Runs the update in a child killed just before step `killAt` of its write.
void RunKilledBefore(const std::string& path, const UpdateCase& c, int killAt) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AvlKeyEngine engine;
    KeyFile kf(engine, path);
    if (kf.Open("U", 0) != 0) ::_exit(1);
    WriteFaultPlan plan;
    plan.killAtStep = killAt;
    ScopedWriteFaultPlan killing(plan);
    RunUpdate(kf, c);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kWriteFaultKillStatus) << status;
}

// A journal a crash left beside the key file, as the next open finds it:
// the update is kept when the key file holds all of it, undone when it holds
// a part or none, and a journal cut short or written for a file that has
// since been replaced is dropped without touching the key file.
TEST(AvlKeyFileUpdates, TheNextOpenFinishesOrUndoesAnUpdateACrashCutShort) {
  // Deleting A writes the header and, apart from it, the records of A, B
  // and C; then the key file is flushed.
  const UpdateCase c = {"delete below the root", {"B", "A", "C", "D"}, kAvlDelete, "A"};
  const std::vector<WriteStep> steps = UpdateSteps(c);
  const int firstWrite = FirstKeyFileWriteStep(c);
  const int flush = static_cast<int>(steps.size());
  ASSERT_EQ(steps.back(), WriteStep::kSync);
  ASSERT_GE(flush - firstWrite, 2) << "the update writes the key file in two runs or more";
  enum class Then { kNothing, kCutJournal, kReplaceFile };
  struct Crash {
    const char* what;
    int killAt;
    Then then;
    bool keepsUpdate;
  };
  const Crash crashes[] = {
      {"before the key file was touched", firstWrite, Then::kNothing, false},
      {"with a part of the update written", firstWrite + 1, Then::kNothing, false},
      {"with the update written but not flushed", flush, Then::kNothing, true},
      {"while the journal was cut short", firstWrite, Then::kCutJournal, false},
      {"and the key file replaced since", firstWrite + 1, Then::kReplaceFile, false},
  };
  for (const Crash& crash : crashes) {
    SCOPED_TRACE(crash.what);
    TempDir dir;
    const std::string path = (dir / "avlkey.tap").string();
    const UpdateFixture f = BuildCase(path, c);
    RunKilledBefore(path, c, crash.killAt);
    const auto journal = avl::JournalPathFor(path);
    ASSERT_TRUE(std::filesystem::exists(journal));
    std::set<std::string> expected = crash.keepsUpdate ? f.newNames : f.oldNames;
    if (crash.then == Then::kCutJournal) {
      std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 3);
    } else if (crash.then == Then::kReplaceFile) {
      TempDir other;
      BuildCase((other / "avlkey.tap").string(), {"another tree", {"X", "Y"}, kAvlInsert, "Z"});
      std::filesystem::copy_file(other / "avlkey.tap", dir / "replacement");
      std::filesystem::rename(dir / "replacement", path);
      expected = {"X", "Y"};
    }
    const std::string onDisk = ReadFileBytes(path);
    {
      // The next program's open.
      AvlKeyEngine engine;
      KeyFile kf(engine, path);
      EXPECT_EQ(kf.Open("U", 0), 0);
    }
    ExpectHolds(path, expected, crash.what);
    EXPECT_FALSE(JournalHoldsAnUpdate(path));
    if (crash.then != Then::kNothing) {
      EXPECT_EQ(ReadFileBytes(path), onDisk) << "the key file was not touched";
    } else if (!crash.keepsUpdate) {
      EXPECT_EQ(ReadFileBytes(path), f.before);
    }
  }
}

// The journal is written over in place, so a short update's journal lies
// over what is left of a longer one: the next open after a crash reads it
// to its own end and finishes or undoes that update alone.
TEST(AvlKeyFileUpdates, AJournalWrittenOverALongerOneIsReadToItsOwnEnd) {
  const UpdateCase c = {"delete in a bigger tree",
                        {"M", "F", "T", "B", "H", "P", "W", "A", "C", "G", "J", "N", "Q", "V", "X"},
                        kAvlDelete,
                        "A"};
  const std::vector<WriteStep> steps = UpdateSteps(c);
  const int firstWrite = FirstKeyFileWriteStep(c);
  struct Crash {
    const char* what;
    int killAt;
    bool keepsUpdate;
  };
  const Crash crashes[] = {{"with a part of the update written", firstWrite + 1, false},
                           {"with the update written but not flushed", static_cast<int>(steps.size()), true}};
  for (const Crash& crash : crashes) {
    SCOPED_TRACE(crash.what);
    TempDir dir;
    const std::string path = (dir / "avlkey.tap").string();
    const UpdateFixture f = BuildCase(path, c);
    const auto journal = avl::JournalPathFor(path);
    const std::string shortJournal = [&] {
      TempDir scratch;
      const std::string copy = (scratch / "avlkey.tap").string();
      WriteFileBytes(copy, f.before);
      AvlKeyEngine engine;
      KeyFile kf(engine, copy);
      EXPECT_EQ(kf.Open("U", 0), 0);
      EXPECT_EQ(RunUpdate(kf, c), 0);
      return ReadFileBytes(avl::JournalPathFor(copy).string());
    }();
    {
      // Every record changes: the longest journal of this tree.
      AvlKeyEngine engine;
      KeyFile kf(engine, path);
      ASSERT_EQ(kf.Open("U", 0), 0);
      ASSERT_EQ(kf.Run(kAvlSetAllValues, "", "", 0, 9), 0);
      ASSERT_EQ(kf.Run(kAvlClose), 0);
    }
    const std::string before = ReadFileBytes(path);
    const auto longJournal = std::filesystem::file_size(journal);
    ASSERT_LT(shortJournal.size(), longJournal);
    RunKilledBefore(path, c, crash.killAt);
    ASSERT_TRUE(JournalHoldsAnUpdate(path));
    ASSERT_EQ(std::filesystem::file_size(journal), longJournal) << "the journal is written over, not cut";
    {
      AvlKeyEngine engine;
      KeyFile kf(engine, path);
      EXPECT_EQ(kf.Open("U", 0), 0);
    }
    ExpectHolds(path, crash.keepsUpdate ? f.newNames : f.oldNames, crash.what);
    EXPECT_FALSE(JournalHoldsAnUpdate(path));
    if (!crash.keepsUpdate) {
      EXPECT_EQ(ReadFileBytes(path), before);
    }
  }
}

// The journal stays for the next update, which may be another user's: it
// gets the rights its folder gives every new file, whatever the process's
// umask, and never more than the key file's, whose bytes it holds.
TEST(AvlKeyFileUpdates, TheJournalTakesItsFoldersRightsWithinTheKeyFiles) {
  const struct {
    mode_t folder, keyFile, journal;
  } cases[] = {
      {02775, 0664, 0664},  // the shop's group writes the folder
      {0770, 0666, 0660},   // others have no right in the folder
      {0700, 0664, 0600},   // a folder of the user's own
      {0777, 0644, 0644},   // a key file only its owner writes
      {0777, 0600, 0600},   // a key file its owner alone reads
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatC("folder %o, key file %o", static_cast<unsigned>(c.folder), static_cast<unsigned>(c.keyFile)));
    TempDir dir;
    const std::filesystem::path folder = dir / "tapes";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
    const std::string path = (folder / "avlkey.tap").string();
    const UpdateCase update = {"insert", {"A"}, kAvlInsert, "B"};
    BuildCase(path, update);
    std::filesystem::remove(avl::JournalPathFor(path));
    ASSERT_EQ(::chmod(path.c_str(), c.keyFile), 0);
    const mode_t umask = ::umask(077);
    AvlKeyEngine engine;
    KeyFile kf(engine, path);
    EXPECT_EQ(kf.Open("U", 0), 0);
    EXPECT_EQ(RunUpdate(kf, update), 0);
    EXPECT_EQ(kf.Run(kAvlClose), 0);
    ::umask(umask);
    struct stat st {};
    ASSERT_EQ(::stat(avl::JournalPathFor(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.journal);
  }
}

// A key file made anew is put in place while its lock is held, as the
// lock an opener holds until its close: no program opens the file between
// the check that nobody holds it and its replacement.
TEST(AvlKeyFileUpdates, AKeyFileIsMadeUnderItsLock) {
  TempDir dir;
  const std::string path = (dir / "avlkey.tap").string();
  AvlKeyEngine engine;
  KeyFile kf(engine, path);
  std::vector<bool> renamedUnderTheLock;
  WriteFaultPlan plan;
  plan.watch = [&](WriteStep step) {
    if (step != WriteStep::kRename) return;
    FileLock probe;
    renamedUnderTheLock.push_back(probe.TryAcquire(path) == LockState::kBusy);
  };
  {
    ScopedWriteFaultPlan watched(plan);
    EXPECT_EQ(kf.Create("U", 14, 0, 1), 0);
  }
  EXPECT_EQ(renamedUnderTheLock, std::vector<bool>{true});
}

// A FIFO put where the journal goes neither blocks an update nor takes its
// bytes: the update fails and the key file keeps its old bytes.
TEST(AvlKeyFileUpdates, AFifoInPlaceOfTheJournalFailsTheUpdateWithoutBlocking) {
  TempDir dir;
  const std::string path = (dir / "avlkey.tap").string();
  const UpdateCase c = {"insert", {"A"}, kAvlInsert, "B"};
  const UpdateFixture f = BuildCase(path, c);
  std::filesystem::remove(avl::JournalPathFor(path));
  ASSERT_EQ(::mkfifo(avl::JournalPathFor(path).c_str(), 0644), 0);
  AvlKeyEngine engine;
  KeyFile kf(engine, path);
  ASSERT_EQ(kf.Open("U", 0), 0);
  // Refused as no regular file before anything is opened.
  EXPECT_EQ(RunUpdate(kf, c), 100 + EINVAL);
  EXPECT_EQ(kf.Run(kAvlClose), 0);
  EXPECT_EQ(ReadFileBytes(path), f.before);
}

// Eight programs at once, each opening the tape directory's key file for
// every insert, delete and look-up of its own names, as the job queue
// manager and the DNC server open it for every call.
TEST(AvlKeyFileUpdates, EightProgramsUpdatingAtOnceLoseNothing) {
  constexpr int kPrograms = 8;
  constexpr int kSteps = 200;
  testing::TempDir root;
  const auto tape = root.path() / "c" / "nest" / "user" / "JOB1" / "tape";
  std::filesystem::create_directories(tape);
  WriteFileBytes(root / "drives.map", "C:=" + (root.path() / "c").string() + "\n");
  setenv("KORVALINE_WINDIR", root.path().c_str(), 1);
  const std::string path = (tape / "avlkey.tap").string();
  {
    AvlKeyEngine engine;
    KeyFile kf(engine, path);
    ASSERT_EQ(kf.Create("U", 14, 0, 1), 0);
  }
  // Program p inserts P<p>-<i>, and at every fourth step deletes the name it
  // inserted two steps before; every tenth step it looks up its first name.
  auto name = [](int p, int i) { return "P" + std::to_string(p) + "-" + std::to_string(i); };
  auto deletes = [](int i) { return i % 4 == 3; };
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid != 0) {
      children.push_back(pid);
      continue;
    }
    AvlKeyEngine engine;
    KeyFile kf(engine, path, 1);
    const timespec pause{0, 200000};
    for (int i = 0; i < kSteps; ++i) {
      int state;
      while ((state = kf.Open("U")) == kAvlInUse) ::nanosleep(&pause, nullptr);
      if (state != 0) ::_exit(10);
      state = deletes(i) ? kf.Run(kAvlDelete, name(p, i - 2)) : kf.Run(kAvlInsert, name(p, i), "", p * 1000 + i + 1);
      if (state != 0) ::_exit(11);
      if (kf.Run(kAvlClose) != 0) ::_exit(12);
      if (i % 10 == 9) {
        std::string first = name(p, 0);
        char names[kAvlTapeNameField] = {};
        first.copy(names, kAvlTapeNameLength);
        int32_t number = 0, error = kAvlInUse;
        while (error == kAvlInUse) {
          GetAvlTapeNamesWith(engine, nullptr, &error, 1, "c:", "JOB1", names, &number);
          if (error == kAvlInUse) ::nanosleep(&pause, nullptr);
        }
        if (error != 0 || number != p * 1000 + 1) ::_exit(13);
      }
    }
    ::_exit(0);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  std::set<std::string> expected;
  for (int p = 0; p < kPrograms; ++p) {
    for (int i = 0; i < kSteps; ++i) {
      if (deletes(i)) {
        expected.erase(name(p, i - 2));
      } else {
        expected.insert(name(p, i));
      }
    }
  }
  ExpectHolds(path, expected, "after all programs");
  AvlKeyEngine engine;
  std::vector<char> names(2000 * kAvlTapeNameField);
  std::vector<int32_t> numbers(2000);
  int32_t error = -1;
  int32_t n = GetAvlTapeNamesWith(engine, nullptr, &error, 2000, "c:", "JOB1", names.data(), numbers.data());
  unsetenv("KORVALINE_WINDIR");
  EXPECT_EQ(error, 0);
  ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
  const char* at = names.data();
  for (const std::string& want : expected) {
    EXPECT_EQ(std::string(at), want);
    at += std::string(at).size() + 1;
  }
}

}  // namespace
}  // namespace korv
