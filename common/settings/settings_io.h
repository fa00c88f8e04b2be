#pragma once
// Reading and writing single settings keys the way the settings groups
// need them. Internal to the settings code. A group's keys are read from
// its file read once (ProfileFile), not from the file again for each key.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace korv {
struct UserSettings;
}

namespace korv::settings_io {

// A text key cut to at most `maxChars` characters.
std::string Text(std::string_view section, std::string_view key, std::string_view def, size_t maxChars,
                 const ProfileFile& file);
// Whether the key is present at all (an empty value counts as present).
bool HasKey(std::string_view section, std::string_view key, const ProfileFile& file);
int Integer(std::string_view section, std::string_view key, int def, const ProfileFile& file);
// A real stored as text, converted as atof does.
double Real(std::string_view section, std::string_view key, std::string_view def, const ProfileFile& file);
// A flag stored as text: atoi of it, non-zero meaning on.
bool Flag(std::string_view section, std::string_view key, std::string_view def, const ProfileFile& file);

// The keys a settings group stores back, each with its text as written.
class KeyList {
 public:
  void Put(std::string_view section, std::string_view key, std::string_view value);
  const std::vector<ProfileKeyValue>& keys() const { return keys_; }

 private:
  std::vector<ProfileKeyValue> keys_;
};

// The user settings keys that are stored back at exit.
void WriteUserSettings(const UserSettings& user, KeyList& keys);

// Writes the keys of `now` whose text differs from the same key in `asRead`
// into `file` (`fileName` the programs' name of it, for the error), as the
// file is now, in one read-modify-write under its lock. Nothing changed,
// nothing is written. False with *error when the file could not be written.
bool WriteChangedKeys(const std::filesystem::path& file, std::string_view fileName,
                      const std::vector<ProfileKeyValue>& asRead, const std::vector<ProfileKeyValue>& now,
                      std::string* error);

}  // namespace korv::settings_io
