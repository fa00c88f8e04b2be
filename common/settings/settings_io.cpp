/*
 * Reads single keys out of a loaded settings file and, at the end of a run, stores back the ones
 * that changed. The typed readers go through ProfileFile, and a KeyList gathers texts to store.
 * WriteChangedKeys compares such a list with the one made after reading and passes only the
 * differences to UpdatePrivateProfile.
 */
#include "common/settings/settings_io.h"

#include <algorithm>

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
  // The default is text as well, so a missing key goes through the same conversion as a stored
  // one.
  return StrToDoubleC(file.String(section, key, def));
}

bool Flag(std::string_view section, std::string_view key, std::string_view def, const ProfileFile& file) {
  return AtoiC(file.String(section, key, def)) != 0;
}

void KeyList::Put(std::string_view section, std::string_view key, std::string_view value) {
  // Copies the views, so callers may pass temporaries such as a freshly formatted number.
  keys_.push_back({std::string(section), std::string(key), std::string(value)});
}

bool WriteChangedKeys(const std::filesystem::path& file, std::string_view fileName,
                      const std::vector<ProfileKeyValue>& asRead, const std::vector<ProfileKeyValue>& now,
                      std::string* error) {
  std::vector<ProfileKeyValue> changed;
  for (const ProfileKeyValue& key : now) {
    const auto was = std::find_if(asRead.begin(), asRead.end(), [&key](const ProfileKeyValue& read) {
      return read.section == key.section && read.key == key.key;
    });
    // A key that was not there at reading counts as changed. The loop runs over `now`, so a key
    // found only in `asRead` is left alone in the file.
    if (was == asRead.end() || was->value != key.value) changed.push_back(key);
  }
  // Comes before the path check: with nothing to store, an empty path is no error.
  if (changed.empty()) return true;
  std::string why;
  if (file.empty()) {
    why = "cannot find the folder of " + std::string(fileName);
  } else if (!UpdatePrivateProfile(file, [&changed](const ProfileFile&) { return changed; }, &why)) {
    why = "cannot write " + std::string(fileName) + ": " + why;
  } else {
    return true;
  }
  if (error) *error = std::move(why);
  return false;
}

}  // namespace korv::settings_io
