#pragma once
// Brings a job queue file of version 0 (job values without a time stamp)
// to version 1, and the start-up check of the file's version.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class FrmJobQueue;
struct JobQueueApp;

// What the conversion reports while it runs: a queue (job empty) or a job.
using ConversionProgress = std::function<void(const std::string& queue, const std::string& job)>;

// The version-1 text of a version-0 file: the sections of `queues` only,
// every job line with `stamp` inserted as its third field; lines end CR LF.
std::string ConvertVersion0Text(std::string_view input, const std::vector<std::string>& queues,
                                const std::string& stamp, const ConversionProgress& progress);

// Rewrites the file under its lock through a temporary file beside it, the
// converted text with [System] FileVersion=1 at its end, in one replacement;
// a missing file converts as an empty one, and a file that is no longer
// version 0 is left as it is. False when it could not be written (the
// original stays whole); *why then says why the file's lock was refused,
// when it was.
bool ConvertVersion0File(const std::string& jobQueueFile, const std::vector<std::string>& queues,
                         const std::string& stamp, const ConversionProgress& progress, std::string* why = nullptr);

// The start-up check: converts an older file, refuses a newer or unknown
// version, and waits while the DNC server runs. False: the program ends.
bool ConvertJobQueueFile(JobQueueApp& app, FrmJobQueue& main, float requiredVersion);

}  // namespace korv
