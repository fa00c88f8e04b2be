#include "jobqueue/store/job_queue_store.h"

#include <cerrno>
#include <optional>
#include <system_error>

#include "formshared/text_procedures.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/runtime/transaction_log.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/write_faults.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

constexpr int16_t kJobValueSize = 256;


std::string DefaultJobQueueFile(const JobQueueConfig& c) {
  return c.jobQueueFile.empty() ? SystemFilePath(c.homeDrive, c.rootDir, "jobqueue.dat") : c.jobQueueFile;
}

// What the file can hold: a job name, drive, directory and tape, in a queue
// whose name makes a section, under a name that makes a key.
bool StorableEntry(const JobEntry& entry) {
  if (entry.drive.empty() || entry.directory.empty() || entry.tapeFile.empty()) return false;
  return IsStorableQueueName(entry.queueName) && IsStorableJobName(entry.jobName);
}

void MakeCurrentJob(JobQueueStore& store, const JobEntry& entry, int16_t dirType) {
  store.currentJob.jobName = entry.jobName;
  store.currentJob.drive = entry.drive;
  store.currentJob.directory = entry.directory;
  store.currentJob.file = entry.tapeFile;
  store.currentJob.avlName = entry.avlName;
  store.currentJob.dirType = dirType;
}

// The update the ini module made of the job queue file did not happen:
// *why is told what the module found. An update the drive did not confirm
// happened: what it reported is added to *why all the same.
bool UpdateFailed(JobQueueStore& store, std::string* why) {
  const std::string& failure = store.ini().lastWriteFailure();
  if (store.ini().lastWriteSucceeded()) {
    if (why && !failure.empty()) *why += (why->empty() ? "" : "\n") + failure;
    return false;
  }
  if (why) *why = failure;
  return true;
}

// A box's text with the cause of the failure on a line of its own.
std::string WithCause(std::string text, std::string_view cause) {
  if (!cause.empty()) text += "\n" + std::string(cause);
  return text;
}

}  // namespace

JobQueueStore::JobQueueStore(JobQueueConfig config)
    : config_(std::move(config)),
      jobQueueFile_(DefaultJobQueueFile(config_)),
      log_(config_.homeDrive + config_.rootDir + "\\YARLOW.LOG", config_.transactionLogging),
      ini_([this](int port, const std::string& text) {
        if (config_.logLine) {
          config_.logLine(port, text);
        } else {
          log_.LogQueueTransaction(port, text);
        }
      }) {}

std::string JobQueueStore::CounterFile() const {
  return SystemFilePath(config_.homeDrive, config_.rootDir, "VODOZED.INI", TreeSpelling::Capitals);
}

bool ReadJobEntry(JobQueueStore& store, JobEntry& entry) {
  std::string value;
  int16_t length = store.ini().LGPPIni(store.currentQueue, entry.jobName, "", value, kJobValueSize, store.jobQueueFile());
  if (length < 1) return false;
  ParsedJobValue parsed = ParseJobValue(value);
  store.currentDirType = parsed.dirType;
  entry.drive = parsed.drive;
  entry.dirType = parsed.dirType;
  entry.directory = parsed.directory;
  entry.tapeFile = parsed.tapeFile;
  entry.transmissions = EntryTransmissions(parsed);
  entry.timeStamp = parsed.timeStamp;
  entry.avlName = parsed.avlName;
  return true;
}

WriteJobResult WriteJobEntry(JobQueueStore& store, JobEntry& entry, std::string_view replacing, std::string* why,
                             const LargeIni::LockedStep* step) {
  entry.jobName = UpperAscii(entry.jobName);
  if (!StorableEntry(entry)) return WriteJobResult::Refused;
  std::string value = FormatJobValue(entry, store.config().rootDir);
  if (value.empty()) return WriteJobResult::Refused;
  // The counter moves past the number before the job takes it: a job the
  // counter would give out again would be overwritten by the next one added.
  if (store.autoAssign && AtoiC(entry.jobName) == GetNextProgID(store) && !SetNextProgID(store, why)) {
    return WriteJobResult::Failed;
  }
  bool declined = false;
  if (!replacing.empty() && !EqualsNoCase(replacing, entry.jobName)) {
    store.ini().RenameKey(entry.queueName, replacing, entry.jobName, value, store.jobQueueFile());
  } else if (step != nullptr) {
    LargeIni::LockedStep within = *step;
    within.decide = [&](const std::optional<std::string>& current, std::string_view text) {
      declined = step->decide && !step->decide(current, text);
      return !declined;
    };
    store.ini().LWPPIniWithin(entry.queueName, entry.jobName, value, within, store.jobQueueFile());
  } else {
    store.ini().LWPPIni(entry.queueName, entry.jobName, value, store.jobQueueFile());
  }
  if (declined) return WriteJobResult::Changed;
  if (UpdateFailed(store, why)) return WriteJobResult::Failed;
  // A log that cannot be written does not keep the job out of the queue.
  store.log().LogQueueTransaction(-1, "Added/Updated Queue: " + entry.queueName + " Job: " + entry.jobName);
  MakeCurrentJob(store, entry, store.currentDirType);
  return WriteJobResult::Written;
}

bool StillAsAsked(std::string_view shown, std::string_view now) {
  return shown.empty() ? now.empty() : SameJobAsShown(shown, now);
}

WriteJobResult WriteAddedJobEntry(JobQueueStore& store, JobEntry& entry, AskedJob& asked, std::string* why) {
  asked.changed = false;
  asked.now.clear();
  LargeIni::LockedStep step;
  step.decide = [&](const std::optional<std::string>& current, std::string_view) {
    asked.changed = !StillAsAsked(asked.shown, current.value_or(std::string()));
    if (asked.changed) asked.now = current.value_or(std::string());
    return !asked.changed;
  };
  return WriteJobEntry(store, entry, {}, why, &step);
}

WriteJobResult WriteEditedJobEntry(JobQueueStore& store, const JobEntry& opened, JobEntry& edited,
                                   std::string_view previousName, std::string_view shownValue, std::string* why,
                                   AskedJob* renamedOver) {
  edited.jobName = UpperAscii(edited.jobName);
  if (!StorableEntry(edited)) return WriteJobResult::Refused;
  // The editor's fields as they were filled: what differs the user changed.
  // An AVL job's tape file is looked up from its AVL name on OK.
  const bool placeChanged =
      opened.dirType != edited.dirType || !EqualsNoCase(opened.drive.substr(0, 1), edited.drive.substr(0, 1)) ||
      opened.directory != edited.directory ||
      (edited.dirType == kJobDirAvl ? opened.avlName != edited.avlName : opened.tapeFile != edited.tapeFile);
  const bool countChanged = opened.transmissions != edited.transmissions;
  JobEntry written;
  bool unstorable = false;
  auto make = [&](const std::optional<std::string>& current) {
    written = opened;
    if (current) {
      const ParsedJobValue file = ParseJobValue(*current);
      written.drive = file.drive + ":";  // as the editor's drive list gives it
      written.dirType = file.dirType;
      written.directory = file.directory;
      written.tapeFile = file.tapeFile;
      written.avlName = file.avlName;
      written.transmissions = EntryTransmissions(file);
    }
    written.jobName = edited.jobName;
    written.queueName = edited.queueName;
    if (placeChanged) {
      written.drive = edited.drive;
      written.dirType = edited.dirType;
      written.directory = edited.directory;
      written.tapeFile = edited.tapeFile;
      written.avlName = edited.avlName;
    }
    if (countChanged) written.transmissions = edited.transmissions;
    // The user confirmed the job: it is stamped with the time of the edit,
    // as a job added is with the time it was added.
    written.timeStamp = edited.timeStamp;
    std::string value = FormatJobValue(written, store.config().rootDir);
    unstorable = value.empty();
    return value;
  };
  const bool renamed = !previousName.empty() && !EqualsAsciiNoCase(previousName, edited.jobName);
  if (renamedOver) renamedOver->changed = false;
  bool changed = false;
  LargeIni::LockedStep step;
  step.decide = [&](const std::optional<std::string>& current, std::string_view text) {
    changed = !shownValue.empty() && !SameJobAsShown(shownValue, current.value_or(std::string()));
    if (!changed && renamed && renamedOver) {
      // The job the rename replaces is the one the user agreed to replace,
      // or none, as when the user was asked.
      const std::string over = IniTextValue(text, edited.queueName, edited.jobName, "");
      renamedOver->changed = changed = !StillAsAsked(renamedOver->shown, over);
      renamedOver->now = changed ? over : std::string();
    }
    return !changed;
  };
  store.ini().UpdateKeyWithin(edited.queueName, previousName.empty() ? edited.jobName : previousName, edited.jobName,
                              make, step, store.jobQueueFile());
  if (changed) return WriteJobResult::Changed;
  if (unstorable) return WriteJobResult::Refused;
  if (UpdateFailed(store, why)) return WriteJobResult::Failed;
  store.log().LogQueueTransaction(-1, "Added/Updated Queue: " + edited.queueName + " Job: " + edited.jobName);
  edited = written;
  MakeCurrentJob(store, edited, edited.dirType);
  return WriteJobResult::Written;
}

namespace {

// The tape a job's value names, as the job line spells it.
std::string TapeOfValue(std::string_view value) { return TrimApiBuffer(JobValueTapePath(value)); }

// The tape's file name as the job list shows it.
std::string TapeNameOf(std::string_view value) {
  const std::string path = TapeOfValue(value);
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsJob(const QueuedJobName& job, std::string_view queue, std::string_view name) {
  return EqualsAsciiNoCase(job.queue, queue) && EqualsAsciiNoCase(job.job, name);
}

// What the log line says of the tape after "Delete Queue: <queue> Job: <name>".
std::string TapeLogText(const JobDeletion& done) {
  if (done.tapePath.empty()) return {};
  switch (done.tape) {
    case JobDeletion::Tape::kDeleted:
      return " & Tape File: " + done.tapePath;
    case JobDeletion::Tape::kNotThere:
      return " & Tape File: " + done.tapePath + " (Not Found)";
    case JobDeletion::Tape::kNotDeleted:
      return " & Tape File: " + done.tapePath + " (Not Deleted: " + done.tapeError + ")";
    case JobDeletion::Tape::kKept:
      return ", Tape File Kept: " + done.tapePath + " (Queued as " + QueuedJobsText(done.keptFor) + ")";
    case JobDeletion::Tape::kNotAsked:
      break;
  }
  return ", Tape File Kept: " + done.tapePath;
}

}  // namespace

bool SameJobAsShown(std::string_view shownValue, std::string_view now) {
  return !now.empty() && NameSameFile(TapeOfValue(now), TapeOfValue(shownValue));
}

JobDeletion DeleteQueuedJob(JobQueueStore& store, std::string_view jobName, std::string_view shownValue,
                            bool withTape) {
  JobDeletion done;
  const std::string queue = store.currentQueue;
  std::optional<std::filesystem::path> tapeHost;
  LargeIni::LockedStep step;
  step.decide = [&](const std::optional<std::string>& current, std::string_view text) {
    if (!shownValue.empty() && !SameJobAsShown(shownValue, current.value_or(std::string()))) {
      done.result = JobDeletion::Result::kChanged;
      done.now = current.value_or(std::string());
      done.shownTapeNamedBy = JobsNamingTape(text, TapeOfValue(shownValue));
      return false;
    }
    if (!current) return true;  // nothing to delete: the file stays as it is
    done.tapePath = TapeOfValue(*current);
    if (!withTape || ParseJobValue(*current).dirType != kJobDirNormal) return true;
    for (QueuedJobName& other : JobsNamingTape(text, done.tapePath)) {
      if (!IsJob(other, queue, jobName)) done.keptFor.push_back(std::move(other));
    }
    if (!done.keptFor.empty()) {
      done.tape = JobDeletion::Tape::kKept;
      return true;
    }
    tapeHost = ResolveDrivePath(done.tapePath);
    done.tape = tapeHost ? JobDeletion::Tape::kNotDeleted : JobDeletion::Tape::kNotThere;
    return true;
  };
  // The tape goes once the job has left the file, before the lock is let
  // go: a post that queues the tape again waits for it.
  step.afterWrite = [&] {
    if (!tapeHost) return;
    if (!WriteStepProceeds(WriteStep::kRemove)) {
      done.tapeError = std::generic_category().message(errno);
      return;
    }
    std::error_code ec;
    if (RemoveBeneathDrive(*tapeHost, ec)) {
      done.tape = JobDeletion::Tape::kDeleted;
    } else if (!ec) {
      done.tape = JobDeletion::Tape::kNotThere;
    } else {
      done.tapeError = ec.message();
    }
  };
  store.ini().LWPPIniWithin(queue, jobName, "", step, store.jobQueueFile());
  if (done.result == JobDeletion::Result::kChanged) return done;
  if (UpdateFailed(store, &done.why)) {
    done.result = JobDeletion::Result::kFailed;
    return done;
  }
  done.result = JobDeletion::Result::kDeleted;
  store.log().LogQueueTransaction(-1, JobDeletedLogText(queue, jobName) + TapeLogText(done));
  return done;
}

std::string JobNotStoredText(std::string_view jobName, std::string_view cause) {
  return WithCause("Job " + std::string(jobName) + " Not Stored - Job Queue File Can Not Be Updated", cause);
}

std::string JobStoredUnconfirmedText(std::string_view jobName, std::string_view cause) {
  return WithCause("Job " + std::string(jobName) + " Stored - The Drive Reported an Error", cause);
}

std::string JobNotDeletedText(std::string_view jobName, std::string_view cause) {
  return WithCause("Job " + std::string(jobName) + " Not Deleted - Job Queue File Can Not Be Updated", cause);
}

std::string JobChangedText(std::string_view jobName, std::string_view queue, std::string_view shownValue,
                           std::string_view now, const std::vector<QueuedJobName>& tapeNamedBy,
                           std::string_view nothingDone) {
  const std::string job(jobName);
  std::string text;
  if (now.empty()) {
    text = "Job " + job + " is no longer queued for " + std::string(queue) + ".";
    if (!tapeNamedBy.empty()) {
      text += "\nIts tape " + TapeNameOf(shownValue) + " is now queued as " + QueuedJobsText(tapeNamedBy) + ".";
    }
  } else if (shownValue.empty()) {
    text = "Job " + job + " is now queued for " + std::string(queue) + " on the tape " + TapeOfValue(now) + ".";
  } else {
    text = "Job " + job + " now names the tape " + TapeOfValue(now) + ", not " + TapeOfValue(shownValue) + ".";
  }
  return text + "\n" + std::string(nothingDone);
}

}  // namespace korv
