#include "tapetools/filter/filter_job.h"

#include <ostream>

namespace korv {

void ShowFilterInfo(FilterJob& job) {
  if (job.showInfo) {
    job.showInfo(job);
    return;
  }
  if (!job.log) return;
  std::string options = FilterOptionsText(job.options);
  const char* gap = !options.empty() && options[0] == ' ' ? "" : " ";
  *job.log << "Filter Type: " << job.title << "\n"
           << "Version: " << job.version << "\n"
           << "Input File: " << job.options.Get('I') << "\n"
           << "Output File: " << job.options.Get('O') << "\n"
           << "Options:" << gap << options << "\n";
}

bool HandleFilterFrameLine(FilterJob& job, TapeFrame& frame, const std::string& line) {
  switch (frame.Next(line)) {
    case TapeFramePart::Header:
      if (!job.options.IsOn('A')) WriteFilterLine(job, line);
      return true;
    case TapeFramePart::Opening:
      if (!job.options.IsOn('B')) WriteFilterLine(job, line);
      return true;
    case TapeFramePart::Body:
      return false;
    case TapeFramePart::Closing:
      if (!job.options.IsOn('C')) WriteFilterLine(job, line);
      return true;
    case TapeFramePart::Footer:
      // A further "%" line is an ordinary footer line.
      if (!job.options.IsOn('D')) WriteFilterLine(job, line);
      return true;
  }
  return true;
}

}  // namespace korv
