/*
 * Runs the design program and opens the design named on its command line. The text is checked,
 * split into drive, directory and name, and loaded; a failure at any of these steps returns early,
 * so the refresh and the recent file list follow only a successful load.
 */
#include "design/shell/startup.h"

#include <algorithm>
#include <cctype>

#include "common/frame/window/frame_state.h"
#include "common/paths/data_paths.h"
#include "common/resource_ids/command_ids.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/ui/ui_resources.h"
#include "design/shell/document_commands.h"
#include "platform/text/ansi_case.h"
#include "platform/win/window.h"

namespace korv {

std::string DesignCommandLineFile(const std::string& commandLine) {
  // A text of 259 characters still passes; one of 260 does not.
  if (commandLine.empty() || commandLine.size() >= kCommandLineLimit) return {};
  std::string lowered = LowerAscii(commandLine);
  // The search runs on the lowered copy, so "PART.DES" matches too, and ".des" may stand anywhere
  // in the text.
  if (lowered.find(".des") == std::string::npos) return {};
  return lowered;
}

void DesignShell::OpenCommandLine(const std::string& commandLine) {
  const std::string path = DesignCommandLineFile(commandLine);
  if (path.empty()) return;
  std::string drive;
  std::string directory;
  std::string name;
  if (!SplitDesignPath(path, drive, directory, name)) return;
  if (!LoadDesignAsCurrent(mainWindow, drive, directory, name)) return;
  // The design comes in the view its file keeps, as File/Open shows it.
  DesignDatabase& design = CurrentDesign();
  // Posted, so the refresh waits for the message loop.
  PostMessage(mainWindow, WM_COMMAND, kCommandRefresh, 0);
  UserSettings& user = ProgramConfiguration().user;
  // The list takes its parts from the loaded design, not from the command line.
  AddRecentFile(user.RecentDesignFiles, design.drive, design.directory, design.name);
  UpdateRecentFileMenu(mainWindow, user.RecentDesignFiles);
}

int DesignMain(const std::string& commandLine) {
  DesignShell shell;
  return RunCadProgram(shell, commandLine);
}

}  // namespace korv
