#include "platform/testing/write_fault_sweep.h"

#include "platform/fs/write_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korv::testing {
namespace {

const char* VersionName(FoundVersion v) {
  switch (v) {
    case FoundVersion::kOld: return "old";
    case FoundVersion::kNew: return "new";
    case FoundVersion::kNeither: return "neither old nor new";
  }
  return "?";
}

std::string StepText(const std::vector<WriteStep>& steps, int n) {
  std::string text = "step " + std::to_string(n);
  if (n >= 1 && n <= static_cast<int>(steps.size())) text += std::string(" (") + WriteStepName(steps[n - 1]) + ")";
  return text;
}

// One broken promise: counted and reported as a test failure.
struct Verdict {
  const SharedFileWriter& writer;
  std::string run;
  int* faults;
  bool clean = true;
  void Fail(const std::string& what) {
    if (clean) ++*faults;
    clean = false;
    ADD_FAILURE() << writer.name << ", " << run << ": " << what;
  }
  void ExpectLoadable() {
    const FoundVersion v = writer.load();
    if (v == FoundVersion::kNeither) Fail("the file is " + std::string(VersionName(v)));
  }
  void ExpectNoTemporaryFiles() {
    for (const auto& p : AtomicTempFilesIn(writer.folder)) Fail("temporary file left: " + p.filename().string());
    for (const auto& folder : writer.otherFolders) {
      for (const auto& p : AtomicTempFilesIn(folder)) Fail("temporary file left: " + p.string());
    }
    if (writer.ownLeftovers) {
      for (const auto& p : writer.ownLeftovers()) Fail("file of an unfinished write left: " + p.string());
    }
  }
};

int RunKilledAt(const SharedFileWriter& writer, int step) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    WriteFaultPlan plan;
    plan.killAtStep = step;
    ScopedWriteFaultPlan installed(plan);
    writer.writeNew();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<std::filesystem::path> AtomicTempFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto at = name.rfind(".tmp");
    if (name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 && name.size() == at + 4 + 6)
      found.push_back(it->path());
  }
  return found;
}

SharedFileWriter VersionedWriter(std::string name, std::filesystem::path folder, std::function<bool(bool newer)> write,
                                 std::function<std::optional<std::string>()> read) {
  return VersionedFilesWriter(std::move(name), {std::move(folder)}, std::move(write),
                              [read] { return std::vector<std::optional<std::string>>{read()}; });
}

SharedFileWriter VersionedFilesWriter(std::string name, std::vector<std::filesystem::path> folders,
                                      std::function<bool(bool newer)> write,
                                      std::function<std::vector<std::optional<std::string>>()> read) {
  using Views = std::vector<std::optional<std::string>>;
  Views oldViews, newViews;
  if (write(false)) oldViews = read();
  if (write(true)) newViews = read();
  bool apart = !newViews.empty() && oldViews.size() == newViews.size();
  for (std::size_t i = 0; apart && i < newViews.size(); ++i) {
    apart = oldViews[i] && newViews[i] && *oldViews[i] != *newViews[i];
  }
  if (!apart) ADD_FAILURE() << name << ": the old and the new version do not both load, or load alike";
  SharedFileWriter writer;
  writer.name = std::move(name);
  if (!folders.empty()) {
    writer.folder = folders.front();
    writer.otherFolders.assign(folders.begin() + 1, folders.end());
  }
  writer.writeOld = [write] { EXPECT_TRUE(write(false)) << "writing the old version"; };
  writer.writeNew = [write] { return write(true); };
  writer.load = [read, oldViews, newViews] {
    const Views now = read();
    if (now.size() != newViews.size()) return FoundVersion::kNeither;
    std::size_t fresh = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] && now[i] == newViews[i]) {
        ++fresh;
      } else if (!now[i] || now[i] != oldViews[i]) {
        return FoundVersion::kNeither;
      }
    }
    return fresh == now.size() ? FoundVersion::kNew : FoundVersion::kOld;
  };
  return writer;
}

SharedFileWriter FirstSaveOf(std::string name, const SharedFileWriter& saveOver, std::filesystem::path file) {
  SharedFileWriter writer = saveOver;
  writer.name = std::move(name);
  writer.writeOld = [file] {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  };
  writer.load = [file, versions = saveOver.load] {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return FoundVersion::kOld;
    return versions() == FoundVersion::kNew ? FoundVersion::kNew : FoundVersion::kNeither;
  };
  return writer;
}

WriteFaultFigures SweepWriteFaults(const SharedFileWriter& writer, const std::vector<int>& errnos) {
  WriteFaultFigures figures;
  std::vector<WriteStep> steps;
  {
    writer.writeOld();
    WriteFaultPlan plan;
    bool ok;
    {
      ScopedWriteFaultPlan installed(plan);
      ok = writer.writeNew();
    }
    steps = plan.steps;
    figures.steps = static_cast<int>(steps.size());
    Verdict verdict{writer, "undisturbed", &figures.faults};
    if (!ok) verdict.Fail("the writer reported a failure");
    if (writer.load() != FoundVersion::kNew) verdict.Fail("the new version did not load");
    if (steps.empty()) verdict.Fail("no write step went through the atomic write");
  }
  for (int n = 1; n <= figures.steps; ++n) {
    for (int err : errnos) {
      writer.writeOld();
      WriteFaultPlan plan;
      plan.failAtStep = n;
      plan.failErrno = err;
      bool ok;
      {
        ScopedWriteFaultPlan installed(plan);
        ok = writer.writeNew();
      }
      ++figures.failRuns;
      Verdict verdict{writer, StepText(steps, n) + " failing with " + std::strerror(err), &figures.faults};
      if (ok) verdict.Fail("the failure was not reported");
      verdict.ExpectLoadable();
      verdict.ExpectNoTemporaryFiles();
    }
    writer.writeOld();
    const int status = RunKilledAt(writer, n);
    ++figures.killRuns;
    Verdict verdict{writer, "killed at " + StepText(steps, n), &figures.faults};
    if (status != kWriteFaultKillStatus) verdict.Fail("the step was not reached (exit status " + std::to_string(status) + ")");
    verdict.ExpectLoadable();
    // The next writers clear what the killed one left and write in full.
    writer.writeOld();
    if (!writer.writeNew()) verdict.Fail("the next write after the kill failed");
    if (writer.load() != FoundVersion::kNew) verdict.Fail("the next write after the kill did not load");
    verdict.ExpectNoTemporaryFiles();
  }
  std::printf("write-fault sweep: %s: %d steps, %d failed, %d killed, %d faults\n", writer.name.c_str(),
              figures.steps, figures.failRuns, figures.killRuns, figures.faults);
  return figures;
}

}  // namespace korv::testing
