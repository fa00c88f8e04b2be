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

// The digit that numbers a COM or LPT port: 0 to 9, or a superscript one,
// two or three, which Windows takes for the same port. Names are code-page
// bytes ("\xB9" is superscript one) where they are typed or read from our
// files, but UTF-8 ("\xC2\xB9") where a host, a shell or a machine names
// them, and a file server shows both as the one character.
bool IsPortNumber(std::string_view digit) {
  if (digit.size() == 1) {
    const char c = digit[0];
    return (c >= '0' && c <= '9') || c == '\xB9' || c == '\xB2' || c == '\xB3';
  }
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// The names Windows keeps for its devices: the name up to its first dot,
// without the blanks before that dot, is the device's whatever the case.
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (SameLetters(base, device)) return true;
  }
  return base.size() >= 4 && (SameLetters(base.substr(0, 3), "COM") || SameLetters(base.substr(0, 3), "LPT")) &&
         IsPortNumber(base.substr(3));
}

// The system drops a name's trailing dots and blanks, so a file written
// under "ab.des." or "ab.des " is "ab.des", another name than the one the
// user sees; a blank in front is easily typed, never seen, and trimmed off
// by some readers of the names. A dot first makes a hidden file on this
// host: no file list shows it.
bool HasHiddenEdge(std::string_view name) {
  return name.front() == ' ' || name.back() == ' ' || name.back() == '.' || name.front() == '.';
}

bool IsSafeName(std::string_view name, bool wildcardsAllowed) {
  if (name.empty() || name.size() > kMaxPathNameLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  if (HasHiddenEdge(name)) return false;
  for (char c : name) {
    if (IsRefusedCharacter(c) || (!wildcardsAllowed && IsWildcard(c))) return false;
  }
  return true;
}

}  // namespace

bool IsSafePathName(std::string_view name) { return IsSafeName(name, false) && !IsDeviceName(name); }

bool IsSafePathPattern(std::string_view pattern) { return IsSafeName(pattern, true) && !IsDeviceName(pattern); }

}  // namespace korv
