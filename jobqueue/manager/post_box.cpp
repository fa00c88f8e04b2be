#include "jobqueue/manager/post_box.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "formshared/text_procedures.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/prog_id_form.h"
#include "jobqueue/store/program_path.h"
#include "jobqueue/store/tape_jobs.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/path_name.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/windows_dir.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

std::string Read(const std::string& section, const std::string& key, const std::string& fallback,
                 const std::filesystem::path& file) {
  std::string value = GetPrivateProfileString(section, key, fallback, file);
  if (value.size() > 255) value.resize(255);
  return TrimApiBuffer(value);
}

// Only plain names become jobs: nothing that could leave the folder or
// break the job line.
bool IsPlainFileName(const std::string& name) {
  return IsSafePathName(name) && name.find_first_of(",=[]") == std::string::npos;
}

// True when `path` is `folder` or lies below it, both as the system finds
// them (links followed, "." and ".." gone).
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  if (ec) return true;
  const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto [inFolder, inPath] = std::mismatch(realFolder.begin(), realFolder.end(), real.begin(), real.end());
  (void)inPath;
  return inFolder == realFolder.end() || (inFolder->empty() && std::next(inFolder) == realFolder.end());
}

// A folder of the post box, the machine's own or the one its files are
// copied to: a drive path on a mapped drive, and neither the installation's
// system folder nor the Windows folder, nor a folder below them, whose files
// the programs run on.
std::optional<std::filesystem::path> PostBoxFolder(const JobQueueStore& store, const std::string& winPath) {
  std::optional<std::filesystem::path> folder = ResolveDrivePath(winPath);
  if (!folder) return std::nullopt;
  if (IsWithin(*folder, WindowsDirectory())) return std::nullopt;
  const std::optional<std::string> system =
      DataTreePath(store.config().homeDrive, store.config().rootDir, TreeSpelling::Small).System().Text();
  const std::optional<std::filesystem::path> systemFolder = system ? ResolveDrivePath(*system) : std::nullopt;
  if (systemFolder && IsWithin(*folder, *systemFolder)) return std::nullopt;
  return folder;
}

// Copies a post box file over its tape and enters its job, as one step
// under the job queue file's lock. A tape that a queued job other than this
// one names, however spelt, is not replaced: that job's machine would be
// sent another program. The file then stays in the post box, as any file
// that cannot be entered, and the log names the jobs.
bool EnterPostBoxJob(JobQueueStore& store, JobEntry& job, const std::string& target,
                     const std::filesystem::path& host, const std::string& bytes) {
  TempFile temp = WriteFlushedTempFile(host, bytes);
  if (temp.fd < 0) return false;
  std::vector<QueuedJobName> others;
  bool placed = false;
  bool tapeUnconfirmed = false;
  LargeIni::LockedStep step;
  step.decide = [&](const std::optional<std::string>&, std::string_view text) {
    for (QueuedJobName& other : JobsNamingTape(text, target)) {
      if (!EqualsAsciiNoCase(other.queue, job.queueName) || !EqualsAsciiNoCase(other.job, job.jobName)) {
        others.push_back(std::move(other));
      }
    }
    // A tape in place, even one the drive did not confirm, is queued: the
    // file would otherwise stay in the post box and be copied again.
    if (!others.empty()) return false;
    const FileWrite wrote = PlaceFlushedTempFile(temp, host);
    placed = wrote.NewFileStands();
    tapeUnconfirmed = wrote.Unconfirmed();
    return placed;
  };
  store.currentDirType = job.dirType;
  const WriteJobResult result = WriteJobEntry(store, job, {}, nullptr, &step);
  if (!placed) DiscardTempFile(temp);
  if (!others.empty()) {
    store.log().LogQueueTransaction(-1, "Post Box Job Not Entered, Tape File " + target + " Queued as " +
                                            QueuedJobsText(others));
  }
  if (tapeUnconfirmed) {
    store.log().LogQueueTransaction(-1, "Post Box Tape File " + target + " Written, Drive Reported an Error After It");
  }
  return result == WriteJobResult::Written;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

std::vector<PostBoxMachine> ReadPostBoxMachines(const std::string& pathToPostBox, int64_t* maxProgNo) {
  std::vector<PostBoxMachine> machines;
  auto list = ResolveDrivePath(pathToPostBox + "\\maclist.ini");
  *maxProgNo = 99999999;
  if (!list) return machines;
  *maxProgNo = AtoiC(Read("System", "MaxProgNo", "99999999", *list));
  for (int n = 1;; ++n) {
    std::string name = Read("MachineList", "Mac" + std::to_string(n), "", *list);
    if (name.empty()) break;
    PostBoxMachine m;
    m.name = name;
    m.folder = name.find(':') != std::string::npos ? name : pathToPostBox + "\\" + name;
    m.korvalineDir = Read(name, "KorvalineDir", name, *list);
    m.queue = Read(name, "JobQName", name, *list);
    m.form = ReadProgIdForm(*list, name);
    machines.push_back(m);
  }
  return machines;
}

std::string PostBoxJobName(const std::string& fileName, const PostBoxMachine& machine, int64_t maxProgNo) {
  std::string name = UpperAscii(fileName.substr(0, fileName.find('.')));
  if (machine.form.numeric && !name.empty()) {
    if (name.find_first_not_of("0123456789") != std::string::npos) return {};
    if (name.size() > 18 || std::stoll(name) > maxProgNo) return {};
  }
  return InProgIdForm(name, machine.form).value_or(std::string());
}

void ProcessPostBox(JobQueueStore& store, const std::string& pathToPostBox, const std::function<void()>& pump) {
  int64_t maxProgNo = 0;
  for (const PostBoxMachine& machine : ReadPostBoxMachines(pathToPostBox, &maxProgNo)) {
    auto folder = PostBoxFolder(store, machine.folder);
    std::error_code ec;
    if (!folder || !std::filesystem::is_directory(*folder, ec)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(*folder, ec)) {
      std::error_code typeError;
      if (item.is_regular_file(typeError)) files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& source : files) {
      const std::string fileName = source.filename().string();
      std::string jobName = IsPlainFileName(fileName) ? PostBoxJobName(fileName, machine, maxProgNo) : std::string();
      if (!jobName.empty()) {
        JobEntry job;
        job.jobName = jobName;
        job.queueName = machine.queue;
        job.transmissions = 0;
        job.timeStamp = JobStamp(Now());
        job.tapeFile = fileName;
        std::string target;
        bool destinationAllowed = true;
        if (machine.korvalineDir.find(':') != std::string::npos) {
          job.dirType = kJobDirFree;
          job.drive = machine.korvalineDir.substr(0, 1);
          job.directory = machine.korvalineDir.size() > 2 ? machine.korvalineDir.substr(2) : std::string();
          target = machine.korvalineDir + "\\" + fileName;
          destinationAllowed = PostBoxFolder(store, machine.korvalineDir).has_value();
        } else {
          job.dirType = kJobDirNormal;
          job.drive = store.config().homeDrive.substr(0, 1);
          job.directory = machine.korvalineDir;
          target = ProductionTapePath(job.drive + ":", store.config().rootDir, job.directory, fileName)
                       .value_or(std::string());
        }
        store.log().LogQueueTransaction(-1, "Processing Post Box Job,");
        auto host = destinationAllowed ? ResolveDrivePath(target) : std::nullopt;
        auto bytes = ReadWhole(source);
        std::error_code folderError;
        if (host && bytes && std::filesystem::is_directory(host->parent_path(), folderError) &&
            EnterPostBoxJob(store, job, target, *host, *bytes)) {
          std::error_code removeError;
          RemoveBeneathDrive(source, removeError);
        }
      }
      if (pump) pump();
    }
  }
}

}  // namespace korv
