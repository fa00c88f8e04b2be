#include "platform/profile/profile.h"

#include <climits>
#include <set>

#include "platform/fs/whole_file_read.h"
#include "platform/profile/ini_text.h"
#include "platform/profile/profile_file.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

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

// Names that are one name to the profile functions, ordered so each is
// kept once whatever the number of them.
struct NoCaseLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

}  // namespace

ProfileFile::ProfileFile(const std::filesystem::path& file) : text_(ReadAll(file)), lines_(ini::ScanLines(text_)) {}

ProfileFile::ProfileFile(FromText, std::string text) : text_(std::move(text)), lines_(ini::ScanLines(text_)) {}

std::string ProfileFile::String(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  key = TrimBlanks(key, kSpacesAndTabs);
  section = TrimBlanks(section, kSpacesAndTabs);
  if (section.empty() || key.empty()) return std::string(defaultValue);
  const ini::Line* line = ini::FindKey(lines_, section, key);
  return line ? std::string(line->value) : std::string(defaultValue);
}

int ProfileFile::Int(std::string_view section, std::string_view key, int defaultValue) const {
  // Missing and empty values both give the default: there is no number to read.
  std::string value = String(section, key, "");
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

std::vector<std::string> ProfileFile::SectionNames() const {
  std::vector<std::string> names;
  // A repeated section is one section to every other call (the first one
  // wins), so it is listed once.
  std::set<std::string_view, NoCaseLess> seen;
  for (const ini::Line& line : lines_) {
    if (line.kind == ini::LineKind::Section && seen.insert(line.name).second) names.emplace_back(line.name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> ProfileFile::Section(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> pairs;
  section = TrimBlanks(section, kSpacesAndTabs);
  if (section.empty()) return pairs;
  long header = ini::FindSection(lines_, section);
  if (header < 0) return pairs;
  size_t end = ini::SectionEnd(lines_, static_cast<size_t>(header));
  std::set<std::string_view, NoCaseLess> seen;
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    if (lines_[i].kind == ini::LineKind::Key && seen.insert(lines_[i].name).second) {
      pairs.emplace_back(std::string(lines_[i].name), std::string(lines_[i].value));
    }
  }
  return pairs;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::filesystem::path& file) {
  // Nothing is read for a call that names no section or key.
  if (TrimBlanks(section, kSpacesAndTabs).empty() || TrimBlanks(key, kSpacesAndTabs).empty()) {
    return std::string(defaultValue);
  }
  return ProfileFile(file).String(section, key, defaultValue);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file) {
  return ProfileFile(file).Int(section, key, defaultValue);
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file) {
  return ProfileFile(file).SectionNames();
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::filesystem::path& file) {
  return ProfileFile(file).Section(section);
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (auto& pair : GetPrivateProfileSection(section, file)) names.push_back(std::move(pair.first));
  return names;
}

}  // namespace korv
