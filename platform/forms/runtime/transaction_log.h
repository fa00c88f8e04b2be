#pragma once
// The lines the job queue's writers append to the transaction log they share
// with the DNC server: "yyyy-mm-dd hh:mm:ss (TAG) text", the date left blank
// while it is the same as on the writer's previous line; the time is the
// process's clock (platform/clock).
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

// The tag of the lines of a job queue change: the job queue manager's, and
// a post's that removes jobs.
inline constexpr std::string_view kJobQueueLogTag = "JQM";

// Appends the line of `message` to the log at host path `log` in one write
// under the appenders' lock, so lines of several programs never interleave
// inside a line and a line the drive cuts short is taken back. `lastDate`
// (when given) is the date of the writer's previous line: a line of the same
// date leaves it blank, and it is updated once the line is written. False
// when the line could not be written.
bool AppendTransactionLogLine(const std::filesystem::path& log, std::string_view tag, std::string_view message,
                              std::string* lastDate = nullptr);

// "Delete Queue: <queue> Job: <job>": the text of a job taken off a queue.
std::string JobDeletedLogText(std::string_view queue, std::string_view job);

}  // namespace korv
