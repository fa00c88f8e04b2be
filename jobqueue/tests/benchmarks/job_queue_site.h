#pragma once
// The input of the job queue benchmarks: an installation whose job queue
// file holds COUNT jobs in the queue Burny (program numbers from 5001 on,
// tapes of a production directory, each stamped), beside a short System
// section and a second small queue; the configuration file and the job
// queue manager's settings (the one queue, the list read in one pass, a
// list format that shows the name, tape, stamp and transmissions).
#include <filesystem>
#include <string>

namespace korv::testing {

bool MakeJobQueueSite(const std::filesystem::path& root, long count);

// Runs a job queue benchmark by benchmark_program.h's command line: PATH is
// the installation's folder, a shop's 10,000 jobs by default.
int RunJobQueueBenchmark(int argc, char** argv, int (*work)(const std::filesystem::path& root));

// Points the Windows directory and the drive map at the installation in
// `root`, as a program of the site finds them.
void UseJobQueueSite(const std::filesystem::path& root);

// The job queue file as the programs name it, the queue, and the name of
// job `i` (0 .. COUNT - 1).
inline constexpr const char* kSiteJobQueueFile = "c:\\vendrake\\system\\jobqueue.dat";
inline constexpr const char* kSiteQueue = "Burny";
std::string SiteJobName(long i);
// The number of jobs in the queue of the installation in `root`.
long SiteJobCount(const std::filesystem::path& root);

}  // namespace korv::testing
