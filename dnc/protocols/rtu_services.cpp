/*
 * Carries out what the control asks for over the packet link: workspace listings, files in both
 * directions, boot and queue programs, and batch runs. A download service gets a file opened on
 * the port and sets TransferMode, LinkCode and Phase, by which the packet module then sends the
 * lines. An upload runs from ReceiveWorkspaceFile through WriteRtuUploadData to EndRtuUpload, a
 * batch from StartRtuBatchRequest through repeated calls of PollRtuBatch. Workspace names are
 * looked up in the settings file for each request.
 */
#include "dnc/protocols/rtu_services.h"

#include <cmath>
#include <system_error>

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"
#include "dnc/protocols/rtu_btr.h"
#include "formshared/text_procedures.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/find_file.h"
#include "platform/fs/path_name.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"

namespace korv::rtu {
namespace {

// Packet codes of the services.
enum : int16_t {
  kAck = 0x02,
  kBatchStatus = 0x06,
  kBootMissing = 0x11,
  kBootData = 0x12,
  kBootRefused = 0x14,
  kNotFound = 0x21,
  kData = 0x22,
  kBatchLoad = 0x25,
  kUploadData = 0x31,
  kUploadRefused = 0x33,
  kUploadExists = 0x35,
  kListing = 0x41,
  kNoWorkspace = 0x44,
};

constexpr const char* kJobQueueValue = "JOBQUEUE";
constexpr const char* kNoQuantity = "########";

std::string Setting(const DncServer& server, const std::string& section, const std::string& key,
                    const std::string& def) {
  return TrimApiBuffer(GetPrivateProfileString(section, key, def, server.state().SettingsFile));
}

std::string PortDigits(int16_t n) { return ZeroPadded(n, 2); }

// The settings section that names the port's workspaces.
std::string WorkspaceSection(const DncServer& server, int16_t n) {
  // Port 7 looks for the key Port07, whose value names a section of its own; ports without one
  // share the default section.
  std::string section = Setting(server, "WorkSpace", "Port" + PortDigits(n), "");
  return section.empty() ? "DefaultWorkSpace" : section;
}

// The directory value of workspace `name` (empty: "Default"); empty when
// the workspace is missing.
std::string WorkspaceValue(const DncServer& server, int16_t n, std::string& name) {
  // The name is changed in the caller's string too, so that its log and status texts show
  // "Default" rather than nothing.
  if (name.empty()) name = "Default";
  return Setting(server, WorkspaceSection(server, n), name, "");
}

bool IsJobQueue(const std::string& value) { return EqualsNoCase(value, kJobQueueValue); }

// The folder part of a directory value: up to and including its last
// backslash, or the whole value.
std::string WorkspaceFolder(const std::string& value) {
  // The directory value is also the search pattern of a listing, so "D:\NC\*.TAP" gives "D:\NC\",
  // to which a file name can be added.
  size_t slash = value.rfind('\\');
  return slash == std::string::npos ? value : value.substr(0, slash + 1);
}

std::string ListingPath(const DncServer& server, int16_t n) {
  const DncHostState& s = server.state();
  const std::string systemFolder =
      DataTreePath(s.HomeDrive, s.RootDir, TreeSpelling::Small).System().Text().value_or(std::string());
  std::string folder = Setting(server, "WorkSpace", "TempFilePath", systemFolder);
  // The port number in the name keeps the listings of two ports apart.
  return folder + "\\WS_DIR.p" + PortDigits(n);
}

// Writes the port's listing file and opens it as the port's tape.
bool OpenListing(DncServer& server, int16_t n, const std::vector<std::string>& names) {
  // The listing is written whole before it is opened and then goes out like a tape. Without names
  // it is an empty file, which is still opened.
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  const std::string path = ListingPath(server, n);
  std::optional<std::filesystem::path> host = ResolveProgramPath(path);
  if (!host || !WriteFileAtomically(*host, text)) {
    server.LogTransaction(n, "WorkSpace Listing File " + path + " Not Written");
    return false;
  }
  return server.OpenTapeFile(n, path);
}

// The phase goes straight to sending lines, so the tape must be open already. PackData puts the
// code given here on each data packet.
void StartSending(PortRecord& p, int16_t code) {
  p.TransferMode = kModeTransmitting;
  LinkCode(p) = code;
  p.Phase = kPhaseSendLine;
}

void Refuse(PortRecord& p, int16_t code) {
  // The code decides what the control's acknowledgement of the refusal does: after 0x14 the
  // transfer is finished, after 0x33 or 0x35 the port is released, and after 0x11, 0x21 or 0x44
  // nothing changes.
  LinkCode(p) = code;
  Reply(p, code);
}

bool FileExists(const std::string& path) {
  std::optional<std::filesystem::path> host = ResolveProgramPath(path);
  std::error_code ec;
  // A path that cannot be resolved or looked up counts as absent; the error code form keeps a file
  // system error from throwing.
  return host && std::filesystem::exists(*host, ec);
}

// The boot number of a port: ports of the second multiplexer count from 51.
int BootNumber(const DncHostState& s, int16_t n) {
  // With 8 ports on the first multiplexer, port 9 becomes 9 - 8 + 50 = 51.
  if (s.OperatingMode == kOpDualMulti && n > s.PortCount[0]) return n - s.PortCount[0] + 50;
  return n;
}

bool HoldsControlChar(const std::string& text) {
  for (char ch : text) {
    // Without the cast, characters above 127 would be negative where char is signed and would
    // count as control characters.
    if (static_cast<unsigned char>(ch) < 32) return true;
  }
  return false;
}

}  // namespace

void SendWorkspaceDirectory(DncServer& server, int16_t n, const std::string& data) {
  PortRecord& p = server.port(n);
  std::string name = data;
  const std::string value = WorkspaceValue(server, n, name);
  p.ProgramName = "WS Directory " + value;
  if (value.empty()) {
    server.LogTransaction(n, "WorkSpace Directory " + name + " Not Found");
    Refuse(p, kNoWorkspace);
    return;
  }
  std::vector<std::string> names;
  if (IsJobQueue(value)) {
    // The names are copied out of the server's state before the listing is released. When no
    // listing can be had, the control gets an empty one.
    if (server.GetNextQueueListEntry(n)) {
      names = server.state().DirList;
      p.BlockCount = static_cast<int16_t>(names.size());
      server.ReleaseQueueListing(n);
    }
  } else {
    FileFinder finder;
    FindData found;
    for (bool more = finder.FindFirst(value, &found); more; more = finder.FindNext(&found)) {
      // Folders are left out. A pattern that matches nothing also gives an empty listing, not a
      // refusal.
      if ((found.attributes & kFileAttributeDirectory) == 0) names.push_back(found.name);
    }
  }
  if (!OpenListing(server, n, names)) {
    Refuse(p, kNoWorkspace);
    return;
  }
  server.ShowStatus("Sending WorkSpace Directory " + name);
  server.ShowPortActivity(n, "Directory Req..");
  StartSending(p, kListing);
}

void SendWorkspaceList(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  // The keys of the port's section are its workspace names; their directory values are not sent.
  std::vector<std::string> names = GetPrivateProfileKeyNames(WorkspaceSection(server, n), server.state().SettingsFile);
  if (!OpenListing(server, n, names)) {
    Refuse(p, kNoWorkspace);
    return;
  }
  server.ShowStatus("Sending WorkSpace List");
  server.ShowPortActivity(n, "Directory Req..");
  StartSending(p, kListing);
}

void SendWorkspaceFile(DncServer& server, int16_t n, const std::string& data) {
  PortRecord& p = server.port(n);
  p.ProgramName = "\\" + data;
  // The first backslash parts the workspace from the file. "\A.TAP" has an empty workspace name,
  // which WorkspaceValue turns into "Default".
  size_t slash = data.find('\\');
  if (slash == std::string::npos) {
    server.LogTransaction(n, "WS File " + p.ProgramName + " Not Found");
    // The not-served phase answers with 0x21 and sets LinkCode, so no reply is made here.
    p.Phase = kPhaseNotServed;
    return;
  }
  std::string name = data.substr(0, slash);
  const std::string file = data.substr(slash + 1);
  const std::string value = WorkspaceValue(server, n, name);
  if (value.empty()) {
    server.LogTransaction(n, "WorkSpace " + name + " Not Found");
    p.Phase = kPhaseNotServed;
    return;
  }
  if (IsJobQueue(value)) {
    StartRtuQueueDownload(server, n, file);
    return;
  }
  // A name from the machine never leaves its workspace folder.
  if (!IsSafePathName(file) || !server.OpenTapeFile(n, WorkspaceFolder(value) + file)) {
    server.LogTransaction(n, "WS File " + p.ProgramName + " Not Found");
    p.Phase = kPhaseNotServed;
    return;
  }
  server.ShowStatus("Sending WorkSpace File " + file);
  server.ShowPortActivity(n, "Sending File..");
  StartSending(p, kData);
}

void ReceiveWorkspaceFile(DncServer& server, int16_t n, const std::string& data) {
  PortRecord& p = server.port(n);
  // The last character is a flag, not part of the name: "SHOP\A.TAPN" asks for A.TAP in SHOP with
  // flag "N". Empty data leaves an empty target, which has no backslash and is refused as a bad
  // name.
  const std::string target = data.empty() ? std::string() : data.substr(0, data.size() - 1);
  const char flag = data.empty() ? '\0' : data.back();
  p.ProgramName = "\\" + target;
  auto badName = [&] {
    server.LogTransaction(n, "WorkSpace Upload File " + p.ProgramName + " Bad File Name");
    Refuse(p, kUploadRefused);
  };
  size_t slash = target.find('\\');
  if (slash == std::string::npos) {
    badName();
    return;
  }
  std::string name = target.substr(0, slash);
  const std::string file = target.substr(slash + 1);
  const std::string value = WorkspaceValue(server, n, name);
  if (value.empty()) {
    server.LogTransaction(n, "WorkSpace " + name + " Not Found");
    Refuse(p, kUploadRefused);
    return;
  }
  if (IsJobQueue(value)) {
    server.LogTransaction(n, "Jobqueue Upload not supported");
    Refuse(p, kUploadRefused);
    return;
  }
  if (!IsSafePathName(file)) {
    badName();
    return;
  }
  const std::string path = WorkspaceFolder(value) + file;
  // Only the flag "N" makes an existing file a reason to refuse; with another flag the upload is
  // opened over it.
  if (flag == 'N' && FileExists(path)) {
    server.LogTransaction(n, "WorkSpace File " + p.ProgramName + " Already Exists");
    Refuse(p, kUploadExists);
    return;
  }
  // The upload goes to a file beside the target until the control ends it.
  if (!server.OpenUploadAs(n, path)) {
    badName();
    return;
  }
  server.ShowStatus("Receiving WorkSpace File " + file);
  server.ShowPortActivity(n, "Receiving File.");
  p.TransferMode = kModeReceiving;
  // An acknowledgement starts nothing under this code; the upload moves on by the control's data
  // and end packets.
  LinkCode(p) = kUploadData;
  Reply(p, kAck);
}

void WriteRtuUploadData(DncServer& server, int16_t n, const std::string& data) {
  PortRecord& p = server.port(n);
  // Data that comes while no upload is open is acknowledged but not written.
  if (p.TransferMode == kModeReceiving && p.FileNumber != kNoFile) {
    bool ok = true;
    size_t start = 0;
    // Each piece up to an LF is written as one line, and so is a last piece without one. "A", LF,
    // "B", LF gives two lines and no empty third. Since a piece is never held over for the next
    // packet, a packet has to bring whole lines.
    while (ok && start < data.size()) {
      size_t lf = data.find('\n', start);
      if (lf == std::string::npos) lf = data.size();
      ok = server.WriteUploadLine(n, data.substr(start, lf - start));
      start = lf + 1;
    }
    if (!ok) {
      // Nothing half-written stays behind: the upload is dropped.
      server.CloseTransferFile(n);
      server.LogTransaction(n, "WorkSpace Upload File " + p.ProgramName + " Write Error");
      Refuse(p, kUploadRefused);
      return;
    }
  }
  Reply(p, kAck);
}

void EndRtuUpload(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  bool stored = false;
  // This test has to come before CompleteUpload, which would otherwise put an upload without lines
  // in place.
  if (p.FileNumber != kNoFile && p.TransferMode == kModeReceiving && server.UploadBroughtNoLine(n, &stored)) {
    // An upload that brought no program line stores nothing: an empty file
    // over a program of that name would lose the shop's work.
    server.CloseTransferFile(n);
    server.LogTransaction(n, "Nothing Stored, No Program Line Received.. " + p.ProgramName +
                                 (stored ? ", the Stored Program Stays" : ""));
    Reply(p, kAck);
    return;
  }
  if (p.FileNumber != kNoFile && p.TransferMode == kModeReceiving) {
    // A failure is answered with the refusal code instead of an acknowledgement, so the control
    // learns that its file was not stored.
    if (!server.CompleteUpload(n)) {
      server.LogTransaction(n, "WorkSpace Upload File " + p.ProgramName + " Write Error");
      Refuse(p, kUploadRefused);
      return;
    }
  } else if (p.FileNumber != kNoFile) {
    server.CloseTransferFile(n);
  }
  server.LogTransaction(n, "Received File " + p.ProgramName);
  Reply(p, kAck);
}

void StartRtuQueueDownload(DncServer& server, int16_t n, const std::string& name) {
  PortRecord& p = server.port(n);
  p.ProgramName = name;
  // Nothing is opened here: the start-transfer phase comes next. If the program is not served, the
  // packet module replaces this code by 0x21.
  LinkCode(p) = kData;
  p.TransferMode = kModeTransmitting;
  p.Phase = kPhaseStartTransfer;
}

void SendBootProgram(DncServer& server, int16_t n, const std::string& name) {
  PortRecord& p = server.port(n);
  // A name may have at most eight characters, and a port that still has a file open cannot start a
  // boot.
  if (name.size() >= 9 || p.FileNumber != kNoFile) {
    Refuse(p, kBootRefused);
    server.ShowActivePorts();
    return;
  }
  const DncHostState& s = server.state();
  // On port 7 the name "ABC" gives the file ABC.P07 in the boot folder, written in upper case.
  const std::string path = UpperAscii(DataTreePath(s.HomeDrive, s.RootDir, TreeSpelling::Small)
                                          .System()
                                          .Directory("boot")
                                          .File(name + ".P" + ZeroPadded(BootNumber(s, n), 2))
                                          .AsWritten());
  p.ProgramName = "BOOT/" + path;
  // The path was built from the unchecked name because the log shows it; the file is opened only
  // after the name has passed this test.
  if (IsSafePathName(name) && server.OpenTapeFile(n, path)) {
    server.ShowStatus("Sending Program " + p.ProgramName);
    server.ShowPortActivity(n, "Software Boot");
    StartSending(p, kBootData);
  } else {
    server.LogTransaction(n, p.ProgramName + " Not Found");
    Refuse(p, kBootMissing);
  }
  server.ShowActivePorts();
}

void StartRtuBatchRequest(DncServer& server, int16_t n, const std::string& data) {
  PortRecord& p = server.port(n);
  // The data is drive, contract and job, parted by LF, with an optional quantity after a third LF.
  // Fewer than two LFs are refused. A fourth one would stay in the quantity and fail the control
  // character test below.
  size_t first = data.find('\n');
  size_t second = first == std::string::npos ? first : data.find('\n', first + 1);
  if (second == std::string::npos) {
    Refuse(p, kNotFound);
    return;
  }
  size_t third = data.find('\n', second + 1);
  const std::string drive = data.substr(0, first);
  const std::string contract = data.substr(first + 1, second - first - 1);
  const std::string job = data.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
  const std::string quantity = third == std::string::npos ? std::string(kNoQuantity) : data.substr(third + 1);
  // Control characters would break the lines of the request file.
  if (HoldsControlChar(drive) || HoldsControlChar(contract) || HoldsControlChar(job) || HoldsControlChar(quantity)) {
    Refuse(p, kNotFound);
    return;
  }
  BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  r.Process = 1;
  r.Request = 5;
  r.Drive = drive;
  r.Contract = contract;
  r.Job = job;
  r.Quantity = quantity;
  // PollRtuBatch takes any text in Result as the end of the run, so one left from an earlier
  // request would end this one at its first poll. The fields are filled before the processor is
  // called.
  r.Result.clear();
  server.RunBatchProcessor(1, n);
  p.ProgramName = drive + "/" + contract + "/" + job;
  LinkCode(p) = kBatchLoad;
  p.Phase = kPhaseBatchPoll;
  server.ShowStatus("Batch Processing");
  server.ShowPortActivity(n, "Batch Process..");
}

std::string BatchStatusText(double secondsLeft) {
  // The text has 16 characters, the time at its right end: 75 seconds give " 1:15" after the first
  // 11 characters of the word and its dots, "Processing. 1:15". A negative rest shows as 0:00, and
  // full hours are dropped.
  long seconds = secondsLeft > 0 ? std::lround(secondsLeft) : 0;
  std::string t = " " + std::to_string((seconds / 60) % 60) + ":" + ZeroPadded(seconds % 60, 2);
  return std::string("Processing......").substr(0, 16 - t.size()) + t;
}

void PollRtuBatch(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  // Result is read only after this call, so an outcome it brings in is acted on in the same poll.
  const int16_t looked = server.RunBatchProcessor(3, n);
  if (!r.Result.empty()) {
    const bool opened = r.Result == "OK" && server.OpenTapeFile(n, r.OutputFile);
    if (r.Result == "OK" && !opened) server.LogTransaction(n, "Batch Output " + r.OutputFile + " Not Found");
    if (!opened) {
      // This replaces the batch code, under which the acknowledgement would lead back to polling.
      // A result other than "OK" is sent to the control as the reason; an output file that cannot
      // be opened gives a reply without text.
      LinkCode(p) = kNotFound;
      Reply(p, kNotFound, r.Result == "OK" ? "" : r.Result);
      return;
    }
    server.SkipTapeCommentLines(n);
    p.TransferMode = kModeTransmitting;
    // The reply itself is only a status packet. Its acknowledgement finds the data code here and
    // starts the tape lines.
    LinkCode(p) = kData;
    Reply(p, kBatchStatus, "Downloading...  ");
    server.ShowStatus("Downloading Batch Program");
    server.ShowPortActivity(n, "Downloading");
    return;
  }
  // LinkCode still holds the batch code, so the acknowledgement of this status brings the port
  // back to polling. Without a status to send, the phase stays at polling.
  if (looked == -1) Reply(p, kBatchStatus, BatchStatusText(r.SecondsLeft));
}

}  // namespace korv::rtu
