// The filter program: the DNC server runs it on a tape before sending it.
#include <iostream>
#include <string>
#include <vector>

#include "tapetools/filter/filter_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return korv::ParseFilterCommandLine(args, std::cerr);
}
