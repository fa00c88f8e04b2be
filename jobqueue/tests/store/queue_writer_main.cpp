// A second program writing jobs into the job queue file through the job
// queue manager's store while a post-processor test adds its own entries.
// Arguments: the number of jobs to write and the directory they name. Exit
// code 0 when all were written. A write that gave up waiting for the file's
// lock wrote nothing, so it is made again, as a user would answer the box:
// on a busy machine the other program's posts may hold the lock longer than
// one write waits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jobqueue/store/job_queue_store.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int count = std::atoi(argv[1]);
  korv::JobQueueConfig config;
  config.homeDrive = "c:";
  config.rootDir = "\\nest";
  config.jobQueueFile = "c:\\nest\\system\\jobqueue.dat";
  korv::JobQueueStore store(config);
  for (int i = 1; i <= count; ++i) {
    korv::JobEntry entry;
    entry.jobName = "W" + std::to_string(i);
    entry.queueName = "OTHERMC";
    entry.drive = "c:";
    entry.directory = argv[2];
    entry.tapeFile = "w" + std::to_string(i) + ".tap";
    entry.timeStamp = "000101000000";
    std::string why;
    korv::WriteJobResult result = korv::WriteJobEntry(store, entry, {}, &why);
    for (int retry = 0; retry < 20 && result == korv::WriteJobResult::Failed &&
                        why.find("in use by another program") != std::string::npos;
         ++retry) {
      why.clear();
      result = korv::WriteJobEntry(store, entry, {}, &why);
    }
    if (result != korv::WriteJobResult::Written) {
      // The test that started this program shows what it said.
      std::fprintf(stderr, "job %s not written (result %d): %s\n", entry.jobName.c_str(), static_cast<int>(result),
                   why.c_str());
      return 1;
    }
  }
  return 0;
}
