/*
 * Runs the host's end of a packet link: input collects until it holds STX and ETX, is checked for
 * position, XOR and length, and is then dispatched by its code. LinkCode keeps what the host has
 * under way, so that a bare acknowledgement (0x02) can be turned into the next step. Requests for
 * files, listings and batches go to the services, which open a tape; its lines come back here,
 * where PackData joins them into packets.
 */
#include "dnc/protocols/rtu_btr.h"

#include "dnc/protocols/protocol_frame.h"
#include "dnc/protocols/rtu_services.h"

namespace korv {
namespace {

using rtu::LinkCode;
using rtu::Reply;
constexpr int16_t kRtuAwaitPacket = rtu::kAwaitPacket;

// Packet codes.
enum : int16_t {
  kRtuFatal = 0x01,
  kRtuAck = 0x02,
  kRtuChecksumError = 0x03,
  kRtuUnsupported = 0x04,
  kRtuTimeout = 0x05,
  kRtuNotFound = 0x21,
  kRtuData = 0x22,
  kRtuHeader = 0x26,
};

// The length field has two hex digits.
constexpr size_t kMaxPacketData = 255;
// Packing adds lines while the packet holds no more than this.
constexpr size_t kPackingLimit = 150;

std::string Hex2(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

// Reading stops at the first character that is no hex digit or at the end of the text, and the
// value so far stands: "2G" gives 2, an empty text 0.
int HexValue(const std::string& text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count && i < text.size(); ++i) {
    char ch = text[i];
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
    if (d < 0) break;
    value = value * 16 + d;
  }
  return value;
}

// An escaped character takes three places, so packet lengths are measured on the escaped text:
// "A\" becomes "A\5C", four characters.
std::string Escape(const std::string& data) {
  std::string out;
  for (char ch : data) {
    auto code = static_cast<unsigned char>(ch);
    if (ch != '\n' && code != 127 && (code < 32 || code > 127 || ch == '\\')) {
      out += '\\';
      out += Hex2(code);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string XorField(const std::string& text) {
  unsigned value = 0;
  for (char ch : text) value ^= static_cast<unsigned char>(ch);
  return Hex2(value);
}

void TimeOut(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  server.ReportPortTimeout(n);
  // The phase must be looked at before Reply, which overwrites it.
  if (p.Phase == kPhaseBatchPoll) server.RunBatchProcessor(2, n);
  Reply(p, kRtuTimeout, "Host Timeout", kPhaseRelease);
}

void Abort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (p.FileNumber != kNoFile) server.CloseTransferFile(n);
  // As after a sign-on: a later acknowledgement waits for a new request.
  LinkCode(p) = 0;
  Reply(p, kRtuFatal);
}

void HandlePacket(DncServer& server, int16_t n, const std::string& content) {
  PortRecord& p = server.port(n);
  const int code = HexValue(content, 0, 2);
  // The content is code, length, data and check field. The length test in CheckPacket turns away
  // content of fewer than four characters, so substr(4) cannot throw. The length field counts
  // escaped characters and stops the decoding before the check digits of a regular packet.
  const std::string data = DecodeRtuData(content.substr(4), HexValue(content, 2, 2));
  p.InputText.clear();
  switch (code) {
    case 0x00: break;
    case 0x01:
      LinkCode(p) = 0x01;
      Reply(p, kRtuAck, "", kPhaseRelease);
      break;
    case 0x02:
      p.ErrorCount = 0;
      // What an acknowledgement leads to depends on LinkCode. A listing sends lines under 0x41,
      // the end of the tape turns that into 0x42, and the acknowledgement of 0x42 finishes the
      // transfer. With 0, as after signing on, the phase stays as it is.
      switch (LinkCode(p)) {
        case 0x01: p.Phase = kPhaseRelease; break;
        case 0x12: case 0x22: case 0x41: p.Phase = kPhaseSendLine; break;
        case 0x13: case 0x14: case 0x23: case 0x24: case 0x42: p.Phase = kPhaseFinishUpload; break;
        case 0x25: p.Phase = kPhaseBatchPoll; break;
        case 0x33: case 0x35: p.Phase = kPhaseRelease; break;
        default: break;
      }
      break;
    case 0x03:
      // An acknowledgement sets the count back to zero; below eight the last packet is sent again,
      // at eight the transfer is refused.
      if (++p.ErrorCount >= 8) {
        p.Phase = kPhaseRefused;
      } else {
        p.Phase = kPhaseSendAgain;
      }
      break;
    case 0x14:
    case 0x24: Reply(p, kRtuAck, "", kPhaseFinishUpload); break;
    case 0x10: rtu::SendBootProgram(server, n, data); break;
    case 0x20: rtu::StartRtuQueueDownload(server, n, data); break;
    case 0x25: rtu::StartRtuBatchRequest(server, n, data); break;
    case 0x27: rtu::SendWorkspaceFile(server, n, data); break;
    case 0x31: rtu::WriteRtuUploadData(server, n, data); break;
    case 0x32: rtu::EndRtuUpload(server, n); break;
    case 0x34: rtu::ReceiveWorkspaceFile(server, n, data); break;
    case 0x45: rtu::SendWorkspaceDirectory(server, n, data); break;
    case 0x46: rtu::SendWorkspaceList(server, n); break;
    default:
      // This code has no case under the acknowledgement, so a later 0x02 starts nothing.
      LinkCode(p) = kRtuUnsupported;
      Reply(p, kRtuUnsupported, "Unsupported Packet");
      break;
  }
}

void CheckPacket(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  size_t stx = p.InputText.find(kStx);
  size_t etx = p.InputText.find(kEtx);
  // An unfinished packet stays in the input until more arrives.
  if (stx == std::string::npos || etx == std::string::npos) return;
  // A packet must end the input, and carry at least a check field.
  if (etx != p.InputText.size() - 1 || stx > etx || etx - stx - 1 < 2) {
    p.InputText.clear();
    Reply(p, kRtuFatal, "Fatal Packet Error", kPhaseRelease);
    return;
  }
  const std::string content = p.InputText.substr(stx + 1, etx - stx - 1);
  p.InputText = content;
  // Both fields are compared as text with upper-case digits, so a packet using lower-case hex
  // letters does not match.
  if (XorField(content.substr(0, content.size() - 2)) != content.substr(content.size() - 2)) {
    p.InputText.clear();
    Reply(p, kRtuChecksumError, "Checksum Error");
    return;
  }
  // Six characters are not data: two each for code, length and check. "020002" therefore must
  // carry the length "00".
  if (content.substr(2, 2) != Hex2(static_cast<unsigned>(static_cast<int>(content.size()) - 6) & 0xFF)) {
    p.InputText.clear();
    Reply(p, kRtuFatal, "Fatal Packet Data Length Error", kPhaseRelease);
    return;
  }
  HandlePacket(server, n, content);
}

void PackData(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (p.OutputText.compare(0, 2, "*!") == 0) {
    // A header packet takes at most 16 characters after the "*!". LinkCode stays unchanged, so its
    // acknowledgement asks for the next tape line as usual.
    p.OutputText = BuildRtuReply(kRtuHeader, p.OutputText.substr(2, 16));
    return;
  }
  std::string data = p.OutputText + '\n';
  std::string line;
  // Peeking leaves a line on the tape, and it is read only once it is sure to fit. With 150
  // escaped characters packed, a plain line of 104 and its LF just reach 255; one of 105 waits for
  // the next packet.
  while (Escape(data).size() <= kPackingLimit && server.PeekTapeLine(n, line)) {
    // A header line goes alone in the next packet.
    if (line.compare(0, 2, "*!") == 0) break;
    std::string piece;
    // Among the lines added here, one with this mark goes out without its first two characters,
    // and other lines beginning with "*" are read and dropped.
    if (line.compare(0, 2, "*\"") == 0) {
      piece = line.substr(2);
    } else if (!line.empty() && line[0] == '*') {
      server.ReadTapeLine(n, line);
      continue;
    } else {
      piece = line;
    }
    // The line waits for the next packet rather than overflow the length field.
    if (Escape(data + piece + '\n').size() > kMaxPacketData) break;
    server.ReadTapeLine(n, line);
    data += piece + '\n';
  }
  if (Escape(data).size() > kMaxPacketData) {
    // A tape line no packet can carry ends the download.
    server.LogTransaction(n, "Line Error, Tape Line Too Long.. " + p.ProgramName);
    Abort(server, n);
    return;
  }
  p.OutputText = BuildRtuReply(LinkCode(p), data);
}

}  // namespace

void rtu::Reply(PortRecord& p, int code, const std::string& data, int16_t next) {
  SendThen(p, BuildRtuReply(code, data), next);
}

std::string BuildRtuReply(int code, const std::string& data) {
  const std::string escaped = Escape(data);
  const std::string content = Hex2(static_cast<unsigned>(code)) + Hex2(static_cast<unsigned>(escaped.size())) + escaped;
  // An acknowledgement without data has the content "0200", whose XOR is 2, so "020002" goes out
  // between STX and ETX.
  return kStx + content + XorField(content) + kEtx;
}

std::string DecodeRtuData(const std::string& escaped, int length) {
  std::string out;
  for (int i = 0; i < length && static_cast<size_t>(i) < escaped.size(); ++i) {
    if (escaped[static_cast<size_t>(i)] == '\\') {
      out += static_cast<char>(HexValue(escaped, static_cast<size_t>(i) + 1, 2));
      // The index counts escaped characters: together with the loop's own step an escape uses up
      // three, so "\5C" with length 3 gives one backslash.
      i += 2;
    } else {
      out += escaped[static_cast<size_t>(i)];
    }
  }
  return out;
}

void ServeRtuBtrPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (server.PortTimedOut(n)) TimeOut(server, n);
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = 10;
      p.InputText.clear();
      if (p.TransferMode == kModeSigningOff) {
        server.ShowStatus("Signing Off");
        server.ShowPortActivity(n, "Signing Off");
        LinkCode(p) = 0x01;
        Reply(p, kRtuAck, "", kPhaseRelease);
      } else {
        server.ShowStatus("Signing On");
        server.ShowPortActivity(n, "Signing On");
        LinkCode(p) = 0;
        Reply(p, kRtuAck);
      }
      break;
    case kPhaseNotServed:
      LinkCode(p) = kRtuNotFound;
      Reply(p, kRtuNotFound);
      break;
    case kPhaseTapeOpen:
      LinkCode(p) = kRtuData;
      p.Phase = kPhaseSendLine;
      break;
    case kPhaseTransferEnd:
      // The code for data under way becomes the matching end code, which goes out in a packet
      // without data; the acknowledgement of that packet finishes the transfer.
      if (LinkCode(p) == 0x12) LinkCode(p) = 0x13;
      if (LinkCode(p) == 0x22) LinkCode(p) = 0x23;
      if (LinkCode(p) == 0x41) LinkCode(p) = 0x42;
      Reply(p, LinkCode(p));
      break;
    case kPhaseSendLine: PackData(server, n); break;
    case kPhaseRefused: Abort(server, n); break;
    case kRtuAwaitPacket: CheckPacket(server, n); break;
    case kPhaseBatchPoll: rtu::PollRtuBatch(server, n); break;
    default: break;
  }
}

}  // namespace korv
