#include "tapetools/filter/filter_program.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "platform/fs/atomic_file.h"
#include "tapetools/filter/filter_job.h"

namespace korv {
namespace {

inline constexpr const char* kUnsupportedType = "Unsupported Filter Type: ";
inline constexpr const char* kUsage =
    "usage: filter -I<input tape> -O<output tape> -T<WORDADDRESS|WORDADDRESS2ESSI> [-<letter><value> ...]";

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

bool OpenFilterFiles(FilterJob& job, std::string* error) {
  std::string bytes;
  std::string why;
  if (!ReadTextFile(job.options.Get('I'), bytes, &why)) {
    if (error) *error = "input tape: " + why;
    return false;
  }
  if (job.options.Get('O').empty()) {
    if (error) *error = "no output file given (-O)";
    return false;
  }
  job.input = TextLineReader(std::move(bytes));
  return true;
}

bool RunFilterByType(FilterJob& job) {
  std::string type = Upper(job.options.Get('T'));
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
  if (WriteFileAtomically(job.options.Get('O'), job.output, &why)) return true;
  if (error) *error = "output tape: " + why;
  return false;
}

int ParseFilterCommandLine(const std::vector<std::string>& args, std::ostream& log) {
  if (args.empty()) {
    log << kUsage << "\n";
    return kFilterFailed;
  }
  std::vector<std::string> ignored;
  FilterJob job;
  job.options = ParseFilterArguments(args, &ignored);
  job.log = &log;
  for (const std::string& arg : ignored) log << "filter: ignored argument: " << arg << "\n";

  std::string error;
  if (!OpenFilterFiles(job, &error)) {
    log << "filter: " << error << "\n";
    return kFilterFailed;
  }
  if (!RunFilterByType(job)) {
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

}  // namespace korv
