// Reading the settings at a CAD program's start, once, in a fresh process,
// with a configuration file that holds 200,000 sections besides its own
// (about 5.7 MB; a site's file that some tool filled): the configuration,
// system and user settings read as each program's start-up reads them.
// The time, the bytes read and how far the process's memory rose are
// printed; the run fails when the memory rose by more than the bound times
// the configuration file's size, when the process read more than twice
// that file's bytes (the file read again for every key), or when a file of
// 200,000 sections took more than a second of processor time. The
// configuration file is the demo installation's, after the extra sections.
// The command line is benchmark_program.h's; the input is the installation.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/settings/settings.h"
#include "platform/testing/address_sanitizer.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

std::filesystem::path ConfigurationFile(const std::filesystem::path& folder) {
  return folder / "windows" / "dedever32.ini";
}

bool WriteInstallation(const std::filesystem::path& folder, long sections) {
  if (!testing::CopyDemoInstallation(folder)) return false;
  std::string text;
  for (long i = 0; i < sections; ++i) text += FormatC("[Extra%06ld]\r\nValue=%ld\r\n", i, i);
  text += testing::ReadFileBytes(ConfigurationFile(folder));
  testing::WriteFileBytes(ConfigurationFile(folder), text);
  return true;
}

int ReadSettings(const std::filesystem::path& folder) {
  const std::uintmax_t size = std::filesystem::file_size(ConfigurationFile(folder));
  Configuration config;
  testing::ReadGauge gauge;
  ReadConfiguration(config, folder / "windows");
  int status = testing::ReportRead("settings", size, gauge);
  if (config.system.NestRootDir != "\\nest") {
    std::fprintf(stderr, "the configuration file's own keys were not read\n");
    status = 1;
  }
  // A file of the shop's size (200,000 sections of 26 bytes or more) must be
  // read within a second of processor time, as a busy machine stretches
  // the wall time. A build with sanitizers is timed by nobody.
  if (!testing::kAddressSanitizer && size >= 200000 * 26 && gauge.ProcessorSeconds() > 1) {
    std::fprintf(stderr, "the settings took more than a second to read\n");
    status = 1;
  }
  if (gauge.BytesRead() > static_cast<std::int64_t>(2 * size)) {
    std::fprintf(stderr, "the configuration file was read more than once\n");
    status = 1;
  }
  return status;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "installation",
                                             .counted = "extra sections",
                                             .shopCount = 200000,
                                             .smokeCount = 20000,
                                             .make = korv::WriteInstallation,
                                             .work = korv::ReadSettings});
}
