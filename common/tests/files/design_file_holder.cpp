// Holds a design file open the way the design program does while the design
// is open, for the test of what a second process sees. Arguments: the
// Windows directory, a file to create once the design is held, and a file
// whose appearance ends the program.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/files/design_file.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  setenv("KORVALINE_WINDIR", argv[1], 1);
  korv::ProgramContext program;
  korv::DesignDatabase design;
  korv::ConstructDesign(design, &program);
  design.drive = "c:";
  design.directory = "DES1";
  design.name = "bracket.des";
  korv::PartFileContext context;
  context.materialExists = [](const std::string&, const std::string&, int) { return true; };
  korv::DesignDataFile dataFile;
  try {
    korv::LoadDesignFile(design, dataFile, context);
  } catch (const korv::DesignFileError&) {
    return 3;
  }
  std::ofstream(argv[2]).put('1');
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
