// Filter type WORDADDRESS: copies a word-address tape and leaves out, on
// request, the header, the two "%" lines, the footer and the blanks of the
// program's lines.
#include "tapetools/filter/filter_job.h"
#include "tapetools/tape/word_scanner.h"

namespace korv {

void StripWordAddress(FilterJob& job) {
  job.title = "Word Address, Header/Footer Stripper";
  job.version = "1.00 4-December-1996";
  ShowFilterInfo(job);
  TapeFrame frame;
  std::string line;
  while (job.input.ReadLine(line) && FilterLineRead(job)) {
    if (HandleFilterFrameLine(job, frame, line)) continue;
    if (job.options.IsOn('S')) RemoveBlanks(line);
    WriteFilterLine(job, line);
  }
}

}  // namespace korv
