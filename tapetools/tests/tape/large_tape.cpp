#include "tapetools/tests/tape/large_tape.h"

#include <cmath>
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

namespace {

bool WriteTape(const std::filesystem::path& path, const std::string& tape) {
  std::ofstream out(path, std::ios::binary);
  out << tape;
  out.close();
  return !out.fail();
}

}  // namespace

bool WriteWordAddressTape(const std::filesystem::path& path, long parts) {
  return WriteTape(path, MakeWordAddressTape("N1 G71", parts));
}

bool WriteMovesTape(const std::filesystem::path& path, long moves) {
  constexpr int kChords = 36;
  constexpr double kRadius = 20;
  std::string tape = "N1 G71\r\n%\r\n";
  long made = 0;
  for (long part = 0; made < moves; ++part) {
    const long plate = part / 1800;
    const double cx = 25 + static_cast<double>(part % 60) * 50 + static_cast<double>(plate) * 0.7;
    const double cy = 25 + static_cast<double>(part / 60 % 30) * 50 + static_cast<double>(plate) * 0.3;
    tape += FormatC("G0 X%.2f Y%.2f\r\nM70\r\n", cx + kRadius, cy);
    ++made;
    for (int k = 1; k <= kChords && made < moves; ++k, ++made) {
      const double a = 2 * 3.141592653589793 * k / kChords;
      tape += FormatC("G1 X%.2f Y%.2f\r\n", cx + kRadius * std::cos(a), cy + kRadius * std::sin(a));
    }
    tape += "M71\r\n";
  }
  return WriteTape(path, tape + "%\r\n");
}

}  // namespace korv::testing
