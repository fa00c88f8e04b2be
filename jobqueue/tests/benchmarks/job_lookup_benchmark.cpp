// Looking jobs up in a shop's job queue, in a fresh process, as the job
// queue manager's editor and the DNC server look one up: each look-up reads
// the job queue file afresh (the file is shared and nothing is cached).
// Two hundred jobs spread over the queue are looked up one after the other;
// the program prints how long the first one took (a cold process) and the
// median and slowest of all. The command line is benchmark_program.h's;
// PATH is the folder of the installation (job_queue_site.h), a shop's
// queue 10,000 jobs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/tests/benchmarks/job_queue_site.h"

namespace korv {
namespace {

constexpr long kLookUps = 200;

int LookUpJobs(const std::filesystem::path& root) {
  testing::UseJobQueueSite(root);
  const long count = testing::SiteJobCount(root);
  if (count < 1) return 1;
  JobQueueConfig config;
  config.rootDir = "\\vendrake";
  config.jobQueueFile = testing::kSiteJobQueueFile;
  JobQueueStore store(config);
  store.currentQueue = testing::kSiteQueue;
  std::vector<double> ms;
  long found = 0;
  for (long k = 0; k < kLookUps; ++k) {
    JobEntry entry;
    entry.jobName = testing::SiteJobName((k * 7919) % count);
    const auto start = std::chrono::steady_clock::now();
    found += ReadJobEntry(store, entry) ? 1 : 0;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const double first = ms.front();
  std::sort(ms.begin(), ms.end());
  std::printf("%ld of %ld jobs found in a queue of %ld: first %.3f ms, median %.3f ms, slowest %.3f ms\n", found,
              kLookUps, count, first, ms[ms.size() / 2], ms.back());
  return found == kLookUps ? 0 : 1;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) { return korv::testing::RunJobQueueBenchmark(argc, argv, korv::LookUpJobs); }
