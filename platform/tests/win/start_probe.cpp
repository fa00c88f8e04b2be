// A program for the tests of a start-up that runs out of memory: it starts
// the toolkit as a program's main does, then meets what the toolkit says
// when it cannot start a thread (as it does at the end of the address
// space), while starting or, with the argument "running", once its loop
// has begun; with "memory" its start-up runs out of memory instead.
#include <QtGlobal>

#include <new>
#include <string>

#include "platform/process/program_main.h"
#include "platform/win/window.h"

int main(int argc, char** argv) {
  return korv::RunProgramMain("win_start_probe", [&] {
    korv::InitWindowing(argc, argv);
    const std::string how = argc > 1 ? argv[1] : "";
    if (how == "memory") throw std::bad_alloc();
    if (how == "running") korv::EndOfStartUp();
    qWarning("QThread::start: Thread creation error (Resource temporarily unavailable)");
    return 0;
  });
}
