// One user's nestuser.ini saved by two programs at the same moment, as the
// system managers and the CAD programs of a shared installation save it:
// each save reads and writes the file in one read-modify-write under the
// file's lock, so every edit of both is kept.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "platform/fs/file_lock.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/tried_again.h"
#include "sysman/core/nest_options.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

constexpr int kRounds = 50;
// How long the test keeps both programs at the start of their saves.
constexpr int kWidenedMomentMs = 100;

constexpr const char* kStart =
    "[Nest]\r\nAllowKerfProg=0\r\nNestCheck=0\r\nTracePlateOutline=0\r\nPrePiercingEnabled=0\r\n"
    "PrePiercingThickness=50\r\nHoldDragRestrict=0\r\n";

class NestOptionsSavesTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(file_.parent_path()); }

  // Runs each save in a process of its own, all beginning at one moment,
  // and tells how many said they saved. The moment is widened: the test
  // holds the file's lock until every process has begun its save and a
  // while after, so a save that read the file before it took the lock
  // would read it before any other had written. A save that reads under
  // the lock keeps every edit however the moment falls.
  int SaveAtOnce(const std::vector<std::function<bool()>>& saves) {
    FileLock held;
    if (!held.Acquire(file_)) {
      ADD_FAILURE() << "the test could not take the lock of " << file_;
      return 0;
    }
    std::vector<pid_t> children;
    std::vector<int> begun;
    for (const std::function<bool()>& save : saves) {
      int pipeEnds[2];
      if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        break;
      }
      const pid_t child = fork();
      if (child == 0) {
        close(pipeEnds[0]);
        const char go = 1;
        const bool told = write(pipeEnds[1], &go, 1) == 1;
        close(pipeEnds[1]);
        // A save that finds the file in use past the shared wait on a
        // loaded machine says so and is made again, as its user would.
        _exit(told && testing::TriedAgainWhileBusy(save) ? 0 : 1);
      }
      close(pipeEnds[1]);
      if (child < 0) {
        close(pipeEnds[0]);
        ADD_FAILURE() << "no process";
        break;
      }
      children.push_back(child);
      begun.push_back(pipeEnds[0]);
    }
    // A process that ended before it said so closes its end all the same.
    for (int fd : begun) {
      char go = 0;
      EXPECT_EQ(read(fd, &go, 1), 1);
      close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kWidenedMomentMs));
    held.Release();
    int saved = 0;
    for (pid_t child : children) {
      int status = 0;
      EXPECT_EQ(waitpid(child, &status, 0), child);
      saved += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return saved;
  }

  // Runs the round `kRounds` times on the start file and counts the rounds
  // after which the file holds what `kept` asks.
  void ExpectEveryRoundKeepsBoth(const std::function<std::vector<std::function<bool()>>()>& round,
                                 const std::function<bool()>& kept) {
    int keptRounds = 0;
    for (int r = 0; r < kRounds; ++r) {
      WriteFileBytes(file_, kStart);
      const std::vector<std::function<bool()>> saves = round();
      EXPECT_EQ(SaveAtOnce(saves), static_cast<int>(saves.size())) << "round " << r;
      if (kept()) {
        ++keptRounds;
      } else if (keptRounds == r) {
        ADD_FAILURE() << "round " << r << " lost an edit; the file holds:\n" << ReadFileBytes(file_);
      }
    }
    EXPECT_EQ(keptRounds, kRounds);
  }

  // The system manager's save of one option changed in its editor.
  std::function<bool()> SystemManagerSaves(std::function<void(NestOptions&)> edit) const {
    const NestOptions base = ReadNestOptions(folder_);
    NestOptions mine = base;
    edit(mine);
    return [base, mine, folder = folder_] {
      std::string error;
      return SaveNestOptions(folder, base, mine, false, &error) == NestOptionsSave::Written;
    };
  }

  testing::ScratchInstall install_;
  const std::string folder_ = "c:\\nest\\network\\user1";
  const std::filesystem::path file_ = install_.Drive('c') / "nest" / "network" / "user1" / "nestuser.ini";
};

// Two system managers, each with one option changed, close their editors
// at the same moment: both options are on afterwards.
TEST_F(NestOptionsSavesTest, TwoSystemManagersSavingAtOnceKeepBothOptions) {
  ExpectEveryRoundKeepsBoth(
      [&] {
        return std::vector<std::function<bool()>>{SystemManagerSaves([](NestOptions& o) { o.NestCheck = 1; }),
                                                  SystemManagerSaves([](NestOptions& o) { o.AllowKerfProg = 1; })};
      },
      [&] {
        const NestOptions now = ReadNestOptions(folder_);
        return now.NestCheck == 1 && now.AllowKerfProg == 1;
      });
}

// The system manager saves nest clearance checking on while a CAD program
// that read the settings at its start, with it off, ends at the same
// moment, its drag restriction changed in User Options: both are kept.
TEST_F(NestOptionsSavesTest, ASystemManagerAndACadProgramsExitSavingAtOnceKeepBoth) {
  ExpectEveryRoundKeepsBoth(
      [&] {
        Configuration cad;
        ReadConfiguration(cad, install_.windowsDir());
        EXPECT_EQ(cad.userSettingsFile, folder_ + "\\nestuser.ini");
        EXPECT_FALSE(cad.user.Nest.NestCheck);
        cad.user.Nest.HoldDragRestrict = true;
        return std::vector<std::function<bool()>>{SystemManagerSaves([](NestOptions& o) { o.NestCheck = 1; }),
                                                  [cad] { return WriteConfiguration(cad); }};
      },
      [&] {
        UserSettings now;
        ReadUserSettings(now, file_);
        return now.Nest.NestCheck && now.Nest.HoldDragRestrict;
      });
}

}  // namespace
}  // namespace korv
