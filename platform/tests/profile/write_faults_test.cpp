// The settings files under write faults: after a failed or killed write the
// file reads as the old or the new settings, and the failure is reported.
#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using korv::testing::SweepWriteFaults;
using korv::testing::VersionedWriter;
using korv::testing::WriteFileBytes;

TEST(ProfileWriteFaults, ASettingWrittenOrDeletedLeavesTheOldOrTheNewFile) {
  korv::testing::TempDir dir;
  const auto file = dir / "nest.ini";
  const std::string old = "[Settings]\r\nUnits=mm\r\nSpeed=120\r\n\r\n[Other]\r\nKeep=1\r\n";
  auto read = [&]() -> std::optional<std::string> {
    std::string view;
    for (const auto& section : GetPrivateProfileSectionNames(file))
      for (const auto& [key, value] : GetPrivateProfileSection(section, file)) view += section + "/" + key + "=" + value + "\n";
    if (view.find("Other/Keep=1") == std::string::npos) return std::nullopt;
    return view;
  };
  struct Row {
    const char* name;
    std::optional<std::string_view> key, value;
  } rows[] = {
      {"settings, a key changed", "Speed", "95"},
      {"settings, a key added", "Kerf", "1.5"},
      {"settings, a key deleted", "Speed", std::nullopt},
      {"settings, a section deleted", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    auto writer = VersionedWriter(row.name, dir.path(),
                                  [&](bool newer) {
                                    if (!newer) {
                                      WriteFileBytes(file, old);
                                      return true;
                                    }
                                    return WritePrivateProfileString("Settings", row.key, row.value, file);
                                  },
                                  read);
    EXPECT_EQ(SweepWriteFaults(writer).faults, 0) << row.name;
  }
  // A save of several keys in two sections, one of them new.
  auto writer = VersionedWriter("settings, several keys saved in one", dir.path(),
                                [&](bool newer) {
                                  if (!newer) {
                                    WriteFileBytes(file, old);
                                    return true;
                                  }
                                  return UpdatePrivateProfile(file, [](const ProfileFile&) {
                                    return std::vector<ProfileKeyValue>{{"Settings", "Speed", "95"},
                                                                        {"Settings", "Kerf", "1.5"},
                                                                        {"Added", "Key", "2"}};
                                  });
                                },
                                read);
  EXPECT_EQ(SweepWriteFaults(writer).faults, 0) << writer.name;
}

}  // namespace
}  // namespace korv
