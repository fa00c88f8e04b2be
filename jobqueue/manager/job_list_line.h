#pragma once
// The lines of the manager's job list: a format in which JN, TN, TF and the
// stamp pairs YY MM DD hh mm ss are replaced, and the jobs of a queue read
// in one pass over the job queue file or key by key.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class JobQueueStore;

// The no-break space that brackets the job name in every list line.
inline constexpr char kJobNameMark = '\xA0';

// The display line of a job from its key and value.
std::string FormatJobListLine(std::string_view format, std::string_view jobName, std::string_view value);
// The job name between the first two no-break spaces of a list line.
std::string JobNameOfLine(std::string_view line);

// The list line of `line`: a key alone (its value read from the queue
// file) or a whole "key=value" line. `value` receives the value the line
// was made from; empty when it was not read (the format shows the job name
// alone).
std::string JobListLineOf(JobQueueStore& store, std::string_view format, std::string_view line, bool wholeLine,
                          std::string* value = nullptr);
// The list lines of the current queue: one pass over the file, or one
// look-up per key. `values` receives, by the job name in capitals, the
// value each line was made from, as JobListLineOf gives it.
std::vector<std::string> ReadQueueJobLines(JobQueueStore& store, std::string_view format, bool speedRead,
                                           std::map<std::string, std::string>* values = nullptr);

}  // namespace korv
