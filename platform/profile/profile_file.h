#pragma once
// A settings file read once for a run of look-ups: a program's start reads
// tens of keys of each of its settings files in a row, and the profile
// functions (profile.h) read the whole file again for every key. The file
// is read and split into lines once when the object is made; the look-ups
// then answer exactly as the profile functions would have at that moment
// (a missing or unreadable file answers every key with its default). What
// another program writes to the file afterwards is not seen: make a new
// object to read it again.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile/ini_text.h"

namespace korv {

class ProfileFile {
 public:
  explicit ProfileFile(const std::filesystem::path& file);
  // The file as `text` holds it: what a writer read under the file's lock.
  struct FromText {};
  ProfileFile(FromText, std::string text);
  // The lines point into the text the object holds.
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // As GetPrivateProfileString and GetPrivateProfileInt.
  std::string String(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  int Int(std::string_view section, std::string_view key, int defaultValue) const;
  // As GetPrivateProfileSectionNames and GetPrivateProfileSection.
  std::vector<std::string> SectionNames() const;
  std::vector<std::pair<std::string, std::string>> Section(std::string_view section) const;

 private:
  std::string text_;
  std::vector<ini::Line> lines_;
};

}  // namespace korv
