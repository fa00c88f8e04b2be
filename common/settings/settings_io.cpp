#include "common/settings/settings_io.h"

#include "platform/profile/profile.h"
#include "platform/text/c_locale.h"

namespace korv::settings_io {
namespace {

// A default no settings file can hold: tells a missing key from any value.
constexpr std::string_view kMissing("\x01missing\x01");

}  // namespace

std::string Text(std::string_view section, std::string_view key, std::string_view def, size_t maxChars,
                 const ProfileFile& file) {
  std::string value = file.String(section, key, def);
  if (value.size() > maxChars) value.resize(maxChars);
  return value;
}

bool HasKey(std::string_view section, std::string_view key, const ProfileFile& file) {
  return file.String(section, key, kMissing) != kMissing;
}

int Integer(std::string_view section, std::string_view key, int def, const ProfileFile& file) {
  return file.Int(section, key, def);
}

double Real(std::string_view section, std::string_view key, std::string_view def, const ProfileFile& file) {
  return StrToDoubleC(file.String(section, key, def));
}

bool Flag(std::string_view section, std::string_view key, std::string_view def, const ProfileFile& file) {
  return AtoiC(file.String(section, key, def)) != 0;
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
