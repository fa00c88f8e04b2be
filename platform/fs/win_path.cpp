#include "platform/fs/win_path.h"

#include "platform/fs/drive_map.h"
#include "platform/fs/windows_dir.h"

#include <cctype>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <vector>

#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace korv {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Characters no Windows file name may hold (':' is allowed only after the
// drive letter, which is taken off before names are checked).
bool IsBadNameChar(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' ||
         c == '?' || c == '*';
}

struct CurrentState {
  char drive = 'C';
  std::map<char, std::string> folders;  // drive -> "\A\B", host spelling; missing = root
};

CurrentState& Current() {
  static CurrentState state;
  return state;
}

bool Exists(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` named `name` in any case: the exact spelling when it
// exists, else the first match in byte order, else nothing.
std::optional<std::string> FindEntry(const std::filesystem::path& folder, const std::string& name) {
  if (Exists(folder / name)) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (SameFileName(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  ::closedir(dir);
  return best;
}

std::optional<std::filesystem::path> Fail(PathError* error, PathError why) {
  if (error) *error = why;
  return std::nullopt;
}

// Resolves `components` (already split, relative to `root`) to a host path.
// `start` holds components taken as already resolved (a current folder).
// `*existing` receives how many of the path's names, from the first, name
// an entry that is there.
std::optional<std::filesystem::path> Walk(const std::filesystem::path& root, const std::vector<std::string>& start,
                                          std::string_view rest, PathError* error, std::size_t* existing) {
  struct Step {
    std::string name;
    bool exists;
  };
  std::vector<Step> steps;
  for (const std::string& name : start) steps.push_back({name, true});
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string name(rest.substr(pos, end - pos));
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (steps.empty()) return Fail(error, PathError::OutsideRoot);
      steps.pop_back();
      continue;
    }
    // The system drops trailing blanks and dots from every name, so "A.CMP "
    // typed into a field is the file A.CMP.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty()) return Fail(error, PathError::Invalid);
    for (char c : name)
      if (IsBadNameChar(c)) return Fail(error, PathError::Invalid);
    bool parentExists = steps.empty() || steps.back().exists;
    std::optional<std::string> found;
    if (parentExists) {
      std::filesystem::path parent = root;
      for (const Step& s : steps) parent /= s.name;
      found = FindEntry(parent, name);
    }
    steps.push_back({found ? *found : name, found.has_value()});
  }
  std::filesystem::path host = root;
  for (const Step& s : steps) host /= s.name;
  *existing = 0;
  while (*existing < steps.size() && steps[*existing].exists) ++*existing;
  if (error) *error = PathError::None;
  return host;
}

// Walk for a path as a program wrote it. The host names its files in
// UTF-8; a path that is not UTF-8 was written in the Windows code page (a
// job line of a Windows PC, a name typed in a window, an older file), and
// when the host's names reach further read that way than as its bytes
// stand, it is read that way: c:\nest\user\prod\B\xFCgel finds the
// folder the host calls "B\xC3\xBCgel". A folder whose name is those very
// bytes is still found first.
std::optional<std::filesystem::path> WalkAsWritten(const std::filesystem::path& root,
                                                   const std::vector<std::string>& start, std::string_view rest,
                                                   PathError* error) {
  std::size_t existing = 0;
  std::optional<std::filesystem::path> host = Walk(root, start, rest, error, &existing);
  if (!host || IsValidUtf8(rest)) return host;
  std::size_t existingRead = 0;
  PathError readError = PathError::None;
  std::optional<std::filesystem::path> read = Walk(root, start, Cp1252ToUtf8(rest), &readError, &existingRead);
  if (!read || existingRead <= existing) return host;
  if (error) *error = readError;
  return read;
}

std::vector<std::string> SplitFolder(const std::string& folder) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < folder.size()) {
    size_t end = folder.find('\\', pos);
    if (end == std::string::npos) end = folder.size();
    if (end > pos) parts.push_back(folder.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// Splits a Windows path into its drive letter (the current drive when none
// is given) and whether it starts at the drive root.
bool SplitDrive(std::string_view winPath, char* drive, std::string_view* rest, PathError* error) {
  if (winPath.empty() || winPath.find('\0') != std::string_view::npos) {
    Fail(error, PathError::Invalid);
    return false;
  }
  if (winPath.size() >= 2 && IsSeparator(winPath[0]) && IsSeparator(winPath[1])) {
    Fail(error, PathError::Invalid);  // network paths name no drive of ours
    return false;
  }
  *drive = Current().drive;
  *rest = winPath;
  if (winPath.size() >= 2 && winPath[1] == ':') {
    char letter = UpperAnsiChar(winPath[0]);
    if (letter < 'A' || letter > 'Z') {
      Fail(error, PathError::Invalid);
      return false;
    }
    *drive = letter;
    rest->remove_prefix(2);
  }
  return true;
}

}  // namespace

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

bool SameFileName(std::string_view a, std::string_view b) { return EqualsAsciiNoCase(a, b); }

std::optional<std::filesystem::path> ResolveWinPath(std::string_view winPath, PathError* error) {
  char drive;
  std::string_view rest;
  if (!SplitDrive(winPath, &drive, &rest, error)) return std::nullopt;
  auto root = DriveRootFor(drive);
  if (!root) return Fail(error, PathError::NoSuchDrive);
  std::vector<std::string> start;
  if (rest.empty() || !IsSeparator(rest.front())) start = SplitFolder(Current().folders[drive]);
  return WalkAsWritten(*root, start, rest, error);
}

std::string DriveProblemText(std::string_view winPath) {
  char drive;
  std::string_view rest;
  if (!SplitDrive(winPath, &drive, &rest, nullptr)) return {};
  // The drive as the path spells it, so the message names what the user sees.
  const std::string name = HasDriveLetter(winPath) ? std::string(winPath.substr(0, 2)) : std::string(1, drive) + ":";
  const std::optional<std::filesystem::path> root = DriveRootFor(drive);
  if (!root) return "Drive " + name + " is not in the drive map " + (WindowsDirectory() / kDriveMapFileName).string() + ".";
  std::error_code ec;
  if (std::filesystem::is_directory(*root, ec)) return {};
  return "Drive " + name + " is mapped to " + root->string() + ", which is not there.";
}

std::string SaidAsWinPath(std::string text, const std::filesystem::path& host, std::string_view winPath) {
  const std::string hostText = host.string();
  if (hostText.empty()) return text;
  for (std::size_t at = text.find(hostText); at != std::string::npos; at = text.find(hostText, at + winPath.size())) {
    text.replace(at, hostText.size(), winPath);
  }
  return text;
}

std::optional<std::filesystem::path> ResolveUnder(const std::filesystem::path& hostFolder,
                                                  std::string_view relativeWinPath, PathError* error) {
  if (relativeWinPath.find('\0') != std::string_view::npos ||
      (!relativeWinPath.empty() && relativeWinPath.find(':') != std::string_view::npos))
    return Fail(error, PathError::Invalid);
  return WalkAsWritten(hostFolder, {}, relativeWinPath, error);
}

char GetCurrentDrive() { return Current().drive; }

bool SetCurrentDrive(char letter) {
  letter = UpperAnsiChar(letter);
  if (GetDriveType(letter) != DriveType::Fixed) return false;
  Current().drive = letter;
  return true;
}

std::string GetCurrentDirectory() {
  const CurrentState& state = Current();
  auto it = state.folders.find(state.drive);
  std::string folder = (it == state.folders.end() || it->second.empty()) ? "\\" : it->second;
  return std::string{state.drive, ':'} + folder;
}

bool SetCurrentDirectory(std::string_view winPath) {
  char drive;
  std::string_view rest;
  if (!SplitDrive(winPath, &drive, &rest, nullptr)) return false;
  auto root = DriveRootFor(drive);
  if (!root) return false;
  std::vector<std::string> start;
  if (rest.empty() || !IsSeparator(rest.front())) start = SplitFolder(Current().folders[drive]);
  auto host = WalkAsWritten(*root, start, rest, nullptr);
  std::error_code ec;
  if (!host || !std::filesystem::is_directory(*host, ec)) return false;
  // Keep the folder as the host spells it, relative to the drive root.
  std::string folder;
  for (const auto& part : host->lexically_relative(*root)) {
    if (part == ".") continue;
    folder += '\\';
    folder += part.string();
  }
  Current().drive = drive;
  Current().folders[drive] = folder;
  return true;
}

}  // namespace korv
