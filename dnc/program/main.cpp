// The DNC server program.
#include "dnc/program/frm_dnc.h"
#include "dnc/program/yarlow_program.h"
#include "formshared/installation_notice.h"
#include "platform/forms/app.h"
#include "platform/process/program_main.h"

int main(int argc, char** argv) {
  return korv::RunProgramMain("yarlow", [&] {
    korv::InitForms(argc, argv, "yarlow");
    if (korv::ReportMissingFormInstallation(korv::kDncAppTitle)) return 1;
    korv::YarlowProgram program;
    program.Start();
    if (korv::Ended()) return 0;
    return korv::RunForms();
  });
}
