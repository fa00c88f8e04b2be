/*
 * Walks the job queue file's text once, line by line, remembering the last bracketed section as
 * the queue name, and collects each job line whose value names the wanted tape.
 */
#include "jobqueue/store/tape_jobs.h"

#include "formshared/text_procedures.h"

namespace korv {

std::vector<QueuedJobName> JobsNamingTape(std::string_view text, std::string_view tapePath) {
  std::vector<QueuedJobName> jobs;
  NamedFileMatcher tape(tapePath);
  std::string section;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      // An unclosed header takes the rest of its line; in "[Burny]" the bracket is at 6, so 5
      // characters are copied.
      section = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      continue;
    }
    const std::size_t equals = line.find('=');
    const std::string trimmed = TrimApiBuffer(line);
    // Lines ahead of the first section belong to no queue.
    if (section.empty() || equals == std::string_view::npos || trimmed.empty() || trimmed.front() == ';') continue;
    const std::string_view value = line.substr(equals + 1);
    if (tape.Names(TrimApiBuffer(JobValueTapePath(value)))) {
      jobs.push_back({section, std::string(line.substr(0, equals))});
    }
  }
  return jobs;
}

}  // namespace korv
