#include <string>

#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "platform/profile/profile.h"

namespace korv::fuzz {

// Reads the bytes as a settings file through every reading function, then
// writes a key and reads it back.
void FuzzProfileReader(std::string_view bytes) {
  const std::filesystem::path file = ScratchFile("settings.ini", bytes);
  for (const std::string& section : GetPrivateProfileSectionNames(file)) {
    for (const auto& [key, value] : GetPrivateProfileSection(section, file)) {
      GetPrivateProfileString(section, key, "", file);
      GetPrivateProfileInt(section, key, 0, file);
    }
    GetPrivateProfileKeyNames(section, file);
  }
  FuzzCheck(WritePrivateProfileString("Fuzz", "Key", "Value", file), "a key is written");
  FuzzCheck(GetPrivateProfileString("Fuzz", "Key", "", file) == "Value", "a written key reads back");
}

}  // namespace korv::fuzz
