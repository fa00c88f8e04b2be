/*
 * Enters three handlers in the command table of NestServices, keyed by command number, each
 * passing its window and document to a dialog function; the dispatcher's Served looks them up
 * there.
 */
#include "nest/shell/analysis_wiring.h"

#include "common/resource_ids/command_ids.h"
#include "nest/analysis/analysis_dialogs.h"
#include "nest/shell/nest_shell.h"
#include "nest/skeleton/skeleton_dialog.h"

namespace korv {

void InstallAnalysisWork(NestServices& work) {
  work.commands[kCommandPlateUsage] = [](HWND window, DesignDatabase& document, int) {
    RunUsageDialog(window, document);
  };
  work.commands[kCommandAnalysis] = [](HWND window, DesignDatabase& document, int) {
    RunAnalysisDialog(window, document, kNestTitle);
  };
  work.commands[kCommandSkeleton] = [](HWND window, DesignDatabase& document, int) {
    SkeletonOptionsCommand(window, document);
  };
}

}  // namespace korv
