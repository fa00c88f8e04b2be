#include "sysman/core/nest_options.h"

#include <array>
#include <optional>
#include <utility>

#include "tables/table_text.h"
#include "platform/fs/data_tree_path.h"
#include "platform/profile/profile.h"
#include "sysman/core/sysman_settings.h"

namespace korv {

NestOptions ReadNestOptions(const std::string& userFolder) {
  const std::filesystem::path file = HostPath(UserSettingsPath(userFolder));
  auto read = [&](const tables::NestOptionKey& key) {
    return tables::ReadNestOption(
        key, ReadProfileBuffer(tables::kNestOptionSection, key.key, key.defaultValue, file, 255));
  };
  NestOptions o;
  o.AllowKerfProg = static_cast<int>(read(tables::kAllowKerfProgKey));
  o.NestCheck = static_cast<int>(read(tables::kNestCheckKey));
  o.TracePlateOutline = static_cast<int>(read(tables::kTracePlateOutlineKey));
  o.PrePiercingEnabled = static_cast<int>(read(tables::kPrePiercingEnabledKey));
  o.PrePiercingThickness = static_cast<float>(read(tables::kPrePiercingThicknessKey));
  return o;
}

namespace {

using WrittenKeys = std::array<std::pair<tables::NestOptionKey, std::string>, 5>;

// The keys with their values as written.
WrittenKeys KeysOf(const NestOptions& o) {
  return {{
      {tables::kAllowKerfProgKey, o.AllowKerfProg ? "1" : "0"},
      {tables::kNestCheckKey, o.NestCheck ? "1" : "0"},
      {tables::kTracePlateOutlineKey, o.TracePlateOutline ? "1" : "0"},
      {tables::kPrePiercingEnabledKey, o.PrePiercingEnabled ? "1" : "0"},
      {tables::kPrePiercingThicknessKey, tables::ShortDecimal(o.PrePiercingThickness)},
  }};
}

std::optional<std::filesystem::path> SettingsFile(const std::string& userFolder, std::string* error) {
  const std::string winFile = UserSettingsPath(userFolder);
  std::filesystem::path file = HostPath(winFile);
  if (file.empty()) {
    if (error) *error = "the path " + winFile + " is not valid";
    return std::nullopt;
  }
  return file;
}

}  // namespace

bool WriteNestOptions(const std::string& userFolder, const NestOptions& o, std::string* error) {
  const std::optional<std::filesystem::path> file = SettingsFile(userFolder, error);
  if (!file) return false;
  for (const auto& [key, value] : KeysOf(o)) {
    if (!WritePrivateProfileString(tables::kNestOptionSection, key.key, value, *file, error)) return false;
  }
  return true;
}

NestOptionsSave SaveNestOptions(const std::string& userFolder, const NestOptions& base, const NestOptions& mine,
                                bool overwrite, std::string* error) {
  const std::optional<std::filesystem::path> file = SettingsFile(userFolder, error);
  if (!file) return NestOptionsSave::Failed;
  const WrittenKeys before = KeysOf(base), after = KeysOf(mine), now = KeysOf(ReadNestOptions(userFolder));
  if (!overwrite) {
    for (std::size_t k = 0; k < after.size(); ++k) {
      if (after[k].second != before[k].second && now[k].second != before[k].second &&
          now[k].second != after[k].second) {
        return NestOptionsSave::ChangedMeanwhile;
      }
    }
  }
  for (std::size_t k = 0; k < after.size(); ++k) {
    // An option left alone here that another program changed keeps its new
    // value; every other one is written as this editor has it.
    if (after[k].second == before[k].second && now[k].second != before[k].second) continue;
    if (!WritePrivateProfileString(tables::kNestOptionSection, after[k].first.key, after[k].second, *file, error)) {
      return NestOptionsSave::Failed;
    }
  }
  return NestOptionsSave::Written;
}

}  // namespace korv
