// Quennet, the system manager.
#include "formshared/installation_notice.h"
#include "platform/forms/app.h"
#include "platform/process/program_main.h"
#include "sysman/core/sysman_settings.h"
#include "sysman/quennet/main_form.h"

int main(int argc, char** argv) {
  return korv::RunProgramMain("quennet", [&] {
    korv::InitForms(argc, argv, "quennet");
    if (korv::ReportMissingFormInstallation(korv::kSysManTitle)) return 1;
    korv::SysManApp app;
    korv::FrmSysMan form(app);
    form.Load();
    // Loading runs the form's Start, which calls End when another instance is already running. The
    // program then leaves with 0 and never enters the message loop.
    if (korv::Ended()) return 0;
    return korv::RunForms();
  });
}
