// The program ID and the job queue entry.
#include <cerrno>

#include "common/device/tape_close_text.h"
#include "common/settings/job_queue_value.h"
#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "design/drill/drill_post_processor.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// Keeps a tape's program ID, writes the tape with its job queue entry, and builds NC blocks with
// their listing. SetProgID stores the ID that WriteTapeAndJob later uses as the job's name. The
// queue steps share jobQueueFile_, which JobQueueHostPath fills on its first call. OutputBlock
// sends changed words to the tape and records them in the listing, which StartListing and
// NextListingLine read back.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr const char* kQueueFailedText = "Can't add the tape %s to the job queue\n%s\n%s";
constexpr const char* kToJobqueueNotTicked = "To Jobqueue was not ticked";

}  // namespace

// Cuts the text to 15 characters before padding and does not check them; that is left to
// ValidateProgID. Setting the flag is what lets IsProgIDQueued look and WriteTapeAndJob queue a
// job.
void DrillPostProcessor::SetProgID(std::string_view text) {
  std::string id(text.substr(0, 15));
  progID_ = PadProgID(id);
  progIDSet_ = true;
}

// Puts 20 fill characters in front and keeps the last progIDLen_. With length 4 and numeric IDs,
// "27" becomes "0027", while "12345" loses its front and becomes "2345". The length must not
// exceed 20, or the start given to substr could wrap; ReadDrillPPSettings holds it to 1 to 15.
std::string DrillPostProcessor::PadProgID(std::string_view text) const {
  if (progIDPad_ == 0) return std::string(text);
  std::string padded(20, progIDNumeric_ != 0 ? '0' : ' ');
  padded += text;
  return padded.substr(padded.size() - static_cast<std::size_t>(progIDLen_));
}

int DrillPostProcessor::ValidateProgID(std::string_view text) const {
  if (text.empty() || text.size() > static_cast<std::size_t>(progIDLen_)) return 0;
  for (char c : text) {
    // The numeric setting picks the rule: digits alone, or else letters, digits and hyphens.
    if (progIDNumeric_ != 0 ? !IsDigit(c) : !(IsLetter(c) || IsDigit(c) || c == '-')) return 0;
  }
  return 1;
}

// Looks in the first 255 bytes of the tape already at the path for a header starting with -P.
// Failing that, it gives the tape's base name if the machine uses component names. A null out asks
// only whether there is an ID.
int DrillPostProcessor::ReadProgIDFromTape(std::string* out) const {
  std::string head;
  if (auto path = ResolveWinPath(tapePath_); path && tapePathValid_) {
    ReadFileHead(*path, 255, head);
  }
  if (head.size() >= 3 && head.compare(0, 2, "-P") == 0) {
    // The ID runs from position 2 to the first space or line end: "-P0027 X" gives end 6 and so
    // four characters, "0027". Without such an end in the bytes read, the ID might be incomplete
    // and is not used.
    std::size_t end = head.find_first_of(" \r\n", 2);
    if (end != std::string::npos) {
      if (out != nullptr) *out = head.substr(2, std::min<std::size_t>(end - 2, 15));
      return 1;
    }
  }
  if (useComponentName_ != 0) {
    if (out != nullptr) *out = baseName_.substr(0, 15);
    return 1;
  }
  return 0;
}

std::filesystem::path DrillPostProcessor::JobQueueHostPath() {
  if (!jobQueueResolved_) {
    // On the remote drive the queue file is reached through the remote
    // drive's letter; worked out once, the setting itself stays.
    jobQueueFile_ = env_.jobQueueFile;
    const std::string& remote = env_.remoteDrive;
    const std::string& prod = env_.currentProdDrive;
    // Only the first letters are compared, ignoring case. With remote "X:" and production "x:",
    // "c:\nest\jobs" becomes "X:\nest\jobs"; one character is replaced, so the setting has to
    // begin with its drive letter.
    if (!remote.empty() && !prod.empty() && !jobQueueFile_.empty() &&
        EqualsNoCase(remote.substr(0, 1), prod.substr(0, 1))) {
      jobQueueFile_[0] = remote[0];
    }
    jobQueueResolved_ = true;
  }
  auto host = ResolveWinPath(jobQueueFile_);
  return host ? *host : std::filesystem::path();
}

// Gives 1 only when the queue holds this ID for a different tape. An entry naming this very tape
// is no conflict, and an ID or queue name that cannot be stored gives 0 without a look at the
// file.
int DrillPostProcessor::IsProgIDQueued(std::string_view id) {
  if (!progIDSet_) return 0;
  if (!IsStorableJobName(StoredIniKey(id)) || !IsStorableQueueName(queueName_)) return 0;
  std::filesystem::path file = JobQueueHostPath();
  if (file.empty()) return 0;
  char value[256] = {};
  if (ReadIniValue(queueName_, id, "", value, sizeof value, file) <= 0) return 0;
  return JobNamesTape(value, tapePath_) ? 0 : 1;
}

// Tests the parts first and the built value afterwards, since parts that pass can still add up to
// a value that cannot be stored. An empty result means refusal; error may be null.
std::string DrillPostProcessor::JobQueueValue(std::string* error) {
  if (!IsStorableJobField(tapePath_) || !IsStorableJobName(StoredIniKey(progID_)) ||
      !IsStorableQueueName(queueName_)) {
    if (error != nullptr) *error = "The tape path, program ID or queue name cannot go into the job queue file.";
    return {};
  }
  std::string value = NewJobQueueValue(tapePath_, JobQueueHostPath());
  if (!IsStorableJobValue(value)) {
    if (error != nullptr) *error = "The tape path is too long for the job queue file.";
    return {};
  }
  return value;
}

int DrillPostProcessor::QueueFailed(const std::string& why) {
  CheckedMessage(FormatC(kQueueFailedText, tapePath_.c_str(), jobQueueFile_.c_str(), why.c_str()), "Post Processing",
                 MB_OK | MB_ICONSTOP);
  return 0;
}

// Gathers what WriteTapeWithJob needs, then turns its outcome into message boxes and members. The
// result speaks for the tape alone: 1 can go with a failed job, which queueEntryResult_ and
// noJobReason_ then report.
int DrillPostProcessor::WriteTapeAndJob() {
  const std::optional<std::filesystem::path> target = ResolveWinPath(tapePath_);
  if (!target) {
    CheckedMessage(TapeCloseErrorText(ENOENT, tapePath_), "Post Processing", MB_OK);
    return 0;
  }
  // A queue file on a drive that is not there cannot be locked: nothing is
  // written, as a job there may name the tape, and the box names the drive.
  const std::filesystem::path queueFile = JobQueueHostPath();
  // JobQueueHostPath has to run before this test because it fills jobQueueFile_.
  if (const std::string missing = QueueDriveMissingText(jobQueueFile_, tapePath_); !missing.empty()) {
    CheckedMessage(missing, "Post Processing", MB_OK | MB_ICONSTOP);
    return 0;
  }
  TapeWithJob post;
  post.tapeFile = *target;
  post.tapeBytes = tape_;
  post.tapePath = tapePath_;
  post.queueFile = queueFile;
  post.queue = queueName_;
  post.job = std::string(StoredIniKey(progID_));
  post.transactionLog = PostTransactionLogFile();
  // A site without a job queue file takes no job; anything else in its
  // place that cannot take it is told, as a file that refuses it.
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as a
  // queue file. The error code keeps a failed look from throwing.
  const bool noQueueFile = post.queueFile.empty() || std::filesystem::symlink_status(post.queueFile, ec).type() ==
                                                         std::filesystem::file_type::not_found;
  const bool queued = queueJob_ && progIDSet_ && !noQueueFile;
  // An entry no reader could find again is refused before anything is
  // written; the tape is written all the same.
  std::string refusal;
  // Called for the refusal only; the value is dropped. A refusal clears post.queueJob, but queued
  // stays true so that the user is told after the write.
  if (queued) JobQueueValue(&refusal);
  post.queueJob = queued && refusal.empty();
  // Why no job will name the tape, when none will.
  noJobReason_ = noQueueFile ? kNoJobQueueFileReason
                 : !queueJob_ ? kToJobqueueNotTicked
                 : !progIDSet_ ? kNoProgramIdReason
                 : !post.queueJob ? kJobNotQueuedReason
                              : "";
  const TapeWithJobOutcome outcome = WriteTapeWithJob(post, [this](const std::string& question) {
    return CheckedMessage(question, "Post Processing", kTapeReplaceQuestionStyle) == IDYES;
  });
  // Set before the switch so that the early returns below keep it too.
  tapeWritten_ = outcome.tapeWritten;
  switch (outcome.result) {
    case TapeWithJobResult::kDeclined:
      replaceDeclined_ = true;
      return 0;
    case TapeWithJobResult::kQueueBusy:
      CheckedMessage(FormatC(kQueueBusyText, jobQueueFile_.c_str(), tapePath_.c_str()), "Post Processing",
                     MB_OK | MB_ICONSTOP);
      return 0;
    case TapeWithJobResult::kQueueLockFailed:
      CheckedMessage(FormatC(kQueueLockFailedText, jobQueueFile_.c_str(),
                             SaidAsWinPath(outcome.error, post.queueFile, jobQueueFile_).c_str(), tapePath_.c_str()),
                     "Post Processing", MB_OK | MB_ICONSTOP);
      return 0;
    case TapeWithJobResult::kTapeFailed:
      CheckedMessage(TapeCloseErrorText(outcome.cause, tapePath_), "Post Processing", MB_OK);
      return 0;
    // If the tape was not written either, one box tells both and the result is 0. If it was, the
    // tape counts as done and only the queue entry is marked as failed.
    case TapeWithJobResult::kJobFailed: {
      const std::string why = refusal.empty() ? SaidAsWinPath(outcome.error, post.queueFile, jobQueueFile_) : refusal;
      if (!outcome.tapeWritten) {
        // The jobs the tape was to be taken from are still queued.
        CheckedMessage(FormatC(kQueueFailedText, tapePath_.c_str(), jobQueueFile_.c_str(), why.c_str()) +
                           FormatC(kTapeNotWrittenText, tapePath_.c_str()),
                       "Post Processing", MB_OK | MB_ICONSTOP);
        return 0;
      }
      queueEntryResult_ = QueueFailed(why);
      noJobReason_ = kJobNotQueuedReason;
      return 1;
    }
    case TapeWithJobResult::kUnconfirmed:
      // In place: told, and kept as written, so the run neither posts it
      // again nor gives its number back.
      CheckedMessage(UnconfirmedTapeWithJobText(outcome, post, jobQueueFile_), "Post Processing",
                     MB_OK | MB_ICONEXCLAMATION);
      [[fallthrough]];
    case TapeWithJobResult::kWritten:
      if (queued && !refusal.empty()) queueEntryResult_ = QueueFailed(refusal);
      return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Blocks and the listing

int DrillPostProcessor::OutputBlock() {
  // The block number goes into the second field when that is already marked changed, and otherwise
  // into the first. The method returns the next block's number: 10 with an increment of 5 gives
  // 15. When no word comes out, it returns 0 and the number stays.
  if (fields_[1].IsChanged()) {
    fields_[0].Forget();
    fields_[1].FormatValue(blockNumber_);
  } else {
    fields_[0].FormatValue(blockNumber_);
    fields_[1].Forget();
  }
  AddListingLine(-1, "");
  std::string block;
  // The outer loop follows the output order and the inner one the place in the row, so words
  // sharing an order come out in row order.
  for (int order = 0; order < kFieldCount; ++order) {
    for (NumberFormatField& field : fields_) {
      if (!field.HasOrder(order) || !field.IsChanged()) continue;
      std::string text;
      field.TakeText(&text);
      block += text;
      AddListingLine(field.GetListingColumn(), text);
    }
  }
  if (block.empty()) return 0;
  // Only the tape line is cut; the listing already holds the words whole.
  if (block.size() > 255) block.resize(255);
  WriteTapeLine(block, 1);
  blockNumber_ += blockIncrement_;
  return blockNumber_;
}

// Rewinds the listing. Call it before a loop over NextListingLine, which ends on 0.
int DrillPostProcessor::StartListing() {
  listingCursor_ = 0;
  return listing_.empty() ? 0 : 1;
}

void DrillPostProcessor::AddListingLine(int column, std::string_view text) {
  listing_.push_back(ListingLine{column, std::string(text)});
}

int DrillPostProcessor::NextListingLine(int* column, std::string* text) {
  if (listingCursor_ >= listing_.size()) return 0;
  const ListingLine& line = listing_[listingCursor_++];
  if (column != nullptr) *column = line.column;
  if (text != nullptr) *text = line.text;
  return 1;
}

}  // namespace korv
