#pragma once
// The private-profile functions: keys and sections of ini-style settings
// files, read and written with the semantics the programs rely on. Every call
// reads or writes the file itself (no caching), because several programs
// share these files. Paths are host paths; Windows-style paths are resolved
// through platform/fs first.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korv {

class ProfileFile;

// Value of `key` in `section`, or `defaultValue` when the file, section or key
// is missing. "Key=" gives an empty text, not the default.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::filesystem::path& file);

// The value read as a leading decimal integer ("12abc" is 12, a
// non-numeric value is 0: settings files written by hand rely on it);
// `defaultValue` when missing.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file);

// Section names in file order.
std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file);

// Key names of a section in file order.
std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::filesystem::path& file);

// Key/value pairs of a section in file order.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::filesystem::path& file);

// Writes `value` to `key`; with no value the key is deleted; with no key the
// whole section is deleted. The file is created when missing (its folder is
// not). Keys and values holding CR, LF or NUL are refused. Returns false and
// sets *error when nothing could be written.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::filesystem::path& file,
                               std::string* error = nullptr);

// A key a settings file is to hold, with its value.
struct ProfileKeyValue {
  std::string section;
  std::string key;
  std::string value;
};

// A save of several keys as one read-modify-write under the file's lock, so
// that another program saving the same file at the same moment neither
// loses its keys nor has this save's read go stale: `choose` is given the
// file as it is now and returns the keys to write; they are set in that
// text in turn (a key named twice takes its last value) and the file is
// replaced once, whole or not at all. A key the file already holds with
// exactly that value is left as it is spelt, and a file that nothing changes
// is not written. Names and values WritePrivateProfileString refuses refuse
// the whole save. Returns false and sets *error when nothing could be
// written.
bool UpdatePrivateProfile(const std::filesystem::path& file,
                          const std::function<std::vector<ProfileKeyValue>(const ProfileFile& now)>& choose,
                          std::string* error = nullptr);

}  // namespace korv
