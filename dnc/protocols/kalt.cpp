/*
 * Feeds a Kalt control its program in sections, one section for each request. A request names
 * drive, contract and job; the port's pointer file tells whether to submit the batch job, go on
 * from a saved tape position or report the end. After a submit the port polls until a result
 * arrives, then sends lead lines up to "%" and section lines up to "NEXT POSITION". The request
 * fields in BatchRequests must be set before the pointer is read or written, since both use them
 * to identify the job.
 */
#include "dnc/protocols/kalt.h"

#include <sstream>
#include <system_error>

#include "dnc/batch/batch_post_box.h"
#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"
#include "formshared/text_procedures.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/profile/profile.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

// Two fields of nine characters and the closing ETX.
constexpr size_t kRequestLength = 19;
constexpr const char* kEndOfJob = "EOF";
constexpr const char* kSubmitted = "1";

// Both the output file and the pointer file take their number from this count, so the two names
// stay in step for a port.
int16_t PrimaryPorts(const DncHostState& s) { return s.OperatingMode == kOpDualMulti ? s.PortCount[0] : kMaxPorts; }

bool HoldsControlChar(const std::string& text) {
  for (char ch : text) {
    // The cast matters where char is signed: without it, codes from 128 up would be negative and
    // count as control characters.
    if (static_cast<unsigned char>(ch) < 32 || ch == '\x7F') return true;
  }
  return false;
}

// The batch output file of the port: the one its last submit named, or,
// after a restart, the one the post box settings name for it.
std::string OutputFile(DncServer& server, int16_t n) {
  BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  if (!r.OutputFile.empty()) return r.OutputFile;
  const std::string& file = server.state().SettingsFile;
  std::string box = TrimApiBuffer(GetPrivateProfileString("BatchProcessor", "OutputPostBox", "c:\\vendrake\\batch\\output", file));
  std::string ext = BatchExtension(TrimApiBuffer(GetPrivateProfileString("BatchProcessor", "OutputExt", "tap", file)));
  return box + "\\PORT" + BatchFileNumber(n, PrimaryPorts(server.state())) + "." + ext;
}

// The refusal takes two steps: kPhaseNotServed sends ACK, and either reply leads to kPhaseRefused,
// where Abandon sends the ESC message.
void NotAvailable(PortRecord& p) { p.Phase = kPhaseNotServed; }

void AskThenLeadLines(DncServer& server, int16_t n, const std::string& status, const std::string& activity) {
  SendAwaitReply(server.port(n), std::string(1, kAck), kKaltLeadLine, kPhaseRefused);
  server.ShowStatus(status);
  server.ShowPortActivity(n, activity);
}

void ParseRequest(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  // Input that is still too short stays in the buffer for the next call.
  if (p.InputText.size() != kRequestLength || p.InputText.find(kEtx) == std::string::npos) return;
  BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  const std::string fieldA = p.InputText.substr(0, 9), fieldB = p.InputText.substr(9, 9);
  p.InputText.clear();
  // "00C001234" is stripped to "C001234", giving drive "C" and contract "001234". A field of zeros
  // leaves both empty.
  const std::string a = StripKaltField(fieldA);
  r.Drive = a.substr(0, 1);
  r.Contract = a.empty() ? std::string() : a.substr(1);
  r.Job = StripKaltField(fieldB);
  p.ProgramName = r.Drive + "/" + r.Contract + "/" + r.Job;
  // Such fields would break the lines of the pointer and request files.
  if (HoldsControlChar(fieldA) || HoldsControlChar(fieldB)) {
    server.LogTransaction(n, "Kalt Request " + EscapeControlChars(fieldA + fieldB) + " Refused");
    NotAvailable(p);
    return;
  }
  std::optional<std::string> pointer = ReadKaltPointer(server, n);
  // An unreadable pointer is refused and not taken for an empty one, which would submit the job
  // afresh and lose the place reached.
  if (!pointer) {
    NotAvailable(p);
    return;
  }
  const std::string value = TrimApiBuffer(*pointer);
  // The mark "1" means submitted with no position saved yet. Such a job, cut off by a restart for
  // example, is submitted again.
  if (value.empty() || value == kSubmitted) {
    if (!WriteKaltPointer(server, n, kSubmitted)) {
      NotAvailable(p);
      return;
    }
    r.Process = 1;
    r.Request = 5;
    // PollBatch waits while Result is empty, so an "OK" left from an earlier job would be taken
    // for this one.
    r.Result.clear();
    server.RunBatchProcessor(kBatchSubmit, n);
    p.Phase = kPhaseBatchPoll;
    server.ShowStatus("Batch Processing");
    server.ShowPortActivity(n, "Batch Process..");
    return;
  }
  // The last section went out with the previous request. This one is told that nothing is left,
  // and the emptied pointer lets the next request for the same job start it anew.
  if (value == kEndOfJob) {
    WriteKaltPointer(server, n, "");
    NotAvailable(p);
    return;
  }
  const std::string output = OutputFile(server, n);
  if (!server.OpenTapeFile(n, output) || !server.SeekTape(n, AtoiC(value))) {
    server.LogTransaction(n, "Kalt Program " + output + " Not Found");
    // The tape may have opened and just the seek failed, so the file can still be open here.
    if (p.FileNumber != kNoFile) server.CloseTransferFile(n);
    NotAvailable(p);
    return;
  }
  AskThenLeadLines(server, n, "Downloading Next Section", "D/Load Next");
}

void PollBatch(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  // The timer restarts on each poll, so a long batch run does not use up the port's timeout.
  server.ResetPortTimer(n);
  server.RunBatchProcessor(kBatchPoll, n);
  BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  if (r.Result.empty()) return;
  if (r.Result != "OK" || !server.OpenTapeFile(n, r.OutputFile)) {
    if (r.Result == "OK") server.LogTransaction(n, "Kalt Program " + r.OutputFile + " Not Found");
    // With the value emptied, the next request submits the job again.
    WriteKaltPointer(server, n, "");
    NotAvailable(p);
    return;
  }
  server.SkipTapeCommentLines(n);
  AskThenLeadLines(server, n, "Downloading Batch Program", "Downloading");
}

void SendLeadLine(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  std::string line;
  if (!server.ReadTapeLine(n, line)) {
    // A section without "%" ends like the program.
    p.Phase = kPhaseTransferEnd;
    return;
  }
  // The line with "%" is not sent itself; ETX goes out in its place, and the reply to it opens the
  // section proper.
  if (line.find('%') != std::string::npos) {
    SendAwaitReply(p, std::string(1, kEtx), kPhaseSendLine, kPhaseRefused);
  } else {
    SendThen(p, line, kKaltLeadLine);
  }
}

void SendSectionLine(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (p.OutputText.find("NEXT POSITION") != std::string::npos) {
    // The position after the marker is where the next request resumes: ParseRequest hands the
    // number back to SeekTape. The marker is then cleared from OutputText so that it does not
    // reach the control.
    if (!WriteKaltPointer(server, n, NumberText(server.TapePosition(n)))) {
      server.LogTransaction(n, "Kalt Pointer " + KaltPointerPath(server.state(), n) + " Not Written");
    }
    p.OutputText.clear();
    p.Phase = kPhaseTransferEnd;
    return;
  }
  p.OutputText += kLf;
}

void EndSection(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  // This runs after SendSectionLine has saved a position and overwrites it when the tape is at its
  // end, so a marker on the last line leaves "EOF" and not a position with nothing behind it.
  if (server.TapeAtEnd(n) && !WriteKaltPointer(server, n, kEndOfJob)) {
    server.LogTransaction(n, "Kalt Pointer " + KaltPointerPath(server.state(), n) + " Not Written");
  }
  SendThen(p, std::string("L") + kEtx, kKaltAwaitEnd);
}

// Any input counts as the control's answer; its content is not looked at.
void AwaitEnd(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (p.InputText.empty()) return;
  p.InputText.clear();
  p.Phase = kPhaseFinishUpload;
}

// The pointer is left as it is, so a section that breaks off before its marker is sent again from
// the same position on the next request.
void Abandon(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (p.FileNumber != kNoFile) server.CloseTransferFile(n);
  SendThen(p, std::string(1, kEsc) + "3" + kEtx, kKaltAwaitEnd);
}

void TimeOut(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  server.ReportPortTimeout(n);
  if (p.TransferMode != kModeTransmitting) {
    p.Phase = kPhaseRelease;
    return;
  }
  if (p.Phase == kKaltRequest) {
    p.Phase = kPhaseNotServed;
  } else if (p.Phase == kKaltAwaitEnd || p.Phase == kPhaseSendThenNext) {
    p.Phase = kPhaseRelease;
  } else {
    p.Phase = kPhaseRefused;
  }
  // The closing exchange gets a fresh limit of 5. Should the control stay silent after Abandon,
  // the second timeout finds kKaltAwaitEnd and releases the port.
  p.Timeout = 5;
  server.ResetPortTimer(n);
}

}  // namespace

// Leading zeros are padding, and a "?" ends the padding so that zeros behind it survive:
// "000000042" becomes "42", but "000?00123" becomes "00123".
std::string StripKaltField(const std::string& text) {
  size_t start = text.find_first_not_of('0');
  std::string out = start == std::string::npos ? std::string() : text.substr(start);
  if (!out.empty() && out[0] == '?') out.erase(0, 1);
  return out;
}

std::string KaltPointerPath(const DncHostState& state, int16_t port) {
  return state.PointerDir + "\\port" + BatchFileNumber(port, PrimaryPorts(state)) + ".ptr";
}

// Gives nullopt when the file exists but cannot be read, and an empty string when there is no
// pointer for the current job: no file, fewer than four lines, or another drive, contract or job.
std::optional<std::string> ReadKaltPointer(DncServer& server, int16_t n) {
  const std::string path = KaltPointerPath(server.state(), n);
  std::optional<std::filesystem::path> host = ResolveProgramPath(path);
  std::error_code ec;
  if (!host || !std::filesystem::exists(*host, ec)) return std::string();
  std::string bytes;
  if (!ReadWholeFile(*host, bytes)) {
    server.LogTransaction(n, "Kalt Pointer " + path + " Not Readable");
    return std::nullopt;
  }
  std::istringstream in(bytes);
  std::string lines[4];
  int count = 0;
  for (std::string line; count < 4 && std::getline(in, line); ++count) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines[count] = line;
  }
  const BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  if (count < 4 || lines[0] != r.Drive || lines[1] != r.Contract || lines[2] != r.Job) return std::string();
  return lines[3];
}

// Rewrites the whole file: drive, contract, job and value, one to a line, in the order
// ReadKaltPointer compares them. A failure is logged here with its reason, and the caller decides
// whether to go on.
bool WriteKaltPointer(DncServer& server, int16_t n, const std::string& value) {
  const BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  const std::string path = KaltPointerPath(server.state(), n);
  std::optional<std::filesystem::path> host = ResolveProgramPath(path);
  std::string why = "invalid path";
  if (host && WriteFileAtomically(*host, r.Drive + "\r\n" + r.Contract + "\r\n" + r.Job + "\r\n" + value + "\r\n", &why)) {
    return true;
  }
  server.LogTransaction(n, "Kalt Pointer " + path + " Not Written: " + why);
  return false;
}

void ServeKaltPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  // The timeout comes before the switch so that the phase it picks, such as kPhaseRefused, is
  // acted on in this same call.
  if (server.PortTimedOut(n)) TimeOut(server, n);
  server.state().EndOfLine = "\r";
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = 30;
      p.Phase = kKaltRequest;
      break;
    case kKaltRequest: ParseRequest(server, n); break;
    case kPhaseNotServed: SendAwaitReply(p, std::string(1, kAck), kPhaseRefused, kPhaseRefused); break;
    case kKaltLeadLine: SendLeadLine(server, n); break;
    case kPhaseTransferEnd: EndSection(server, n); break;
    case kKaltAwaitEnd: AwaitEnd(server, n); break;
    case kPhaseSendLine: SendSectionLine(server, n); break;
    case kPhaseRefused: Abandon(server, n); break;
    case kPhaseBatchPoll: PollBatch(server, n); break;
    default: break;
  }
}

}  // namespace korv
