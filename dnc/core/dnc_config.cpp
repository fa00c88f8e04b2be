// Loading the server's settings (jobqueue32.ini and the system
// configuration) into the state, and writing back the keys the dialogs
// change.
#include <cmath>
#include <system_error>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "jobqueue/store/program_path.h"
#include "platform/comm/tcp_socket.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/win_path.h"
#include "platform/fs/windows_dir.h"
#include "platform/fs/find_file.h"
#include "platform/fs/refusal_reason.h"
#include "platform/process/descriptor_limit.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "formshared/config_ini.h"
#include "formshared/text_procedures.h"

namespace korv {
namespace {

constexpr const char* kSettingsName = "jobqueue32.ini";
constexpr const char* kOldSettingsName = "jobqueue.ini";

// Buffers of the profile calls: 255 characters of text, 2 of a drive.
constexpr size_t kTextBuffer = 255;

std::string Cut(std::string text, size_t size) {
  if (text.size() > size) text.resize(size);
  return text;
}

// How a multiplexer's ports are laid out. `buffer` is the port the server itself sits on:
// LayOutMultiplexer lists it as the host port and loads no machine for it. For ALINE900 that is
// port 1, which leaves 2 to 24 for machines.
struct SwitchLayout {
  const char* name;
  int16_t ports;
  int16_t buffer;
  int16_t digits;
};

constexpr SwitchLayout kSwitches[] = {
    {"ALINE900", 24, 1, 2},
    {"ALINE525H", 5, 5, 1},
    {"ALINE529H", 9, 9, 1},
    {"ALINE5218H", 18, 18, 2},
    {"WIFI", 255, 0, 2},
};

// The machine-type name cut or padded to the 8 columns of a status row.
std::string Column8(const std::string& name) { return PadRight(name, 8); }

}  // namespace

// Prefers the newer file name, but only when it is a regular file. Otherwise the older name is
// returned whether or not such a file exists, so the caller gets a path in either case.
std::string GetJobQueueIniPath() {
  std::filesystem::path dir = WindowsDirectory();
  std::optional<std::filesystem::path> path = ResolveUnder(dir, kSettingsName);
  std::error_code ec;
  if (path && std::filesystem::is_regular_file(*path, ec)) {
    (void)std::filesystem::file_size(*path, ec);
    // A file whose size cannot be read is passed over in the same way as a missing one.
    if (!ec) return path->string();
  }
  std::optional<std::filesystem::path> old = ResolveUnder(dir, kOldSettingsName);
  return (old ? *old : dir / kOldSettingsName).string();
}

// Reads from SettingsFile, so it is of use only once LoadDncConfiguration has set that path. The
// text is cut to the buffer's length first and trimmed afterwards.
std::string DncServer::ReadText(const std::string& section, const std::string& key, const std::string& def) const {
  return TrimApiBuffer(Cut(GetPrivateProfileString(section, key, def, state_.SettingsFile), kTextBuffer));
}

// The order of the steps matters: the file paths come before any key is read, the machine-type
// names before the port lists that look them up, and the operating mode before the line layout.
// False means that the user cancelled at a faulty port entry or that the job queue file was
// refused; the host has then been told to end the program and the state is only partly filled.
bool DncServer::LoadDncConfiguration() {
  DncHostState& s = state_;
  // Files.
  s.ConfigFile = LocateConfigIni().string();
  s.SettingsFile = GetJobQueueIniPath();
  const std::string& file = s.SettingsFile;

  // Machine-type table.
  FillMachineTypeTable(s);

  // Job queue keys and the installation root.
  s.DefaultDrive = TrimApiBuffer(Cut(GetPrivateProfileString("JobQueue", "DefaultDrive", "c:", file), 2));
  // Only kept here; the upload folder is built from it further down, once the home drive and root
  // directory are known.
  std::string uploadDir = ReadText("JobQueue", "UpLoadDirectory", "");
  s.TransactionLogging = static_cast<int16_t>(GetPrivateProfileInt("JobQueue", "TransactionLogging", 0, file));
  s.RootDir = TrimApiBuffer(Cut(GetPrivateProfileString("system", "NestRootDir", "\\vendrake", s.ConfigFile), kTextBuffer));
  s.HomeDrive = TrimApiBuffer(Cut(GetPrivateProfileString("system", "NestHomeDrive", "c:", s.ConfigFile), 2));

  // Primary line.
  s.CommsModify = EqualsNoCase(ReadText("Comms", "CommsModify", "True"), "TRUE") ? kTrue : kFalse;
  s.CommSettings[0] = Cut(GetPrivateProfileString("Comms", "Settings", "1200,N,8,1", file), kTextBuffer);
  s.CommPort[0] = static_cast<int16_t>(GetPrivateProfileInt("Comms", "CommPort", 1, file));
  host_.SetLineSettingsCaption(0, "COM" + std::to_string(s.CommPort[0]) + ":" + s.CommSettings[0]);
  s.Handshaking[0] = static_cast<int16_t>(GetPrivateProfileInt("Comms", "Handshaking", 1, file));

  // Operating mode and the status window's panels.
  std::string mode = UpperAnsi(ReadText("JobQueue", "OpMode", "Single"));
  // Compared in upper case, so the key may be written in any case. Text that names none of the
  // three other modes gives single mode.
  s.OperatingMode = mode == "TWIN" ? kOpTwin : mode == "MULTI" ? kOpMulti : mode == "DUALMULTI" ? kOpDualMulti : kOpSingle;
  // The comparison depends on the numeric order of the modes, which a new mode would have to
  // respect.
  host_.ShowLinePanel(0, true, s.OperatingMode >= kOpMulti);
  host_.ShowLinePanel(1, s.OperatingMode == kOpTwin || s.OperatingMode == kOpDualMulti,
                      s.OperatingMode == kOpDualMulti);

  // Secondary line.
  if (s.OperatingMode == kOpTwin || s.OperatingMode == kOpDualMulti) {
    s.CommSettings[1] = Cut(GetPrivateProfileString("TwinComm", "Settings", "1200,N,8,1", file), kTextBuffer);
    s.CommPort[1] = static_cast<int16_t>(GetPrivateProfileInt("TwinComm", "CommPort", 1, file));
    s.Handshaking[1] = static_cast<int16_t>(GetPrivateProfileInt("TwinComm", "Handshaking", 1, file));
    host_.SetLineSettingsCaption(1, "COM" + std::to_string(s.CommPort[1]) + ":" + s.CommSettings[1]);
  }

  // Switches.
  s.DebugEnabled = ReadText("JobQueue", "DebugEnabled", "False") == "True" ? kTrue : kFalse;
  s.AVLEnabled = ReadText("JobQueue", "AVLEnabled", "False") == "True" ? kTrue : kFalse;
  if (s.AVLEnabled) host_.EnableAvlOption(true);

  // Line layout.
  bool ok = true;
  if (s.OperatingMode == kOpMulti || s.OperatingMode == kOpDualMulti) {
    std::string interval = ReadText("SystemCheck", "AutoCheckInterval", "0");
    // Rounded to the nearest whole number with halves away from zero, so 2.5 is stored as 3.
    s.AutoCheckInterval = static_cast<int32_t>(std::lround(StrToDoubleC(interval)));
    LayOutMultiplexer(0, "Multi", ok);
    // The primary line has to be laid out first, because the secondary line's port numbers start
    // after PortCount[0].
    if (ok && s.OperatingMode == kOpDualMulti) LayOutMultiplexer(1, "DualMulti", ok);
    if (!ok) return false;
    // The host port of each line is not a machine. An ALINE900 with an ALINE525H behind it gives
    // 23 + 4 = 27 available ports.
    int machines = s.PortCount[0] - 1 + (s.OperatingMode == kOpDualMulti ? s.PortCount[1] - 1 : 0);
    host_.SetAvailablePorts(machines);
  } else if (s.OperatingMode == kOpTwin) {
    for (int i = 0; i < 2; ++i) {
      int16_t n = static_cast<int16_t>(i + 1);
      // Both lines are read from the one section: Port1 describes the primary line and Port2 the
      // secondary, and the same numbers index the port records.
      int16_t type = LoadPortList(n, "TwinComm", n);
      if (type < 0) return false;
      s.Ports[n].MachineType = type;
      host_.SetLineMachineCaption(i, s.MachineTypeNames[type]);
      host_.SetLineModeCaption(i, "");
      s.PortCount[i] = 1;
      // Ports 1 and 2 are the machines here, so the buffer ports follow them as 3 and 4. Single
      // mode has one machine and uses 2.
      s.BufferPort[i] = static_cast<int16_t>(i + 3);
    }
    host_.SetAvailablePorts(2);
  } else {
    s.ManualMode = static_cast<int16_t>(GetPrivateProfileInt("Single", "ManualMode", 0, file));
    s.FileSelection = static_cast<int16_t>(GetPrivateProfileInt("Single", "FileSelection", 0, file));
    host_.SetLineMachineCaption(0, s.MachineTypeNames[kMachineDisabled]);
    host_.SetLineModeCaption(0, "");
    s.PortCount[0] = 1;
    s.BufferPort[0] = 2;
  }

  // Queues of the machine types and the dialogue options.
  auto readQueue = [&](int type) {
    // The section is named after the machine type. The queue already in the table is the fallback,
    // so a missing key leaves it as it was.
    std::string q = ReadText(s.MachineTypeNames[type], "JobQName", s.DefaultQueues[type]);
    s.DefaultQueues[type] = q;
  };
  for (int type = 0; type < kMachineTypeCount; ++type) {
    if (MachineTypeHas(type, kQueueSetting)) readQueue(type);
  }
  s.NCEScreenLines = static_cast<int16_t>(GetPrivateProfileInt("ESAB", "NCEScreenLines", 14, file));
  s.NCENoPacking = static_cast<int16_t>(GetPrivateProfileInt("ESAB", "NCENoPacking", 0, file));
  s.NCEPadChar = static_cast<int16_t>(GetPrivateProfileInt("ESAB", "NCEPadChar", 32, file));
  s.PointerDir = ReadText("Kalt", "PointerDir", "");
  s.PointerFile = ReadText("TNC410", "PointerFile", "");
  // Must follow the line layout, since LoadPortList is what fills in QueueName from the settings.
  for (int n = 1; n <= kMaxPorts; ++n) s.Ports[n].ConfiguredQueue = s.Ports[n].QueueName;

  // Job queue file and the Kalt pointer folder.
  s.JobQueueFile = TrimApiBuffer(Cut(GetPrivateProfileString("system", "JobQueueFile", "", s.ConfigFile), kTextBuffer));
  if (s.JobQueueFile.empty()) s.JobQueueFile = SystemFilePath(s.HomeDrive, s.RootDir, "jobqueue.dat");
  if (s.PointerDir.empty()) {
    s.PointerDir = DataTreePath(s.HomeDrive, s.RootDir, TreeSpelling::Small).System().Text().value_or(std::string());
  }

  // Uploads.
  s.UploadEnabled = kFalse;
  s.UploadDirectory.clear();
  if (!uploadDir.empty()) {
    // A directory that could lead out of the data tree takes no uploads.
    s.UploadDirectory = DataTreePath(s.HomeDrive, s.RootDir, TreeSpelling::Small)
                            .Production()
                            .Directory(uploadDir)
                            .Text()
                            .value_or(std::string());
    FileFinder finder;
    FindData found;
    // Uploads need a folder that can both be formed within the data tree and be found on disk; a
    // missing folder leaves them off, and RemoveDeadUploads is then not run.
    if (!s.UploadDirectory.empty() && finder.FindFirst(s.UploadDirectory, &found)) s.UploadEnabled = kTrue;
  }
  if (s.UploadEnabled == kTrue) RemoveDeadUploads();

  // Line terminator of the dialogues.
  s.EndOfLine.clear();
  // A list of character codes in decimal, separated by commas. "13,10" is split at the comma into
  // 13 and 10 and gives CR LF. Only the low eight bits of a number count, so 269 also gives CR.
  std::string eol = ReadText("Burny", "EndOfLine", "13,10");
  size_t start = 0;
  for (;;) {
    size_t comma = eol.find(',', start);
    std::string piece = eol.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    s.EndOfLine.push_back(static_cast<char>(AtoiC(piece) & 0xFF));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // A lone 0 means no terminator at all. The test is for exactly one zero byte, so "0,0" is kept
  // as two of them.
  if (s.EndOfLine == std::string(1, '\0')) s.EndOfLine.clear();

  // The job queue file must be of the version this server reads.
  std::string version;
  ini_.LGPPIni("System", "FileVersion", "", version, 256, s.JobQueueFile);
  // The read error is passed along with the version because a version text means something only
  // when the read succeeded; the error is judged first.
  const std::string refusal = JobQueueFileRefusal(s.JobQueueFile, ini_.lastError(), StrToDoubleC(version));
  if (!refusal.empty()) {
    host_.ShowMessageBox(refusal, s.Title, static_cast<unsigned>(kFormBoxOk) | kDncBoxIconCritical);
    host_.EndProgram();
    return false;
  }

  // The machines on TCP: connected now and, while one is away, again
  // once per reconnect interval.
  if (!sockets_.empty()) {
    // Comes after the port lists, which count the sockets that the descriptor limit is worked out
    // from, and before the connections that use the descriptors up.
    EnsureDescriptors();
    ConnectAbsentMachines();
  }

  // Recognition order and the batch post box.
  BuildDetectPriority();
  RunBatchProcessor(0, 0);
  return true;
}

// Returns the message to show, or an empty text when the file can be used. A read error is
// explained by its cause, and the version is looked at only when there was none.
std::string JobQueueFileRefusal(std::string_view file, int readError, double version) {
  const std::string named = "JOBQUEUE.DAT (" + std::string(file) + ")";
  switch (readError) {
    case kErrNone:
      break;
    case kErrFileNotFound:
    case kErrPathNotFound:
      // A drive that is not there is the cause; the job queue manager
      // could not make the file on it either.
      if (const std::string drive = DriveProblemText(file); !drive.empty()) return named + " was not found. " + drive;
      return named + " was not found. Try running Job Queue Manager first.";
    case kErrPathFileAccess: {
      // What stands there (a link and where it leads, a pipe, a folder)
      // and what to do, when it can still be seen.
      const std::optional<std::filesystem::path> host = ResolveProgramPath(file);
      // When the path cannot be resolved, or nothing more can be learned about what stands there,
      // the reason stays empty and the shorter sentence is used.
      const std::string reason = host ? RefusalReason(*host) : std::string();
      return reason.empty() ? named + " is not a file." : named + " is not a file: " + reason + ".";
    }
    default:
      return named + " cannot be read (error " + std::to_string(readError) + ").";
  }
  // Only exactly 1.0 is accepted. A lower version such as 0.5 also gets the advice to run the
  // manager; a higher one such as 2.0 is refused without it.
  if (version == 1.0) return {};
  std::string text = "JOBQUEUE.DAT is not compatible with this version of DNC Server.";
  if (version < 1.0) text += " Try running Job Queue Manager first.";
  return text;
}

// Fills in one line's switch data and loads its machines. `ok` is only ever cleared here, so the
// caller must pass it in as true; it is cleared when LoadPortList reports that the user cancelled,
// and the rows added up to then remain in the list.
void DncServer::LayOutMultiplexer(int line, const std::string& section, bool& ok) {
  DncHostState& s = state_;
  std::string code = ReadText(section, "ControlChar", "1");
  // The key holds a character code, not the character: "1" becomes the single byte 1. Codes above
  // 255 keep their low eight bits.
  s.ControlChar[line] = std::string(1, static_cast<char>(AtoiC(code) & 0xFF));
  s.SwitchType[line] = ReadText(section, "SwitchType", "Unknown");
  std::string type = UpperAnsi(s.SwitchType[line]);
  const SwitchLayout* layout = nullptr;
  for (const SwitchLayout& l : kSwitches) {
    if (type == l.name) layout = &l;
  }
  if (layout) {
    s.PortCount[line] = layout->ports;
    s.BufferPort[line] = layout->buffer;
    s.PortDigits[line] = layout->digits;
  } else {
    // An unrecognised switch gets one port which is also its host port, so the loop below lists
    // that row and loads no machine.
    s.PortCount[line] = 1;
    s.BufferPort[line] = 1;
    s.PortDigits[line] = 1;
    s.ControlChar[line] = "Unknown";
    s.SwitchType[line] = "Unsupported";
  }
  host_.SetLineMachineCaption(line, s.SwitchType[line]);
  host_.SetLineModeCaption(line, "Multiplexer Host");
  host_.ClearMultiplexerList(line);
  if (type == "WIFI") {
    // LoadPortList adds one for each port with an address and a remote port, and takes the new
    // count as the socket's index, so the count has to start from zero before this loop.
    s.SocketCount = 0;
    host_.SetLineSettingsCaption(0, "WiFi");
    for (int16_t p = 1; p <= kMaxPorts; ++p) {
      int16_t t = LoadPortList(p, "Multi", p);
      if (t < 0) {
        ok = false;
        return;
      }
      s.Ports[p].MachineType = t;
      std::string row = PadRight(ZeroPadded(p, 3) + " " + Column8(s.MachineTypeNames[t]) + " " + s.Ports[p].Address, 50);
      host_.AddMultiplexerRow(0, row);
    }
    return;
  }
  for (int16_t p = 1; p <= s.PortCount[line]; ++p) {
    if (p == s.BufferPort[line]) {
      host_.AddMultiplexerRow(line, ZeroPadded(p, 3) + " ZIDI     Host Port");
      continue;
    }
    // Key numbers start from 1 on each line, while port records are numbered through both. With 24
    // primary ports, Port3 of the secondary section goes into record 27.
    int16_t n = static_cast<int16_t>(s.PortCount[0] * line + p);
    int16_t t = LoadPortList(p, section, n);
    if (t < 0) {
      ok = false;
      return;
    }
    s.Ports[n].MachineType = t;
    std::string row = PadRight(ZeroPadded(p, 2) + "  " + Column8(s.MachineTypeNames[t]) + "Quiet", 30);
    host_.AddMultiplexerRow(line, row);
  }
}

// Reads key Port`p` of the section into port record `n` and returns its machine type, or -1 after
// the user cancelled. The value is a type name, optionally followed by queue, address and remote
// port, separated by commas; the last field takes all the text that remains. A number outside the
// valid ports is directed to record 0, so it cannot write beyond the table.
int16_t DncServer::LoadPortList(int16_t p, const std::string& section, int16_t n) {
  DncHostState& s = state_;
  PortRecord& port = s.Ports[static_cast<size_t>(ValidPort(n) ? n : 0)];
  std::string value = ReadText(section, "Port" + std::to_string(p), "Unknown");
  std::string name;
  size_t c1 = value.find(',');
  if (c1 == std::string::npos) {
    port.QueueName.clear();
    name = value;
  } else {
    size_t c2 = value.find(',', c1 + 1);
    size_t c3 = c2 == std::string::npos ? std::string::npos : value.find(',', c2 + 1);
    name = value.substr(0, c1);
    port.QueueName = value.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    port.Address = c2 == std::string::npos ? "" : value.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
    port.RemotePort = c3 == std::string::npos ? "" : value.substr(c3 + 1);
    if (!port.Address.empty() && !port.RemotePort.empty()) {
      ++s.SocketCount;
      // Taken after the count went up, so socket indexes start from 1.
      port.SocketIndex = static_cast<int16_t>(s.SocketCount);
      // TotalPorts ends as the highest port number that has a socket, not as the number of
      // sockets.
      if (n > s.TotalPorts) s.TotalPorts = n;
      LoadSocket(n);
    } else {
      int answer = host_.ShowMessageBox("WiFi Incorrect IP / Port data " + value, s.Title,
                                        static_cast<unsigned>(kDncBoxRetryCancel) | kFormBoxIconExclamation);
      if (answer == kDncAnswerCancel) {
        host_.EndProgram();
        return -1;
      }
    }
  }
  for (int16_t t = 0; t < kMachineTypeCount; ++t) {
    if (s.MachineTypeNames[t] == name) return t;
  }
  // A name that matches no table entry, letter case included, disables the port but does not stop
  // the load.
  return kMachineDisabled;
}

// Puts the types named by Priority1 to Priority15 at those places, by swapping within the list 1
// to 15. Since entries are only swapped, each type stays in the list exactly once. If Priority1
// names type 4, the list 1,2,3,4 becomes 4,2,3,1; if Priority2 then names type 1, it becomes
// 4,1,3,2.
void DncServer::BuildDetectPriority() {
  DncHostState& s = state_;
  for (int i = 1; i <= 15; ++i) s.DetectPriority[i] = static_cast<int16_t>(i);
  s.PriorityNamed.fill(false);
  // The other modes keep plain numeric order with no type marked as named.
  if (s.OperatingMode != kOpSingle) return;
  for (int i = 1; i <= 15; ++i) {
    std::string name = ReadText("Single", "Priority" + std::to_string(i), "");
    int t = 0;
    for (int k = 1; k <= 15; ++k) {
      if (s.MachineTypeNames[k] == name) {
        t = k;
        break;
      }
    }
    // A place whose key is missing or names no type from 1 to 15 keeps whatever earlier swaps left
    // there.
    if (t == 0) continue;
    s.PriorityNamed[static_cast<size_t>(t)] = true;
    int j = 1;
    while (j <= 15 && s.DetectPriority[j] != t) ++j;
    // The search has found t by now, because the list still holds all of 1 to 15. A type named
    // twice moves to the later place: from 4,2,3,1, naming type 4 again as Priority2 gives
    // 2,4,3,1.
    std::swap(s.DetectPriority[i], s.DetectPriority[j]);
  }
}

bool DncServer::SaveDncSettings() {
  const DncHostState& s = state_;
  const std::filesystem::path file = s.SettingsFile;
  bool ok = true;
  auto put = [&](const char* section, const char* key, const std::string& value) {
    // The write stands before `&& ok` so that it is still attempted after an earlier one failed;
    // the other way round, the first failure would skip the remaining keys.
    ok = WritePrivateProfileString(section, key, value, file) && ok;
  };
  put("Comms", "Settings", s.CommSettings[0]);
  put("Comms", "CommPort", std::to_string(s.CommPort[0]));
  put("Comms", "Handshaking", std::to_string(s.Handshaking[0]));
  put("Single", "ManualMode", std::to_string(s.ManualMode));
  put("Single", "FileSelection", std::to_string(s.FileSelection));
  put("JobQueue", "TransactionLogging", std::to_string(s.TransactionLogging));
  // The secondary line's settings are loaded only in these modes. Writing them in another mode
  // would replace the keys in the file with values that were not read from it.
  if (s.OperatingMode == kOpTwin || s.OperatingMode == kOpDualMulti) {
    put("TwinComm", "Settings", s.CommSettings[1]);
    put("TwinComm", "CommPort", std::to_string(s.CommPort[1]));
    put("TwinComm", "Handshaking", std::to_string(s.Handshaking[1]));
  }
  return ok;
}

// Allows two descriptors for each socket port plus a fixed number for the rest, so 10 sockets need
// 20 and that number. Falling short is logged but does not stop the server.
void DncServer::EnsureDescriptors() {
  const long needed = 2L * state_.SocketCount + kDescriptorsBesidesPorts;
  const DescriptorLimit limit = RaiseDescriptorLimit(needed);
  // The shortfall is logged once for a given need; it is logged again only when the number of
  // sockets, and so the need, has changed.
  if (limit.soft >= needed || reportedLimit_ == needed) return;
  reportedLimit_ = needed;
  LogTransaction(-1, "**** Unable to raise Open File Limit to " + std::to_string(needed) + ", Limit is " +
                         std::to_string(limit.soft));
}

void DncServer::InitialisePorts() {
  for (int n = 1; n <= kMaxPorts; ++n) ResetPortToIdle(state_.Ports[static_cast<size_t>(n)]);
  // Single mode reads no port list, so the type of its one port is set here, where the other modes
  // keep what the load gave them.
  if (state_.OperatingMode == kOpSingle) state_.Ports[1].MachineType = kMachineDisabled;
  // With the ports set to idle none can be active, so the count and the scheduler's position are
  // reset along with them.
  state_.ActiveCount = 0;
  state_.ActiveIndex = 1;
  state_.MuxPort = {0, 0};
}

}  // namespace korv
