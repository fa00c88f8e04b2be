#pragma once
// The value under which a CAD program's post-processor queues the tape it
// wrote, the drilling and the cutting ones alike.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// The tape's path and ", 0"; then ", " and the stamp of the moment when the
// job queue file's [System] FileVersion is not 0. A file that is not there
// is created by the write at the current version (kNewJobQueueFileText), so
// its first job is stamped too.
std::string NewJobQueueValue(std::string_view tapePath, const std::filesystem::path& file);

// The queues of the job queue file, other than `ownQueue`, that hold a job
// whose tape is `tapePath` (the job value's first field, compared without
// regard to case), each named once as the file spells it, in file order.
// A post that writes that tape anew would serve those queues' machines a
// tape made for another one. None when the file cannot be read.
std::vector<std::string> QueuesNamingTape(const std::filesystem::path& file, std::string_view tapePath,
                                          std::string_view ownQueue);

// "<tape> is queued for <queue>. Replace it?": the question a post asks
// before it writes a tape that other queues name. The tape by its file name.
std::string TapeQueuedElsewhereQuestion(std::string_view tapePath, const std::vector<std::string>& queues);

}  // namespace korv
