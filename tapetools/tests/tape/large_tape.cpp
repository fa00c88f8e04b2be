#include "tapetools/tests/tape/large_tape.h"

#include <fstream>

#include "platform/text/c_locale.h"

namespace korv::testing {

std::string MakeWordAddressTape(const char* firstLine, long parts) {
  std::string tape = std::string(firstLine) + "\r\n%\r\n";
  long n = 10;
  for (long part = 0; part < parts; ++part) {
    const double x = static_cast<double>(part % 50) * 120.0;
    const double y = static_cast<double>(part / 50 % 50) * 120.0;
    tape += FormatC("N%ld G0 X%.3f Y%.3f\r\n", n += 10, x, y);
    tape += FormatC("N%ld M4\r\n", n += 10);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x + 90, y);
    tape += FormatC("N%ld G3 X%.3f Y%.3f I%.3f J%.3f\r\n", n += 10, x + 100, y + 10, x + 90, y + 10);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x + 100, y + 100);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x, y + 100);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x, y);
    tape += FormatC("N%ld M3\r\n", n += 10);
  }
  return tape + "%\r\n";
}

bool WriteWordAddressTape(const std::filesystem::path& path, long parts) {
  const std::string tape = MakeWordAddressTape("N1 G71", parts);
  std::ofstream out(path, std::ios::binary);
  out << tape;
  out.close();
  return !out.fail();
}

}  // namespace korv::testing
