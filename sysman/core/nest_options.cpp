#include "sysman/core/nest_options.h"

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

bool WriteNestOptions(const std::string& userFolder, const NestOptions& o, std::string* error) {
  const std::string winFile = UserSettingsPath(userFolder);
  const std::filesystem::path file = HostPath(winFile);
  if (file.empty()) {
    if (error) *error = "the path " + winFile + " is not valid";
    return false;
  }
  const std::pair<tables::NestOptionKey, std::string> keys[] = {
      {tables::kAllowKerfProgKey, o.AllowKerfProg ? "1" : "0"},
      {tables::kNestCheckKey, o.NestCheck ? "1" : "0"},
      {tables::kTracePlateOutlineKey, o.TracePlateOutline ? "1" : "0"},
      {tables::kPrePiercingEnabledKey, o.PrePiercingEnabled ? "1" : "0"},
      {tables::kPrePiercingThicknessKey, tables::ShortDecimal(o.PrePiercingThickness)},
  };
  for (const auto& [key, value] : keys) {
    if (!WritePrivateProfileString(tables::kNestOptionSection, key.key, value, file, error)) return false;
  }
  return true;
}

}  // namespace korv
