// Ibrant, the job queue manager.
#include "formshared/installation_notice.h"
#include "jobqueue/manager/main_form.h"
#include "jobqueue/manager/manager_state.h"
#include "platform/forms/app.h"
#include "platform/process/program_main.h"

// Starts the forms, stops with exit code 1 if the installation is missing, and loads the main
// window; if loading already ended the program, the event loop is skipped.
int main(int argc, char** argv) {
  return korv::RunProgramMain("ibrant", [&] {
    korv::InitForms(argc, argv, "ibrant");
    if (korv::ReportMissingFormInstallation(korv::kManagerAppTitle)) return 1;
    korv::JobQueueApp app;
    korv::FrmJobQueue form(app);
    form.Load();
    if (korv::Ended()) return 0;
    return korv::RunForms();
  });
}
