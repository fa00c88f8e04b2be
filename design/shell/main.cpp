// Calvory, the part-design program.
#include <string>

#include "common/shell/installation_notice.h"
#include "design/shell/design_shell.h"
#include "design/shell/startup.h"
#include "platform/process/program_main.h"
#include "platform/win/window.h"

int main(int argc, char** argv) {
  return korv::RunProgramMain("calvory", [&] {
    korv::InitWindowing(argc, argv);
    if (korv::ReportMissingInstallation(korv::kDesignTitle)) return 1;
    // The program takes one path; a path with blanks arrives in pieces.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) commandLine += ' ';
      commandLine += argv[i];
    }
    return korv::DesignMain(commandLine);
  });
}
