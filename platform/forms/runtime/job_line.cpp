/*
 * Builds and takes apart the text of job queue lines, and tests names and values before they are
 * stored. JobLineValue joins the fields without checking them, so a caller applies the IsStorable
 * tests itself.
 */
#include "platform/forms/runtime/job_line.h"

namespace korv {

namespace {

// The explicit length keeps the NUL in the set; without it the view would end before it.
constexpr std::string_view kLineBreaksAndNul("\r\n\0", 3);

bool Holds(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

// Without a comma, find gives npos and the whole value is the path.
std::string_view JobValueTapePath(std::string_view value) { return value.substr(0, value.find(',')); }

std::string QueuedJobsText(const std::vector<QueuedJobName>& jobs) {
  std::string text;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // Three jobs are joined as "a, b and c".
    if (i > 0) text += i + 1 == jobs.size() ? " and " : ", ";
    text += "job " + jobs[i].job + " for " + jobs[i].queue;
  }
  return text;
}

std::string JobLineValue(std::string_view tapePath, long transmissions, std::optional<std::string_view> stamp,
                         std::optional<std::string_view> libraryName) {
  std::string value(tapePath);
  // A negative count brings its own minus sign in place of the blank.
  value += transmissions < 0 ? "," : ", ";
  value += std::to_string(transmissions);
  if (!stamp) return value;
  value += ',';
  value += *stamp;
  if (libraryName) {
    value += ',';
    value += *libraryName;
  }
  return value;
}

bool IsStorableQueueName(std::string_view name) {
  return !name.empty() && !Holds(name, kLineBreaksAndNul) && !Holds(name, "[]=");
}

bool IsStorableJobName(std::string_view name) {
  if (name.empty() || Holds(name, kLineBreaksAndNul) || Holds(name, "=[]\xA0")) return false;
  // front() and back() need the test for an empty name above.
  const char first = name.front();
  return first != ';' && first != ' ' && first != '\t' && name.back() != ' ';
}

bool IsStorableJobField(std::string_view text) { return !Holds(text, kLineBreaksAndNul) && !Holds(text, ","); }

bool IsStorableJobValue(std::string_view value) {
  if (value.size() > kJobValueLimit || Holds(value, kLineBreaksAndNul)) return false;
  return value.empty() || (value.front() != ' ' && value.front() != '\'' && value.front() != '"' && value.back() != ' ');
}

}  // namespace korv
