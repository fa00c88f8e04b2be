/*
 * Apart from TakeInputLine and StripLineFeeds, which change the caller's strings in place, these
 * helpers return a new string and leave their arguments alone.
 */
#include "dnc/core/dnc_text.h"

#include "platform/text/c_locale.h"

namespace korv {

bool TakeInputLine(std::string& line, std::string& input) {
  size_t cr = input.find('\r');
  if (cr == std::string::npos) {
    line.clear();
    return false;
  }
  // Only an LF before the CR goes: "AB\r\nCD\r" gives "AB", then "\nCD".
  size_t end = cr > 0 && input[cr - 1] == '\n' ? cr - 1 : cr;
  line = input.substr(0, end);
  input.erase(0, cr + 1);
  return true;
}

std::string PadLeft(std::string_view text, int width, char pad) {
  // A negative width would become a huge size_t below.
  if (width <= 0) return {};
  std::string padded(static_cast<size_t>(width), pad);
  padded.append(text);
  // Longer text loses its front: "123" at width 2 gives "23".
  return padded.substr(padded.size() - static_cast<size_t>(width));
}

void StripLineFeeds(std::string& text) { std::erase(text, '\n'); }

std::string NumberText(long value) { return value < 0 ? FormatC("%ld", value) : FormatC(" %ld", value); }

std::string ZeroPadded(long value, int digits) { return FormatC("%0*ld", digits, value); }

std::string EscapeControlChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 128 up would otherwise compare below 32 and be escaped.
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 32 && b != 127) {
      out.push_back(c);
    } else {
      out += FormatC("<%02X>", b);
    }
  }
  return out;
}

std::string PadRight(const std::string& text, size_t width) {
  std::string out = text.substr(0, std::min(text.size(), width));
  out.resize(width, ' ');
  return out;
}

}  // namespace korv
