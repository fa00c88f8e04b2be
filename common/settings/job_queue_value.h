#pragma once
// The value under which a CAD program's post-processor queues the tape it
// wrote, the drilling and the cutting ones alike.
#include <filesystem>
#include <functional>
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

// The queues of the job queue text that hold a job whose tape is
// `tapePath`, as QueuesNamingTape finds them, leaving out only the job
// `ownJob` of `ownQueue` (the post's own earlier job, compared as stored
// keys without regard to case): a job of its own queue under another
// program number counts.
std::vector<std::string> QueuesNamingTapeForOtherJobs(std::string_view text, std::string_view tapePath,
                                                      std::string_view ownQueue, std::string_view ownJob);

// "<tape> is queued for <queue>. Replace it?": the question a post asks
// before it writes a tape that other queues name. The tape by its file name.
std::string TapeQueuedElsewhereQuestion(std::string_view tapePath, const std::vector<std::string>& queues);

// A tape written with its job as one step under the job queue file's lock:
// the jobs naming the tape are looked for, and the tape and the job written,
// while no other post can write the queue, so two posts of one tape name
// never both write it unasked.
struct TapeWithJob {
  std::filesystem::path tapeFile;   // the host file of the tape
  std::string_view tapeBytes;
  std::string tapePath;             // the tape as jobs name it
  std::filesystem::path queueFile;  // the job queue file (empty: none)
  std::string queue;                // the post's queue
  std::string job;                  // the post's job name (program id)
  bool queueJob = false;            // whether the job is written
};

enum class TapeWithJobResult {
  kWritten,      // the tape and (when asked for) the job
  kDeclined,     // the question was answered No: nothing written
  kQueueBusy,    // the queue file stayed locked: nothing written
  kQueueRefused, // the queue file's lock cannot be taken (error says why): nothing written
  kTapeFailed,   // the tape could not be written: nothing written
  kJobFailed,    // the tape was written, its job was not
};

struct TapeWithJobOutcome {
  TapeWithJobResult result = TapeWithJobResult::kTapeFailed;
  std::string error;  // what failed
  int cause = 0;      // errno of a tape that could not be written
};

// Writes the tape and its job under the job queue file's lock. When jobs
// other than the post's own name the tape, `confirm` is asked the question
// (TapeQueuedElsewhereQuestion) with the lock let go, and the jobs are
// looked for again under the lock: the tape is written only when every job
// found there is one the user agreed to replace, and asked again otherwise.
// true replaces the tape. `whileWaiting` runs between tries at the lock.
TapeWithJobOutcome WriteTapeWithJob(const TapeWithJob& post, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void()>& whileWaiting = {});

}  // namespace korv
