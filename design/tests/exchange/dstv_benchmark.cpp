// Importing a DSTV plate of many holes as the design program's File/Import
// does, once, in a fresh process, with the drilling module on: every hole
// becomes a hole of a hole set. The plate holds COUNT distinct holes of
// three diameters on a 10 mm grid, and every hundredth hole is listed
// twice, as files exported hole by hole often list one; the summary of the
// holes made one is answered by the message sink. A steel fabricator's
// large plate (a tube sheet, a sieve) holds 80,000 holes. The command line
// is benchmark_program.h's.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/model/design_database.h"
#include "design/tests/exchange/file_import.h"
#include "platform/testing/benchmark_program.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

constexpr long kShopHoles = 80000;
constexpr int kColumns = 400;
constexpr double kPitch = 10;
constexpr double kDiameters[] = {6, 8, 5};
constexpr long kEveryDoubled = 100;

std::string Header(double length, double width) {
  std::string out = "ST\r\n  BENCH\r\n  SIEVE\r\n  P1\r\n  1\r\n  S355\r\n  1\r\n  PL10\r\n  B\r\n";
  out += FormatC("  %.2f\r\n  %.2f\r\n", length, width);
  out += "  0.00\r\n  0.00\r\n  10.00\r\n  0.00\r\n  78.50\r\n  1.00\r\n  0.00\r\n  0.00\r\n  0.00\r\n  0.00\r\n";
  return out + "  \r\n  \r\n  \r\n  \r\n";
}

bool WritePlate(const fs::path& path, long holes) {
  const long rows = (holes + kColumns - 1) / kColumns;
  std::string bytes = Header((kColumns + 1) * kPitch, static_cast<double>(rows + 1) * kPitch);
  bytes.reserve(bytes.size() + static_cast<std::size_t>(holes) * 40);
  bytes += "BO\r\n";
  for (long i = 0; i < holes; ++i) {
    const double x = static_cast<double>(i % kColumns + 1) * kPitch;
    const double y = static_cast<double>(i / kColumns + 1) * kPitch;
    const std::string line = FormatC("  v %10.2fu %10.2f %8.2f\r\n", x, y, kDiameters[i % 3]);
    bytes += line;
    if (i % kEveryDoubled == 0) bytes += line;
  }
  bytes += "EN\r\n";
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  return !out.fail();
}

int ImportPlate(const fs::path& path) {
  testing::DesignAnsweringOk target;
  const testing::ReadGauge gauge;
  const std::optional<int> imported = testing::ImportAsFileImportDoes(path, target.design);
  const double seconds = gauge.Seconds();
  const double processorSeconds = gauge.ProcessorSeconds();
  if (!imported) {
    std::fprintf(stderr, "cannot import %s\n", path.string().c_str());
    return 1;
  }
  int sets = 0;
  long holes = 0;
  for (const Element* e = target.design.first; e != nullptr; e = e->next) {
    if (e->kind != kSetKind) continue;
    ++sets;
    for (const Element* h = e->set.first; h != nullptr; h = h->next) ++holes;
  }
  std::printf("%ld holes in %d hole sets from %s in %.3f s (%.3f s of processor time), %zu boxes\n", holes, sets,
              path.string().c_str(), seconds, processorSeconds, target.boxes.boxes.size());
  return *imported != 0 ? 0 : 1;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "plate.nc1",
                                             .counted = "holes",
                                             .shopCount = korv::kShopHoles,
                                             .smokeCount = 2000,
                                             .make = korv::WritePlate,
                                             .work = korv::ImportPlate});
}
