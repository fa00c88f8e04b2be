#include "platform/fs/path_name.h"

namespace korv {
namespace {

bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool IsRefusedCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) return true;
  return std::string_view("\\/:\"<>|").find(c) != std::string_view::npos;
}

bool IsSafeName(std::string_view name, bool wildcardsAllowed) {
  if (name.empty() || name.size() > kMaxPathNameLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  if (name.find_first_not_of(" .") == std::string_view::npos) return false;
  for (char c : name) {
    if (IsRefusedCharacter(c) || (!wildcardsAllowed && IsWildcard(c))) return false;
  }
  return true;
}

}  // namespace

bool IsSafePathName(std::string_view name) { return IsSafeName(name, false); }

bool IsSafePathPattern(std::string_view pattern) { return IsSafeName(pattern, true); }

}  // namespace korv
