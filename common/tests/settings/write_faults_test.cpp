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
#include "platform/profile/profile.h"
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
            // A number reserved with what the drive reported told is a
            // failure told.
            const size_t told = warnings.size();
            return ReserveNextProgID(counter, nullptr, "c:\\nest\\system\\vodozed.ini", kProgIdCutting) == 1 &&
                   warnings.size() == told;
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

// What a CAD program changed goes back at its exit in one write of each
// settings file: after a failed or killed write each file holds all of
// those changes or none of them.
TEST(SettingsWriteFaults, EachFileWrittenBackAtExitHoldsAllOrNoneOfTheChanges) {
  ProgramConfiguration() = Configuration{};
  korv::testing::TestInstall install;
  ScopedInstall<SettingsUi> settingsUi{&SetSettingsUi, SettingsUi{[](HWND, std::string_view) {}, [](HWND) {}}};
  const auto systemDir = install.driveC() / "nest" / "system";
  const auto userDir = install.driveC() / "nest" / "network" / "user1";
  std::filesystem::create_directories(userDir);
  const auto siteFile = systemDir / "nest.ini";
  const auto userFile = userDir / "nestuser.ini";
  // Each file's keys the program changes, read back as one text.
  const auto view = [](const std::filesystem::path& file,
                       std::vector<std::pair<const char*, const char*>> keys) -> std::optional<std::string> {
    if (GetPrivateProfileString("Other", "Keep", "", file) != "1") return std::nullopt;
    std::string text;
    for (const auto& [section, key] : keys) text += GetPrivateProfileString(section, key, "?", file) + ";";
    return text;
  };
  const auto writer = korv::testing::VersionedFilesWriter(
      "settings written back at exit", {systemDir, userDir},
      [&](bool newer) {
        if (!newer) {
          WriteFileBytes(siteFile, "[Comms]\r\nCurrentDevice=0\r\nGntExtraLen=1\r\n[Other]\r\nKeep=1\r\n");
          WriteFileBytes(userFile,
                         "[Mouse]\r\nGravityField=5\r\n[Nest]\r\nNestCheck=0\r\n[Other]\r\nKeep=1\r\n");
          return true;
        }
        Configuration config;
        ReadConfiguration(config, install.windowsDir());
        config.site.CurrentDevice = 2;
        config.site.GntExtraLen = 4;
        config.user.GravityField = 3;
        config.user.Nest.NestCheck = true;
        config.user.AutoProfile.Tolerance = 0.75;
        return WriteConfiguration(config);
      },
      [&]() -> std::vector<std::optional<std::string>> {
        return {view(siteFile, {{"Comms", "CurrentDevice"}, {"Comms", "GntExtraLen"}}),
                view(userFile, {{"Mouse", "GravityField"}, {"Nest", "NestCheck"}, {"AutoProfile", "Tolerance"}})};
      });
  EXPECT_EQ(SweepWriteFaults(writer).faults, 0);
}

}  // namespace
}  // namespace korv
