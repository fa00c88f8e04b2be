#pragma once
// One run of a filter: its options, the input tape's lines, the output built
// up line by line (each line followed by CR LF) and where the run's
// information goes in place of a window.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/text/essi_lines.h"
#include "tapetools/filter/filter_options.h"
#include "tapetools/tape/text_lines.h"

namespace korv {

struct FilterJob {
  FilterOptions options;
  std::string title;
  std::string version;
  TextLineReader input;
  std::string output;
  std::ostream* log = nullptr;
  // With a window: shows the information in place of the log, and runs
  // after every line read (pending window events), false when the user
  // asked the filter to stop.
  std::function<void(const FilterJob&)> showInfo;
  std::function<bool()> lineRead;
  bool terminated = false;
};

// Called by a filter for every line it reads; false once the run is to stop.
inline bool FilterLineRead(FilterJob& job) {
  if (job.terminated) return false;
  if (job.lineRead && !job.lineRead()) job.terminated = true;
  return !job.terminated;
}

inline void WriteFilterLine(FilterJob& job, std::string_view line) {
  job.output += line;
  job.output += "\r\n";
}

// Reports the running filter's title, version, files and options.
void ShowFilterInfo(FilterJob& job);

// The header, "%" line and footer handling the stripper and the converter
// share, `frame` telling where the line lies. Returns true when the line was
// taken care of here; false for a body line that is not a "%" line, which
// the caller handles.
bool HandleFilterFrameLine(FilterJob& job, TapeFrame& frame, const std::string& line);

// The two filters.
void StripWordAddress(FilterJob& job);
void ConvertWordAddressToEssi(FilterJob& job);

}  // namespace korv
