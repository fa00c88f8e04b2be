// The finished tape's entry in its machine's queue of the job queue file,
// and the check whether a program id is already queued for another tape.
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
  const std::string_view text(value);
  if (text.size() < tapePath.size()) return 1;
  for (std::size_t i = 0; i < tapePath.size(); ++i) {
    if (UpperAsciiChar(text[i]) != UpperAsciiChar(tapePath[i])) return 1;
  }
  return 0;
}

std::vector<std::string> NestPostProcessor::QueuesNamingTapeElsewhere() {
  if (output.tapeFile == 0 || tapePath.empty()) return {};
  return QueuesNamingTape(HostPathFor(JobQueueFilePath()), tapePath, settings.jobQName);
}

int NestPostProcessor::AddJobQueueEntry() {
  if (output.toJobQueue == 0) return 1;
  // Only a tape that was written can be queued.
  if (!tapeWritten_) return 1;
  const std::string queueFile = JobQueueFilePath();
  const std::string progID = nest_ != nullptr ? std::string(nest_->nest.programId) : std::string();
  auto fail = [&](const std::string& why) {
    Ask(FormatC(kQueueFailedText, tapePath.c_str(), queueFile.c_str(), why.c_str()), kQueueCaption,
        MB_OK | MB_ICONSTOP);
    return 0;
  };
  if (!IsStorableQueueName(settings.jobQName) || !IsStorableJobName(StoredIniKey(progID)) ||
      !IsStorableJobField(tapePath)) {
    return fail("The queue name, program id or tape path cannot be stored in the job queue file.");
  }
  if (const std::string drive = DriveProblemText(queueFile); !drive.empty()) return fail(drive);
  const std::filesystem::path file = HostPathFor(queueFile);
  if (file.empty()) return fail("The job queue file cannot be reached.");
  std::string error;
  const std::string value = NewJobQueueValue(tapePath, file);
  if (!IsStorableJobValue(value)) return fail("The tape path is too long for the job queue file.");
  if (WriteIniValue(settings.jobQName, progID, value, file, &error, kNewJobQueueFileText) != 1) {
    return fail(SaidAsWinPath(error, file, queueFile));
  }
  return 1;
}

}  // namespace korv
