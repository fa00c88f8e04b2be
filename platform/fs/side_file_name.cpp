#include "platform/fs/side_file_name.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace korv {
namespace {

constexpr std::size_t kUsualLongestName = 255;
// "~" and sixteen hexadecimal digits.
constexpr std::size_t kFingerprintLength = 17;

// FNV-1a over the whole name: two long names that share their head get
// side names of their own.
std::string Fingerprint(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[kFingerprintLength + 1];
  std::snprintf(text, sizeof text, "~%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The head of `name` at most `length` bytes long, not cut inside a UTF-8
// character, so the side name is as readable as the name.
std::string_view Head(std::string_view name, std::size_t length) {
  if (length >= name.size()) return name;
  while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  return name.substr(0, length);
}

}  // namespace

std::size_t LongestNameIn(const std::filesystem::path& folder) {
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : kUsualLongestName;
}

std::string SideFileName(const std::filesystem::path& target, std::string_view suffix, std::size_t room) {
  const std::string name = target.filename().string();
  const std::size_t longest = LongestNameIn(target.parent_path());
  const std::size_t fixed = 1 + suffix.size() + room;
  if (fixed + name.size() <= longest) return "." + name + std::string(suffix);
  const std::size_t headLength = longest > fixed + kFingerprintLength ? longest - fixed - kFingerprintLength : 0;
  return "." + std::string(Head(name, headLength)) + Fingerprint(name) + std::string(suffix);
}

}  // namespace korv
