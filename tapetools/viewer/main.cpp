// The tape viewer: a frame with one window per tape, started with a tape's
// path as its whole command line or with none.
#include "platform/forms/app.h"
#include "platform/process/program_main.h"
#include "tapetools/viewer/jorrel_frame.h"

int main(int argc, char** argv) {
  return korv::RunProgramMain("jorrel", [&] {
    korv::InitForms(argc, argv, "jorrel");
    korv::JorrelState state;
    korv::FrmJorrel frame(state);
    frame.Show();
    frame.LoadCommandLineTape();
    return korv::RunForms();
  });
}
