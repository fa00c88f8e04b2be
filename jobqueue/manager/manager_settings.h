#pragma once
// The job queue manager's own settings (jobqueue.ini in the Windows
// directory) and the installation values it takes from the system
// configuration file.
#include <filesystem>
#include <string>
#include <vector>

#include "jobqueue/store/job_queue_store.h"

namespace korv {

struct ManagerSettings {
  std::filesystem::path file;  // jobqueue.ini
  std::string defaultDrive = "c:";
  bool avlEnabled = false;
  bool avlBeeps = false;
  bool freeBrowse = false;
  int transactionLogging = 0;
  int deleteTapeFile = 0;  // 1 checked, 0 not: the delete dialog's check box values
  bool speedRead = true;
  std::string jobListFormat = "JN";
  bool postBoxEnabled = false;
  std::string pathToPostBox = "c:\\postbox";
  int checkInterval = 10;
};

// The settings file's path: jobqueue.ini in the Windows directory.
std::filesystem::path ManagerSettingsFile();
// A yes/no value: yes when, trimmed and lower-cased, it is "true".
bool SettingIsYes(const std::string& value);
ManagerSettings ReadManagerSettings(const std::filesystem::path& file);
// [system] NestRootDir, NestHomeDrive and JobQueueFile of the configuration file.
void ReadInstallation(const std::filesystem::path& configIni, JobQueueConfig& config);
// The last job written, restored at start.
CurrentJob ReadCurrentJob(const std::filesystem::path& file);
// Saves the current job to [JobQueue]; false when the file could not be written.
bool WriteCurrentJob(const std::filesystem::path& file, const CurrentJob& job);
// The queue names: the keys of [QueueNames] in order, "Burny" when there are none.
std::vector<std::string> ReadQueueNames(const std::filesystem::path& file);

}  // namespace korv
