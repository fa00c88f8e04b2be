// The finished tape's entry in its machine's queue of the job queue file,
// and the check whether a program id is already queued for another tape.
#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "common/model/element.h"
#include "nest/postproc/nest_post_processor.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr const char* kQueueFailedText = "Can't add the tape to the job queue\n%s\n%s";
constexpr const char* kQueueCaption = "Post Processing";

// A queue name or job name holding one of these would change what the
// lines of the queue file mean.
bool BreaksQueueName(std::string_view text) {
  return text.empty() || text.find_first_of(std::string_view("\r\n\0=[]", 6)) != std::string_view::npos;
}

// The value is split at commas by every reader of the file.
bool BreaksQueuePath(std::string_view text) {
  return text.empty() || text.find_first_of(std::string_view("\r\n\0,", 4)) != std::string_view::npos;
}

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
  if (BreaksQueueName(progID) || BreaksQueueName(settings.jobQName)) return 0;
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

int NestPostProcessor::AddJobQueueEntry() {
  if (output.toJobQueue == 0) return 1;
  // Only a tape that was written can be queued.
  if (!tapeWritten_) return 1;
  const std::string queueFile = JobQueueFilePath();
  const std::string progID = nest_ != nullptr ? std::string(nest_->nest.programId) : std::string();
  auto fail = [&](const std::string& why) {
    Ask(FormatC(kQueueFailedText, queueFile.c_str(), why.c_str()), kQueueCaption, MB_OK | MB_ICONSTOP);
    return 0;
  };
  if (BreaksQueueName(settings.jobQName) || BreaksQueueName(progID) || BreaksQueuePath(tapePath)) {
    return fail("The queue name, program id or tape path cannot be stored in the job queue file.");
  }
  const std::filesystem::path file = HostPathFor(queueFile);
  if (file.empty()) return fail("The job queue file cannot be reached.");
  // A file with a version other than 0 takes the time stamp, after a blank.
  std::optional<std::string> stamp;
  if (GetPrivateProfileInt("System", "FileVersion", 0, file) != 0) stamp = " " + JobStamp(LocalNow());
  const std::string value = JobLineValue(tapePath, 0, stamp);
  std::string error;
  if (WriteIniValue(settings.jobQName, progID, value, file, &error) != 1) return fail(error);
  return 1;
}

}  // namespace korv
