#include "nest/shell/nest_path.h"

#include "common/paths/data_paths.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"

namespace korv {

int SplitNestPath(std::string_view path, std::string& drive, std::string& directory, std::string& name) {
  char letter = 0;
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    letter = path[0];
    rest.remove_prefix(2);
  } else {
    letter = LowerAsciiChar(GetCurrentDrive());
  }
  std::string full;
  if (rest.empty() || rest.front() != '\\') {
    // Relative to the current folder of the current drive.
    full = LowerAscii(GetCurrentDirectory());
    if (full.size() >= 2 && full[1] == ':') full.erase(0, 2);
    if (full.empty() || full.back() != '\\') full += '\\';
    full += rest;
  } else {
    full = std::string(rest);
  }
  // The nest's folder is read from the path's end: the data tree's root is
  // itself often called \nest\.
  const std::optional<DataTreeParts> parts = ParseDataTreePath(std::string{LowerAsciiChar(letter), ':'} + full);
  if (!parts || parts->area != TreeArea::Production || parts->folder != DataFolder::Nest) return 0;
  // The nest keeps both in fields of 50 characters.
  if (parts->directory.size() > kMaxFileNameLength || parts->name.size() > kMaxFileNameLength) return 0;
  drive = parts->drive;
  directory = parts->directory;
  name = parts->name;
  return 1;
}

std::string NestCommandLineFile(std::string_view commandLine) {
  if (commandLine.empty() || commandLine.size() >= kNestCommandLineLimit) return {};
  std::string lowered = LowerAscii(commandLine);
  if (lowered.find(".nst") == std::string::npos) return {};
  return lowered;
}

}  // namespace korv
