#include "platform/fs/path_name.h"

#include <cctype>

namespace korv {
namespace {

bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool IsRefusedCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) return true;
  return std::string_view("\\/:\"<>|").find(c) != std::string_view::npos;
}

bool SameLetters(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i]) return false;
  }
  return true;
}

// The names Windows keeps for its devices: the name up to its first dot,
// without the blanks before that dot, is the device's whatever the case.
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (SameLetters(base, device)) return true;
  }
  return base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
         (SameLetters(base.substr(0, 3), "COM") || SameLetters(base.substr(0, 3), "LPT"));
}

// The system drops a name's trailing dots and blanks, so a file written
// under "ab.des." or "ab.des " is "ab.des", another name than the one the
// user sees; a blank in front is easily typed, never seen, and trimmed off
// by some readers of the names.
bool HasEdgeBlankOrTrailingDot(std::string_view name) {
  return name.front() == ' ' || name.back() == ' ' || name.back() == '.';
}

bool IsSafeName(std::string_view name, bool wildcardsAllowed) {
  if (name.empty() || name.size() > kMaxPathNameLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  if (HasEdgeBlankOrTrailingDot(name)) return false;
  for (char c : name) {
    if (IsRefusedCharacter(c) || (!wildcardsAllowed && IsWildcard(c))) return false;
  }
  return true;
}

}  // namespace

bool IsSafePathName(std::string_view name) { return IsSafeName(name, false) && !IsDeviceName(name); }

bool IsSafePathPattern(std::string_view pattern) { return IsSafeName(pattern, true) && !IsDeviceName(pattern); }

}  // namespace korv
