/*
 * Builds a throwaway installation on disk for the benchmarks and lets them find it again.
 * MakeJobQueueSite writes the settings, drive map and queue file, and leaves the job count in a
 * file of its own, which SiteJobCount reads back. UseJobQueueSite has to run in the measured
 * process, since it works through that process's environment.
 */
#include "jobqueue/tests/benchmarks/job_queue_site.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "jobqueue/store/job_entry.h"
#include "platform/fs/drive_map.h"
#include "platform/testing/benchmark_program.h"

namespace korv::testing {
namespace {

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only then still shows in fail().
  out.close();
  return !out.fail();
}

std::string JobLine(long i) {
  JobEntry entry;
  entry.jobName = SiteJobName(i);
  entry.drive = "c:";
  entry.directory = "JOB" + std::to_string(1 + i % 40);
  entry.tapeFile = entry.jobName + ".tap";
  entry.transmissions = static_cast<int16_t>(i % 3);
  char stamp[32];
  // Days stop at 28 so that every month has them; job 100 gets "260517044040".
  std::snprintf(stamp, sizeof stamp, "26%02ld%02ld%02ld%02ld%02ld", 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
  entry.timeStamp = stamp;
  entry.dirType = kJobDirNormal;
  return entry.jobName + "=" + FormatJobValue(entry, "\\vendrake") + "\r\n";
}

}  // namespace

std::string SiteJobName(long i) { return std::to_string(5001 + i); }

bool MakeJobQueueSite(const std::filesystem::path& root, long count) {
  std::error_code ec;
  const std::filesystem::path c = std::filesystem::absolute(root) / "c";
  std::filesystem::create_directories(root / "windows", ec);
  std::filesystem::create_directories(c / "vendrake" / "system", ec);
  if (ec) return false;
  std::string queue = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n";
  queue.reserve(static_cast<size_t>(count) * 70 + 200);
  for (long i = 0; i < count; ++i) queue += JobLine(i);
  queue += "\r\n[Messer]\r\n";
  // Numbering goes on after the first queue's jobs, so no name is in both: with a count of 300
  // these are 5301 to 5320.
  for (long i = 0; i < 20; ++i) queue += JobLine(count + i);
  // The first write that fails skips the rest; the count comes last, so it is there only once the
  // other files are written.
  return WriteText(root / "windows" / kDriveMapFileName, "C:=" + c.string() + "\n") &&
         WriteText(root / "windows" / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n") &&
         WriteText(root / "windows" / "jobqueue.ini",
                   "[JobQueue]\r\nSpeedRead=True\r\nJobListFormat=JN  TN  DD.MM.YY hh:mm  TF\r\n"
                   "[QueueNames]\r\nBurny=\r\nMesser=\r\n") &&
         WriteText(c / "vendrake" / "system" / "jobqueue.dat", queue) &&
         WriteText(root / "count", std::to_string(count) + "\n");
}

int RunJobQueueBenchmark(int argc, char** argv, int (*work)(const std::filesystem::path& root)) {
  return RunBenchmarkProgram(argc, argv,
                             {.inputName = "site",
                              .counted = "jobs",
                              .shopCount = 10000,
                              .smokeCount = 300,
                              .make = MakeJobQueueSite,
                              .work = work});
}

void UseJobQueueSite(const std::filesystem::path& root) {
  // Made absolute so that a later change of working directory does not matter; a value already set
  // is replaced.
  setenv("KORVALINE_WINDIR", std::filesystem::absolute(root / "windows").c_str(), 1);
}

long SiteJobCount(const std::filesystem::path& root) {
  std::ifstream in(root / "count");
  // Stays 0 when the count file cannot be opened, which the look-up benchmark takes as a failure.
  long count = 0;
  in >> count;
  return count;
}

}  // namespace korv::testing
