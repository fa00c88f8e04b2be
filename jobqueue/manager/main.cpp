// Ibrant, the job queue manager.
#include "jobqueue/manager/main_form.h"
#include "platform/forms/app.h"

int main(int argc, char** argv) {
  korv::InitForms(argc, argv, "ibrant");
  korv::JobQueueApp app;
  korv::FrmJobQueue form(app);
  form.Load();
  if (korv::Ended()) return 0;
  return korv::RunForms();
}
