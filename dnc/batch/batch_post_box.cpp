/*
 * Exchanges request and response files with a batch processor through an input and an output
 * folder, with one request slot per port. Run passes each operation on: Init clears the slots and
 * reads the settings the others use, Submit writes a request, Poll looks for the answer, and
 * Cancel drops the request. A slot stays Busy until an answer, a time-out or a cancel withdraws
 * it. All waiting requests share one deadline_, pending_ counts them, and unwritten_ marks submits
 * that wrote no file.
 */
#include "dnc/batch/batch_post_box.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "formshared/text_procedures.h"
#include "jobqueue/store/program_path.h"
#include "platform/clock/calendar.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/number_text.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/regular_file.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {
namespace {

// Indexed by the request number less one, so the order must agree with the numbers below: 3 is
// ListContracts and 5 is Load.
constexpr const char* kRequestNames[] = {"Test", "ListDrives", "ListContracts", "ListJobs", "Load"};
// A quantity with this text leaves the Quantity line out of the request.
constexpr const char* kNoQuantity = "########";
constexpr int16_t kRequestListContracts = 3;
constexpr int16_t kRequestListJobs = 4;
constexpr int16_t kRequestLoad = 5;

std::string ReadSetting(const std::string& file, const char* section, const char* key, const char* fallback) {
  std::string text = GetPrivateProfileString(section, key, fallback, file);
  if (text.size() > 255) text.resize(255);
  return TrimApiBuffer(text);
}

// The length of 3 puts the zero byte into the set; without it the string would end before that
// byte.
bool HoldsLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

void RemoveQuietly(const std::string& programPath) {
  if (programPath.empty()) return;
  if (std::optional<std::filesystem::path> host = ResolveProgramPath(programPath)) {
    std::error_code ec;
    RemoveBeneathDrive(*host, ec);
  }
}

// The first line of a response that holds "Result=", read from `file` no
// further than the longest response a batch processor writes: a file
// without line ends, or one of gigabytes, costs no more than that.
constexpr size_t kMaxResponseBytes = 64 * 1024;
// On success the line is whole, with any carriage return still at its end. Reaching the limit
// gives false, even if the unfinished line already holds the text.
bool FindResultLine(std::FILE* file, std::string& line) {
  line.clear();
  for (size_t read = 0; read < kMaxResponseBytes; ++read) {
    const int c = std::fgetc(file);
    if (c == EOF || c == '\n') {
      // Tested before the end of the file is, so a last line without a line end is found too.
      if (line.find("Result=") != std::string::npos) return true;
      if (c == EOF) return false;
      line.clear();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  return false;
}

// The request is written beside its final name and renamed into place,
// flushed first, so the batch processor never sees half a request, and a
// crash leaves no request that was never finished.
bool WriteRequestFile(const std::string& requestPath, const std::string& text) {
  std::optional<std::filesystem::path> target = ResolveProgramPath(requestPath);
  return target && WriteFileAtomically(*target, text);
}

}  // namespace

// The result is exactly three characters long: "tape" becomes "tap", and "nc" gets a space at its
// end.
std::string BatchExtension(const std::string& text) {
  std::string ext = text.substr(0, 3);
  ext.resize(3, ' ');
  return ext;
}

// Ports past the primary ones are numbered from 51. With 8 primary ports, port 3 gives "03" and
// port 10 gives 10 - 8 + 50, so "52".
std::string BatchFileNumber(int16_t port, int16_t primaryPorts) {
  int number = port > primaryPorts ? port - primaryPorts + 50 : port;
  std::string digits = std::to_string(number);
  return digits.size() < 2 ? "0" + digits : digits;
}

// Each kind of request adds to the one before: ListContracts sends the drive, ListJobs also the
// contract, and Load also the job and perhaps a quantity. Fields go in as they are; Submit checks
// them for line breaks before the text is written.
std::string BatchRequestText(const BatchRequest& r) {
  std::string text = "Process=";
  text += r.Process == 1 ? std::string("ZuzoRozer") : "Unknown:" + std::to_string(r.Process);
  text += "\r\nRequest=";
  text += r.Request >= 1 && r.Request <= 5 ? std::string(kRequestNames[r.Request - 1]) : "Unknown:" + std::to_string(r.Request);
  text += "\r\n";
  if (r.Request >= kRequestListContracts && r.Request <= kRequestLoad) text += "Drive=" + r.Drive + ":\r\n";
  if (r.Request == kRequestListJobs || r.Request == kRequestLoad) text += "Contract=" + r.Contract + "\r\n";
  if (r.Request == kRequestLoad) {
    text += "Job=" + r.Job + "\r\n";
    if (r.Quantity != kNoQuantity) text += "Quantity=" + r.Quantity + "\r\n";
  }
  return text;
}

// Seconds with the days counted in, so that a wait can run past midnight. A time of day alone
// would drop to 0 there and stay below the deadline.
double BatchPostBox::Now() const {
  LocalDateTime t = LocalNow();
  return static_cast<double>(DaysFromCivil(t.year, t.month, t.day)) * 86400.0 + t.hour * 3600.0 + t.minute * 60.0 +
         t.second + t.millisecond / 1000.0;
}

// An unknown operation gives -3. A port that is not valid gives 0 and changes nothing.
int16_t BatchPostBox::Run(int16_t operation, int16_t port) {
  switch (operation) {
    case kBatchInit: Init(); return 0;
    case kBatchSubmit:
      if (ValidPort(port)) Submit(port);
      return 0;
    case kBatchCancel:
      if (ValidPort(port)) Cancel(port);
      return 0;
    case kBatchPoll: return ValidPort(port) ? Poll(port) : 0;
    default: return -3;
  }
}

void BatchPostBox::Init() {
  pending_ = 0;
  deadline_ = 0;
  unwritten_.fill(false);
  for (BatchRequest& r : state_.BatchRequests) r = BatchRequest();
  settings_ = BatchSettings();
  const std::string& file = state_.SettingsFile;
  settings_.enabled = UpperAnsi(ReadSetting(file, "JobQueue", "BatchProcessor", "False")) == "TRUE";
  // The folders and intervals then keep their defaults, and Submit writes no files while enabled
  // is false.
  if (!settings_.enabled) return;
  settings_.inputPostBox = ReadSetting(file, "BatchProcessor", "InputPostBox", "c:\\vendrake\\batch\\input");
  settings_.outputPostBox = ReadSetting(file, "BatchProcessor", "OutputPostBox", "c:\\vendrake\\batch\\output");
  settings_.requestExt = BatchExtension(ReadSetting(file, "BatchProcessor", "RequestExt", "req"));
  settings_.responseExt = BatchExtension(ReadSetting(file, "BatchProcessor", "ResponseExt", "rsp"));
  settings_.outputExt = BatchExtension(ReadSetting(file, "BatchProcessor", "OutputExt", "tap"));
  settings_.checkInterval = static_cast<float>(Val(ReadSetting(file, "BatchProcessor", "CheckInterval", "1")));
  settings_.processInterval = static_cast<float>(Val(ReadSetting(file, "BatchProcessor", "ProcessInterval", "10")));
}

// A waiting request leaves the count of pending ones; a submit that wrote
// nothing was never counted.
void BatchPostBox::Withdraw(BatchRequest& r) {
  // The index comes from the address, so r must be the element in state_.BatchRequests itself and
  // not a copy.
  size_t index = static_cast<size_t>(&r - state_.BatchRequests.data());
  if (r.Busy != 0 && !unwritten_[index]) --pending_;
  unwritten_[index] = false;
  r.Busy = 0;
}

void BatchPostBox::Submit(int16_t port) {
  BatchRequest& r = state_.BatchRequests[static_cast<size_t>(port)];
  // Outside dual mode every port counts as primary and keeps its own number in the file name.
  const int16_t primaryPorts = state_.OperatingMode == kOpDualMulti ? state_.PortCount[0] : kMaxPorts;
  const std::string nn = BatchFileNumber(port, primaryPorts);
  // Submitting again on a busy port replaces its request. Without this the port would be counted
  // twice in pending_.
  if (r.Busy != 0) Withdraw(r);
  const std::string name = "\\PORT" + nn + ".";
  r.RequestFile = settings_.inputPostBox + name + settings_.requestExt;
  r.ResponseFile = settings_.outputPostBox + name + settings_.responseExt;
  r.OutputFile = settings_.outputPostBox + name + settings_.outputExt;
  const std::string text = BatchRequestText(r);
  bool written = false;
  // A line break inside a field would start a new line in the request and could pass for another
  // setting.
  if (settings_.enabled && !HoldsLineBreak(r.Drive) && !HoldsLineBreak(r.Contract) && !HoldsLineBreak(r.Job) &&
      !HoldsLineBreak(r.Quantity)) {
    RemoveQuietly(r.RequestFile);
    // An old response must be gone before the new request appears, or Poll would take it for the
    // answer. Removing it afterwards could delete the new answer instead.
    RemoveQuietly(r.ResponseFile);
    written = WriteRequestFile(r.RequestFile, text);
  }
  r.Busy = kTrue;
  if (!written) {
    // Nothing reached the batch processor: the next poll reports the
    // time-out every dialogue already handles.
    unwritten_[static_cast<size_t>(port)] = true;
    return;
  }
  const double now = Now();
  r.CheckTime = now;
  // Each request adds one interval to the shared deadline. With an interval of 10, a submit at 100
  // sets it to 110, and a second at 103 moves it to 120 for both.
  if (pending_ == 0) deadline_ = now;
  deadline_ += settings_.processInterval;
  ++pending_;
}

void BatchPostBox::Cancel(int16_t port) {
  BatchRequest& r = state_.BatchRequests[static_cast<size_t>(port)];
  if (r.Busy == 0) return;
  // A submit that wrote nothing has no files to remove. The mark must be read before Withdraw
  // clears it.
  if (!unwritten_[static_cast<size_t>(port)]) {
    RemoveQuietly(r.RequestFile);
    RemoveQuietly(r.ResponseFile);
  }
  Withdraw(r);
}

// Gives kTrue when the check interval had passed and the response was looked for, whether or not
// it was there; Busy tells whether the request is still waiting.
int16_t BatchPostBox::Poll(int16_t port) {
  BatchRequest& r = state_.BatchRequests[static_cast<size_t>(port)];
  const double now = Now();
  r.SecondsLeft = deadline_ > now ? deadline_ - now : 0;
  // An unwritten request times out on its first poll, without waiting for the deadline.
  if (unwritten_[static_cast<size_t>(port)] || now > deadline_) {
    RemoveQuietly(r.RequestFile);
    RemoveQuietly(r.ResponseFile);
    Withdraw(r);
    r.Result = kBatchTimeout;
    return 0;
  }
  if (now - r.CheckTime > settings_.checkInterval) {
    r.CheckTime = now;
    std::optional<std::filesystem::path> response = ResolveProgramPath(r.ResponseFile);
    // Anything can be put in the output folder: only a regular file is
    // read, and only as far as a response can be long.
    RegularFileOpen opened = response ? OpenRegularFile(*response) : RegularFileOpen{};
    if (opened) {
      std::string line;
      if (FindResultLine(opened.file, line)) {
        // Takes what follows the first equals sign, without blanks or the carriage return at the
        // end, so "Result=OK" gives "OK".
        r.Result = std::string(TrimTrailingBlanks(std::string_view(line).substr(line.find('=') + 1), " \r"));
        Withdraw(r);
      }
      std::fclose(opened.file);
      std::error_code ec;
      RemoveBeneathDrive(*response, ec);
    }
    return kTrue;
  }
  r.Result.clear();
  return 0;
}

}  // namespace korv
