// Quennet, the system manager.
#include "platform/forms/app.h"
#include "sysman/quennet/main_form.h"

int main(int argc, char** argv) {
  korv::InitForms(argc, argv, "quennet");
  korv::SysManApp app;
  korv::FrmSysMan form(app);
  form.Load();
  if (korv::Ended()) return 0;
  return korv::RunForms();
}
