// Pellion, the nesting program.
#include <string>

#include "common/shell/installation_notice.h"
#include "nest/shell/nest_shell.h"
#include "nest/shell/startup.h"
#include "platform/process/program_main.h"
#include "platform/win/window.h"

int main(int argc, char** argv) {
  return korv::RunProgramMain("pellion", [&] {
    korv::InitWindowing(argc, argv);
    if (korv::ReportMissingInstallation(korv::kNestTitle)) return 1;
    // The program takes one path; a path with blanks arrives in pieces.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) commandLine += ' ';
      commandLine += argv[i];
    }
    return korv::NestMain(commandLine);
  });
}
