// The filter program: the DNC server runs it on a tape before sending it.
// With a display it shows its window while it runs; without one (a service,
// a script) its information goes to standard error.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/process/program_main.h"
#include "tapetools/filter/filter_form.h"
#include "tapetools/filter/filter_program.h"

int main(int argc, char** argv) {
  return korv::RunProgramMain("filter", [&] {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!display) return korv::ParseFilterCommandLine(args, std::cerr);
    korv::InitForms(argc, argv, "filter");
    korv::FrmFilter form;
    return korv::RunFilterWithWindow(args, form);
  });
}
