/*
 * Turns the jobs of a queue into display lines and gets the job name back out of such a line.
 * ReadQueueJobLines collects the jobs of the current queue, JobListLineOf finds the key and value
 * of each, and FormatJobListLine puts them into the user's format. The name stands between two
 * marks, so JobNameOfLine can recover it whatever the format puts around it. The value behind a
 * line is handed back too, so that a caller can later tell whether the job has changed.
 */
#include "jobqueue/manager/job_list_line.h"

#include <cstdio>

#include "formshared/text_procedures.h"
#include "jobqueue/store/job_entry.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/whole_file_read.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

// Replaces the first occurrence only, so a code written twice in the format keeps its second copy
// as plain text.
void ReplaceFirst(std::string& text, std::string_view code, std::string_view by) {
  size_t at = text.find(code);
  if (at != std::string::npos) text.replace(at, code.size(), by);
}

}  // namespace

// The stamp and TF codes are replaced before the name goes in, so a name holding MM or TF is not
// taken for one of them. With the stamp 240315093000, YY becomes 24, MM 03 and hh 09; a stamp too
// short for a pair leaves that code empty. TN becomes what follows the last backslash before the
// first comma: D:\NEST\F12.TAP,... gives F12.TAP.
std::string FormatJobListLine(std::string_view format, std::string_view jobName, std::string_view value) {
  std::string line(format);
  const std::string mark(1, kJobNameMark);
  if (format == "JN") return mark + std::string(jobName) + mark;
  ParsedJobValue parsed = ParseJobValue(value);
  std::string stamp = TrimApiBuffer(parsed.timeStamp);
  static constexpr std::string_view kPairs[] = {"YY", "MM", "DD", "hh", "mm", "ss"};
  for (size_t i = 0; i < 6; ++i) {
    std::string part = stamp.size() > i * 2 ? stamp.substr(i * 2, 2) : std::string();
    ReplaceFirst(line, kPairs[i], part);
  }
  ReplaceFirst(line, "TF", parsed.transmissions != 0 ? "T" : "N");
  ReplaceFirst(line, "JN", mark + std::string(jobName) + mark);
  std::string_view head = value.substr(0, value.find(','));
  size_t slash = head.rfind('\\');
  ReplaceFirst(line, "TN", slash == std::string_view::npos ? head : head.substr(slash + 1));
  return line;
}

std::string JobNameOfLine(std::string_view line) {
  size_t first = line.find(kJobNameMark);
  if (first == std::string_view::npos) return {};
  size_t second = line.find(kJobNameMark, first + 1);
  if (second == std::string_view::npos) return {};
  return std::string(line.substr(first + 1, second - first - 1));
}

std::string JobListLineOf(JobQueueStore& store, std::string_view format, std::string_view line, bool wholeLine,
                          std::string* shown) {
  std::string key, value;
  if (wholeLine) {
    size_t eq = line.find('=');
    key = std::string(line.substr(0, eq));
    if (eq != std::string_view::npos) value = std::string(line.substr(eq + 1));
  } else {
    key = std::string(line);
    // A format of JN alone needs no value, which saves one file look-up per job; the value handed
    // back is then empty, meaning not read.
    if (format != "JN") {
      store.ini().LGPPIni(store.currentQueue, key, "", value, 256, store.jobQueueFile());
      value = TrimApiBuffer(value);
    }
  }
  if (shown != nullptr) *shown = value;
  return FormatJobListLine(format, key, value);
}

std::vector<std::string> ReadQueueJobLines(JobQueueStore& store, std::string_view format, bool speedRead,
                                           std::map<std::string, std::string>* values) {
  std::vector<std::string> lines;
  auto add = [&](std::string_view line, bool wholeLine) {
    std::string value;
    lines.push_back(JobListLineOf(store, format, line, wholeLine, &value));
    if (values != nullptr) (*values)[UpperAscii(JobNameOfLine(lines.back()))] = value;
  };
  if (!speedRead) {
    std::string keys;
    store.ini().LGPPIni(store.currentQueue, "", "", keys, 32000, store.jobQueueFile());
    size_t pos = 0;
    // The keys come as one buffer with a NUL after each, and an empty key ends the list.
    while (pos < keys.size() && keys[pos] != '\0') {
      size_t end = keys.find('\0', pos);
      if (end == std::string::npos) end = keys.size();
      add(std::string_view(keys).substr(pos, end - pos), false);
      pos = end + 1;
    }
    return lines;
  }
  auto path = ResolveProgramPath(store.jobQueueFile());
  if (!path) return lines;
  // A file that cannot be read whole lists nothing, as one that does not
  // open: never the part of a queue read before the failure.
  std::string bytes;
  if (!ReadWholeFile(*path, bytes)) return lines;
  const std::string header = "[" + UpperAscii(store.currentQueue) + "]";
  bool inSection = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t lf = bytes.find('\n', pos);
    const size_t end = lf == std::string::npos ? bytes.size() : lf;
    std::string line = bytes.substr(pos, end - pos);
    pos = lf == std::string::npos ? bytes.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines are skipped up to the section header, which is compared without regard to case; the
    // next line starting with a bracket ends the section. Blank lines and those starting with a
    // semicolon are no jobs.
    if (!inSection) {
      inSection = EqualsAsciiNoCase(line, header);
      continue;
    }
    if (!line.empty() && line[0] == '[') break;
    std::string trimmed = TrimApiBuffer(line);
    if (!trimmed.empty() && trimmed[0] != ';') add(trimmed, true);
  }
  return lines;
}

}  // namespace korv
