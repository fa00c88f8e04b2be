#include "nest/shell/nest_path.h"

#include "common/paths/data_paths.h"
#include "platform/fs/path_name.h"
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
    letter = LowerAnsiChar(GetCurrentDrive());
  }
  std::string full;
  if (rest.empty() || rest.front() != '\\') {
    // Relative to the current folder of the current drive.
    full = LowerAnsi(GetCurrentDirectory());
    if (full.size() >= 2 && full[1] == ':') full.erase(0, 2);
    if (full.empty() || full.back() != '\\') full += '\\';
    full += rest;
  } else {
    full = std::string(rest);
  }
  const std::string prodMark = "\\prod\\";
  const std::string nestMark = "\\nest\\";
  // The nest folder is the one after the production directory: the data
  // tree's root is itself often called \nest\.
  const std::size_t prod = full.find(prodMark);
  if (prod == std::string::npos) return 0;
  const std::size_t folderStart = prod + prodMark.size();
  const std::size_t nest = full.find(nestMark, folderStart);
  if (nest == std::string::npos) return 0;
  const std::string folder = full.substr(folderStart, nest - folderStart);
  const std::string file = full.substr(nest + nestMark.size());
  const char lowered = LowerAnsiChar(letter);
  if (lowered < 'a' || lowered > 'z') return 0;
  // A directory or name that is not one plain name of the data tree would
  // let the path leave it: such a command line is ignored.
  // The nest keeps both in fields of 50 characters.
  if (folder.size() > kMaxFileNameLength || file.size() > kMaxFileNameLength) return 0;
  if (!IsSafePathName(folder) || !IsSafePathName(file)) return 0;
  drive = std::string{lowered, ':'};
  directory = folder;
  name = file;
  return 1;
}

std::string NestCommandLineFile(std::string_view commandLine) {
  if (commandLine.empty() || commandLine.size() >= kNestCommandLineLimit) return {};
  std::string lowered = LowerAnsi(commandLine);
  if (lowered.find(".nst") == std::string::npos) return {};
  return lowered;
}

}  // namespace korv
