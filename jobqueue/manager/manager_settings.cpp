/*
 * Turns INI text into the typed values the manager runs on, and writes the current job back. Text
 * values pass through one helper that cuts and trims them, so each reader supplies just a section,
 * key and fallback; numbers come straight from the profile call. Nothing is cached: each call goes
 * to the file path it is given. The current job's reader and writer share their key names, so a
 * key renamed in one must be renamed in the other.
 */
#include "jobqueue/manager/manager_settings.h"

#include "formshared/text_procedures.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/win_path.h"
#include "platform/fs/windows_dir.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

constexpr const char* kSection = "JobQueue";

// A profile value as a fixed buffer of `size` characters holds it, cleaned.
std::string Read(const char* section, const char* key, const char* fallback, const std::filesystem::path& file,
                 size_t size = 256) {
  std::string value = GetPrivateProfileString(section, key, fallback, file);
  // One place is kept for a terminator, so size 3 leaves two characters: "d:\jobs" becomes "d:".
  // The cut comes before the trim, so leading blanks use up room. A size of 0 would wrap round and
  // cut nothing.
  if (value.size() > size - 1) value.resize(size - 1);
  return TrimApiBuffer(value);
}

}  // namespace

std::filesystem::path ManagerSettingsFile() {
  std::filesystem::path dir = WindowsDirectory();
  auto found = ResolveUnder(dir, "jobqueue.ini");
  return found ? *found : dir / "jobqueue.ini";
}

// Other spellings of yes, such as "1" or "yes", count as no.
bool SettingIsYes(const std::string& value) { return LowerAnsi(TrimApiBuffer(value)) == "true"; }

ManagerSettings ReadManagerSettings(const std::filesystem::path& file) {
  ManagerSettings s;
  s.file = file;
  s.defaultDrive = Read(kSection, "DefaultDrive", "c:", file, 3);
  s.avlEnabled = SettingIsYes(Read(kSection, "AVLEnabled", "False", file));
  s.avlBeeps = SettingIsYes(Read(kSection, "AVLBeeps", "False", file));
  s.freeBrowse = SettingIsYes(Read(kSection, "FreeBrowse", "False", file));
  s.transactionLogging = GetPrivateProfileInt(kSection, "TransactionLogging", 0, file);
  s.deleteTapeFile = SettingIsYes(Read(kSection, "DeleteTapeFile", "False", file)) ? 1 : 0;
  s.speedRead = SettingIsYes(Read(kSection, "SpeedRead", "True", file));
  s.jobListFormat = Read(kSection, "JobListFormat", "", file);
  // Tested after the read, so a key that is present but blank also ends as "JN".
  if (s.jobListFormat.empty()) s.jobListFormat = "JN";
  s.postBoxEnabled = SettingIsYes(Read(kSection, "PostBoxEnabled", "False", file));
  // While the post box is off, its path and interval keep the struct's defaults, whatever the file
  // says.
  if (s.postBoxEnabled) {
    s.pathToPostBox = Read("PostBox", "PathToPostBox", "c:\\postbox", file);
    s.checkInterval = GetPrivateProfileInt("PostBox", "CheckInterval", 10, file);
  }
  return s;
}

void ReadInstallation(const std::filesystem::path& configIni, JobQueueConfig& config) {
  config.rootDir = Read("system", "NestRootDir", "\\vendrake", configIni);
  config.homeDrive = Read("system", "NestHomeDrive", "c:", configIni);
  config.jobQueueFile = Read("system", "JobQueueFile", "", configIni);
  // Needs the drive and root directory read above, so this stays last.
  if (config.jobQueueFile.empty()) config.jobQueueFile = SystemFilePath(config.homeDrive, config.rootDir, "jobqueue.dat");
}

CurrentJob ReadCurrentJob(const std::filesystem::path& file) {
  CurrentJob job;
  job.jobName = Read(kSection, "CurrentJobName", "", file);
  job.drive = Read(kSection, "CurrentDrive", "", file);
  job.directory = Read(kSection, "CurrentDirectory", "", file);
  job.file = Read(kSection, "CurrentFile", "", file);
  job.avlName = Read(kSection, "CurrentAVLName", "", file);
  job.dirType = static_cast<int16_t>(GetPrivateProfileInt(kSection, "CurrentDirType", 0, file));
  return job;
}

bool WriteCurrentJob(const std::filesystem::path& file, const CurrentJob& job) {
  bool ok = WritePrivateProfileString(kSection, "CurrentJobName", job.jobName, file);
  // The write stands before "&& ok" so that it runs even after an earlier failure. If this one
  // fails, the four below are still tried and the result is false, with the file possibly holding
  // a mix of old and new values.
  ok = WritePrivateProfileString(kSection, "CurrentDrive", job.drive, file) && ok;
  ok = WritePrivateProfileString(kSection, "CurrentDirectory", job.directory, file) && ok;
  ok = WritePrivateProfileString(kSection, "CurrentFile", job.file, file) && ok;
  ok = WritePrivateProfileString(kSection, "CurrentAVLName", job.avlName, file) && ok;
  ok = WritePrivateProfileString(kSection, "CurrentDirType", std::to_string(job.dirType), file) && ok;
  return ok;
}

std::vector<std::string> ReadQueueNames(const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (const std::string& key : GetPrivateProfileKeyNames("QueueNames", file)) {
    std::string name = TrimApiBuffer(key);
    if (!name.empty()) names.push_back(name);
  }
  // Callers can count on at least one name, even when the section is missing or its keys trim to
  // nothing.
  if (names.empty()) names.push_back("Burny");
  return names;
}

}  // namespace korv
