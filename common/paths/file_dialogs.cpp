/*
 * Holds what the file dialogs share, one environment and one set of remembered patterns for the
 * whole program, and fills their message texts.
 */
#include "common/paths/file_dialogs.h"

#include <array>

#include "common/program/program_state.h"

namespace korv {

FileDialogEnvironment& FileDialogs() { return ProgramMember<FileDialogEnvironment>(); }

namespace {

struct LastFilePatterns {
  std::array<std::string, 6> patterns;
};

}  // namespace

std::string& LastFilePattern(int kind) {
  return ProgramMember<LastFilePatterns>().patterns[(kind >= 1 && kind <= 5) ? kind : 0];
}

std::string FillText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      // Marks left without an argument vanish and surplus arguments are ignored; "100%" keeps its
      // percent sign.
      if (next != args.end()) out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace korv
