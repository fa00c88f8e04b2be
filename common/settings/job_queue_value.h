#pragma once
// The value under which a CAD program's post-processor queues the tape it
// wrote, the drilling and the cutting ones alike.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/runtime/job_line.h"
#include "platform/win/win_types.h"

namespace korv {

// The tape's path and ", 0"; then ", " and the stamp of the moment when the
// job queue file's [System] FileVersion is not 0. A file that is not there
// is created by the write at the current version (kNewJobQueueFileText), so
// its first job is stamped too.
std::string NewJobQueueValue(std::string_view tapePath, const std::filesystem::path& file);

// Whether the job whose value is `jobValue` names the tape at `tapePath`,
// however either spells it (platform/fs/named_file.h): a program number
// queued for it is the post's own, one queued for another tape asks.
bool JobNamesTape(std::string_view jobValue, std::string_view tapePath);

// The question a post asks before it writes a tape that queued jobs other
// than its own name, with the tape by its file name and each job by its
// number and queue: "P102.TAP is queued as job 11 for Plasma.\nReplace it
// and remove that job from its queue?". Yes removes them with the tape's
// old program, so no machine is served a program it did not ask for.
std::string TapeReplaceQuestion(std::string_view tapePath, const std::vector<QueuedJobName>& jobs);
// The question's box: Yes and No, No the default button, so a question
// answered with Enter removes no job.
inline constexpr unsigned kTapeReplaceQuestionStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

// What a post tells when WriteTapeWithJob writes nothing: the job queue
// file stayed locked (the file and the tape by their drive paths), its lock
// could not be taken (the file, why and the tape); and the line that ends
// the box of a job that could not be queued when the tape was not written.
inline constexpr const char* kQueueBusyText =
    "The job queue file %s is in use by another program.\nThe tape %s was not written.";
inline constexpr const char* kQueueLockFailedText =
    "The job queue file %s cannot be locked:\n%s\nThe tape %s was not written.";
inline constexpr const char* kTapeNotWrittenText = "\nThe tape %s was not written.";

// What a post tells, writing nothing, when the drive of its job queue file
// (`queueFile` as the settings name it) is not there: the file cannot be
// locked, and a job in it may name the tape. kQueueLockFailedText with the
// drive as the cause (DriveProblemText). Empty when no file is named or its
// drive is there.
std::string QueueDriveMissingText(std::string_view queueFile, std::string_view tapePath);

// Said on the status line when a post wrote its tape but no job of its
// machine's queue names it, so the machine's control cannot call it by its
// number: the post's own "Post processed ... to <tape>", then why.
inline constexpr const char* kTapeWithoutJobFormat = "%s; no job in the job queue names it: %s.";
inline constexpr const char* kNoJobQueueFileReason = "the site has no job queue file";
inline constexpr const char* kNoProgramIdReason = "it has no program ID";
inline constexpr const char* kJobNotQueuedReason = "its job could not be queued";

// The transaction log a post notes the jobs it removed in, as the job queue
// manager notes a delete: the host path of the site's log (its home drive
// and root, through the remote drive as the job queue file is reached),
// when this workstation's job queue settings (jobqueue32.ini, else
// jobqueue.ini, in the Windows directory) have transaction logging on;
// empty otherwise.
std::filesystem::path PostTransactionLogFile();

// A tape written with its job as one step under the job queue file's lock:
// the jobs naming the tape are looked for, the jobs the user agreed to
// replace removed, and the tape and the job written, while no other post
// can write the queue, so two posts of one tape name never both write it
// unasked and no job is left naming a tape of another program.
struct TapeWithJob {
  std::filesystem::path tapeFile;   // the host file of the tape
  std::string_view tapeBytes;
  std::string tapePath;             // the tape as jobs name it
  std::filesystem::path queueFile;  // the job queue file (empty: none)
  std::string queue;                // the post's queue
  std::string job;                  // the post's job name (program id)
  bool queueJob = false;            // whether the job is written
  // Where the jobs removed are noted (PostTransactionLogFile); empty: they
  // are not.
  std::filesystem::path transactionLog;
};

enum class TapeWithJobResult {
  kWritten,        // the tape and (when asked for) the job
  kDeclined,       // the question was answered No: nothing written
  kQueueBusy,      // the queue file stayed locked: nothing written
  kQueueLockFailed,  // the queue file's lock could not be taken: nothing written
  kTapeFailed,     // the tape could not be written: nothing written
  kJobFailed,      // the queue file could not be updated (see tapeWritten)
  // The tape and (when asked for) the job are in place, but the drive
  // reported an error after putting one of them there (`error` says what):
  // written, and so neither written again nor its number given back.
  kUnconfirmed,
};

struct TapeWithJobOutcome {
  TapeWithJobResult result = TapeWithJobResult::kTapeFailed;
  std::string error;  // what failed, or what the drive reported after a file was in place
  int cause = 0;      // errno of a tape that could not be written
  // Whether the tape is in place: after kJobFailed it is only when no job
  // was to be removed, since a job left naming it would be served it.
  bool tapeWritten = false;
  std::vector<QueuedJobName> removed;  // the jobs taken off their queues
};

// Writes the tape and its job. The tape's bytes go to a temporary file
// beside it and are flushed before the job queue file's lock is taken; under
// the lock the jobs naming the tape are looked for, the queue file is
// updated (written and flushed, with its folder) and the tape renamed into
// place; the tape's folder is flushed once the lock is let go, so the lock
// waits for no flush but the queue file's own. When jobs other than the
// post's own name the tape, `confirm` is asked the question
// (TapeReplaceQuestion) with the lock let go, and the jobs are looked for
// again under the lock: the tape is written only when every job found there
// is one the user agreed to replace, and asked again otherwise. true replaces the tape and removes those jobs in the same
// update as the post's own job, each noted in `transactionLog`.
// `whileWaiting` runs between tries at the lock.
// A file the drive reported an error for once it was in place (its close,
// its folder's flush) is written: the queue file's then counts as updated
// and the tape's as written, and what the drive reported is added to
// `error` (kUnconfirmed when nothing else failed).
TapeWithJobOutcome WriteTapeWithJob(const TapeWithJob& post, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void()>& whileWaiting = {});

// What a post tells after kUnconfirmed: what the drive reported, with the
// tape and the job queue file by the paths the user knows (`tapePath` and
// `queueFile` as the settings name them), and that both are in place.
std::string UnconfirmedTapeWithJobText(const TapeWithJobOutcome& outcome, const TapeWithJob& post,
                                       std::string_view queueFile);

}  // namespace korv
