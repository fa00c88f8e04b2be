#pragma once
// Reading and writing single settings keys the way the settings groups
// need them. Internal to the settings code. A group's keys are read from
// its file read once (ProfileFile), not from the file again for each key.
#include <filesystem>
#include <string>
#include <string_view>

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

// Writes the key unless the file already holds exactly that value, so a run
// that changes nothing leaves the file as it was. The first failure is kept
// in *error and makes *ok false; later keys are still written.
class Writer {
 public:
  explicit Writer(std::filesystem::path file, std::string_view fileName) : file_(std::move(file)), name_(fileName) {}
  void Put(std::string_view section, std::string_view key, std::string_view value);
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path file_;
  std::string name_;
  bool ok_ = true;
  std::string error_;
};

// The user settings keys that are stored back at exit.
void WriteUserSettings(const UserSettings& user, Writer& writer);

}  // namespace korv::settings_io
