// Serving a port's request: tapes from the job queue (through the port's
// output filter where one is set), the job's stamp in the job queue file,
// line-by-line sending, uploads into the upload folder, and the queue
// listing that directory requests page through.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/core/port_files.h"
#include "dnc/core/tape_lines.h"
#include "formshared/text_procedures.h"
#include "jobqueue/store/job_entry.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/refusal_reason.h"
#include "platform/fs/file_identity.h"
#include "platform/fs/path_name.h"
#include "platform/fs/regular_file.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// The AVL data tree's tape folder: <drive>:\nest\user\<dir>\tape\<file>.
bool IsAvlTreeTape(const std::string& path) {
  const std::optional<DataTreeParts> parts = ParseDataTreePath(path);
  return parts && !parts->drive.empty() && EqualsNoCase(parts->root, kDefaultTreeRoot) &&
         parts->branch == TreeBranch::User && parts->area == TreeArea::None && parts->folder == DataFolder::Tape;
}

// Whether a file is at `programPath`, found without opening it: an open
// would wait for ever on a named pipe left there.
bool FileExists(const std::string& programPath) {
  std::optional<std::filesystem::path> host = ResolveProgramPath(programPath);
  std::error_code ec;
  return host && std::filesystem::exists(*host, ec);
}

// A tape the server may send: a regular file at a drive path.
bool IsServableTape(const std::string& tapePath) {
  std::optional<std::filesystem::path> host = ResolveDrivePath(tapePath);
  return host && IsRegularFileNow(*host);
}

std::string UploadLineTooLong() { return "a line longer than " + std::to_string(kMaxTapeLineLength) + " characters"; }

}  // namespace

std::string DncServer::PortQueue(int16_t n) const {
  if (!ValidPort(n)) return {};
  const PortRecord& p = state_.Ports[static_cast<size_t>(n)];
  if (!p.QueueName.empty()) return p.QueueName;
  return ValidMachineType(p.MachineType) ? state_.DefaultQueues[p.MachineType] : std::string();
}

std::string DncServer::FindJobQueue(const std::string& name) {
  if (EqualsNoCase(name, "System")) return {};
  return ini_.FindSection(name, state_.JobQueueFile);
}

std::string DncServer::FilterOutputPath(int16_t n) const {
  return SystemFilePath(state_.HomeDrive, state_.RootDir, "fltr-out.p" + ZeroPadded(n, 2));
}

std::string DncServer::UploadDestination(int16_t n) const {
  const PortRecord& p = state_.Ports[static_cast<size_t>(n)];
  if (p.MachineType == kMachineManual) return p.ProgramName;
  // The program name comes from the machine: one that could leave the upload
  // folder gives no destination, and the upload fails as one that cannot open.
  return DataTreePath::Below(state_.UploadDirectory, TreeSpelling::Small)
      .Folder(DataFolder::Tape)
      .File(p.ProgramName + ".udl")
      .Text()
      .value_or(std::string());
}

bool DncServer::TapeReadStopped(int16_t n) const {
  const PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  return file && (file->lineTooLong || file->readFailed);
}

void DncServer::FailDownloadAtStoppedRead(int16_t n) {
  const PortFile* file = files_[static_cast<size_t>(n)].get();
  EndTransfer(n, TransferEnd::kTapeUnreadable,
              (file && file->readFailed ? "Tape Read Error, Transfer Failed.. " : "Tape Line Too Long, Transfer Failed.. ") +
                  port(n).ProgramName);
}

void DncServer::LogGetProgramError(int16_t n, int number, const std::string& description, const std::string& path) {
  LogTransaction(n, "(GetProgram) Error #" + std::to_string(number) + ": " + description);
  LogTransaction(n, "(GetProgram) File Name: '" + path + "'");
}

// ---- Starting a recognised port's transfer ----

void DncServer::StartPortTransfer(int16_t n) {
  EndNamePhase(n);
  PortRecord& p = port(n);
  if (p.TransferMode == kModeReceiving) {
    StartUpload(n);
  } else if (p.TransferMode == kModeTransmitting) {
    StartDownload(n);
  }
  if (p.Phase == kPhaseNotServed || p.Phase == kPhaseRefused) YieldFromRefusedName(n);
}

void DncServer::StartUpload(int16_t n) {
  PortRecord& p = port(n);
  // A manual receive, too, needs uploads switched on.
  if (state_.UploadEnabled != kTrue) {
    const std::string text =
        "File upload not enabled. Set  UpLoadDirectory=...   under [JobQueue] section of jobqueue.ini";
    host_.ShowStatus(text);
    LogTransaction(n, text);
    DiscardRestOfUpload(n);
    p.Phase = kPhaseRefused;
    return;
  }
  // A machine names a file in the upload folder; the operator's manual
  // receive names the whole path it chose.
  if (p.MachineType != kMachineManual) {
    p.ProgramName = UpperAscii(p.ProgramName);
    if (!IsSafePathName(p.ProgramName)) {
      const std::string text = "Upload Refused, Invalid Program Name.. " + p.ProgramName;
      host_.ShowStatus(text);
      LogTransaction(n, text);
      DiscardRestOfUpload(n);
      p.Phase = kPhaseRefused;
      return;
    }
  }
  if (!FileExists(UploadDestination(n))) {
    LogTransaction(n, "Receiving Program.. " + p.ProgramName);
    OpenUploadFile(n);
  } else {
    p.Phase = kPhaseUploadExists;
    LogTransaction(n, "Receiving, and Overwriting, Program.. " + p.ProgramName);
  }
}

void DncServer::StartDownload(int16_t n) {
  PortRecord& p = port(n);
  std::string queue = PortQueue(n);
  int16_t f;
  if (filters_[static_cast<size_t>(n)]) {
    if (!PollFilter(n, f)) return;  // still running
  } else {
    // Only the operator's manual send names a tape by its path; a machine
    // asks its queue, and without one nothing is served.
    bool pathForm = queue.empty() && p.MachineType == kMachineManual;
    if (!pathForm) p.ProgramName = UpperAscii(p.ProgramName);
    f = queue.empty() && !pathForm ? kProgramNotInQueue : GetProgram(p.ProgramName, queue, n);
    if (f == kProgramFilterRunning) return;
  }
  if (f < 0) {
    p.Phase = kPhaseNotServed;
    std::string typeQueue = ValidMachineType(p.MachineType) ? state_.DefaultQueues[p.MachineType] : std::string();
    LogTransaction(n, std::string(f == kProgramNotInQueue ? "Program Not in Queue.. " : "File Error Opening Job.. ") +
                          typeQueue + "/" + p.ProgramName);
    return;
  }
  p.FileNumber = f;
  p.Phase = kPhaseTapeOpen;
  host_.ShowStatus("Sending Program " + p.ProgramName);
  ShowPortActivity(n, "Tx #" + p.ProgramName);
  SkipTapeCommentLines(n);
}

// ---- Looking a program up ----

int16_t DncServer::GetProgram(std::string& programName, const std::string& queueName, int16_t n) {
  if (!ValidPort(n)) return kProgramFileError;
  programName = TrimApiBuffer(programName);
  JobStamp job;
  std::string tapePath;
  // An empty name or queue would ask the job queue file for a key list.
  if (programName.empty()) return kProgramNotInQueue;
  if (!queueName.empty()) {
    if (TrimApiBuffer(queueName).empty()) return kProgramNotInQueue;
    std::string value;
    ini_.LGPPIni(queueName, programName, "", value, 256, state_.JobQueueFile);
    // A job queue file that could not be read (its error is logged) does
    // not say the program is missing.
    if (value.empty()) return ini_.errorCount() > 0 ? kProgramFileError : kProgramNotInQueue;
    tapePath = JobValueTapePath(value);
    job.fromQueue = true;
    job.queue = queueName;
    job.key = programName;
    job.tapePath = tapePath;
  } else {
    tapePath = programName;
  }

  // The output filter, when the port has one and the tape is there.
  std::string command;
  if (IsServableTape(tapePath)) {
    command = TrimApiBuffer(GetPrivateProfileString("TapeFilters", "DownloadPort" + ZeroPadded(n, 3), "",
                                                    state_.SettingsFile));
  }
  if (!command.empty()) {
    std::string outputName = FilterOutputPath(n);
    std::optional<std::filesystem::path> output = ResolveProgramPath(outputName);
    std::optional<std::filesystem::path> tape = ResolveDrivePath(tapePath);
    std::vector<std::string> words = SplitCommandLine(command);
    std::string why;
    std::optional<std::filesystem::path> program = words.empty() ? std::nullopt : FindProgram(words[0], &why);
    if (!output || !tape || !program) {
      LogGetProgramError(n, kErrPathFileAccess, program ? "Invalid filter output path" : "Output filter not found: " + why,
                         tapePath);
      return kProgramFileError;
    }
    std::error_code ec;
    RemoveBeneathDrive(*output, ec);
    // The tape the filter reads is the one sent.
    job.sentTape = IdentityOfFile(*tape);
    std::vector<std::string> args(words.begin() + 1, words.end());
    args.push_back("-I" + tape->string());
    args.push_back("-O" + output->string());
    std::optional<ChildProcess> child = StartProgram(*program, args, &why);
    if (!child) {
      LogGetProgramError(n, kErrPathFileAccess, "Output filter could not start: " + why, tapePath);
      return kProgramFileError;
    }
    // The path form names the file it sends.
    if (queueName.empty()) programName = outputName;
    auto run = std::make_unique<FilterRun>();
    run->child = *child;
    run->input = *tape;
    run->output = *output;
    run->outputName = outputName;
    run->startedMs = loop_.NowMs();
    run->job = job;
    filters_[static_cast<size_t>(n)] = std::move(run);
    ResetPortTimer(n);
    return kProgramFilterRunning;
  }

  return OpenProgram(n, tapePath, job);
}

bool DncServer::PollFilter(int16_t n, int16_t& result) {
  FilterRun& run = *filters_[static_cast<size_t>(n)];
  WaitResult wait = WaitForProgram(run.child, 0, false);
  if (wait.status == WaitStatus::kTimedOut) {
    if (loop_.NowMs() - run.startedMs <= kFilterLimitMs) {
      // The dialogue's own time-out does not run while its tape is made.
      ResetPortTimer(n);
      return false;
    }
    WaitForProgram(run.child, 0, true);
    LogGetProgramError(n, kErrPathFileAccess, "Output filter did not finish and was stopped", run.job.tapePath);
    filters_[static_cast<size_t>(n)].reset();
    result = kProgramFileError;
    return true;
  }
  std::error_code ec;
  bool produced = std::filesystem::is_regular_file(run.output, ec);
  if (wait.status != WaitStatus::kExited || wait.exitCode != 0 || !produced) {
    std::string why = wait.status == WaitStatus::kExited ? "Output filter ended with exit code " + std::to_string(wait.exitCode)
                                                         : "Output filter ended abnormally";
    if (wait.status == WaitStatus::kExited && wait.exitCode == 0) why = "Output filter wrote no output";
    LogGetProgramError(n, kErrPathFileAccess, why, run.job.tapePath);
    filters_[static_cast<size_t>(n)].reset();
    result = kProgramFileError;
    return true;
  }
  // A filter setting that takes every line out of a tape must not send the
  // machine an empty program as if it were the job: the transfer fails as
  // a failed filter's does.
  if (!HoldsTapeLine(run.output) && HoldsTapeLine(run.input)) {
    LogGetProgramError(n, kErrPathFileAccess, "Output filter wrote no tape line", run.job.tapePath);
    filters_[static_cast<size_t>(n)].reset();
    result = kProgramFileError;
    return true;
  }
  std::unique_ptr<FilterRun> done = std::move(filters_[static_cast<size_t>(n)]);
  result = OpenProgram(n, done->outputName, done->job);
  return true;
}

int16_t DncServer::OpenProgram(int16_t n, const std::string& openPath, const JobStamp& job) {
  errno = 0;
  // Whatever text a job line holds, only a regular file on a mapped drive
  // is sent: never a file of the host named by its own path, nor one
  // relative to the server's folder, nor a pipe or a device that would
  // stop the server.
  std::optional<std::filesystem::path> host = ResolveDrivePath(openPath);
  RegularFileOpen opened;
  if (host) {
    opened = OpenRegularFile(*host);
  } else {
    opened.error = errno;
  }
  if (!opened) {
    const int err = opened.error;
    // A link, a pipe or a folder at the tape's name or a link off the drive
    // on its way, or a tape of another user the group may not read: the
    // log says what stands there and what to do.
    if (host && (opened.notRegular || err == EACCES)) {
      if (const std::string why = RefusalReason(*host); !why.empty()) {
        LogGetProgramError(n, kErrPathFileAccess, host->string() + ": " + why, openPath);
        return kProgramFileError;
      }
    }
    // A missing tape, a path that is none and a thing that is no file are
    // told by the caller's line; anything else (no descriptor left, also
    // while finding the path, no permission) by its own error.
    if ((host && err != 0 && err != ENOENT && err != ENOTDIR) || SpareDescriptor::OutOfDescriptors(err)) {
      const int number = ErrorFromErrno(err);
      LogGetProgramError(n, number, ErrorText(number), openPath);
    }
    return kProgramFileError;
  }
  JobStamp sent = job;
  // The file itself, as opened: a tape put in its place meanwhile was not
  // sent.
  if (job.fromQueue && !sent.sentTape) sent.sentTape = IdentityOfOpenFile(opened.file);
  auto file = std::make_unique<PortFile>();
  file->file = opened.file;
  files_[static_cast<size_t>(n)] = std::move(file);
  // Tapes of the AVL data tree begin with a line of their own.
  if (IsAvlTreeTape(openPath)) {
    std::string header;
    ReadTapeLine(n, header);
  }
  // Counted only once the tape (or the filter's output) is open.
  if (job.fromQueue) StampJob(sent, n);
  return n;
}

// ---- Reading the tape ----

bool DncServer::ReadTapeLine(int16_t n, std::string& line) {
  PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  line.clear();
  if (!file || !file->file || file->upload || file->lineTooLong || file->readFailed) return false;
  // The file belongs to this thread alone: no stream locking per byte.
  int c = getc_unlocked(file->file);
  if (c == EOF) {
    file->readFailed = ferror_unlocked(file->file) != 0;
    return false;
  }
  // A line is read only as far as a line can be long (with its CR): a
  // file without line ends costs no more than that. It gathers in a buffer
  // of that length, and goes to `line` in one copy.
  char gathered[kMaxTapeLineLength + 1];
  std::size_t length = 0;
  while (c != EOF && c != '\n' && length <= kMaxTapeLineLength) {
    gathered[length++] = static_cast<char>(c);
    c = getc_unlocked(file->file);
  }
  if (c == EOF && ferror_unlocked(file->file) != 0) {
    file->readFailed = true;
    return false;
  }
  if (length > 0 && gathered[length - 1] == '\r' && (c == '\n' || c == EOF)) --length;
  if (length > kMaxTapeLineLength) {
    file->lineTooLong = true;
    return false;
  }
  line.assign(gathered, length);
  return true;
}

bool DncServer::PeekTapeLine(int16_t n, std::string& line) {
  PortFile* file = ValidPort(n) ? files_[static_cast<size_t>(n)].get() : nullptr;
  line.clear();
  if (!file || !file->file || file->upload) return false;
  long position = std::ftell(file->file);
  bool got = ReadTapeLine(n, line);
  std::fseek(file->file, position, SEEK_SET);
  return got;
}

void DncServer::SkipTapeCommentLines(int16_t n) {
  PortFile* file = files_[static_cast<size_t>(n)].get();
  if (!file || !file->file || file->upload) return;
  PortRecord& p = port(n);
  for (;;) {
    long position = std::ftell(file->file);
    if (!ReadTapeLine(n, p.OutputText)) return;
    bool skip = IsCommentLine(p.OutputText) || (!p.OutputText.empty() && p.OutputText[0] == '-');
    if (!skip) {
      std::fseek(file->file, position, SEEK_SET);
      return;
    }
  }
}

// ---- Sending the tape line by line ----

void DncServer::SendTapeLine(int16_t n) {
  PortRecord& p = port(n);
  p.ErrorCount = 0;
  ResetPortTimer(n);
  std::string line;
  for (;;) {
    if (!ReadTapeLine(n, line)) {
      if (TapeReadStopped(n)) {
        FailDownloadAtStoppedRead(n);
        return;
      }
      p.Phase = kPhaseTransferEnd;
      host_.ShowStatus("Sent Program " + p.ProgramName);
      LogTransaction(n, "Sent Program " + p.ProgramName);
      return;
    }
    if (!IsCommentLine(line)) break;
  }
  if (line.size() >= 2 && line[0] == '*' && line[1] == '"') line.erase(0, 2);
  p.OutputText = line;
  DispatchPortProtocol(n);
  // The dialogue packing lines met one too long, or a read that failed:
  // nothing more is sent.
  if (TapeReadStopped(n)) {
    FailDownloadAtStoppedRead(n);
    return;
  }
  if (p.Phase != kPhaseSendLine) return;
  // A machine that does not answer its lines: whatever it said has had its
  // turn with the dialogue and goes with this line.
  if (LineReplies(n)[0].empty()) p.InputText.clear();
  if (SendPortOutput(n)) {
    progress_ = true;
    AfterLineSent(n);
  } else {
    p.Phase = kPhaseSendAgain;
  }
}

// ---- Uploads ----

void DncServer::OpenUploadFile(int16_t n) {
  PortRecord& p = port(n);
  host_.ShowStatus("Receiving Program " + p.ProgramName);
  ShowPortActivity(n, "Rx #" + p.ProgramName);
  CloseTransferFile(n);
  std::optional<std::filesystem::path> destination = ResolveProgramPath(UploadDestination(n));
  std::string why = "invalid upload path";
  if (!destination || !BeginUploadFile(n, *destination, &why)) {
    FailUpload(n, why);
    return;
  }
  p.Phase = kPhaseUploadOpen;
}

void DncServer::FailUpload(int16_t n, std::string why) {
  EndTransfer(n, TransferEnd::kUploadFailed, "Upload File Error.. " + UploadDestination(n) + ": " + why);
}

void DncServer::ReturnTakenLines(int16_t n) {
  PortRecord& p = port(n);
  p.InputText.insert(0, p.ReceivedText);
  p.ReceivedText.clear();
  // As in the port's input, the newest is kept.
  if (p.InputText.size() > kMaxPortInput) p.InputText.erase(0, p.InputText.size() - kMaxPortInput);
}

void DncServer::ReceiveUploadLines(int16_t n) {
  PortRecord& p = port(n);
  DispatchPortProtocol(n);
  if (p.Phase != kPhaseLinesAdded) return;
  // The lines taken in this step go to the file in one write.
  std::string lines;
  bool ended = false;
  for (;;) {
    size_t cr = p.ReceivedText.find('\r');
    if (cr == std::string::npos) break;
    std::string line = p.ReceivedText.substr(0, cr);
    p.ReceivedText.erase(0, cr + 1);
    if (line == "~EOF~") {
      ended = true;
      break;
    }
    if (line.size() > kMaxTapeLineLength) {
      FailUpload(n, UploadLineTooLong());
      return;
    }
    lines += line + "\r\n";
  }
  PortFile* file = files_[static_cast<size_t>(n)].get();
  if (file && file->upload && !lines.empty() && !WriteUploadBytes(n, lines)) {
    FailUpload(n, file->failure);
    return;
  }
  if (ended) {
    p.Phase = kPhaseTransferEnd;
    // Lines the dialogue took after the upload's end are not the upload's,
    // but they may hold the rest of the transfer (a Burny control's DC4)
    // and the machine's next request, for the dialogue's closing steps and
    // the port's release.
    ReturnTakenLines(n);
    host_.ShowStatus("Received Program " + p.ProgramName);
    LogTransaction(n, "Received Program " + p.ProgramName);
  }
}

void DncServer::WriteReceivedLines(int16_t n) {
  if (!ValidPort(n)) return;
  PortRecord& p = port(n);
  std::string lines;
  for (size_t cr; (cr = p.ReceivedText.find('\r')) != std::string::npos;) {
    std::string line = p.ReceivedText.substr(0, cr);
    p.ReceivedText.erase(0, cr + 1);
    if (line == "~EOF~") {
      p.ReceivedText.clear();
      break;
    }
    if (line.size() > kMaxTapeLineLength) {
      FailUpload(n, UploadLineTooLong());
      return;
    }
    lines += line + "\r\n";
  }
  // A failed write is kept on the port's file: finishing the upload then
  // refuses it.
  PortFile* file = files_[static_cast<size_t>(n)].get();
  if (file && file->upload && !lines.empty()) WriteUploadBytes(n, lines);
}

void DncServer::FinishUpload(int16_t n) {
  PortRecord& p = port(n);
  if (p.TransferMode == kModeReceiving) {
    const PortFile* file = files_[static_cast<size_t>(n)].get();
    std::string why;
    // An upload that brought no program line stores nothing: an empty file
    // over a program of that name would lose the shop's work.
    if (file && file->upload && !file->failed && file->linesWritten == 0) {
      const bool kept = FileExists(UploadDestination(n));
      CloseTransferFile(n);
      LogTransaction(n, "Nothing Stored, No Program Line Received.. " + p.ProgramName +
                            (kept ? ", the Stored Program Stays" : ""));
    } else if (file && file->upload && !StoreUploadFile(n, &why)) {
      // Nothing is stored and the machine is told, as for an upload that
      // could not be opened.
      FailUpload(n, why);
      return;
    }
    CloseTransferFile(n);
  } else {
    CloseTransferFile(n);
  }
  if (p.TransferMode == kModeReceiving || p.TransferMode == kModeTransmitting) {
    p.Phase = MachineTypeHas(p.MachineType, kFramedLines) ? kPhaseRtuLineSent : kPhaseRelease;
  }
}

void DncServer::CloseTransferFile(int16_t n) {
  if (!ValidPort(n)) return;
  std::unique_ptr<PortFile> file = std::move(files_[static_cast<size_t>(n)]);
  if (file && file->upload && file->temp.fd >= 0) {
    // An upload that did not reach its end leaves nothing behind.
    ::close(file->temp.fd);
    file->temp.fd = -1;
    std::error_code ec;
    RemoveBeneathDrive(file->temp.path, ec);
  }
  port(n).FileNumber = kNoFile;
}

void DncServer::KillFilter(int16_t n) {
  std::unique_ptr<FilterRun> run = std::move(filters_[static_cast<size_t>(n)]);
  if (run && run->child.running()) WaitForProgram(run->child, 0, true);
}

// ---- Queue listing ----

bool DncServer::GetNextQueueListEntry(int16_t n) {
  DncHostState& s = state_;
  std::string q = PortQueue(n);
  // A port that already pages through this listing counts once.
  if (port(n).HoldsListing && q == s.ListingQueue && s.ListingUsers > 0) return true;
  if (s.ListingUsers == 0) {
    s.ListingQueue = q;
    s.DirList.clear();
    // A blank queue would read a key list of nothing.
    if (!TrimApiBuffer(q).empty()) {
      std::string keys;
      ini_.LGPPIni(q, "", "", keys, 8192, s.JobQueueFile);
      size_t start = 0;
      while (start < keys.size() && keys[start] != '\0') {
        size_t end = keys.find('\0', start);
        if (end == std::string::npos) end = keys.size();
        s.DirList.push_back(keys.substr(start, end - start));
        start = end + 1;
      }
    }
  }
  if (q != s.ListingQueue) return false;
  ++s.ListingUsers;
  port(n).HoldsListing = true;
  return true;
}

void DncServer::ReleaseQueueListing(int16_t n) {
  if (!ValidPort(n) || !port(n).HoldsListing) return;
  port(n).HoldsListing = false;
  if (state_.ListingUsers > 0) --state_.ListingUsers;
}

}  // namespace korv
