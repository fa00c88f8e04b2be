#include "platform/profile/profile.h"

#include "platform/fs/whole_file_read.h"
#include "platform/profile/ini_text.h"
#include "platform/text/blanks.h"

#include <climits>

namespace korv {
namespace {

// The whole file as bytes; empty when it is missing or cannot be read
// whole, which the profile functions treat alike (every lookup gives its
// default), never a part of it.
std::string ReadAll(const std::filesystem::path& file) {
  std::string bytes;
  ReadWholeFile(file, bytes);
  return bytes;
}

// The first key line named `key` in the first section named `section`.
const ini::Line* FindKey(const std::vector<ini::Line>& lines, std::string_view section, std::string_view key) {
  long header = ini::FindSection(lines, section);
  if (header < 0) return nullptr;
  size_t end = ini::SectionEnd(lines, static_cast<size_t>(header));
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
    if (lines[i].kind == ini::LineKind::Key && ini::SameName(lines[i].name, key)) return &lines[i];
  return nullptr;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::filesystem::path& file) {
  key = TrimBlanks(key, kSpacesAndTabs);
  section = TrimBlanks(section, kSpacesAndTabs);
  if (section.empty() || key.empty()) return std::string(defaultValue);
  std::string text = ReadAll(file);
  std::vector<ini::Line> lines = ini::ScanLines(text);
  const ini::Line* line = FindKey(lines, section, key);
  return line ? std::string(line->value) : std::string(defaultValue);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file) {
  // Missing and empty values both give the default: there is no number to read.
  std::string value = GetPrivateProfileString(section, key, "", file);
  if (value.empty()) return defaultValue;
  size_t i = 0;
  bool negative = false;
  if (value[i] == '-' || value[i] == '+') negative = value[i++] == '-';
  long long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = number * 10 + (value[i] - '0');
    if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) number = -number;
  if (number > INT_MAX) number = INT_MAX;
  return static_cast<int>(number);
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file) {
  std::string text = ReadAll(file);
  std::vector<std::string> names;
  for (const ini::Line& line : ini::ScanLines(text)) {
    if (line.kind != ini::LineKind::Section) continue;
    // A repeated section is one section to every other call (the first one
    // wins), so it is listed once.
    bool seen = false;
    for (const std::string& name : names) seen = seen || ini::SameName(name, line.name);
    if (!seen) names.emplace_back(line.name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::filesystem::path& file) {
  std::vector<std::pair<std::string, std::string>> pairs;
  section = TrimBlanks(section, kSpacesAndTabs);
  if (section.empty()) return pairs;
  std::string text = ReadAll(file);
  std::vector<ini::Line> lines = ini::ScanLines(text);
  long header = ini::FindSection(lines, section);
  if (header < 0) return pairs;
  size_t end = ini::SectionEnd(lines, static_cast<size_t>(header));
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    if (lines[i].kind != ini::LineKind::Key) continue;
    bool seen = false;
    for (const auto& pair : pairs) seen = seen || ini::SameName(pair.first, lines[i].name);
    if (!seen) pairs.emplace_back(std::string(lines[i].name), std::string(lines[i].value));
  }
  return pairs;
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (auto& pair : GetPrivateProfileSection(section, file)) names.push_back(std::move(pair.first));
  return names;
}

}  // namespace korv
