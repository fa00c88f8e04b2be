// The finished tape and its entry in its machine's queue of the job queue
// file, written as one step, and the check whether a program id is already
// queued for another tape.
#include <cerrno>
#include <optional>

#include "common/device/tape_close_text.h"
#include "common/settings/job_queue_value.h"
#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "common/model/element.h"
#include "nest/postproc/nest_post_processor.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr const char* kQueueFailedText = "Can't add the tape %s to the job queue\n%s\n%s";
constexpr const char* kQueueCaption = "Post Processing";
constexpr const char* kToJobQueueNotTicked = "To Job Queue was not ticked";

}  // namespace

std::string NestPostProcessor::JobQueueFilePath() {
  if (!jobQueueResolved_) {
    Configuration& config = ProgramConfiguration();
    std::string& file = config.system.JobQueueFile;
    const std::string& remote = config.system.RemoteDrive;
    const std::string& prod = config.user.CurrentProdDrive;
    // On the remote drive the queue file is reached through the remote
    // drive's letter, for the rest of the program's run.
    if (!remote.empty() && !prod.empty() && !file.empty() && UpperAnsiChar(remote[0]) == UpperAnsiChar(prod[0])) {
      file[0] = remote[0];
    }
    jobQueueFile_ = file;
    jobQueueResolved_ = true;
  }
  return jobQueueFile_;
}

int NestPostProcessor::IsProgIDQueued(std::string_view progID) {
  if (output.toJobQueue == 0) return 0;
  if (!IsStorableJobName(StoredIniKey(progID)) || !IsStorableQueueName(settings.jobQName)) return 0;
  const std::filesystem::path file = HostPathFor(JobQueueFilePath());
  if (file.empty()) return 0;
  char value[256] = {};
  if (ReadIniValue(settings.jobQName, progID, "", value, sizeof value, file) <= 0) return 0;
  return JobNamesTape(value, tapePath) ? 0 : 1;
}

void NestPostProcessor::WriteTapeAndJob() {
  const std::optional<std::filesystem::path> target = ResolveWinPath(tapePath);
  if (!target) {
    DiscardTape();
    AbandonRun(TapeCloseErrorText(ENOENT, tapePath), kQueueCaption);
  }
  const std::string queueFile = JobQueueFilePath();
  const std::string progID = nest_ != nullptr ? std::string(nest_->nest.programId) : std::string();
  // An entry no reader could find again is refused before anything is
  // written; the tape is written all the same.
  std::string refusal;
  if (output.toJobQueue != 0 && (!IsStorableQueueName(settings.jobQName) || !IsStorableJobName(StoredIniKey(progID)) ||
                                 !IsStorableJobField(tapePath))) {
    refusal = "The queue name, program id or tape path cannot be stored in the job queue file.";
  }
  // A queue file on a drive that is not there cannot be locked: nothing is
  // written, as a job there may name the tape, and the box names the drive.
  if (const std::string missing = QueueDriveMissingText(queueFile, tapePath); !missing.empty()) {
    DiscardTape();
    AbandonRun(missing, kQueueCaption);
  }
  TapeWithJob post;
  post.tapeFile = *target;
  post.tapeBytes = tape_;
  post.tapePath = tapePath;
  post.queueFile = HostPathFor(queueFile);
  post.queue = settings.jobQName;
  post.job = std::string(StoredIniKey(progID));
  post.queueJob = output.toJobQueue != 0 && refusal.empty();
  noJobReason_ = output.toJobQueue != 0 ? (post.queueJob ? "" : kJobNotQueuedReason)
                 : ProgramConfiguration().system.JobQueueFileExists ? kToJobQueueNotTicked
                                                                    : kNoJobQueueFileReason;
  post.transactionLog = PostTransactionLogFile();
  const TapeWithJobOutcome outcome =
      WriteTapeWithJob(post, [this](const std::string& question) { return ui_->ConfirmTapeReplace(question); });
  switch (outcome.result) {
    case TapeWithJobResult::kDeclined:
      // The tape and the jobs that name it stay as they were; the run asks
      // for another name.
      DiscardTape();
      throw TapeReplaceDeclined{};
    case TapeWithJobResult::kQueueBusy:
      DiscardTape();
      AbandonRun(FormatC(kQueueBusyText, queueFile.c_str(), tapePath.c_str()), kQueueCaption);
    case TapeWithJobResult::kQueueLockFailed:
      // Nothing is written past a lock that cannot be taken.
      DiscardTape();
      AbandonRun(FormatC(kQueueLockFailedText, queueFile.c_str(), outcome.error.c_str(), tapePath.c_str()),
                 kQueueCaption);
    case TapeWithJobResult::kTapeFailed:
      DiscardTape();
      tapeWritten_ = outcome.tapeWritten;
      AbandonRun(TapeCloseErrorText(outcome.cause, tapePath), kQueueCaption);
    case TapeWithJobResult::kJobFailed: {
      // A drive that is not there is the cause to name; otherwise the
      // write's own error, said with the drive path the user knows.
      const std::string drive = DriveProblemText(queueFile);
      const std::string why = !drive.empty() ? drive : SaidAsWinPath(outcome.error, post.queueFile, queueFile);
      if (!outcome.tapeWritten) {
        // The jobs the tape was to be taken from are still queued.
        DiscardTape();
        AbandonRun(FormatC(kQueueFailedText, tapePath.c_str(), queueFile.c_str(), why.c_str()) +
                       FormatC(kTapeNotWrittenText, tapePath.c_str()),
                   kQueueCaption);
      }
      tapeWritten_ = true;
      queueEntryResult_ = QueueFailed(queueFile, why);
      noJobReason_ = kJobNotQueuedReason;
      return;
    }
    case TapeWithJobResult::kUnconfirmed:
      // In place: told, and kept as written, so the run neither posts it
      // again nor gives its number back.
      Ask(UnconfirmedTapeWithJobText(outcome, post, queueFile), kQueueCaption, MB_OK | MB_ICONEXCLAMATION);
      [[fallthrough]];
    case TapeWithJobResult::kWritten:
      tapeWritten_ = true;
      queueEntryResult_ = refusal.empty() ? 1 : QueueFailed(queueFile, refusal);
      return;
  }
}

int NestPostProcessor::QueueFailed(const std::string& queueFile, const std::string& why) {
  Ask(FormatC(kQueueFailedText, tapePath.c_str(), queueFile.c_str(), why.c_str()), kQueueCaption,
      MB_OK | MB_ICONSTOP);
  return 0;
}

}  // namespace korv
