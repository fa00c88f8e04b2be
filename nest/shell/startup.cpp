#include "nest/shell/startup.h"

#include "common/settings/settings.h"
#include "nest/model/nest_model.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/nest_path.h"
#include "nest/shell/nest_services.h"

namespace korv {

// A nest named on the command line, read from the configured data tree.
// The production drive and directory become the split ones; a nest that
// cannot be read is released again, so nothing can overwrite its file
// with a partial nest.
void NestShell::OpenCommandLine(const std::string& commandLine) {
  const std::string path = NestCommandLineFile(commandLine);
  if (path.empty()) return;
  UserSettings& user = ProgramConfiguration().user;
  std::string name;
  if (!SplitNestPath(path, user.CurrentProdDrive, user.CurrentProdDir, name)) return;
  DesignDatabase& current = CurrentDocument();
  Element* header = CreateNestHeader(current);
  header->drive = user.CurrentProdDrive;
  header->directory = user.CurrentProdDir;
  header->name = name;
  const int read = NestWork().readNestFile ? NestWork().readNestFile(nullptr, current, header) : 0;
  if (read == 0) {
    ReleaseNestHeader(current);
    ResetDesign(current);
    return;
  }
  FinishNestRead(mainWindow, current, header);
  current.modified = 0;
}

int NestMain(const std::string& commandLine) {
  NestShell shell;
  return RunCadProgram(shell, commandLine);
}

}  // namespace korv
