/*
 * Loads the whole configuration at start-up and stores the changed keys at exit. Reading runs as a
 * chain: the configuration file gives the drive and folders, these give the path of nest.ini, and
 * its user number gives the path of the user's file. Once all groups are filled, their storable
 * keys are formatted into two lists. WriteConfiguration formats the same keys again with the same
 * functions, so a text differs only where a setting did.
 */
#include <cctype>
#include <optional>
#include <system_error>

#include "common/settings/data_file.h"
#include "common/settings/settings.h"
#include "common/settings/settings_io.h"
#include "common/settings/settings_ui.h"
#include "common/settings/user_settings.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/win_path.h"
#include "platform/fs/windows_dir.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

// Whether anything is at the path (named the programs' way): a file of any
// kind or mode, a folder, a pipe.
bool IsSomethingAt(std::string_view path) {
  const std::optional<std::filesystem::path> host = path.empty() ? std::nullopt : ResolveWinPath(path);
  std::error_code ec;
  // symlink_status does not follow links, so a link counts even when its target is gone. `ec` is
  // tested last because the call on its left fills it.
  return host && std::filesystem::symlink_status(*host, ec).type() != std::filesystem::file_type::not_found &&
         !ec;
}

using namespace settings_io;

constexpr size_t kCommSettingsChars = 19;
constexpr const char* kBuildCommDcbError = "Error in BuildCommDCB";

// Accepted: a lower-case letter with anything after it, or an upper-case
// letter followed by ":"; held as the lower-case letter and ":".
std::string RemoteDriveFrom(const std::string& text) {
  // Examples: "n" and "N:\jobs" both give "n:", while "N" alone, "1:" and an empty text give no
  // drive.
  if (text.empty()) return {};
  const char c = text[0];
  const bool lower = c >= 'a' && c <= 'z';
  const bool upperWithColon = c >= 'A' && c <= 'Z' && text.size() > 1 && text[1] == ':';
  if (!lower && !upperWithColon) return {};
  return std::string(1, LowerAsciiChar(c)) + ":";
}

// Turns software flow control on in both directions, with 17 and 19 as the start and stop
// characters.
void SwitchXonXoff(DCB& dcb) {
  dcb.fOutX = true;
  dcb.fInX = true;
  dcb.XonChar = 17;
  dcb.XoffChar = 19;
}

void FillDcb(SerialLineSettings& line) {
  // A text that cannot be turned into a control block only raises a warning; reading of the
  // settings goes on.
  if (!BuildCommDCB(line.Settings, &line.dcb)) ShowSettingsWarning(nullptr, kBuildCommDcbError);
}

// The older name is returned without a check that it exists, so the result may name a file that is
// not there, or be empty when the name cannot be resolved.
std::filesystem::path ConfigurationFileIn(const std::filesystem::path& windowsDirectory) {
  auto current = ResolveUnder(windowsDirectory, kConfigurationFileName);
  if (current && HostFileExists(*current)) return *current;
  return ResolveUnder(windowsDirectory, kOldConfigurationFileName).value_or(std::filesystem::path());
}

void ReadSystemSettings(SystemSettings& s, const ProfileFile& f) {
  s.NestHomeDrive = Text("system", "NestHomeDrive", "c:", 50, f);
  s.NestRootDir = Text("system", "NestRootDir", kDefaultTreeRoot, 259, f);
  // Falls back to the root folder just read, not to a fixed text, so NestRootDir has to be read
  // first.
  s.VodoZedworkRootDir = Text("system", "VodoZedworkRootDir", s.NestRootDir, 259, f);
  s.NestExeDir = Text("system", "NestExeDir", "source", 259, f);
  s.KorvalineExeName = Text("system", "KorvalineExeName", "pellion.exe", 49, f);
  s.TrelmaceExeName = Text("system", "TrelmaceExeName", "calvory.exe", 49, f);
  s.Debug = Integer("system", "Debug", 0, f);
  s.CommonResourceLibrary = Text("system", "CommonResourceLibrary", "Kelvane.DLL", 49, f);
  s.CommonResourceLibrary2 = Text("system", "CommonResourceLibrary2", "Ostrel.DLL", 49, f);
  s.MinOffsetArcLength = Real("system", "MinOffsetArcLength", "0.25", f);
  s.NetworkIniFile = Text("system", "NetworkIniFile", "", 259, f);
  s.PrinterFont = Text("system", "PrinterFont", "", 19, f);
  // An empty value counts like a missing key here. The default path is built from the drive and
  // root read above, so these two must already be set.
  if (s.NetworkIniFile.empty()) s.NetworkIniFile = SystemFilePath(s.NestHomeDrive, s.NestRootDir, "vodozed.ini");
  s.JobQueueFile = Text("system", "JobQueueFile", "", 259, f);
  if (s.JobQueueFile.empty()) s.JobQueueFile = SystemFilePath(s.NestHomeDrive, s.NestRootDir, "jobqueue.dat");
  // Must follow the default above, so that the path tested is the one the program will use.
  s.JobQueueFileExists = IsSomethingAt(s.JobQueueFile);
  s.RemoteDrive = RemoteDriveFrom(Text("system", "RemoteDrive", "", 255, f));

  s.PlotLineWidth = Real("System", "PlotLineWidth", "0", f);
  // Only a value of exactly 1 switches these three on; 2 reads as off, unlike in Flag, where any
  // non-zero number means on.
  s.LowPowerPiercing = AtoiC(Text("System", "LowPowerPiercing", "0", 255, f)) == 1;
  s.LowPowerCutting = AtoiC(Text("System", "LowPowerCutting", "0", 255, f)) == 1;
  s.SkeletonCutting = AtoiC(Text("System", "SkeletonCutting", "1", 255, f)) == 1;
}

void ReadSiteSettings(SiteSettings& s, const ProfileFile& f) {
  s.UserNumber = Integer("UserInfo", "UserNumber", 1, f);
  // Zero, whether stored or read from a text without a number, becomes user 1; the number goes
  // into the path of the user settings file.
  if (s.UserNumber == 0) s.UserNumber = 1;
  s.UserName = Text("UserInfo", "UserName", "Unknown User", 255, f);
  s.ActiveEntities = Integer("Database", "ActiveEntities", 256, f);
  if (s.ActiveEntities == 0) s.ActiveEntities = 256;

  SerialLineSettings& line1 = s.CommLines[0];
  // Starts from a fresh record so that no flag of an earlier read survives in the control block.
  line1 = SerialLineSettings{};
  line1.Settings = Text("Comms", "Settings", "", kCommSettingsChars, f);
  // Without a ready-made text, the line is put together from its separate keys. With all of them
  // missing the result is "COM1:1200,n,8,1".
  if (line1.Settings.empty()) {
    const int baud = Integer("Comms", "BaudRate", 1200, f);
    const int dataBits = Integer("Comms", "DataBits", 8, f);
    const auto stopBits = static_cast<float>(Real("Comms", "StopBits", "1", f));
    const std::string parity = Text("Comms", "Parity", "n", 255, f);
    const std::string port = Text("Comms", "Port", "COM1", 9, f);
    // Only the first letter counts, so "Even" gives 'e'. A key present but empty gives NUL, which
    // makes FormatCommSettings stop after the baud rate.
    const char parityLetter = parity.empty() ? '\0' : LowerAnsiChar(parity[0]);
    line1.Settings = FormatCommSettings(port, baud, parityLetter, dataBits, stopBits);
    if (line1.Settings.size() > kCommSettingsChars) line1.Settings.resize(kCommSettingsChars);
  }
  FillDcb(line1);
  // Any text with an x in either case, such as "Xon" or "XON/XOFF", switches flow control on, and
  // so does a missing key; "None" does not. This comes after FillDcb, which hands the control
  // block to BuildCommDCB to be filled from the text.
  if (LowerAnsi(Text("Comms", "FlowControl", "Xon", 255, f)).find('x') != std::string::npos) SwitchXonXoff(line1.dcb);

  SerialLineSettings& line2 = s.CommLines[1];
  line2 = SerialLineSettings{};
  line2.Settings = Text("Comms1", "Settings", "", kCommSettingsChars, f);
  if (line2.Settings.empty()) line2.Settings = line1.Settings;
  FillDcb(line2);
  if (HasKey("Comms1", "FlowControl", f)) {
    if (LowerAnsi(Text("Comms1", "FlowControl", "", 255, f)).find('x') != std::string::npos) SwitchXonXoff(line2.dcb);
  } else {
    line2.dcb.fOutX = line1.dcb.fOutX;
    line2.dcb.fInX = line1.dcb.fInX;
    line2.dcb.XonChar = 17;
    line2.dcb.XoffChar = 19;
  }

  s.CurrentDevice = Integer("Comms", "CurrentDevice", 0, f);
  s.GntManReadables = Integer("Comms", "GntManReadables", 0, f);
  s.GntLeaderLen = Integer("Comms", "GntLeaderLen", 0, f);
  s.GntExtraLen = Integer("Comms", "GntExtraLen", 1, f);
  s.GntTrailerLen = Integer("Comms", "GntTrailerLen", 0, f);
  s.NetworkTapePunch = Integer("Comms", "NetworkTapePunch", 0, f);
  s.NetworkedPunchDeviceName = Text("NetworkedPunch", "DeviceName", "", 31, f);
  s.NetworkedPunchDriver = Text("NetworkedPunch", "Driver", "", 9, f);
  s.NetworkedPunchPort = Text("NetworkedPunch", "Port", "", 15, f);
}

// Lists the communication keys only; the user number, user name and ActiveEntities are read but
// not stored back. The separate baud, parity and port keys are not listed either, because Settings
// holds the finished text.
void WriteSiteSettings(const SiteSettings& s, KeyList& w) {
  auto d = [](int v) { return FormatC("%d", v); };
  w.Put("Comms", "Settings", s.CommLines[0].Settings);
  // Both words read back as they were meant: the reader looks for an x, which "None" lacks.
  w.Put("Comms", "FlowControl", s.CommLines[0].dcb.fInX ? "Xon" : "None");
  w.Put("Comms1", "Settings", s.CommLines[1].Settings);
  w.Put("Comms1", "FlowControl", s.CommLines[1].dcb.fInX ? "Xon" : "None");
  w.Put("Comms", "CurrentDevice", d(s.CurrentDevice));
  w.Put("Comms", "GntManReadables", d(s.GntManReadables));
  w.Put("Comms", "GntLeaderLen", d(s.GntLeaderLen));
  w.Put("Comms", "GntExtraLen", d(s.GntExtraLen));
  w.Put("Comms", "GntTrailerLen", d(s.GntTrailerLen));
  w.Put("Comms", "NetworkTapePunch", d(s.NetworkTapePunch));
  w.Put("NetworkedPunch", "DeviceName", s.NetworkedPunchDeviceName);
  w.Put("NetworkedPunch", "Driver", s.NetworkedPunchDriver);
  w.Put("NetworkedPunch", "Port", s.NetworkedPunchPort);
}

std::vector<ProfileKeyValue> SiteKeys(const SiteSettings& site) {
  KeyList keys;
  WriteSiteSettings(site, keys);
  return keys.keys();
}

std::vector<ProfileKeyValue> UserKeys(const UserSettings& user) {
  KeyList keys;
  WriteUserSettings(user, keys);
  return keys.keys();
}

}  // namespace

// Gives for example "COM1:1200,n,8,1"; %g drops trailing zeros, so 1.0 stop bits is written "1"
// and 1.5 stays "1.5".
std::string FormatCommSettings(std::string_view port, int baud, char parity, int dataBits, float stopBits) {
  std::string text = std::string(port) + FormatC(":%d,", baud);
  // A NUL parity letter ends the text there, as it would end a C string.
  if (parity == '\0') return text;
  text += parity;
  text += FormatC(",%d,%g", dataBits, static_cast<double>(stopBits));
  return text;
}

void ReadConfiguration(Configuration& config, const std::filesystem::path& windowsDirectory) {
  config.configurationFile = ConfigurationFileIn(windowsDirectory);
  ReadSystemSettings(config.system, ProfileFile(config.configurationFile));
  const SystemSettings& s = config.system;
  config.systemSettingsFile = SystemFilePath(s.NestHomeDrive, s.NestRootDir, "nest.ini");
  ReadSiteSettings(config.site, ProfileFile(HostPathFor(config.systemSettingsFile)));
  // The user folder hangs below VodoZedworkRootDir, whereas nest.ini lies below NestRootDir; both
  // use the same drive.
  config.userSettingsFile = UserSettingsPath(
      UserFolderPath(s.NestHomeDrive, s.VodoZedworkRootDir, std::to_string(config.site.UserNumber)));
  ReadUserSettings(config.user, HostPathFor(config.userSettingsFile));
  // Taken from the settings after limits and defaults were applied, not from the file's own text.
  // A GravityField stored as 0.5 is read as 1 and noted as "1"; if it is still 1 at exit, nothing
  // is written and the file keeps 0.5. These lines must stay last, after both groups are filled.
  config.siteKeysAsRead = SiteKeys(config.site);
  config.userKeysAsRead = UserKeys(config.user);
}

bool WriteConfiguration(const Configuration& config, std::string* error) {
  std::string siteError, userError;
  // Both results are stored before they are combined, so a failure on the site file does not keep
  // the user file from being tried. The lists from reading are not renewed here: a second call
  // compares with the start-up texts again.
  const bool site = WriteChangedKeys(HostPathFor(config.systemSettingsFile), config.systemSettingsFile,
                                     config.siteKeysAsRead, SiteKeys(config.site), &siteError);
  const bool user = WriteChangedKeys(HostPathFor(config.userSettingsFile), config.userSettingsFile,
                                     config.userKeysAsRead, UserKeys(config.user), &userError);
  // The site file's message wins when both fail; on success *error becomes empty.
  if (error) *error = !site ? siteError : userError;
  return site && user;
}

void ReadConfiguration() {
  Configuration& config = ProgramConfiguration();
  // Resets everything to the defaults first, so a repeated call carries nothing over from the
  // previous one.
  config = Configuration{};
  ReadConfiguration(config, WindowsDirectory());
}

bool WriteConfiguration(std::string* error) { return WriteConfiguration(ProgramConfiguration(), error); }

}  // namespace korv
