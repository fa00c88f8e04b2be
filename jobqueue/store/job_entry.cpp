#include "jobqueue/store/job_entry.h"

#include <algorithm>
#include <cctype>

#include "jobqueue/store/program_path.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/path_name.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "formshared/text_procedures.h"

namespace korv {
namespace {

bool IsStorable(std::string_view text) { return IsStorableJobField(text); }

}  // namespace

int16_t EntryTransmissions(const ParsedJobValue& parsed) {
  return static_cast<int16_t>(std::clamp(parsed.transmissions, -32768, 32767));
}

int16_t TransmissionsOf(const std::string& text) {
  std::string t = TrimApiBuffer(text);
  if (t.empty() || t.size() > 6) return 0;
  size_t start = t[0] == '-' || t[0] == '+' ? 1 : 0;
  if (start == t.size() || t.find_first_not_of("0123456789", start) != std::string::npos) return 0;
  long value = AtoiC(t);
  return value < -32768 || value > 32767 ? 0 : static_cast<int16_t>(value);
}

ParsedJobValue ParseJobValue(std::string_view value) {
  ParsedJobValue out;
  if (value.empty()) return out;
  out.drive = std::string(1, value[0]);
  size_t firstComma = value.find(',');
  std::string_view path = JobValueTapePath(value);
  // A tape of the tree's USER branch (a production or an AVL directory)
  // keeps its directory; any other path is a Free job's folder and file.
  const std::optional<DataTreeParts> parts = ParseDataTreePath(path);
  if (parts && parts->branch == TreeBranch::User && parts->folder == DataFolder::Tape) {
    out.directory = parts->directory;
    out.tapeFile = LowerAscii(parts->name);
  } else {
    out.dirType = kJobDirFree;
    size_t slash = path.rfind('\\');
    size_t nameStart;
    if (slash == std::string_view::npos || slash < 2) {
      out.directory = "\\";
      nameStart = path.size() >= 2 ? 2 : path.size();
    } else {
      out.directory = std::string(path.substr(2, slash - 2));
      if (out.directory.empty()) out.directory = "\\";
      nameStart = slash + 1;
    }
    out.tapeFile = LowerAscii(path.substr(nameStart));
  }
  if (firstComma == std::string_view::npos) return out;
  std::string_view rest = value.substr(firstComma + 1);
  size_t second = rest.find(',');
  out.transmissions = AtoiIntC(rest.substr(0, second));
  if (second == std::string_view::npos) return out;
  rest = rest.substr(second + 1);
  size_t third = rest.find(',');
  if (third == std::string_view::npos) {
    out.timeStamp = std::string(rest);
    return out;
  }
  out.dirType = kJobDirAvl;
  out.timeStamp = std::string(rest.substr(0, third));
  out.avlName = TrimApiBuffer(rest.substr(third + 1));
  return out;
}

std::string FormatJobValue(const JobEntry& entry, std::string_view rootDir) {
  if (entry.drive.empty() || !std::isalpha(static_cast<unsigned char>(entry.drive[0]))) return "";
  if (!IsSafePathName(entry.tapeFile) || !IsStorable(entry.tapeFile) || !IsStorable(entry.directory) || !IsStorable(entry.timeStamp) ||
      !IsStorable(entry.avlName) || !IsStorable(rootDir)) {
    return "";
  }
  std::string d(1, entry.drive[0]);
  std::string path;
  switch (entry.dirType) {
    case kJobDirNormal:
      path = ProductionTapePath(d + ":", rootDir, entry.directory, entry.tapeFile).value_or(std::string());
      break;
    case kJobDirAvl:
      path = AvlTapePath(d + ":", entry.directory, entry.tapeFile).value_or(std::string());
      break;
    case kJobDirFree:
      path = d + ":" + (entry.directory == "\\" ? std::string() : entry.directory) + "\\" + entry.tapeFile;
      break;
    default:
      return "";
  }
  if (path.empty()) return "";
  std::string value = JobLineValue(path, entry.transmissions, entry.timeStamp,
                                   entry.dirType == kJobDirAvl ? std::optional<std::string_view>(entry.avlName) : std::nullopt);
  return IsStorableJobValue(value) ? value : std::string();
}

}  // namespace korv
