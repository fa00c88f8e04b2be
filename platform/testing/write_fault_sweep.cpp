/*
 * Runs a writer once undisturbed to learn its steps, then again with faults planned at those step
 * numbers, and judges what is left on disk after each run. The sweep relies on the writer taking
 * the same steps each time, since a step is known only by its number. Each run starts from
 * writeOld, and a plan is installed only around writeNew, so preparing and checking go
 * undisturbed. A Verdict gathers the complaints of one run and adds at most one to the shared
 * fault count. The row builders at the end of the chain supply the functions that write and load.
 */
#include "platform/testing/write_fault_sweep.h"

#include "platform/fs/write_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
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

// Step numbers start at 1, as in the fault plan, so step 3 is steps[2]; a number outside the list
// is given without a name.
std::string StepText(const std::vector<WriteStep>& steps, int n) {
  std::string text = "step " + std::to_string(n);
  if (n >= 1 && n <= static_cast<int>(steps.size())) text += std::string(" (") + WriteStepName(steps[n - 1]) + ")";
  return text;
}

// One broken promise: counted and reported as a test failure.
struct Verdict {
  // The writer is held by reference and the count by pointer, so both must outlive the verdict.
  const SharedFileWriter& writer;
  std::string run;
  int* faults;
  bool clean = true;
  void Fail(const std::string& what) {
    // A run counts as one fault however much is wrong with it: an unloadable file and two
    // temporary files left are three test failures but add 1.
    if (clean) ++*faults;
    clean = false;
    ADD_FAILURE() << writer.name << ", " << run << ": " << what;
  }
  void ExpectLoadable() {
    const FoundVersion v = writer.load();
    if (v == FoundVersion::kNeither) Fail("the file is " + std::string(VersionName(v)));
  }
  // A leftover in the main folder is named by file name alone, one in another folder by its path,
  // which tells where it lies.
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

// A file as the writer may leave it: which file it is, and its bytes.
struct FileState {
  ino_t inode = 0;
  std::string bytes;
};

std::string BytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The regular files directly in the writer's folders.
std::map<std::filesystem::path, FileState> FilesOf(const SharedFileWriter& writer) {
  std::vector<std::filesystem::path> folders{writer.folder};
  folders.insert(folders.end(), writer.otherFolders.begin(), writer.otherFolders.end());
  std::map<std::filesystem::path, FileState> files;
  for (const auto& folder : folders) {
    std::error_code ec;
    // The error code ends the walk quietly, so a folder that does not exist yet simply has no
    // files.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st;
      // An entry that vanished since it was listed, or that is no regular file, is passed over.
      if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      files[it->path()] = FileState{st.st_ino, BytesOf(it->path())};
    }
  }
  return files;
}

// The files that were there before and that the writer wrote over or
// changed in place.
std::vector<std::filesystem::path> ChangedFiles(const std::map<std::filesystem::path, FileState>& before,
                                                const std::map<std::filesystem::path, FileState>& after) {
  std::vector<std::filesystem::path> changed;
  for (const auto& [path, now] : after) {
    auto was = before.find(path);
    // A rename into place gives the path another inode even when the bytes are equal, and a write
    // in place keeps the inode but changes the bytes, so both are compared. A file that is only in
    // one of the two maps is not listed: a first save thus gets no read-only run for the file it
    // creates.
    if (was != before.end() && (was->second.inode != now.inode || was->second.bytes != now.bytes))
      changed.push_back(path);
  }
  return changed;
}

// One run with `file` marked read-only (as a shop marks a file it wants
// kept): the writer refuses it, says so, and the file keeps its bytes.
void RunWithReadOnly(const SharedFileWriter& writer, const std::filesystem::path& file, int* faults) {
  writer.writeOld();
  Verdict verdict{writer, file.filename().string() + " marked read-only", faults};
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    verdict.Fail("the old version has no " + file.filename().string());
    return;
  }
  // Bytes and inode are taken before the mode changes, as the measure for what the writer leaves.
  const std::string kept = BytesOf(file);
  ::chmod(file.c_str(), 0444);
  const bool ok = writer.writeNew();
  // Asked before anything else runs, while the file is still read-only and the refusal is the
  // latest thing the program told.
  if (writer.expectToldCannotOpen) writer.expectToldCannotOpen(file);
  struct stat now;
  // The state is recorded first and the mode put back next, so that the reader and later runs meet
  // the file with its usual permissions.
  const bool there = ::stat(file.c_str(), &now) == 0;
  const std::string bytes = there ? BytesOf(file) : std::string();
  ::chmod(file.c_str(), st.st_mode & 07777);
  if (ok) verdict.Fail("the writer reported success");
  if (!there) {
    verdict.Fail("the read-only file is gone");
  } else if (bytes != kept) {
    // Different bytes are reported as written even if the inode changed too. The inode check then
    // catches a replacement with equal bytes, which a rename can do because it needs permission on
    // the folder, not on the file.
    verdict.Fail("the read-only file was written");
  } else if (now.st_ino != st.st_ino) {
    verdict.Fail("the read-only file was replaced");
  }
  verdict.ExpectLoadable();
  verdict.ExpectNoTemporaryFiles();
}

int RunKilledAt(const SharedFileWriter& writer, int step) {
  // Output still buffered would be copied into the child by the fork and could then appear twice.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  // The child ends with _exit, so the exit handlers and buffers inherited from the test program
  // are left alone. It gives 0 when writeNew returns without having reached the step.
  if (child == 0) {
    WriteFaultPlan plan;
    plan.killAtStep = step;
    ScopedWriteFaultPlan installed(plan);
    writer.writeNew();
    ::_exit(0);
  }
  int status = 0;
  // A signal that interrupts the wait is no result, so the wait is taken up again.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal gives -1, as a failed fork does, so neither passes for the planned kill.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<std::filesystem::path> AtomicTempFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto at = name.rfind(".tmp");
    // The last .tmp must be followed by exactly six characters and have a name before it. In
    // ".job.tmpAb12Cd" it is found at 4, and the length is 4 + 4 + 6 = 14; "..tmpAb12Cd" has it at
    // 1 and is not taken.
    if (name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 && name.size() == at + 4 + 6)
      found.push_back(it->path());
  }
  return found;
}

SharedFileWriter VersionedWriter(std::string name, std::filesystem::path folder, std::function<bool(bool newer)> write,
                                 std::function<std::optional<std::string>()> read) {
  // One file is a list of one view, so both kinds of row share the same rules for old and new.
  return VersionedFilesWriter(std::move(name), {std::move(folder)}, std::move(write),
                              [read] { return std::vector<std::optional<std::string>>{read()}; });
}

SharedFileWriter VersionedFilesWriter(std::string name, std::vector<std::filesystem::path> folders,
                                      std::function<bool(bool newer)> write,
                                      std::function<std::vector<std::optional<std::string>>()> read) {
  using Views = std::vector<std::optional<std::string>>;
  Views oldViews, newViews;
  // Building the row really writes both versions, old first, and leaves the new one in place. A
  // write that reports failure leaves its views empty, which the comparison below refuses.
  if (write(false)) oldViews = read();
  if (write(true)) newViews = read();
  bool apart = !newViews.empty() && oldViews.size() == newViews.size();
  for (std::size_t i = 0; apart && i < newViews.size(); ++i) {
    // Every file must be readable in both versions and differ between them; with equal views a
    // fault could not be told from a success.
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
  // The reference views are copied into the function, so it stays usable after this call returns.
  writer.load = [read, oldViews, newViews] {
    const Views now = read();
    if (now.size() != newViews.size()) return FoundVersion::kNeither;
    std::size_t fresh = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      // Each file is judged alone. With two files, one new and one old give fresh = 1 of 2 and the
      // answer is old; one that is unreadable or matches neither view makes the whole answer
      // neither.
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
  // The copy keeps the folders, writeNew and the optional checks; only the name, the start and the
  // reading change.
  SharedFileWriter writer = saveOver;
  writer.name = std::move(name);
  writer.writeOld = [file] {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  };
  writer.load = [file, versions = saveOver.load] {
    std::error_code ec;
    // A missing file is the old version here. A file that loads as the old version of the other
    // row counts as neither, because nothing in this row could have written it.
    if (!std::filesystem::exists(file, ec)) return FoundVersion::kOld;
    return versions() == FoundVersion::kNew ? FoundVersion::kNew : FoundVersion::kNeither;
  };
  return writer;
}

int ForEachFailureAfterRename(const std::function<void()>& writeOld, const std::function<void()>& writeNew,
                              const std::function<void(const std::string& run)>& check, const std::vector<int>& errnos) {
  writeOld();
  WriteFaultPlan counted;
  {
    ScopedWriteFaultPlan installed(counted);
    writeNew();
  }
  int runs = 0;
  // The undisturbed run gives the numbers; n is 1-based while the list is 0-based.
  for (int n = 1; n <= static_cast<int>(counted.steps.size()); ++n) {
    const WriteStep step = counted.steps[static_cast<size_t>(n) - 1];
    if (step != WriteStep::kClose && step != WriteStep::kSyncFolder) continue;
    for (int err : errnos) {
      // The run before may have left the new version in place, so the old one is put back for each
      // error number.
      writeOld();
      WriteFaultPlan plan;
      plan.failAtStep = n;
      plan.failErrno = err;
      {
        ScopedWriteFaultPlan installed(plan);
        writeNew();
      }
      ++runs;
      check(StepText(counted.steps, n) + " failing with " + std::strerror(err));
    }
  }
  // With no run the check was never called, and a test resting on it would pass without having
  // tested anything.
  if (runs == 0) ADD_FAILURE() << "no file was renamed into place";
  return runs;
}

WriteFaultFigures SweepWriteFaults(const SharedFileWriter& writer, const std::vector<int>& errnos) {
  WriteFaultFigures figures;
  std::vector<WriteStep> steps;
  std::vector<std::filesystem::path> changed;
  {
    writer.writeOld();
    // Taken after the old version is in place, so the comparison shows only what writeNew did.
    const auto before = FilesOf(writer);
    WriteFaultPlan plan;
    bool ok;
    {
      ScopedWriteFaultPlan installed(plan);
      ok = writer.writeNew();
    }
    changed = ChangedFiles(before, FilesOf(writer));
    steps = plan.steps;
    figures.steps = static_cast<int>(steps.size());
    Verdict verdict{writer, "undisturbed", &figures.faults};
    if (!ok) verdict.Fail("the writer reported a failure");
    if (writer.load() != FoundVersion::kNew) verdict.Fail("the new version did not load");
    // Without steps the loops below have nothing to fail or kill, and the sweep would prove
    // nothing.
    if (steps.empty()) verdict.Fail("no write step went through the atomic write");
  }
  for (int n = 1; n <= figures.steps; ++n) {
    // Six steps and two error numbers make 12 failing runs and 6 killed ones.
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
      // A step that fails after the rename may leave the new version standing, so either version
      // is accepted, but success must not be reported.
      if (ok) verdict.Fail("the failure was not reported");
      verdict.ExpectLoadable();
      verdict.ExpectNoTemporaryFiles();
    }
    writer.writeOld();
    const int status = RunKilledAt(writer, n);
    ++figures.killRuns;
    Verdict verdict{writer, "killed at " + StepText(steps, n), &figures.faults};
    // Any other status means that the child finished or died elsewhere, so the run says nothing
    // about this step.
    if (status != kWriteFaultKillStatus) verdict.Fail("the step was not reached (exit status " + std::to_string(status) + ")");
    // Temporary files are not looked for yet: a killed process has no chance to remove its own.
    verdict.ExpectLoadable();
    // The next writers clear what the killed one left and write in full.
    writer.writeOld();
    if (!writer.writeNew()) verdict.Fail("the next write after the kill failed");
    if (writer.load() != FoundVersion::kNew) verdict.Fail("the next write after the kill did not load");
    verdict.ExpectNoTemporaryFiles();
  }
  for (const auto& file : changed) {
    RunWithReadOnly(writer, file, &figures.faults);
    ++figures.readOnlyRuns;
  }
  std::printf("write-fault sweep: %s: %d steps, %d failed, %d killed, %d read-only, %d faults\n",
              writer.name.c_str(), figures.steps, figures.failRuns, figures.killRuns, figures.readOnlyRuns,
              figures.faults);
  return figures;
}

}  // namespace korv::testing
