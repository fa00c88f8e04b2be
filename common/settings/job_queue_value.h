#pragma once
// The value under which a CAD program's post-processor queues the tape it
// wrote, the drilling and the cutting ones alike.
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

// The tape's path and ", 0"; then ", " and the stamp of the moment when the
// job queue file's [System] FileVersion is not 0. A file that is not there
// is created by the write at the current version (kNewJobQueueFileText), so
// its first job is stamped too.
std::string NewJobQueueValue(std::string_view tapePath, const std::filesystem::path& file);

}  // namespace korv
