// The job queue manager started on a shop's job queue, in a fresh process:
// its start-up as the program runs it (settings, queue names, the file's
// version, the window shown and the sorted job list filled), then the
// events it has waiting, until it is ready for the first key; then it ends
// instead of waiting for input. Runs on the offscreen platform unless a
// display platform is named. The command line is benchmark_program.h's;
// PATH is the folder of the installation (job_queue_site.h), a shop's
// queue 10,000 jobs.
#include <cstdio>
#include <cstdlib>

#include "formshared/installation_notice.h"
#include "jobqueue/manager/main_form.h"
#include "jobqueue/manager/manager_state.h"
#include "jobqueue/tests/benchmarks/job_queue_site.h"
#include "platform/forms/app.h"

namespace korv {
namespace {

int StartManager(const std::filesystem::path& root) {
  testing::UseJobQueueSite(root);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static char name[] = "ibrant";
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "ibrant");
  if (ReportMissingFormInstallation(kManagerAppTitle)) return 1;
  JobQueueApp app;
  FrmJobQueue form(app);
  form.Load();
  if (Ended()) return 1;
  DoEvents();
  std::printf("%d jobs listed\n", form.lstJobs.ListCount());
  return form.lstJobs.ListCount() == testing::SiteJobCount(root) ? 0 : 1;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) { return korv::testing::RunJobQueueBenchmark(argc, argv, korv::StartManager); }
