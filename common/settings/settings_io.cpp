#include "common/settings/settings_io.h"

#include "platform/profile/profile.h"
#include "platform/text/c_locale.h"

namespace korv::settings_io {
namespace {

// A default no settings file can hold: tells a missing key from any value.
constexpr std::string_view kMissing("\x01missing\x01");

}  // namespace

std::string Text(std::string_view section, std::string_view key, std::string_view def, size_t maxChars,
                 const std::filesystem::path& file) {
  std::string value = GetPrivateProfileString(section, key, def, file);
  if (value.size() > maxChars) value.resize(maxChars);
  return value;
}

bool HasKey(std::string_view section, std::string_view key, const std::filesystem::path& file) {
  return GetPrivateProfileString(section, key, kMissing, file) != kMissing;
}

int Integer(std::string_view section, std::string_view key, int def, const std::filesystem::path& file) {
  return GetPrivateProfileInt(section, key, def, file);
}

double Real(std::string_view section, std::string_view key, std::string_view def, const std::filesystem::path& file) {
  return StrToDoubleC(GetPrivateProfileString(section, key, def, file));
}

bool Flag(std::string_view section, std::string_view key, std::string_view def, const std::filesystem::path& file) {
  return AtoiC(GetPrivateProfileString(section, key, def, file)) != 0;
}

void Writer::Put(std::string_view section, std::string_view key, std::string_view value) {
  if (file_.empty()) {
    if (ok_) error_ = "cannot find the folder of " + name_;
    ok_ = false;
    return;
  }
  if (GetPrivateProfileString(section, key, kMissing, file_) == value) return;
  std::string why;
  if (!WritePrivateProfileString(section, key, value, file_, &why)) {
    if (ok_) error_ = "cannot write [" + std::string(section) + "] " + std::string(key) + " to " + name_ + ": " + why;
    ok_ = false;
  }
}

}  // namespace korv::settings_io
