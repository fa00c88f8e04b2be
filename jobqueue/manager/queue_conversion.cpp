#include "jobqueue/manager/queue_conversion.h"

#include <iterator>
#include <system_error>

#include "formshared/centre_form.h"
#include "formshared/text_procedures.h"
#include "jobqueue/manager/conversion_form.h"
#include "jobqueue/manager/main_form.h"
#include "jobqueue/store/large_ini.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/app.h"
#include "platform/forms/instances.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/runtime/number_text.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/whole_file_read.h"

namespace korv {
namespace {

constexpr const char* kDncServerTitle = "Orvane DNC Server";

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string line(text.substr(pos, end - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  return lines;
}

bool IsHeader(const std::string& line) {
  return line.find('[') != std::string::npos && line.find(']') != std::string::npos;
}

// A job line that has its stamp already: a fourth field (an AVL job's stamp
// stands before its name), or a third field of twelve digits. A conversion
// cut short by an older version of this program left such lines in a file
// that still reads as version 0; stamped again, their stamp would read as
// an AVL name.
bool HasStamp(const std::string& line) {
  std::vector<size_t> commas;
  for (size_t at = line.find(','); at != std::string::npos && commas.size() < 3; at = line.find(',', at + 1)) {
    commas.push_back(at);
  }
  if (commas.size() == 3) return true;
  if (commas.size() < 2) return false;
  const std::string third = TrimApiBuffer(line.substr(commas[1] + 1));
  return third.size() == 12 && third.find_first_not_of("0123456789") == std::string::npos;
}

std::string StampJobLine(const std::string& line, const std::string& stamp) {
  if (HasStamp(line)) return TrimApiBuffer(line);
  size_t first = line.find(',');
  size_t second = first == std::string::npos ? std::string::npos : line.find(',', first + 1);
  size_t at = second == std::string::npos ? line.size() : second;
  return TrimApiBuffer(line.substr(0, at) + "," + stamp + line.substr(at));
}

}  // namespace

std::string ConvertVersion0Text(std::string_view input, const std::vector<std::string>& queues,
                                const std::string& stamp, const ConversionProgress& progress) {
  const std::vector<std::string> lines = SplitLines(input);
  std::string out;
  size_t i = 0;
  while (i < lines.size() && !IsHeader(lines[i])) ++i;
  while (i < lines.size()) {
    const std::string header = TrimApiBuffer(lines[i]);
    ++i;
    std::string kept;
    for (const std::string& queue : queues) {
      if ("[" + queue + "]" == header) kept = queue;
    }
    if (!kept.empty()) {
      if (progress) progress(kept, "");
      out += header + "\r\n";
    }
    for (; i < lines.size() && !IsHeader(lines[i]); ++i) {
      const std::string& line = lines[i];
      size_t eq = line.find('=');
      if (kept.empty() || eq == std::string::npos) continue;
      if (progress) progress(kept, TrimApiBuffer(line.substr(0, eq)));
      out += StampJobLine(line, stamp) + "\r\n";
    }
    if (!kept.empty() && i < lines.size()) out += "\r\n";
  }
  return out;
}

bool ConvertVersion0File(const std::string& jobQueueFile, const std::vector<std::string>& queues,
                         const std::string& stamp, const ConversionProgress& progress, std::string* why) {
  auto host = ResolveProgramPath(jobQueueFile);
  if (!host) return false;
  FileLock lock;
  if (lock.AcquireWithin(*host, kSharedFileLockWaitMs, {}, why) != LockState::kAcquired) return false;
  std::string input;
  std::error_code ec;
  const std::filesystem::file_type there = std::filesystem::symlink_status(*host, ec).type();
  if (there == std::filesystem::file_type::none) return false;
  if (there != std::filesystem::file_type::not_found) {
    if (const WholeFileRead read = ReadWholeFileToChange(*host, input); !read) {
      // A link or what is no file in its place says what to do.
      if (why && read.notRegular) *why = ReadToChangeError(*host, read);
      return false;
    }
  }
  // Another program may have converted the file while this one waited.
  if (Val(IniTextValue(input, "System", "FileVersion", "0")) != 0) return true;
  // The converted jobs and the version that says so are one file: no reader
  // ever finds stamped jobs in a file that calls itself version 0.
  const std::string converted = ConvertVersion0Text(input, queues, stamp, progress);
  return WriteFileAtomically(*host, IniTextWithKey(converted, "System", "FileVersion", "1")).Confirmed();
}

bool ConvertJobQueueFile(JobQueueApp& app, FrmJobQueue& main, float requiredVersion) {
  JobQueueStore& store = *app.store;
  std::string text;
  store.ini().LGPPIni("System", "FileVersion", "0", text, 256, store.jobQueueFile());
  const float version = static_cast<float>(Val(text));
  if (version > requiredVersion) {
    MsgBox("JOBQUEUE VERSION: Cannot convert to an earlier version!", kMsgOkOnly | kMsgCritical);
    return false;
  }
  if (version == requiredVersion) return true;
  while (FindWindowByTitle(kDncServerTitle)) {
    int answer = MsgBox("JobQueue Conversion is required, and DNC Server is running. Please Close DNC Server and Try Again.",
                        kMsgRetryCancel | kMsgCritical);
    if (answer != kAnswerRetry) return false;
  }
  if (version != 0) {
    MsgBox("JOBQUEUE VERSION: Unsupported version!", kMsgOkOnly | kMsgCritical);
    return false;
  }
  SetScreenMousePointer(kPointerHourglass);
  FrmConversion progress;
  CentreForm(progress);
  progress.Show();
  std::vector<std::string> queues;
  for (int i = 0; i < main.lstQueues.ListCount(); ++i) queues.push_back(main.lstQueues.List(i));
  std::string why;
  bool ok = ConvertVersion0File(
      store.jobQueueFile(), queues, JobStamp(Now()),
      [&](const std::string& queue, const std::string& job) {
        progress.lblCurrentQueue.SetCaption(queue);
        progress.lblCurrentJob.SetCaption(job);
        DoEvents();
      },
      &why);
  progress.Unload();
  SetScreenMousePointer(kPointerDefault);
  if (!ok) {
    Beep();
    MsgBox("JOBQUEUE CONVERSION: Fatal File I/O Error!, Process Terminated." + (why.empty() ? "" : "\n" + why),
           kMsgOkOnly | kMsgCritical);
    return false;
  }
  return true;
}

}  // namespace korv
