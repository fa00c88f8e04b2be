#pragma once
// Runs a writer of a shared file with each step of its writes failing in
// turn (a full disk, an I/O error) and with the process killed at each step
// in turn, and checks what a user would find afterwards: the old or the new
// version, loadable by the program's own reader, the failure reported, and
// no temporary file left once the next writer has run. Then each file the
// writer changes is marked read-only in turn: the writer must refuse it,
// say so, and leave it as it was.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korv::testing {

// What the program's reader finds in the shared file.
enum class FoundVersion { kOld, kNew, kNeither };

struct SharedFileWriter {
  std::string name;
  // The folder the shared file lives in, watched for temporary files.
  std::filesystem::path folder;
  // Puts the old version in place; runs with no faults planned.
  std::function<void()> writeOld;
  // The writer under test: true when it reported success.
  std::function<bool()> writeNew;
  // Loads through the program's own reader and says which version it holds.
  std::function<FoundVersion()> load;
  // The folders of the other files the writer writes with it, watched too.
  std::vector<std::filesystem::path> otherFolders = {};
  // Files of the writer's own that stand only while a write is under way
  // (besides the temporary files of atomic writes), found where they are.
  std::function<std::vector<std::filesystem::path>()> ownLeftovers = {};
  // Checks, right after a run refused by `file` marked read-only, that the
  // program told it as it tells a file it cannot open for writing (its
  // box, log line or exit status).
  std::function<void(const std::filesystem::path& file)> expectToldCannotOpen = {};
};

// A writer whose two versions are told apart by what its reader makes of
// the file: `write(false)` writes the old version, `write(true)` the new one
// (true when it reported success); `read` gives the reader's view of the
// file as text, nullopt when the reader fails. Both views are taken once,
// undisturbed, when the row is made.
SharedFileWriter VersionedWriter(std::string name, std::filesystem::path folder, std::function<bool(bool newer)> write,
                                 std::function<std::optional<std::string>()> read);

// The same for a writer of several files at once (a tape, its copy and its
// queue entry), each told apart by its own reader: `read` gives every
// file's view, nullopt for one its reader refuses, and `folders` every
// file's folder. After a fault each file on its own must be its old or its
// new version; the writer holds the new version when all of them do.
SharedFileWriter VersionedFilesWriter(std::string name, std::vector<std::filesystem::path> folders,
                                      std::function<bool(bool newer)> write,
                                      std::function<std::vector<std::optional<std::string>>()> read);

// The first save of the file that `saveOver` writes over: the old version
// is no file at all, and a file that is there must be the new version.
SharedFileWriter FirstSaveOf(std::string name, const SharedFileWriter& saveOver, std::filesystem::path file);

struct WriteFaultFigures {
  int steps = 0;     // steps of one undisturbed run of writeNew
  int failRuns = 0;  // runs with one step failing
  int killRuns = 0;  // runs killed at one step
  int readOnlyRuns = 0;  // runs with one of the files it changes read-only
  int faults = 0;    // runs that broke a promise (each also fails the test)
};

// Each fault found is a test failure naming the writer, the step and the
// fault. The kill runs fork; writeNew must not leave threads it needs.
WriteFaultFigures SweepWriteFaults(const SharedFileWriter& writer, const std::vector<int>& errnos = {ENOSPC, EIO});

// Runs `writeNew` once undisturbed to count its steps, then, from
// `writeOld` each time, once for every step that comes after a file was
// renamed into place (its close, its folder's flush) failing with each of
// `errnos`: the new file stands, and the drive reported an error. `check`
// runs after each failing run with its description ("step 5 (close)
// failing with Input/output error"). Returns how many runs failed a step;
// a writer with no such step is a test failure.
int ForEachFailureAfterRename(const std::function<void()>& writeOld, const std::function<void()>& writeNew,
                              const std::function<void(const std::string& run)>& check,
                              const std::vector<int>& errnos = {ENOSPC, EIO});

// Temporary files of atomic writes in `folder` (".<name>.tmpXXXXXX").
std::vector<std::filesystem::path> AtomicTempFilesIn(const std::filesystem::path& folder);

}  // namespace korv::testing
