#include "dnc/protocols/esab.h"

#include <cmath>
#include <cstdlib>

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"
#include "formshared/text_procedures.h"

namespace korv {
namespace {

enum Member { k500, k520, k280, k290 };

const char* const kAbandon = "Abandon on ESAB";
const char* const kLineError = "%% Line Error\r";
// A packet's length field has two hex digits.
constexpr size_t kMaxPacketData = 255;
// Packing adds lines while the packet holds no more than this.
constexpr size_t kPackingLimit = 200;

struct Context {
  DncServer& server;
  int16_t n;
  PortRecord& p;
  Member member;
  int16_t type;
  std::string ack, nak;
};

bool SplitHeaderMember(Member m) { return m == k520 || m == k290; }

bool InputHolds(const PortRecord& p, const char* text) { return p.InputText.find(text) != std::string::npos; }

std::string Id9(const Context& c) {
  char pad = static_cast<char>(c.server.state().NCEPadChar & 0xFF);
  return PadLeft(c.p.ProgramName, 9, pad);
}

std::string Hex2(size_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

void TimeOut(Context& c) {
  c.p.Timeout = 0;
  if (c.server.RefuseHalfRequest(c.n)) {
    // A download is told its program does not exist; the control of
    // another request hears nothing, as for an abandoned one.
    const bool download = c.p.TransferMode == kModeTransmitting && c.p.Phase == kPhaseTakeName;
    c.p.Phase = download ? kPhaseNotServed : kPhaseRelease;
    return;
  }
  c.server.ReportPortTimeout(c.n);
  switch (c.p.TransferMode) {
    case kModeReceiving: c.p.Phase = kPhaseRefused; break;
    case kModeTransmitting: SendThen(c.p, kLineError, kPhaseFinishUpload); break;
    case kModeSigningOn: SendThen(c.p, "%%Cannot establish UDL link\r", kPhaseRelease); break;
    default: c.p.Phase = kPhaseRelease; break;
  }
}

// ---- Directory ----

int PageLength(const Context& c) { return c.member == k280 ? 5 : c.server.state().NCEScreenLines - 3; }

void StartDirectory(Context& c) {
  PortRecord& p = c.p;
  if (c.server.GetNextQueueListEntry(c.n)) {
    p.LineCount = 1;
    p.BlockCount = 0;
    p.InputText.clear();
    std::string header = SplitHeaderMember(c.member)
                             ? "List of Files on " + c.server.PortQueue(c.n) + " Job Queue&DH\r"
                             : std::string("List of Files on Job Queue&DH\r");
    SendAwaitReply(p, header, kEsabDirectoryPage, kPhaseRelease);
  } else {
    p.InputText.clear();
    p.TransferMode = kModeTransmitting;
    SendAwaitReply(p, "Directory is Unavailable&DH\r", kPhaseTransferEnd, kPhaseRelease);
  }
}

void ShowDirectoryPage(Context& c) {
  PortRecord& p = c.p;
  const std::vector<std::string>& list = c.server.state().DirList;
  if (p.LineCount > PageLength(c)) {
    p.LineCount = 1;
    p.InputText.clear();
    std::string end = SplitHeaderMember(c.member) ? "ID <RETURN> to load, or <RETURN> for next page," : "";
    SendAwaitReply(p, end + "\r", kEsabDirectoryPrompt, kPhaseRelease);
    return;
  }
  std::string line = SplitHeaderMember(c.member) ? " " : "";
  for (int i = 0; i < 3; ++i) {
    if (p.BlockCount < static_cast<int>(list.size())) {
      ++p.BlockCount;
      line += PadLeft(std::to_string(p.BlockCount), 5, ' ') + ": " +
              PadRight(list[static_cast<size_t>(p.BlockCount - 1)], 9);
    }
  }
  ++p.LineCount;
  p.InputText.clear();
  SendAwaitReply(p, line + "\r", kEsabDirectoryPage, kPhaseRelease);
}

void ShowDirectoryPrompt(Context& c) {
  const char* prompt = "Enter ID of Program to Load (or X to eXit) ";
  if (c.member == k280) prompt = "ENTER=Next Page, ID+ENTER=Download : ";
  if (SplitHeaderMember(c.member)) prompt = "or X <RETURN> to exit directory mode.";
  c.p.InputText.clear();
  SendThen(c.p, std::string(prompt) + "\r", kEsabDirectoryChoice);
}

void TakeDirectoryChoice(Context& c) {
  PortRecord& p = c.p;
  if (c.member == k280 && InputHolds(p, "~\r")) {
    p.Phase = kPhaseTransferEnd;
    c.server.ReleaseQueueListing(c.n);
    return;
  }
  std::string answer;
  if (!TakeInputLine(answer, p.InputText)) return;
  // An answer is input the dialogue takes; anything short of a line does
  // not hold the shared listing any longer.
  c.server.ResetPortTimer(c.n);
  StripLineFeeds(answer);
  p.ProgramName = answer;
  const std::vector<std::string>& list = c.server.state().DirList;
  int choice = EsabAnswerNumber(answer);
  if (choice >= 1 && choice <= static_cast<int>(list.size())) {
    p.ProgramName = list[static_cast<size_t>(choice - 1)];
    p.InputText.clear();
    p.TransferMode = kModeTransmitting;
    c.server.ReleaseQueueListing(c.n);
    SendAwaitReply(p, "]\r", kPhaseStartTransfer, kPhaseRelease);
    return;
  }
  const char* exitAnswer = c.member == k280 ? "0" : "X";
  if (answer == exitAnswer || p.BlockCount >= static_cast<int>(list.size())) {
    p.Phase = kPhaseTransferEnd;
    p.TransferMode = kModeTransmitting;
    c.server.ReleaseQueueListing(c.n);
    return;
  }
  p.Phase = kEsabDirectoryPage;
}

// ---- Packets ----

void BuildPacket(Context& c) {
  PortRecord& p = c.p;
  std::string data = p.OutputText;
  if (c.server.state().NCENoPacking == 0) {
    data += '!';
    std::string line;
    while (data.size() <= kPackingLimit && c.server.PeekTapeLine(c.n, line)) {
      if (!line.empty() && line[0] == '*') {
        c.server.ReadTapeLine(c.n, line);
        continue;
      }
      // The line waits for the next packet rather than overflow the length field.
      if (data.size() + line.size() + 1 > kMaxPacketData) break;
      c.server.ReadTapeLine(c.n, line);
      data += line + '!';
    }
  }
  if (data.size() > kMaxPacketData) {
    // A tape line that no packet can carry ends the download.
    c.server.LogTransaction(c.n, "Line Error, Tape Line Too Long.. " + p.ProgramName);
    SendThen(p, kLineError, kPhaseFinishUpload);
    return;
  }
  p.OutputText = Hex2(data.size()) + data + EsabPacketChecksum(data) + '\r';
}

void ParsePacket(Context& c) {
  PortRecord& p = c.p;
  size_t cr = p.InputText.find('\r');
  if (cr == std::string::npos) return;
  std::string line = p.InputText.substr(0, cr);
  p.InputText.erase(0, cr + 1);
  std::string data;
  if (line == "]") {
    data = "~EOF~\r";
  } else {
    int length = 0;
    for (size_t i = 0; i < 2 && i < line.size() && HexDigit(line[i]) >= 0; ++i) length = length * 16 + HexDigit(line[i]);
    if (length != static_cast<int>(line.size()) - 4) {
      p.Phase = kEsabPacketRefused;
      return;
    }
    data = line.substr(2, static_cast<size_t>(length));
    if (line.substr(line.size() - 2) != EsabPacketChecksum(data)) {
      p.Phase = kEsabPacketRefused;
      return;
    }
    if (data.empty() || data.back() != '!') data += '\r';
    for (char& ch : data) {
      if (ch == '!') ch = '\r';
    }
  }
  p.ReceivedText += data;
  p.Phase = kPhaseLinesAdded;
}

// ---- Steps ----

void Start(Context& c) {
  PortRecord& p = c.p;
  p.Timeout = 10;
  switch (p.TransferMode) {
    case kModeReceiving:
    case kModeTransmitting: p.Phase = kPhaseTakeName; break;
    case kModeDirectory: StartDirectory(c); break;
    case kModeDeleting: p.Phase = SplitHeaderMember(c.member) ? int16_t{kPhaseTakeName} : int16_t{kPhaseRelease}; break;
    case kModeSigningOn:
      p.InputText.clear();
      SendThen(p, c.member == k290 ? c.nak : c.ack, kEsabSignDialogue);
      break;
    case kModeSigningOff:
      p.InputText.clear();
      if (SplitHeaderMember(c.member)) {
        p.Phase = kPhaseRelease;
      } else {
        SendThen(p, c.ack, kEsabSignDialogue);
      }
      break;
    default: p.Phase = kPhaseRelease; break;
  }
}

void TakeIdentifier(Context& c) {
  PortRecord& p = c.p;
  std::string id;
  if (!TakeInputLine(id, p.InputText)) return;
  StripLineFeeds(id);
  if (SplitHeaderMember(c.member)) id = TrimApiBuffer(id);
  if (p.TransferMode == kModeReceiving && id.size() > 8 && RefuseLongUploadName(c.server, c.n, id)) return;
  if (p.TransferMode == kModeReceiving && id.size() > 8) id = id.substr(id.size() - 8);
  if (c.member == k290 && p.TransferMode == kModeTransmitting && !id.empty() && id[0] == '&') {
    id = id.size() > 3 ? id.substr(3) : std::string();
  }
  p.ProgramName = id;
  // A delete request is taken as far as its identifier; nothing is deleted.
  // A stray one lets the line go to a request sent after its word.
  if (p.TransferMode == kModeDeleting) {
    if (!c.server.YieldFromRefusedName(c.n)) p.Phase = kPhaseRelease;
    return;
  }
  p.Phase = kPhaseStartTransfer;
}

void TransferEnd(Context& c) {
  PortRecord& p = c.p;
  if (p.TransferMode == kModeReceiving) {
    DropLineEnd(p);
    SendAwaitReply(p, c.ack, kEsabUploadEnd, kPhaseRefused);
  } else if (p.TransferMode == kModeTransmitting) {
    p.InputText.clear();
    SendAwaitReply(p, "]\r", kEsabLinkEnd, kPhaseFinishUpload);
  } else if (p.TransferMode == kModeDirectory && c.member == k280) {
    p.InputText.clear();
    SendThen(p, "]\r", kEsabLinkEnd);
  }
}

void LinkEnd(Context& c) {
  PortRecord& p = c.p;
  if (c.member != k280) {
    SendThen(p, "UDL>\r", kPhaseFinishUpload);
    return;
  }
  if (p.TransferMode == kModeReceiving) {
    if (InputHolds(p, "~\r")) {
      p.InputText.clear();
      SendThen(p, ">\r", kEsabLinkEnd);
    } else if (InputHolds(p, "~end\r")) {
      p.InputText.clear();
      SendThen(p, "END\r", kPhaseFinishUpload);
    }
  } else if (p.TransferMode == kModeTransmitting) {
    SendThen(p, "UDL>\r", kPhaseFinishUpload);
  } else if (p.TransferMode == kModeDirectory) {
    if (InputHolds(p, "~end\r")) SendThen(p, "END\r", kPhaseRelease);
  }
}

void SignDialogue(Context& c) {
  PortRecord& p = c.p;
  if (c.member == k500 || c.member == k280) {
    if (p.TransferMode == kModeSigningOn && InputHolds(p, "~\r")) {
      p.InputText.clear();
      SendThen(p, "UDL>\r", kPhaseRelease);
    } else if (p.TransferMode == kModeSigningOff && InputHolds(p, "~end\r")) {
      p.InputText.clear();
      SendThen(p, "END\r", kPhaseRelease);
    }
    return;
  }
  if (p.TransferMode != kModeSigningOn) return;
  if (InputHolds(p, ">\r")) {
    p.InputText.clear();
    SendThen(p, c.member == k520 ? "UDL>\r" : ">\r", kEsabSignDialogue);
  }
  if (!InputHolds(p, "~\r")) return;
  if (c.member == k520) {
    // The text that ends the sign-on is taken with it: it is also the
    // type's sign-on request, and what follows it is the control's next.
    p.InputText.erase(0, p.InputText.find("~\r") + 2);
    p.Phase = kPhaseRelease;
    return;
  }
  // ESAB290 goes on to a download: the next line names the program.
  p.InputText.clear();
  SendThen(p, "UDL>\r", kPhaseTakeName);
  c.server.ShowStatus("AWAITING JOB No.");
  p.TransferMode = kModeTransmitting;
}

void Serve(DncServer& server, int16_t n, Member member, int16_t type) {
  server.state().EndOfLine = "\r";
  const auto& replies = server.state().ReplyTexts[static_cast<size_t>(type)];
  Context c{server, n, server.port(n), member, type, replies[0], replies[1]};
  PortRecord& p = c.p;
  if (server.PortTimedOut(n)) TimeOut(c);
  switch (p.Phase) {
    case kPhaseRecognised: Start(c); break;
    case kPhaseTakeName: TakeIdentifier(c); break;
    case kPhaseNotServed:
      if (p.TransferMode == kModeTransmitting) {
        SendThen(p, "%% File " + p.ProgramName + " does not exist\r", kPhaseRelease);
      }
      break;
    case kPhaseUploadExists: p.Phase = kPhaseOpenUpload; break;
    case kPhaseTapeOpen:
      p.InputText.clear();
      SendAwaitReply(p, "&LP " + Id9(c) + "\r", kEsabLoadCommand, kPhaseFinishUpload);
      break;
    case kPhaseUploadOpen:
      DropLineEnd(p);
      SendThen(p, "...Sending file: " + p.ProgramName + "&" + server.GetMachineTypeText(type, kModeReceiving) + Id9(c) + "\r",
               kPhaseReceiveLines);
      break;
    case kPhaseTransferEnd: TransferEnd(c); break;
    case kEsabUploadEnd:
      SendThen(p, member == k280 ? ">\r" : "UDL>\r", member == k280 ? int16_t{kEsabLinkEnd} : int16_t{kPhaseFinishUpload});
      break;
    case kEsabLinkEnd: LinkEnd(c); break;
    case kPhaseSendLine: BuildPacket(c); break;
    case kPhaseReceiveLines: ParsePacket(c); break;
    case kPhaseLinesAdded:
      DropLineEnd(p);
      SendThen(p, c.ack, kPhaseReceiveLines);
      break;
    case kEsabPacketRefused:
      DropLineEnd(p);
      SendThen(p, c.nak, kPhaseReceiveLines);
      break;
    case kPhaseRefused: AbandonTransfer(server, n, kAbandon); break;
    case kEsabSignDialogue: SignDialogue(c); break;
    case kEsabLoadCommand:
      p.InputText.clear();
      SendAwaitReply(p, "...Loading file: " + p.ProgramName + "&" + server.GetMachineTypeText(type, kModeTransmitting) + Id9(c) + "\r",
                     kPhaseSendLine, kPhaseFinishUpload);
      break;
    case kPhaseNegativeReply:
      // After the fifth refusal nothing more is sent: the time-out ends the transfer.
      if (p.ErrorCount != 5) p.Phase = kPhaseSendAgain;
      break;
    case kEsabDirectoryPage: ShowDirectoryPage(c); break;
    case kEsabDirectoryPrompt: ShowDirectoryPrompt(c); break;
    case kEsabDirectoryChoice: TakeDirectoryChoice(c); break;
    default: break;
  }
}

}  // namespace

std::string EsabPacketChecksum(std::string_view text) {
  unsigned value = 0;
  for (char ch : text) value ^= static_cast<unsigned char>(ch);
  return Hex2(value);
}

int EsabAnswerNumber(std::string_view text) {
  std::string s;
  for (char ch : text) {
    if (ch != ' ' && ch != '\t') s += ch;
  }
  double value = 0;
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    long v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      int d = HexDigit(s[i]);
      if (d < 0 || d >= base) break;
      v = v * base + d;
      if (v > 0xFFFF) return 0;
    }
    // Four hex digits read as a 16-bit value, as the typed form means it.
    if (base == 16 && v > 32767) v -= 65536;
    value = static_cast<double>(v);
  } else {
    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') number += s[i++];
    if (i < s.size() && s[i] == '.') {
      number += s[i++];
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') number += s[i++];
    }
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
      std::string exponent = "e";
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
      size_t digits = j;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') exponent += s[j++];
      if (j > digits) number += exponent;
    }
    char* end = nullptr;
    value = std::strtod(number.c_str(), &end);
    if (end == number.c_str()) value = 0;
  }
  if (!std::isfinite(value)) return 0;
  double rounded = std::nearbyint(value);  // default rounding: half to even
  if (rounded < -32768 || rounded > 32767) return 0;
  return static_cast<int>(rounded);
}

void ServeNce500Port(DncServer& server, int16_t port) { Serve(server, port, k500, kMachineEsab500); }
void ServeNce520Port(DncServer& server, int16_t port) { Serve(server, port, k520, kMachineEsab520); }
void ServeNce280Port(DncServer& server, int16_t port) { Serve(server, port, k280, kMachineEsab280); }
void ServeNce290Port(DncServer& server, int16_t port) { Serve(server, port, k290, kMachineEsab290); }

}  // namespace korv
