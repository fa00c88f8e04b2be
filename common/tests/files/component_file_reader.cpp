// Reads one component file over and over as the nesting program does while
// it opens a nest, for the test of several programs opening it at once.
// Arguments: the Windows directory, a file whose appearance starts the
// reads (so every reader starts together) and how many reads to make. The
// exit code is how many reads failed or asked "Load Component Error"
// (at most 100); 0 when every read took the component without a question.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/files/component_file.h"

int main(int argc, char** argv) {
  if (argc != 4) return 101;
  setenv("KORVALINE_WINDIR", argv[1], 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(argv[2])) {
    if (std::chrono::steady_clock::now() > deadline) return 102;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int reads = std::atoi(argv[3]);
  int faults = 0;
  for (int i = 0; i < reads; ++i) {
    korv::ProgramContext program;
    korv::DesignDatabase design;
    korv::ConstructDesign(design, &program);
    korv::PartFileContext context;
    context.nestingProgram = true;
    context.materialExists = [](const std::string&, const std::string&, int) { return true; };
    bool asked = false;
    context.loadComponentError = [&asked](const std::string&) {
      asked = true;
      return korv::kLoadComponentIgnore;
    };
    korv::Element* component = korv::AppendElement(design, korv::kComponentKind);
    component->drive = "c:";
    component->directory = "PROD1";
    component->name = "HANGER";
    if (korv::ReadComponentFile(design, component, context) != 1 || asked) ++faults;
  }
  return std::min(faults, 100);
}
