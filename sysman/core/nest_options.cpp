#include "sysman/core/nest_options.h"

#include "tables/table_text.h"
#include "platform/fs/data_tree_path.h"
#include "platform/profile/profile.h"
#include "sysman/core/sysman_settings.h"

namespace korv {
namespace {

int Flag(const std::string& text) { return tables::LeadingNumber(text) != 0 ? 1 : 0; }

}  // namespace

NestOptions ReadNestOptions(const std::string& userFolder) {
  const std::filesystem::path file = HostPath(UserSettingsPath(userFolder));
  auto read = [&](const char* key, const char* def) { return ReadProfileBuffer("Nest", key, def, file, 255); };
  NestOptions o;
  o.AllowKerfProg = Flag(read("AllowKerfProg", "0"));
  o.NestCheck = Flag(read("NestCheck", "0"));
  o.TracePlateOutline = Flag(read("TracePlateOutLine", "0"));
  o.PrePiercingEnabled = Flag(read("PrePiercingEnabled", "0"));
  o.PrePiercingThickness = static_cast<float>(tables::LeadingNumber(read("PrePiercingThickness", "50")));
  if (o.PrePiercingThickness < 0) o.PrePiercingThickness = 0;
  return o;
}

bool WriteNestOptions(const std::string& userFolder, const NestOptions& o, std::string* error) {
  const std::string winFile = UserSettingsPath(userFolder);
  const std::filesystem::path file = HostPath(winFile);
  if (file.empty()) {
    if (error) *error = "the path " + winFile + " is not valid";
    return false;
  }
  const std::pair<const char*, std::string> keys[] = {
      {"AllowKerfProg", o.AllowKerfProg ? "1" : "0"},
      {"NestCheck", o.NestCheck ? "1" : "0"},
      {"TracePlateOutline", o.TracePlateOutline ? "1" : "0"},
      {"PrePiercingEnabled", o.PrePiercingEnabled ? "1" : "0"},
      {"PrePiercingThickness", tables::ShortDecimal(o.PrePiercingThickness)},
  };
  for (const auto& [key, value] : keys) {
    if (!WritePrivateProfileString("Nest", key, value, file, error)) return false;
  }
  return true;
}

}  // namespace korv
