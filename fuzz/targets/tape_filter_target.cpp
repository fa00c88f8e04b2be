/*
 * Runs two tape filters in memory over the same fuzz tape. Each run gets a job, reader and log of
 * its own, so what one filter consumes is still there for the other.
 */
#include <sstream>
#include <string>

#include "fuzz/fuzz_targets.h"
#include "tapetools/filter/filter_job.h"

namespace korv::fuzz {

namespace {

void RunFilter(void (*filter)(FilterJob&), std::string_view tape, const std::vector<std::string>& args) {
  std::ostringstream log;
  FilterJob job;
  job.options = ParseFilterArguments(args);
  job.input = TextLineReader(std::string(tape));
  job.log = &log;
  filter(job);
}

}  // namespace

// The first byte picks the switches, the rest is the tape; both filters run.
void FuzzTapeFilter(std::string_view bytes) {
  if (bytes.empty()) return;
  const unsigned switches = static_cast<unsigned char>(bytes[0]);
  std::vector<std::string> args;
  const char* letters = "ABCDEFPH";
  for (int bit = 0; bit < 8; ++bit) {
    if ((switches & (1u << bit)) != 0) args.push_back(std::string("-") + letters[bit] + "Y");
  }
  // Comes after the lettered switches: a first byte of 69 has bits 0, 2 and 6 set and gives -AY,
  // -CY, -PY and then -P9.
  args.push_back("-P" + std::to_string(switches % 10));
  const std::string_view tape = bytes.substr(1);
  RunFilter(StripWordAddress, tape, args);
  RunFilter(ConvertWordAddressToEssi, tape, args);
}

}  // namespace korv::fuzz
