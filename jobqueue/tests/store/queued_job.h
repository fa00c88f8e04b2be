#pragma once
// The job queue manager's view of a job another program queued, for the
// tests of the programs that add jobs.
#include <optional>
#include <string>

#include "jobqueue/store/job_queue_store.h"

namespace korv::testing {

// The job's tape and time stamp as the manager reads them from the queue
// file c:\nest\system\jobqueue.dat; none unless the job and the job `kept`
// beside it both read.
inline std::optional<std::string> QueuedJobView(const std::string& queue, const std::string& job,
                                                const std::string& kept) {
  JobQueueConfig config;
  config.homeDrive = "c:";
  config.rootDir = "\\nest";
  config.jobQueueFile = "c:\\nest\\system\\jobqueue.dat";
  JobQueueStore store(config);
  store.currentQueue = queue;
  JobEntry keptEntry, entry;
  keptEntry.jobName = kept;
  entry.jobName = job;
  if (!ReadJobEntry(store, keptEntry) || !ReadJobEntry(store, entry)) return std::nullopt;
  return entry.directory + "\\" + entry.tapeFile + " at" + entry.timeStamp;
}

}  // namespace korv::testing
