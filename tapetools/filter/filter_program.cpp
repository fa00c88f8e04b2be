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

int RunFilterProgram(const std::vector<std::string>& args, std::ostream& log) {
  if (args.empty()) {
    log << kUsage << "\n";
    return kFilterFailed;
  }
  std::vector<std::string> ignored;
  FilterJob job;
  job.options = ParseFilterArguments(args, &ignored);
  job.log = &log;
  for (const std::string& arg : ignored) log << "filter: ignored argument: " << arg << "\n";

  const std::string& inputPath = job.options.Get('I');
  const std::string& outputPath = job.options.Get('O');
  std::string bytes;
  std::string error;
  if (!ReadTextFile(inputPath, bytes, &error)) {
    log << "filter: input tape: " << error << "\n";
    return kFilterFailed;
  }
  if (outputPath.empty()) {
    log << "filter: no output file given (-O)\n";
    return kFilterFailed;
  }
  job.input = TextLineReader(std::move(bytes));

  const std::string& type = job.options.Get('T');
  std::string upperType = Upper(type);
  if (upperType == "WORDADDRESS") {
    StripWordAddress(job);
  } else if (upperType == "WORDADDRESS2ESSI") {
    ConvertWordAddressToEssi(job);
  } else {
    // No output at all: a file holding only this message must never be
    // mistaken for a tape and sent to a machine.
    log << kUnsupportedType << type << "\n";
    return kFilterFailed;
  }

  if (!WriteFileAtomically(outputPath, job.output, &error)) {
    log << "filter: output tape: " << error << "\n";
    return kFilterFailed;
  }
  return kFilterSucceeded;
}

}  // namespace korv
