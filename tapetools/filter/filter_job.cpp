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

bool HandleFilterFrameLine(FilterJob& job, FilterSection& section, const std::string& line) {
  bool percent = !line.empty() && line[0] == '%';
  switch (section) {
    case kFilterHeader:
      if (percent) {
        section = kFilterBody;
        if (!job.options.IsOn('B')) WriteFilterLine(job, line);
      } else if (!job.options.IsOn('A')) {
        WriteFilterLine(job, line);
      }
      return true;
    case kFilterBody:
      if (!percent) return false;
      section = kFilterFooter;
      if (!job.options.IsOn('C')) WriteFilterLine(job, line);
      return true;
    case kFilterFooter:
      // A further "%" line is an ordinary footer line.
      if (!job.options.IsOn('D')) WriteFilterLine(job, line);
      return true;
  }
  return true;
}

}  // namespace korv
