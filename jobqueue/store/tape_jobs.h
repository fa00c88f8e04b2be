#pragma once
// The jobs of the job queue file that name one tape, in any queue and
// however their lines spell it (platform/fs/named_file.h): a tape that
// another job still names is not deleted with a job, nor replaced by the
// post box under it.
#include <string_view>
#include <vector>

#include "platform/forms/runtime/job_line.h"
#include "platform/fs/named_file.h"

namespace korv {

// The jobs of the file's whole text whose tape is `tape`, in the file's
// order. A line the job list takes for a comment is no job.
std::vector<QueuedJobName> JobsNamingTape(std::string_view text, std::string_view tapePath);

}  // namespace korv
