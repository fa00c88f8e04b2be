#include "platform/process/program_fault.h"

#include "platform/process/standard_error.h"

namespace korv {
namespace {

ProgramFaultWatch* installed = nullptr;

}  // namespace

void ReportProgramFault(const std::string& text) {
  if (installed) {
    installed->Take(text);
  } else {
    WriteStandardErrorLine("Program fault: " + text);
  }
}

ProgramFaultWatch::ProgramFaultWatch() : previous_(installed) { installed = this; }

ProgramFaultWatch::~ProgramFaultWatch() { installed = previous_; }

}  // namespace korv
