#include "tapetools/filter/filter_program.h"

#include <new>
#include <ostream>
#include <utility>

#include "platform/fs/atomic_file.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "tapetools/filter/filter_job.h"

namespace korv {
namespace {

inline constexpr const char* kUnsupportedType = "Unsupported Filter Type: ";
inline constexpr const char* kNotEnoughMemory = "filter: Not enough memory";
// What a file option's refusal shows when the user gave no name to build on.
inline constexpr const char* kInputExample = "c:\\tapes\\p1.tap";
inline constexpr const char* kOutputExample = "c:\\tapes\\p1.p01";
inline constexpr const char* kUsage =
    "usage: filter -I<input tape> -O<output tape> -T<WORDADDRESS|WORDADDRESS2ESSI> [-<letter><value> ...]";

}  // namespace

std::optional<std::filesystem::path> FilterFilePath(const std::string& path, std::string* error) {
  if (!HasDriveLetter(path)) return std::filesystem::path(path);
  PathError why = PathError::None;
  std::optional<std::filesystem::path> host = ResolveWinPath(path, &why);
  if (!host && error) {
    *error = "cannot open " + path + ": " +
             (why == PathError::NoSuchDrive   ? "no such drive"
              : why == PathError::OutsideRoot ? "above its drive's root"
                                              : "not a valid path");
  }
  // A drive mapped to a folder that is not there is the cause, not the tape.
  if (const std::string drive = host ? DriveProblemText(path) : std::string(); !drive.empty()) {
    if (error) *error = "cannot open " + path + ": " + drive;
    return std::nullopt;
  }
  return host;
}

bool OpenFilterFiles(FilterJob& job, std::string* error) {
  std::string bytes;
  std::string why;
  if (job.options.Get('I').empty()) {
    if (error) *error = "input tape: " + MissingValueText(job.options, 'I', kInputExample);
    return false;
  }
  const std::optional<std::filesystem::path> input = FilterFilePath(job.options.Get('I'), &why);
  if (!input || !ReadTextFile(input->string(), bytes, &why)) {
    if (error) *error = "input tape: " + why;
    return false;
  }
  if (job.options.Get('O').empty()) {
    if (error) *error = "output tape: " + MissingValueText(job.options, 'O', kOutputExample);
    return false;
  }
  if (!FilterFilePath(job.options.Get('O'), &why)) {
    if (error) *error = "output tape: " + why;
    return false;
  }
  job.input = TextLineReader(std::move(bytes));
  return true;
}

bool RunFilterByType(FilterJob& job) {
  std::string type = UpperAnsi(job.options.Get('T'));
  if (type == "WORDADDRESS") {
    StripWordAddress(job);
  } else if (type == "WORDADDRESS2ESSI") {
    ConvertWordAddressToEssi(job);
  } else {
    return false;
  }
  return true;
}

bool FinishFilterOutput(FilterJob& job, std::string* error) {
  std::string why;
  const std::optional<std::filesystem::path> output = FilterFilePath(job.options.Get('O'), &why);
  if (output && WriteFileAtomically(*output, job.output, &why)) return true;
  if (error) *error = "output tape: " + why;
  return false;
}

namespace {

int RunFilterJob(const std::vector<std::string>& args, std::ostream& log, const FilterWindowHooks* hooks) {
  if (args.empty()) {
    log << kUsage << "\n";
    return kFilterFailed;
  }
  std::vector<std::string> ignored;
  FilterJob job;
  job.options = ParseFilterArguments(args, &ignored);
  job.log = &log;
  if (hooks) {
    job.showInfo = hooks->showInfo;
    job.lineRead = hooks->lineRead;
  }
  for (const std::string& arg : ignored) log << "filter: ignored argument: " << arg << "\n";

  std::string error;
  if (!OpenFilterFiles(job, &error)) {
    log << "filter: " << error << "\n";
    return kFilterFailed;
  }
  bool known = RunFilterByType(job);
  // Pending window events run once more after the filter (a late Terminate).
  FilterLineRead(job);
  if (job.terminated) {
    // Stopped by the user: -O stays as it was; the output only ever lived
    // in memory, so no temporary file is left behind.
    log << "filter: terminated\n";
    return kFilterFailed;
  }
  if (!known) {
    // No output at all: a file holding only this message must never be
    // mistaken for a tape and sent to a machine.
    log << kUnsupportedType << job.options.Get('T') << "\n";
    return kFilterFailed;
  }
  if (!FinishFilterOutput(job, &error)) {
    log << "filter: " << error << "\n";
    return kFilterFailed;
  }
  return kFilterSucceeded;
}

}  // namespace

int ParseFilterCommandLine(const std::vector<std::string>& args, std::ostream& log,
                           const FilterWindowHooks* hooks) {
  try {
    return RunFilterJob(args, log, hooks);
  } catch (const std::bad_alloc&) {
    // The output lives in memory until it is whole: a run that ran out of
    // room has written nothing, and -O stays as it was.
    log << kNotEnoughMemory << "\n";
    return kFilterFailed;
  }
}

}  // namespace korv
