// Every machine type that uploads, sending its program in one stream as
// fast as its link takes it: 1 KB, 30 KB and 1 MB, the larger ones far past
// what the server takes of a port's input in one turn, on a serial line and
// on TCP. Each program is stored byte for byte as its dialogue stores
// lines: every line followed by CR LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dnc/protocols/esab.h"
#include "dnc/protocols/farley.h"
#include "dnc/protocols/rtu_btr.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/rtu_frames.h"
#include "dnc/tests/protocols/tnc_blocks.h"
#include "dnc/core/dnc_text.h"

namespace korv::dnctest {
namespace {

// Lines no dialogue reads anything into: no "!", "EOF:", "~" or control
// character.
std::vector<std::string> ProgramLines(size_t bytes) {
  std::vector<std::string> lines;
  size_t stored = 0;
  for (int i = 0; stored < bytes; ++i) {
    lines.push_back("N" + std::to_string(i) + " G01 X" + std::to_string(i % 997) + ".5 Y" + std::to_string(i % 89));
    stored += lines.back().size() + 2;
  }
  return lines;
}

std::string Stored(const std::vector<std::string>& lines, std::string (*storedLine)(const std::string&)) {
  std::string file;
  for (const std::string& line : lines) file += (storedLine ? storedLine(line) : line) + "\r\n";
  return file;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// ESAB packets: lines packed while the packet's data stays within its
// length field, each line ended by "!".
std::vector<std::string> EsabPackets(const std::vector<std::string>& lines) {
  std::vector<std::string> packets;
  std::string data;
  auto flush = [&] {
    static const char kHex[] = "0123456789ABCDEF";
    packets.push_back(std::string{kHex[data.size() >> 4], kHex[data.size() & 15]} + data + EsabPacketChecksum(data) + "\r");
    data.clear();
  };
  for (const std::string& line : lines) {
    if (data.size() + line.size() + 1 > 255) flush();
    data += line + "!";
  }
  if (!data.empty()) flush();
  return packets;
}

// RTU/BTR upload data packets: lines ended by LF, as many as one packet
// carries.
std::vector<std::string> RtuDataPackets(const std::vector<std::string>& lines) {
  std::vector<std::string> packets;
  std::string data;
  for (const std::string& line : lines) {
    if (data.size() + line.size() + 1 > 255) {
      packets.push_back(BuildRtuReply(0x31, data));
      data.clear();
    }
    data += line + "\n";
  }
  if (!data.empty()) packets.push_back(BuildRtuReply(0x31, data));
  return packets;
}

// A TNC control's block padded as the host pads its own, so that its check
// character is never a control character.
std::string PaddedBlock(const std::string& text) {
  std::string block = FrameTncText(text);
  block.pop_back();  // the DC1 the host sends after its blocks
  return block;
}

// The line a TNC control's block of `line` is stored as: with the pad blank
// its block carries.
std::string TncStoredLine(const std::string& line) {
  const std::string block = PaddedBlock(kStx + line);
  return block.substr(1, block.size() - 3);
}

class StreamedUploadTest;

// One machine type's upload: how its control opens it, streams it and
// closes it, and where the program is stored.
struct UploadingType {
  const char* type;
  // The serial line the type is tried on.
  Link serial;
  const char* extraSettings;
  // Runs the upload of `lines` under the name `name`.
  std::function<void(StreamedUploadTest&, const std::string& name, const std::vector<std::string>& lines)> upload;
  // The file the upload `name` is stored in.
  std::function<std::filesystem::path(const StreamedUploadTest&, const std::string& name)> stored;
  // A line as the type stores it, when not as sent.
  std::string (*storedLine)(const std::string&) = nullptr;
};

struct Case {
  UploadingType type;
  Link link;
};

class StreamedUploadTest : public ProtocolRig, public ::testing::WithParamInterface<Case> {
 public:
  using ProtocolRig::Await;
  using ProtocolRig::AwaitReceived;
  using ProtocolRig::DriveC;
  using ProtocolRig::RunScript;
  using ProtocolRig::SendStream;
  using ProtocolRig::TakeReceived;
  using ProtocolRig::UploadPath;
  using ProtocolRig::host_;
  using ProtocolRig::port_;
  using ProtocolRig::server_;

  // Waits until `answer` came `count` times, and nothing else, then takes
  // what came.
  // A minute of the server's time without one is given up.
  void AwaitAnswers(const std::string& answer, size_t count) {
    size_t answers = 0;
    std::string other;
    int quietMs = 0;
    Await([&] {
      std::string got = TakeReceived();
      const size_t more = CountOf(got, answer);
      answers += more;
      other += got;
      quietMs = more > 0 ? 0 : quietMs + 1;
      return answers >= count || quietMs > 60000;
    });
    EXPECT_EQ(answers, count) << "answers";
    EXPECT_EQ(answers * answer.size(), other.size()) << "answers besides " << EscapeControlChars(answer);
  }
};

const std::string kLynxUploadPrompt = "\r\nProgram ID to Upload: " + kEtx;
const std::string kFarleyServerAck = "AAAKq\r";

std::vector<UploadingType> UploadingTypes() {
  auto inUploadFolder = [](const StreamedUploadTest& t, const std::string& name) { return t.UploadPath(name); };
  std::vector<UploadingType> types;
  types.push_back({"Manual", Link::kSingle, "",
                   [](StreamedUploadTest& t, const std::string& name, const std::vector<std::string>& lines) {
                     t.server_->StartManualReceive("c:\\x\\up" + name + ".txt");
                     t.SendStream(Joined(lines, "\r\n") + kSub + "\r");
                   },
                   [](const StreamedUploadTest& t, const std::string& name) {
                     return t.DriveC() / "x" / ("up" + name + ".txt");
                   }});
  types.push_back({"Burny", Link::kTwin, "",
                   [](StreamedUploadTest& t, const std::string& name, const std::vector<std::string>& lines) {
                     t.SendStream("UPLOAD PROGRAM:" + name + "\r" + Joined(lines, "\r\n") + "EOF:\r\n" + kDc4);
                   },
                   inUploadFolder});
  types.push_back({"Lynx", Link::kTwin, "",
                   [](StreamedUploadTest& t, const std::string& name, const std::vector<std::string>& lines) {
                     t.RunScript({Send("!R"), Expect(kLynxUploadPrompt), Send(name + "\r"), Expect("Ready to Receive *>")});
                     t.SendStream(Joined(lines, "\n") + kSub);
                     // Each batch the server took is acknowledged.
                     ASSERT_TRUE(t.Await([&] { return t.server_->port(t.port_).TransferMode == kModeInactive; }));
                     const std::string answers = t.TakeReceived();
                     EXPECT_EQ(answers.find_first_not_of('>'), std::string::npos) << EscapeControlChars(answers);
                   },
                   [](const StreamedUploadTest& t, const std::string& name) { return t.UploadPath(PadLeft(name, 8, '0')); }});
  types.push_back({"Farley", Link::kTwin, "",
                   [](StreamedUploadTest& t, const std::string& name, const std::vector<std::string>& lines) {
                     t.RunScript({Send("ABST" + name + FarleyCheckChar("ABST" + name) + "\r"), Expect(kFarleyServerAck)});
                     std::string stream;
                     for (const std::string& line : lines) stream += "ABDA" + line + FarleyCheckChar("ABDA" + line) + "\r";
                     t.SendStream(stream + "ABEFM\r");
                     // Each line and the end are acknowledged.
                     t.AwaitAnswers(kFarleyServerAck, lines.size() + 1);
                   },
                   inUploadFolder});
  for (const char* esab : {"ESAB500", "ESAB520", "ESAB280", "ESAB290"}) {
    types.push_back({esab, Link::kTwin, "",
                     [esab](StreamedUploadTest& t, const std::string& name, const std::vector<std::string>& lines) {
                       t.RunScript({Send("TH " + name + "\r"),
                                    Expect("...Sending file: " + name + "&TH " + PadLeft(name, 9, ' ') + "\r")});
                       std::string stream;
                       const std::vector<std::string> packets = EsabPackets(lines);
                       for (const std::string& packet : packets) stream += packet;
                       t.SendStream(stream + "]\r");
                       // Each packet is acknowledged, then the end is asked
                       // about.
                       t.AwaitAnswers(">\r", packets.size() + 1);
                       if (std::string(esab) == "ESAB280") {
                         t.RunScript({Send(">\r"), Expect(">\r"), Send("~\r"), Expect(">\r"), Send("~end\r"), Expect("END\r")});
                       } else {
                         t.RunScript({Send(">\r"), Expect("UDL>\r")});
                       }
                     },
                     inUploadFolder});
  }
  for (const char* tnc : {"TNC246", "TNC410"}) {
    types.push_back({tnc, Link::kTwin, "",
                     [](StreamedUploadTest& t, const std::string& name, const std::vector<std::string>& lines) {
                       t.RunScript({Send(ControlBlock(kSoh + "H" + name + "A")), Expect(kAck)});
                       std::string stream;
                       for (const std::string& line : lines) stream += PaddedBlock(kStx + line);
                       t.SendStream(stream + kEtx + kEot);
                       t.AwaitAnswers(kAck, lines.size());
                     },
                     inUploadFolder, &TncStoredLine});
  }
  // The RTU/BTR link answers every packet, and a packet that does not end
  // what its control sent ends the link: its control sends each packet once
  // the last one is answered, which is as fast as that link takes them.
  types.push_back({"RTU/BTR", Link::kTwin,
                   "[WorkSpace]\r\nTempFilePath=c:\\ws\r\n[DefaultWorkSpace]\r\nDefault=c:\\ws\\a\\*.nc\r\n",
                   [](StreamedUploadTest& t, const std::string& name, const std::vector<std::string>& lines) {
                     std::filesystem::create_directories(t.DriveC() / "ws" / "a");
                     t.RunScript({Send(kRtuSignOn), Expect(kRtuAck), Send(BuildRtuReply(0x34, "Default\\" + name + ".NCY")),
                                  Expect(kRtuAck)});
                     for (const std::string& packet : RtuDataPackets(lines)) {
                       t.SendStream(packet);
                       ASSERT_TRUE(t.AwaitReceived([](const std::string& got) { return got.size() >= kRtuAck.size(); }));
                       ASSERT_EQ(EscapeControlChars(t.TakeReceived()), EscapeControlChars(kRtuAck));
                     }
                     t.RunScript({Send(BuildRtuReply(0x32, "")), Expect(kRtuAck), Send(kRtuSignOff), Expect(kRtuAck)});
                   },
                   [](const StreamedUploadTest& t, const std::string& name) {
                     return t.DriveC() / "ws" / "a" / (name + ".NC");
                   }});
  return types;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const UploadingType& type : UploadingTypes()) {
    cases.push_back({type, type.serial});
    cases.push_back({type, Link::kTcp});
  }
  return cases;
}

TEST_P(StreamedUploadTest, AProgramSentInOneStreamIsStoredWhole) {
  const UploadingType& type = GetParam().type;
  // The operator's receive runs on port 1.
  if (std::string(type.type) == "Manual") tcpPort_ = 1;
  StartServer(GetParam().link, type.type, type.extraSettings);
  int name = 1;
  for (size_t bytes : {size_t{1} << 10, size_t{30} << 10, size_t{1} << 20}) {
    SCOPED_TRACE(std::to_string(bytes) + " bytes");
    const std::vector<std::string> lines = ProgramLines(bytes);
    const std::string uploaded = std::to_string(name++);
    const size_t logFrom = PortLog().size();
    const int activations = host_.activations;
    type.upload(*this, uploaded, lines);
    // The upload is over once its port is free again.
    ASSERT_TRUE(Await([&] {
      return host_.activations > activations && server_->port(port_).TransferMode == kModeInactive;
    })) << LogBytes();
    ExpectIdleAndQuiet();
    const std::filesystem::path stored = type.stored(*this, uploaded);
    ASSERT_TRUE(std::filesystem::exists(stored)) << LogBytes();
    const std::string file = testing::ReadFileBytes(stored);
    const std::string expected = Stored(lines, type.storedLine);
    EXPECT_EQ(file.size(), expected.size());
    // The first line that differs, rather than a megabyte of text.
    const size_t differs = std::mismatch(file.begin(), file.end(), expected.begin(), expected.end()).first - file.begin();
    EXPECT_EQ(differs, file.size()) << "stored: " << file.substr(differs > 40 ? differs - 40 : 0, 80)
                                    << "\nsent:   " << expected.substr(differs > 40 ? differs - 40 : 0, 80);
    // Nothing was dropped, abandoned or timed out on the way.
    const std::vector<std::string> log = PortLog();
    for (size_t i = logFrom; i < log.size(); ++i) {
      for (const char* fault : {"Discarded", "Abandon", "Timeout", "Error", "Refused"}) {
        EXPECT_EQ(log[i].find(fault), std::string::npos) << log[i];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryUploadingType, StreamedUploadTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.type.type;
                           name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
                           return name + LinkName(info.param.link);
                         });

}  // namespace
}  // namespace korv::dnctest
