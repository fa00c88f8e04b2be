#pragma once
// Running one filter over text in memory.
#include <sstream>
#include <string>
#include <vector>

#include "tapetools/filter/filter_job.h"

namespace korv::testing {

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

inline std::string RunFilterOn(void (*filter)(FilterJob&), const std::string& input,
                               const std::vector<std::string>& args, std::string* log = nullptr) {
  std::ostringstream out;
  FilterJob job;
  job.options = ParseFilterArguments(args);
  job.input = TextLineReader(input);
  job.log = &out;
  filter(job);
  if (log) *log = out.str();
  return job.output;
}

}  // namespace korv::testing
