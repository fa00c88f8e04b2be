#pragma once
// The job queue manager's program-wide state for its queue store: the
// configuration it reads at start-up, the current queue and job, and the
// reader and writer of the job queue file. The windows read and change it;
// everything here is plain logic.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jobqueue/store/job_entry.h"
#include "jobqueue/store/large_ini.h"
#include "jobqueue/store/queue_log.h"
#include "jobqueue/store/tape_jobs.h"
#include "tapedir/avl_tape_names.h"

namespace korv {

class MessageSink;

struct JobQueueConfig {
  std::string homeDrive = "c:";       // NestHomeDrive
  std::string rootDir = "\\vendrake";  // NestRootDir
  std::string jobQueueFile;           // JobQueueFile; empty: home drive + root + "\system\jobqueue.dat"
  int transactionLogging = 0;         // TransactionLogging of jobqueue.ini; -1 logs
  bool avlBeeps = false;              // AVLBeeps
  std::string defaultDrive = "c:";    // DefaultDrive
  std::string windowTitle;            // caption of the manager's message boxes
  // The program's own transaction log writer for the ini module's error
  // lines; none: the manager's "(JQM)" lines.
  std::function<void(int port, const std::string& text)> logLine;
};

// The current job, saved to the settings when the manager closes.
struct CurrentJob {
  std::string jobName, drive, directory, file, avlName;
  int16_t dirType = kJobDirNormal;
};

class JobQueueStore {
 public:
  explicit JobQueueStore(JobQueueConfig config);
  // The log writer of the ini module refers to this object.
  JobQueueStore(const JobQueueStore&) = delete;
  JobQueueStore& operator=(const JobQueueStore&) = delete;

  const JobQueueConfig& config() const { return config_; }
  // The job queue file as the programs name it.
  const std::string& jobQueueFile() const { return jobQueueFile_; }
  std::string CounterFile() const;  // home drive + root + "\SYSTEM\VODOZED.INI"

  LargeIni& ini() { return ini_; }
  QueueLog& log() { return log_; }

  std::string currentQueue;
  int16_t currentDirType = kJobDirNormal;
  CurrentJob currentJob;
  bool autoAssign = false;  // the editor's Auto Assign proposed the job name

  // Message boxes and beeps of the manager's windows; none: not shown.
  MessageSink* messages = nullptr;
  // Binds GetAvlTapeNames from the tape directory library at first use;
  // null when the library or its export is missing.
  std::function<GetAvlTapeNamesFn()> bindAvlTapeNames;

 private:
  JobQueueConfig config_;
  std::string jobQueueFile_;
  QueueLog log_;
  LargeIni ini_;
};

// Reads the job named by entry.jobName in the current queue into the
// entry and sets the current directory type. False, with the entry
// unchanged, when the job is not found (or its value is longer than 256).
bool ReadJobEntry(JobQueueStore& store, JobEntry& entry);

enum class WriteJobResult { Written, Refused, Failed, Changed };
// Adds or replaces the job in entry.queueName and makes it the current job.
// With `replacing` naming another job, that job's line goes in the same
// update of the file, so a renamed job is found under one of its names
// whatever happens. Refused (nothing written) when the queue, job name,
// drive, directory or tape file is empty or cannot be stored; Failed when
// the file (or the program id counter that Auto Assign moves on) could not
// be updated: the file and the current job are then as they were, and
// *why names the file and the cause. Written when the files are written,
// even when the drive reported an error after putting one in place: *why
// then says so (UnconfirmedWriteText), to be told. The log line that says the job was
// added or updated follows the update, so a log never tells of a job that
// did not reach the file.
// With `step`, the step goes inside the file's lock (a new job's line only,
// not a rename); the step declining the write gives Changed.
WriteJobResult WriteJobEntry(JobQueueStore& store, JobEntry& entry, std::string_view replacing = {},
                             std::string* why = nullptr, const LargeIni::LockedStep* step = nullptr);

// The job a user's answer was about: the job holding a name as the job
// queue file held it when the user was asked (`shown`, empty when no job
// held the name), and, once a write found it otherwise (`changed`), as the
// file then held it (`now`, empty when gone).
struct AskedJob {
  std::string shown;
  bool changed = false;
  std::string now;
};

// Whether the job the file holds (`now`, empty when none) is still the one
// the user was asked about: none then and none now, or there and naming
// the same tape however spelt.
bool StillAsAsked(std::string_view shown, std::string_view now);

// Adds the job entered in the entry editor, as the user decided on it:
// under the file's lock, only while the job of its name is still as
// `asked.shown` (a free name still free, the job the user agreed to
// overwrite still naming its tape). Otherwise nothing is written (Changed)
// and `asked` says how the job now is. Results as WriteJobEntry's.
WriteJobResult WriteAddedJobEntry(JobQueueStore& store, JobEntry& entry, AskedJob& asked, std::string* why = nullptr);

// Writes back a job edited in the entry editor. `opened` is the job as the
// editor was filled with it (its count and stamp as the file held them
// then), `edited` as the user left it, `previousName` the job's name in the
// file. Under one lock the job is read again and written from what the file
// holds at that moment, with only what the user changed taken from the
// editor: the job's place (drive, directory type, directory, tape) as one,
// and the count. A count another program wrote meanwhile (the DNC server
// sending the tape) is kept. The job, renamed or not, is stamped
// `edited.timeStamp`, the time of the edit.
// `shownValue` is the job's value as the editor was filled from it: a job
// gone from the file meanwhile, or naming another tape than the one shown,
// is not written (Changed), as the user decided on a job no longer there.
// A job renamed to a name the user was asked about (`renamedOver`) is
// written only while that name's job is still as asked, as an added one.
// `edited` receives what was written. Results as WriteJobEntry's.
WriteJobResult WriteEditedJobEntry(JobQueueStore& store, const JobEntry& opened, JobEntry& edited,
                                   std::string_view previousName, std::string_view shownValue = {},
                                   std::string* why = nullptr, AskedJob* renamedOver = nullptr);

// Whether the job's value as the file holds it (`now`, empty when the job
// is gone) is the job shown with `shownValue`: there, and naming the same
// tape however spelt.
bool SameJobAsShown(std::string_view shownValue, std::string_view now);

// What a delete of a job did with it and its tape.
struct JobDeletion {
  enum class Result {
    kDeleted,  // the job left the file
    kChanged,  // the job is not as shown: nothing was deleted
    kFailed,   // the file could not be updated: nothing was deleted
  };
  enum class Tape {
    kNotAsked,    // not to be deleted (not asked for, or not a Normal job's)
    kDeleted,     // deleted
    kNotThere,    // already gone
    kKept,        // other jobs name it (keptFor): it stays
    kNotDeleted,  // it could not be deleted (tapeError says why)
  };
  Result result = Result::kFailed;
  std::string why;  // kFailed: the file and the cause
  // kChanged: the job's value as the file holds it now, empty when the job
  // is gone, and the jobs that now name the tape shown.
  std::string now;
  std::vector<QueuedJobName> shownTapeNamedBy;
  std::string tapePath;  // the tape the deleted job named
  Tape tape = Tape::kNotAsked;
  std::vector<QueuedJobName> keptFor;
  std::string tapeError;
};

// Deletes the job from the current queue, but only as `shownValue` (its
// value as the user was shown it) has it: under the file's lock, a job
// that is gone or names another tape than the one shown is left as it is
// (kChanged). With `withTape`, the tape of a Normal job goes too, once the
// job has left the file and under the same lock, so no post can queue it
// again in between; a tape another queued job names, in any queue and
// however spelt, is kept (kKept). Logs "Delete Queue: <queue> Job: <name>"
// with what became of the tape, named also when it stays or is already
// gone. An empty `shownValue` deletes the job as it stands.
JobDeletion DeleteQueuedJob(JobQueueStore& store, std::string_view jobName, std::string_view shownValue,
                            bool withTape);

// The boxes shown when a job the user entered is not in the file, or a
// job the user deleted is still there; `cause` (what *why received) goes
// on a line of its own.
std::string JobNotStoredText(std::string_view jobName, std::string_view cause = {});
std::string JobNotDeletedText(std::string_view jobName, std::string_view cause = {});
// The box shown when a job the user entered is in the file but the drive
// reported an error after writing it or the counter: the job stands, so
// the user is not led to enter it again.
std::string JobStoredUnconfirmedText(std::string_view jobName, std::string_view cause);
// The box shown when a job changed since the user was shown it: gone (and
// its tape now queued as `tapeNamedBy`), queued where none was shown
// (`shownValue` empty), or naming another tape; the job as it now is, and
// `nothingDone` ("Nothing was deleted.").
std::string JobChangedText(std::string_view jobName, std::string_view queue, std::string_view shownValue,
                           std::string_view now, const std::vector<QueuedJobName>& tapeNamedBy,
                           std::string_view nothingDone);

// The site's last program number plus 1: the greater of NextProgID of
// [PostProc] (cutting) and [DrillPP] (drilling) in the counter file (0 when
// missing), as the CAD programs' posts hand the numbers out.
int32_t GetNextProgID(JobQueueStore& store);
// Stores GetNextProgID's result in both sections, under the counter file's
// lock. False when it could not: *why names the file and the cause. True
// with *why set when the drive reported an error after the new file was in
// place: the number is taken all the same.
bool SetNextProgID(JobQueueStore& store, std::string* why = nullptr);

// The list control the fillers work on.
class ListSink {
 public:
  virtual ~ListSink() = default;
  virtual void Clear() = 0;
  virtual void AddItem(const std::string& text) = 0;
};

// Clears `list` and adds the tapes of the directory, by the current
// directory type. Any error ends the filling quietly.
void FillTapeList(JobQueueStore& store, ListSink& list, std::string_view drive, std::string_view directory);

// Clears `list` and adds the directories of `drive`, by the current
// directory type. On an error shows "No nest data on <drive>" and returns
// false: the caller then sets its drive list back to the default drive.
bool FillJobDirectoryList(JobQueueStore& store, ListSink& list, std::string_view drive);

}  // namespace korv
