// The CAD programs' own settings writer and the program id counter under
// write faults: the file reads as the old or the new version afterwards,
// and the failure was reported.
#include <gtest/gtest.h>

#include "common/program/scoped_install.h"
#include "common/settings/own_ini.h"
#include "common/settings/program_id_counter.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "common/tests/settings/test_install.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using korv::testing::SweepWriteFaults;
using korv::testing::VersionedWriter;
using korv::testing::WriteFileBytes;

TEST(SettingsWriteFaults, SettingsAndTheCounterAreTheOldOrTheNewVersion) {
  ProgramConfiguration() = Configuration{};
  korv::testing::TestInstall install;
  std::vector<std::string> warnings;
  ScopedInstall<SettingsUi> settingsUi{
      &SetSettingsUi, SettingsUi{[&](HWND, std::string_view text) { warnings.emplace_back(text); }, [](HWND) {}}};
  const auto systemDir = install.driveC() / "nest" / "system";
  const auto iniFile = systemDir / "nest.ini";
  const auto counterFile = systemDir / "vodozed.ini";
  auto read = [](const std::filesystem::path& file, const char* section, const char* key) {
    return [=]() -> std::optional<std::string> {
      char value[64];
      ReadIniValue("Other", "Keep", "", value, sizeof value, file);
      if (std::string(value) != "1") return std::nullopt;
      ReadIniValue(section, key, "", value, sizeof value, file);
      return std::string(value);
    };
  };
  const std::vector<testing::SharedFileWriter> writers = {
      VersionedWriter(
          "settings, the CAD programs' own writer", systemDir,
          [&](bool newer) {
            if (!newer) {
              WriteFileBytes(iniFile, "[Units]\r\nMetric=1\r\n[Other]\r\nKeep=1\r\n");
              return true;
            }
            return WriteIniValue("Units", "Metric", "0", iniFile) == 1;
          },
          read(iniFile, "Units", "Metric")),
      VersionedWriter(
          "program id counter, the CAD programs' reserve", systemDir,
          [&](bool newer) {
            if (!newer) {
              WriteFileBytes(counterFile, "[Other]\r\nKeep=1\r\n[PostProc]\r\nNextProgID=41\r\n");
              return true;
            }
            ProgramIdCounter counter;
            InitProgramIdCounter(counter);
            return ReserveNextProgID(counter, nullptr, "c:\\nest\\system\\vodozed.ini", kProgIdCutting) == 1;
          },
          read(counterFile, "PostProc", kProgIdKey)),
  };
  for (const auto& writer : writers) {
    warnings.clear();
    EXPECT_EQ(SweepWriteFaults(writer).faults, 0) << writer.name;
  }
  // The counter's failures were told to the user.
  EXPECT_FALSE(warnings.empty());
}

}  // namespace
}  // namespace korv
