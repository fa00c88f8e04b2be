// Every read-decide-write of a shared file other than the job queue (whose
// writers job_queue_lock_test holds) puts its new file in place while it
// still holds the file's lock: the program numbers, the system manager's
// tables and the settings files. A writer that let the lock go before its
// rename would let another program's change, made between its read and its
// write, be lost or a program number be handed out twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/settings/own_ini.h"
#include "common/settings/program_id_counter.h"
#include "common/settings/settings_ui.h"
#include "jobqueue/store/job_queue_store.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/write_faults.h"
#include "platform/profile/profile.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "tables/material_files.h"
#include "tables/process_file.h"
#include "tables/table_save.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using testing::WriteFileBytes;

struct LockedStep {
  const char* name;
  fs::path shared;  // the file whose lock guards the step
  // Runs the step once the file holds what it reads: "written", or what the
  // program said.
  std::function<std::string()> run;
};

std::string Written(bool written, const std::string& why) { return written ? "written" : "not written: " + why; }

class LockedStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(System());
    previousUi_ = SetSettingsUi({[this](HWND, std::string_view text) { told_ = text; }, {}});
  }
  void TearDown() override { SetSettingsUi(previousUi_); }

  fs::path System() const { return install_.Drive('c') / "nest" / "system"; }

  std::vector<LockedStep> Steps() {
    const fs::path counter = System() / "vodozed.ini";
    const fs::path types = System() / "mattypes.dat";
    const fs::path settings = System() / "nestuser.ini";
    return {
        {"the design and nesting programs reserve a program number", counter,
         [this] {
           ProgramIdCounter numbers;
           const bool reserved =
               ReserveNextProgID(numbers, nullptr, "c:\\nest\\system\\vodozed.ini", kProgIdCutting) == 1;
           return Written(reserved, told_);
         }},
        {"the design and nesting programs give a program number back", counter,
         [this] {
           ProgramIdCounter numbers;
           WriteFaultPlan quiet;  // the reserve's own steps are not looked at
           {
             ScopedWriteFaultPlan unwatched(quiet);
             if (ReserveNextProgID(numbers, nullptr, "c:\\nest\\system\\vodozed.ini", kProgIdCutting) != 1) {
               return "not reserved: " + told_;
             }
           }
           ReleaseProgID(numbers);
           return std::string("written");
         }},
        // The manager names the file in capitals and finds the one the
        // design program's numbers made, whose lock it takes.
        {"the job queue manager moves the program numbers on", counter,
         [] {
           JobQueueConfig config;
           config.rootDir = "\\nest";
           JobQueueStore store(config);
           std::string why;
           return Written(SetNextProgID(store, &why), why);
         }},
        {"the system manager writes the material types", types,
         [types] {
           std::string why;
           return Written(tables::WriteMaterialTypes(types, {{"MS", "Mild steel", 7.85f}}, &why), why);
         }},
        {"the system manager saves the material types it edited", types,
         [types] {
           // Saved as the first table there: the editor started from none.
           fs::remove(types);
           std::vector<tables::MaterialTypeRecord> base;
           std::vector<tables::MaterialTypeRecord> mine = {{"SS", "Stainless", 7.9f}};
           std::string why;
           const tables::TableSaveResult saved =
               tables::SaveTableEdits(types, tables::MaterialTypesKind(), base, mine, false, &why);
           return Written(saved == tables::TableSaveResult::Written, why);
         }},
        {"the system manager writes the processes", System() / "process.dat",
         [this] {
           tables::ProcessTable table(1);
           table[0].Name = "OXY";
           std::string why;
           return Written(tables::WriteProcessDat(System() / "process.dat", table, &why), why);
         }},
        {"the system manager writes the default material list", System() / "material.dat",
         [this] {
           std::string why;
           return Written(tables::WriteMaterialList(System() / "material.dat", {{"MS", "OXY", 0}},
                                                    tables::MaterialListMode::SystemDefault, &why),
                          why);
         }},
        {"the system manager writes a nesting option", settings,
         [settings] {
           std::string why;
           return Written(WritePrivateProfileString("Nest", "PrePierce", "1", settings, &why), why);
         }},
        {"the design and nesting programs write a setting", settings,
         [settings] {
           std::string why;
           return Written(WriteIniValue("Nest", "PrePierce", "2", settings, &why) == 1, why);
         }},
    };
  }

  testing::ScratchInstall install_;
  std::string told_;
  SettingsUi previousUi_;
};

TEST_F(LockedStepsTest, EachStepPutsItsFileInPlaceWhileItHoldsTheFilesLock) {
  for (const LockedStep& step : Steps()) {
    SCOPED_TRACE(step.name);
    std::vector<bool> renamedUnderTheLock;
    WriteFaultPlan plan;
    plan.watch = [&](WriteStep at) {
      if (at != WriteStep::kRename) return;
      FileLock probe;
      renamedUnderTheLock.push_back(probe.TryAcquire(step.shared) == LockState::kBusy);
    };
    std::string said;
    {
      ScopedWriteFaultPlan watched(plan);
      said = step.run();
    }
    EXPECT_EQ(said, "written");
    EXPECT_EQ(renamedUnderTheLock, std::vector<bool>{true});
  }
}

}  // namespace
}  // namespace korv
