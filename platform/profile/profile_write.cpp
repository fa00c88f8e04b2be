#include "platform/profile/profile.h"

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/whole_file_read.h"
#include "platform/profile/ini_text.h"
#include "platform/profile/profile_file.h"
#include "platform/text/blanks.h"

#include <cerrno>
#include <cstring>

namespace korv {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Reads the current bytes. A missing file is an empty one; a file that is
// there but cannot be read is an error, so that a write never replaces
// settings it could not see.
bool ReadCurrent(const std::filesystem::path& file, std::string* text, bool* exists, std::string* error) {
  text->clear();
  *exists = false;
  const WholeFileRead read = ReadWholeFileToChange(file, *text);
  if (!read.opened && !read.notRegular && read.error == ENOENT) return true;
  *exists = true;
  if (!read) return Fail(error, ReadToChangeError(file, read));
  return true;
}

std::string KeyLine(std::string_view name, std::string_view value) {
  std::string line(name);
  line += '=';
  line += value;
  line += kLineEnd;
  return line;
}

// Removes every line of [from, to) that `drop` selects, keeping all other bytes.
template <typename Drop>
std::string RemoveLines(const std::string& text, const std::vector<ini::Line>& lines, size_t from, size_t to,
                        Drop drop) {
  std::string out;
  size_t copied = 0;
  for (size_t i = from; i < to; ++i) {
    if (!drop(lines[i])) continue;
    out.append(text, copied, lines[i].begin - copied);
    copied = lines[i].next;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

std::string DeleteSection(const std::string& text, std::string_view section) {
  std::vector<ini::Line> lines = ini::ScanLines(text);
  // Every section of that name goes, so no later duplicate shows through.
  // Comments after a section's last entry introduce what follows, so they
  // stay; the blank lines right after the entries go with the section.
  std::vector<bool> inside(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != ini::LineKind::Section || !ini::SameName(lines[i].name, section)) continue;
    size_t end = ini::SectionEnd(lines, i);
    size_t stop = i;
    for (size_t j = i + 1; j < end; ++j)
      if (lines[j].kind == ini::LineKind::Key || lines[j].kind == ini::LineKind::Other) stop = j;
    ++stop;
    while (stop < end && lines[stop].kind == ini::LineKind::Blank) ++stop;
    for (size_t j = i; j < stop; ++j) inside[j] = true;
  }
  const ini::Line* first = lines.data();
  return RemoveLines(text, lines, 0, lines.size(), [&](const ini::Line& l) { return inside[&l - first]; });
}

std::string DeleteKey(const std::string& text, std::string_view section, std::string_view key) {
  std::vector<ini::Line> lines = ini::ScanLines(text);
  long header = ini::FindSection(lines, section);
  if (header < 0) return text;
  size_t from = static_cast<size_t>(header) + 1;
  return RemoveLines(text, lines, from, ini::SectionEnd(lines, from - 1), [&](const ini::Line& l) {
    return l.kind == ini::LineKind::Key && ini::SameName(l.name, key);
  });
}

std::string SetKey(const std::string& text, std::string_view section, std::string_view key, std::string_view value) {
  std::vector<ini::Line> lines = ini::ScanLines(text);
  long header = ini::FindSection(lines, section);
  if (header < 0) {
    // A new section goes at the end of the file, after one empty line.
    std::string out = text;
    if (!lines.empty() && lines.back().next == lines.back().end) out += kLineEnd;
    if (!lines.empty() && lines.back().kind != ini::LineKind::Blank) out += kLineEnd;
    out += '[';
    out += section;
    out += ']';
    out += kLineEnd;
    out += KeyLine(key, value);
    return out;
  }
  size_t end = ini::SectionEnd(lines, static_cast<size_t>(header));
  size_t last = static_cast<size_t>(header);
  for (size_t i = last + 1; i < end; ++i) {
    if (lines[i].kind != ini::LineKind::Key) continue;
    if (ini::SameName(lines[i].name, key)) {
      // Replaced in place; the name keeps the file's spelling.
      std::string out = text.substr(0, lines[i].begin);
      out += KeyLine(lines[i].name, value);
      out.append(text, lines[i].next, std::string::npos);
      return out;
    }
    last = i;
  }
  // A new key follows the section's last key line (the header when it has
  // none), so blank lines and comments before the next section stay there.
  std::string out = text.substr(0, lines[last].next);
  if (lines[last].next == lines[last].end) out += kLineEnd;
  out += KeyLine(key, value);
  out.append(text, lines[last].next, std::string::npos);
  return out;
}

// Trims a section name as the writers take it; false (with *error) for
// one that would break the file.
bool CheckSection(std::string_view& section, std::string* error) {
  section = TrimBlanks(section, kSpacesAndTabs);
  if (section.empty()) return Fail(error, "no section name given");
  if (HasLineBreakOrNul(section) || section.find(']') != std::string_view::npos)
    return Fail(error, "section name holds a line break, NUL or ']'");
  return true;
}

bool CheckKey(std::string_view& key, std::string* error) {
  key = TrimBlanks(key, kSpacesAndTabs);
  if (key.empty()) return Fail(error, "no key name given");
  if (HasLineBreakOrNul(key) || key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
    return Fail(error, "key name holds a line break, NUL or '=', or starts with '[' or ';'");
  return true;
}

bool CheckValue(std::string_view value, std::string* error) {
  if (HasLineBreakOrNul(value)) return Fail(error, "value holds a line break or NUL");
  return true;
}

// The one read-modify-write of a settings file: under the file's lock the
// file is read as it is now, `update` makes the new text of it (none when
// it refuses, with *error set), and a text that changed replaces the file.
bool ReplaceUnderLock(const std::filesystem::path& file,
                      const std::function<std::optional<std::string>(const std::string& now)>& update,
                      std::string* error) {
  FileLock lock;
  if (lock.AcquireWithin(file, kSharedFileLockWaitMs, {}, error) != LockState::kAcquired) return false;
  std::string text;
  bool exists = false;
  if (!ReadCurrent(file, &text, &exists, error)) return false;
  const std::optional<std::string> updated = update(text);
  if (!updated) return false;
  // Deleting from a missing file creates nothing; an unchanged file is left alone.
  if (*updated == text) return true;
  return WriteFileAtomically(file, *updated, error).Confirmed();
}

// SetKey, unless the key already holds exactly `value`: its line keeps the
// file's spelling.
std::string SetKeyUnlessHeld(const std::string& text, std::string_view section, std::string_view key,
                             std::string_view value) {
  const std::vector<ini::Line> lines = ini::ScanLines(text);
  const ini::Line* held = ini::FindKey(lines, section, key);
  if (held && held->value == value) return text;
  return SetKey(text, section, key, value);
}

}  // namespace

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, const std::filesystem::path& file,
                               std::string* error) {
  if (!CheckSection(section, error)) return false;
  if (key && !CheckKey(*key, error)) return false;
  if (key && value && !CheckValue(*value, error)) return false;
  return ReplaceUnderLock(
      file,
      [&](const std::string& text) -> std::optional<std::string> {
        if (!key) return DeleteSection(text, section);
        if (!value) return DeleteKey(text, section, *key);
        return SetKey(text, section, *key, *value);
      },
      error);
}

bool UpdatePrivateProfile(const std::filesystem::path& file,
                          const std::function<std::vector<ProfileKeyValue>(const ProfileFile& now)>& choose,
                          std::string* error) {
  return ReplaceUnderLock(
      file,
      [&](const std::string& text) -> std::optional<std::string> {
        const std::vector<ProfileKeyValue> writes = choose(ProfileFile(ProfileFile::FromText{}, text));
        std::string updated = text;
        for (const ProfileKeyValue& write : writes) {
          std::string_view section = write.section, key = write.key;
          if (!CheckSection(section, error) || !CheckKey(key, error) || !CheckValue(write.value, error)) {
            return std::nullopt;
          }
          updated = SetKeyUnlessHeld(updated, section, key, write.value);
        }
        return updated;
      },
      error);
}

}  // namespace korv
