#include "common/settings/own_ini.h"

#include <cstring>
#include <system_error>
#include <vector>

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/whole_file_read.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {
namespace {

struct TextLine {
  std::string_view content;
  std::string_view ending;  // "\r\n", "\r", "\n" or "" for the last line
};

// Lines end with CR LF; a lone CR or LF also ends a line, so files written
// elsewhere are read sensibly and every byte can be copied back as it was.
std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back({text.substr(pos), {}});
      break;
    }
    size_t endingLength = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    lines.push_back({text.substr(pos, end - pos), text.substr(end, endingLength)});
    pos = end + endingLength;
  }
  return lines;
}

bool IsSectionHeader(std::string_view normalised) {
  return !normalised.empty() && normalised.front() == '[' && normalised.back() == ']';
}

std::string SectionHeader(std::string_view section) {
  return UpperAscii("[" + std::string(section) + "]");
}

std::string KeyPrefix(std::string_view key) { return UpperAscii(std::string(TrimBlanks(key)) + "="); }

void CopyCut(std::string_view text, char* output, int outputSize) {
  size_t n = std::min(text.size(), static_cast<size_t>(outputSize - 1));
  std::memcpy(output, text.data(), n);
  output[n] = '\0';
}

// Fills the key-name list: names ended by NUL, the list by a second NUL;
// a list that does not fit is cut and still ends with two NULs.
void AppendName(std::string_view name, char* output, int outputSize, size_t& used, bool& full) {
  const size_t size = static_cast<size_t>(outputSize);
  if (full || name.empty()) return;
  if (size < 2) {
    full = true;
    return;
  }
  size_t room = size - 2 - used;  // keep two bytes for the terminators
  size_t n = std::min(name.size(), room);
  std::memcpy(output + used, name.data(), n);
  used += n;
  output[used] = '\0';
  output[used + 1] = '\0';
  if (n < name.size()) {
    full = true;
    return;
  }
  used += 1;
  if (used + 2 > size) full = true;
}

}  // namespace

std::string NormaliseIniLine(std::string_view line) {
  line = TrimBlanks(line);
  size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0 || eq + 1 == line.size()) return std::string(line);
  std::string_view name = TrimTrailingBlanks(line.substr(0, eq));
  std::string_view value = TrimLeadingBlanks(line.substr(eq + 1));
  if (value.size() > 1 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::string out(name);
  out += '=';
  out += value;
  return out;
}

bool IsSafeIniText(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

int ReadIniValueFromText(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view defaultValue, char* output, int outputSize) {
  if (outputSize < 1) return 0;
  if (section.empty()) {
    CopyCut(defaultValue, output, outputSize);
    return static_cast<int>(std::strlen(output));
  }
  const std::string header = SectionHeader(section);
  const std::string prefix = KeyPrefix(key);
  const bool listNames = TrimBlanks(key).empty();
  // The line buffer is the caller's size plus 255: text past it is not seen.
  const size_t lineLimit = static_cast<size_t>(outputSize) + 254;
  output[0] = '\0';
  if (outputSize > 1) output[1] = '\0';
  size_t used = 0;
  bool full = false;
  bool inSection = false;
  for (const TextLine& raw : SplitLines(text)) {
    std::string line = NormaliseIniLine(raw.content.substr(0, std::min(raw.content.size(), lineLimit)));
    std::string upper = UpperAscii(line);
    if (!inSection) {
      inSection = upper == header;
      continue;
    }
    if (upper.empty()) continue;
    if (IsSectionHeader(upper)) break;
    if (!listNames) {
      if (upper.compare(0, prefix.size(), prefix) == 0) {
        CopyCut(std::string_view(line).substr(prefix.size()), output, outputSize);
        break;
      }
    } else {
      size_t eq = line.find('=');
      if (eq != std::string::npos) AppendName(std::string_view(line).substr(0, eq), output, outputSize, used, full);
    }
  }
  if (output[0] == '\0') {
    CopyCut(defaultValue, output, outputSize);
    if (listNames && outputSize > 1 && std::strlen(output) + 1 < static_cast<size_t>(outputSize)) {
      output[std::strlen(output) + 1] = '\0';
    }
  }
  return static_cast<int>(std::strlen(output));
}

std::vector<IniKeyLine> ReadIniKeyLines(std::string_view text) {
  std::vector<IniKeyLine> keys;
  std::string section;
  bool inSection = false;
  for (const TextLine& raw : SplitLines(text)) {
    const std::string line = NormaliseIniLine(raw.content);
    if (IsSectionHeader(line)) {
      section = line.substr(1, line.size() - 2);
      inSection = true;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos || eq == 0) continue;
    keys.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
  }
  return keys;
}

std::string_view StoredIniKey(std::string_view key) { return TrimBlanks(key); }

std::string FormatIniKeyLine(std::string_view key, std::string_view value) {
  std::string line(StoredIniKey(key));
  if (line.empty() || line.back() != '=') line += '=';
  line += value;
  return line;
}

std::string RewriteIniText(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  const std::string header = SectionHeader(section);
  const std::string prefix = KeyPrefix(key);
  const bool clearSection = TrimBlanks(key).empty();
  const std::string keyLine = FormatIniKeyLine(key, value) + "\r\n";
  std::string out;
  out.reserve(text.size() + keyLine.size() + section.size() + 8);
  enum class State { Before, Inside, Done } state = State::Before;
  bool written = false;
  std::vector<TextLine> lines = SplitLines(text);
  for (const TextLine& line : lines) {
    if (state != State::Done) {
      std::string upper = UpperAscii(NormaliseIniLine(line.content));
      if (state == State::Before) {
        if (upper == header) state = State::Inside;
      } else if (IsSectionHeader(upper)) {
        if (!clearSection) {
          out += keyLine;
          written = true;
        }
        state = State::Done;
      } else if (clearSection) {
        continue;  // the section's lines are left out
      } else if (upper.compare(0, prefix.size(), prefix) == 0) {
        out += keyLine;
        written = true;
        state = State::Done;
        continue;
      }
    }
    out += line.content;
    out += line.ending;
  }
  if (!written && !clearSection) {
    if (!lines.empty() && lines.back().ending.empty()) out += "\r\n";
    if (state == State::Before) {
      if (!out.empty()) out += "\r\n";  // a blank line before the new section
      out += "[";
      out += section;
      out += "]\r\n";
    }
    out += keyLine;
  }
  return out;
}

std::string RemoveIniKeyText(std::string_view text, std::string_view section, std::string_view key) {
  const std::string header = SectionHeader(section);
  const std::string prefix = KeyPrefix(key);
  std::string out;
  out.reserve(text.size());
  bool inSection = false;
  for (const TextLine& line : SplitLines(text)) {
    const std::string upper = UpperAscii(NormaliseIniLine(line.content));
    if (IsSectionHeader(upper)) {
      inSection = upper == header;
    } else if (inSection && !TrimBlanks(key).empty() && upper.compare(0, prefix.size(), prefix) == 0) {
      continue;
    }
    out += line.content;
    out += line.ending;
  }
  return out;
}

int ReadIniValue(std::string_view section, std::string_view key, std::string_view defaultValue, char* output,
                 int outputSize, const std::filesystem::path& file) {
  if (outputSize < 1) return 0;
  std::string text;
  if (!section.empty()) {
    if (!ReadWholeFile(file, text)) section = {};  // unreadable: the default, as for a missing section
  }
  return ReadIniValueFromText(text, section, key, defaultValue, output, outputSize);
}

namespace {

// A write that names no section or file, or whose texts would add lines.
bool RefusedWrite(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path& file, std::string* error) {
  if (section.empty() || file.empty()) {
    if (error) *error = "no section or no file named";
    return true;
  }
  if (!IsSafeIniText(section) || !IsSafeIniText(key) || !IsSafeIniText(value)) {
    if (error) *error = "line breaks or NUL in a section, key or value";
    return true;
  }
  return false;
}

}  // namespace

int WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path& file, std::string* error, std::string_view newFileText) {
  if (RefusedWrite(section, key, value, file, error)) return 0;
  FileLock lock;
  if (lock.AcquireWithin(file, kSharedFileLockWaitMs, {}, error) != LockState::kAcquired) return 0;
  return WriteIniValueHoldingLock(section, key, value, file, error, newFileText);
}

int WriteIniValueHoldingLock(std::string_view section, std::string_view key, std::string_view value,
                             const std::filesystem::path& file, std::string* error, std::string_view newFileText) {
  if (RefusedWrite(section, key, value, file, error)) return 0;
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  std::string newText;
  if (status.type() == std::filesystem::file_type::not_found) {
    if (TrimBlanks(key).empty()) return 1;  // nothing to clear in a file that is not there
    newText = newFileText.empty() ? "[" + std::string(section) + "]\r\n" + FormatIniKeyLine(key, value) + "\r\n"
                                  : RewriteIniText(newFileText, section, key, value);
  } else {
    std::string bytes;
    if (const WholeFileRead read = ReadWholeFileToChange(file, bytes); !read) {
      if (error) *error = ReadToChangeError(file, read);
      return 0;
    }
    newText = RewriteIniText(bytes, section, key, value);
  }
  return WriteFileAtomically(file, newText, error) ? 1 : 0;
}

}  // namespace korv
