// Every machine type a single line serves, as the one control on its line,
// sends program names and program lines that hold the other types' request
// texts: at the line's pace and in one write, on a line whose settings name
// no type, its own type, and another type. Whatever they hold, they are its
// name and its program: every upload is stored byte for byte and every
// download is the queued tape, and no character is dropped.
//
// A name or a line holds each text that a name or a line can: the
// printable ones, and where the type ends what it sends with a line end,
// those that end with CR (a name ending "~" before the request's CR makes
// an ESAB sign-off) and an empty line (a Messer's CR LF CR LF). Requests
// made of other control characters (a TNC's SOH, a Kalt's ESC) are no text
// of a program. A type's own request texts are left out: a Lynx's "!R" in
// its name starts its dialogue anew by protocol.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/protocols/esab.h"
#include "dnc/protocols/farley.h"
#include "dnc/protocols/rtu_btr.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "dnc/tests/protocols/rtu_frames.h"
#include "dnc/tests/protocols/tnc_blocks.h"
#include "platform/text/ansi_case.h"

namespace korv::dnctest {
namespace {

bool Printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The other types' request texts, each once: printable ones, those that
// are printable but for a closing CR, and a Messer's CR LF CR LF.
std::vector<std::string> OtherTypesTexts(const DncServer& server, int16_t sender) {
  std::set<std::string> own;
  for (int mode = 1; mode <= kTransferModeCount; ++mode) own.insert(server.GetMachineTypeText(sender, mode));
  std::set<std::string> texts;
  for (int16_t type = 1; type < kMachineTypeCount; ++type) {
    if (type == sender) continue;
    for (int mode = 1; mode <= kTransferModeCount; ++mode) {
      const std::string text = server.GetMachineTypeText(type, mode);
      if (text.empty() || text == kUnavailable || own.count(text) != 0) continue;
      const bool crEnded = text.size() > 1 && text.back() == '\r' && Printable(text.substr(0, text.size() - 1));
      if (Printable(text) || crEnded || text == "\r\n\r\n") texts.insert(text);
    }
  }
  return {texts.begin(), texts.end()};
}

bool EndsWithCr(const std::string& text) { return !text.empty() && text.back() == '\r'; }
std::string WithoutCr(const std::string& text) { return EndsWithCr(text) ? text.substr(0, text.size() - 1) : text; }

// A control of one type as the sender.
struct Sender {
  Sender(int16_t senderType, const char* senderQueue) : type(senderType), queue(senderQueue) {}
  int16_t type;
  // The job queue section its downloads are looked up in, and the key of a
  // name there.
  const char* queue;
  std::function<std::string(const std::string&)> key = [](const std::string& name) { return name; };
  // The longest name it sends; whether what it sends ends a name with CR.
  size_t longestName = 64;
  bool crAfterName = true;
  std::function<ControlScript(const std::string& name, bool paced)> download;
  // Uploads, where the type takes them: the script of an upload of `lines`,
  // the name its file is stored under, and the lines a program can hold
  // (`line` is the text of one line: printable, or a CR-ended text without
  // its CR, or empty).
  // `servedBy`: the type whose dialogue the line's recognition order gives
  // the control (an ESAB 280 shares its requests with the ESAB 500, which
  // comes first unless the line names the 280).
  std::function<ControlScript(const std::string& name, const std::vector<std::string>& lines, int16_t servedBy)> upload;
  // Names are stored in capitals.
  std::function<std::string(const std::string&)> stored = [](const std::string& name) { return UpperAscii(name); };
  std::function<bool(const std::string& line)> lineHolds;
};

std::string Hex2(size_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value & 0xFF));
  return text;
}

std::string FarleyText(const std::string& code, const std::string& text) {
  return code + text + FarleyCheckChar(code + text) + "\r";
}

std::string EsabId9(const std::string& name) { return PadLeft(name, 9, ' '); }

bool PrintableLine(const std::string& line) { return Printable(line); }

Sender BurnySender() {
  Sender s(kMachineBurny, "Burny");
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send("DOWNLOAD PROGRAM:" + name + "\r"), Expect(kRigTape), Silent(200), Send(kDc4)};
  };
  s.upload = [](const std::string& name, const std::vector<std::string>& lines, int16_t) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return ControlScript{Send("UPLOAD PROGRAM:" + name + "\r" + text + "EOF:\r\n"), Wait(200), Send(kDc4)};
  };
  s.lineHolds = [](const std::string&) { return true; };
  return s;
}

Sender Burny4Sender() {
  Sender s(kMachineBurny4, "Burny");
  s.key = [](const std::string& name) { return "0000" + name; };
  s.longestName = 4;
  s.crAfterName = false;
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send(BurnyIVBanner(name)), Wait(600), Expect(kDc1), Expect(kRigTape + std::string("\x13\x13"))};
  };
  return s;
}

Sender TncSender(int16_t type) {
  Sender s(type, "TNC");
  s.crAfterName = false;
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send(ControlBlock(kSoh + "H" + name + "E")), Expect(kAck), Expect(FrameTncText(kStx + "N1")),
                         Send(kAck), Expect(FrameTncText(kStx + "N2")), Send(kAck), Expect(kEtx), Send(kEot)};
  };
  s.upload = [](const std::string& name, const std::vector<std::string>& lines, int16_t) {
    ControlScript script{Send(ControlBlock(kSoh + "D" + name + "A")), Expect(kAck)};
    for (const std::string& line : lines) {
      script.push_back(Send(ControlBlock(kStx + line)));
      script.push_back(Expect(kAck));
    }
    script.push_back(Send(kEtx + kEot));
    return script;
  };
  s.lineHolds = PrintableLine;
  return s;
}

Sender EsabSender(int16_t type) {
  Sender s(type, "ESAB");
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send("FH " + name + "\r"),
                         // The job's name as the job queue has it, in capitals.
                         Expect("&LP " + EsabId9(UpperAscii(name)) + "\r"),
                         Send(">\r"),
                         Expect("...Loading file: " + UpperAscii(name) + "&FH " + EsabId9(UpperAscii(name)) + "\r"),
                         Send(">\r"),
                         Expect(kEsabTapePacket),
                         Send(">\r"),
                         Expect("]\r"),
                         Send(">\r"),
                         Expect("UDL>\r")};
  };
  s.upload = [](const std::string& name, const std::vector<std::string>& lines, int16_t servedBy) {
    const std::string upper = UpperAscii(name);
    ControlScript script{Send("TH " + name + "\r"), Expect("...Sending file: " + upper + "&TH " + EsabId9(upper) + "\r")};
    for (const std::string& line : lines) {
      const std::string data = line + "!";
      script.push_back(Send(Hex2(data.size()) + data + EsabPacketChecksum(data) + "\r"));
      script.push_back(Expect(">\r"));
    }
    for (const ControlStep& step : {Send("]\r"), Expect(">\r"), Send(">\r")}) script.push_back(step);
    // An ESAB 280 stays signed on after an upload until it signs off.
    const ControlScript end = servedBy == kMachineEsab280
                                  ? ControlScript{Expect(">\r"), Send("~\r"), Expect(">\r"), Send("~end\r"), Expect("END\r")}
                                  : ControlScript{Expect("UDL>\r")};
    script.insert(script.end(), end.begin(), end.end());
    return script;
  };
  // An upload's identifier keeps its last eight characters: the names stay
  // within them. A "!" ends a line inside a packet.
  s.longestName = 8;
  s.lineHolds = [](const std::string& line) { return Printable(line) && line.find('!') == std::string::npos; };
  return s;
}

Sender LynxSender() {
  Sender s(kMachineLynx, "Lynx");
  s.key = [](const std::string& name) { return PadLeft(name, 8, '0'); };
  s.stored = [](const std::string& name) { return PadLeft(UpperAscii(name), 8, '0'); };
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send("!S"),  Expect(kLynxDownloadPrompt), Send(name + "\r"), Expect("Ready to Send *"),
                         Send(">"),   Expect("N1\n"),              Send(">"),         Expect("N2\n"),
                         Silent(200), Send(">"),                   Expect(kSub)};
  };
  s.upload = [](const std::string& name, const std::vector<std::string>& lines, int16_t) {
    ControlScript script{Send("!R"), Expect(kLynxUploadPrompt), Send(name + "\r"), Expect("Ready to Receive *>")};
    for (const std::string& line : lines) {
      script.push_back(Send(line + "\n"));
      script.push_back(Expect(">"));
    }
    script.push_back(Send(kSub));
    return script;
  };
  s.lineHolds = PrintableLine;
  return s;
}

Sender FarleySender() {
  Sender s(kMachineFarley, "Farley");
  // The check character comes between a name and its CR.
  s.crAfterName = false;
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send(FarleyText("ABSE", name)), Expect(kFarleyServerAck), Expect("AADAN1y\r"), Send(kFarleyAck),
                         Expect("AADAN2x\r"),            Send(kFarleyAck),         Expect("AAEFr\r"),   Send(kFarleyAck)};
  };
  s.upload = [](const std::string& name, const std::vector<std::string>& lines, int16_t) {
    ControlScript script{Send(FarleyText("ABST", name)), Expect(kFarleyServerAck)};
    for (const std::string& line : lines) {
      script.push_back(Send(FarleyText("ABDA", line)));
      script.push_back(Expect(kFarleyServerAck));
    }
    script.push_back(Send("ABEFM\r"));
    script.push_back(Expect(kFarleyServerAck));
    return script;
  };
  s.lineHolds = PrintableLine;
  return s;
}

Sender MesserSender() {
  Sender s(kMachineMesser, "Messer");
  s.download = MesserDownloadScript;
  return s;
}

Sender TerminalSender() {
  Sender s(kMachineTerminal, "Terminal");
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"),   Expect(kTerminalPrompt),
                         Send(name + "\r"),            Expect(kTerminalStart), Send(" "),   Expect("N1\x03"),
                         Send(kAck),                   Expect("N2\x03"),       Send(kAck), Expect(kDc4)};
  };
  return s;
}

// What the batch processor does for a Kalt's request, which the running
// test provides: answers the port's request with `program`, and forgets
// the job's section, so that the next request is a job of its own.
struct BatchActions {
  std::function<void(const std::string& program)> answer;
  std::function<void()> forgetSection;
};
BatchActions& Batch() {
  static BatchActions actions;
  return actions;
}

Sender KaltSender() {
  Sender s(kMachineKalt, "");
  s.crAfterName = false;
  // The job field of the request.
  s.longestName = 9;
  s.key = [](const std::string& name) { return "C/12345/" + name; };
  s.download = [](const std::string& name, bool) {
    return ControlScript{Act([] { Batch().forgetSection(); }),
                         Send("\x1b" "1" "000C12345" + PadLeft(name, 9, '0') + "\x03"),
                         Silent(500),
                         Act([] { Batch().answer("LEAD1\r\n%\r\nN1\r\nN2\r\n"); }),
                         Wait(1500),
                         Expect(kAck),
                         Send(kAck),
                         Expect("LEAD1" + kEtx),
                         Send(kAck),
                         Expect("N1\nN2\nL" + kEtx),
                         Send("x")};
  };
  return s;
}

Sender RtuSender() {
  Sender s(kMachineRtuBtr, "RTU/BTR");
  s.crAfterName = false;
  s.download = [](const std::string& name, bool) {
    return ControlScript{Send(kRtuSignOn),    Expect(kRtuAck),      Send(BuildRtuReply(0x20, name)),
                         Expect(BuildRtuReply(0x22, "N1\nN2\n")),   Send(kRtuAck), Expect(BuildRtuReply(0x23, "")),
                         Send(kRtuAck),       Silent(200),          Send(kRtuSignOff), Expect(kRtuAck)};
  };
  return s;
}

std::vector<Sender> Senders() {
  return {BurnySender(),
          Burny4Sender(),
          TncSender(kMachineTnc246),
          TncSender(kMachineTnc410),
          EsabSender(kMachineEsab500),
          LynxSender(),
          FarleySender(),
          MesserSender(),
          TerminalSender(),
          EsabSender(kMachineEsab520),
          RtuSender(),
          KaltSender(),
          EsabSender(kMachineEsab280),
          EsabSender(kMachineEsab290)};
}

// A name that holds `text`, where the type's names can: inside it, or a
// CR-ended text's printable part at its end, before the request's CR. Four
// characters for a Burny 4.
std::optional<std::string> NameHolding(const Sender& sender, const std::string& text, int k) {
  if (!Printable(WithoutCr(text)) || WithoutCr(text).empty()) return std::nullopt;
  if (EndsWithCr(text) && !sender.crAfterName) return std::nullopt;
  if (sender.longestName == 4) {
    if (text.size() > 4 || EndsWithCr(text)) return std::nullopt;
    return text + std::string(4 - text.size(), static_cast<char>('0' + k % 10));
  }
  const std::string name = EndsWithCr(text) ? "Z" + std::to_string(k) + WithoutCr(text)
                                            : "Z" + text + std::to_string(k);
  if (name.size() > sender.longestName) return std::nullopt;
  return name;
}

// A program's lines: one for each text a line of the type can hold.
std::vector<std::string> LinesHolding(const Sender& sender, const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    std::string line;
    if (text == "\r\n\r\n") {
      // A line and an empty line after it.
      line = "";
    } else if (EndsWithCr(text)) {
      line = WithoutCr(text);
    } else {
      line = "N" + std::to_string(i) + " " + text + " X1";
    }
    if (sender.lineHolds(line)) lines.push_back(line);
  }
  return lines;
}

bool Storable(const std::string& name) { return name.find('>') == std::string::npos; }

// The batch processor's post box, which a Kalt's downloads go through.
const std::string kBatchSettings =
    "[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\nCheckInterval=1\r\n"
    "ProcessInterval=60\r\n[Kalt]\r\nPointerDir=c:\\ptr\r\n";

// The line's settings: no type named, the sender's own first, or another
// type's first.
enum class Naming { kNone, kOwn, kOther };
const Naming kNamings[] = {Naming::kNone, Naming::kOwn, Naming::kOther};

const char* NamingName(Naming naming) {
  switch (naming) {
    case Naming::kNone: return "a line naming no type";
    case Naming::kOwn: return "a line naming its own type";
    case Naming::kOther: return "a line naming another type";
  }
  return "";
}

struct Case {
  int16_t type;
  Link link;
};

class SenderTextsTest : public ProtocolRig, public ::testing::WithParamInterface<Case> {
 protected:
  Sender sender() const {
    for (const Sender& s : Senders()) {
      if (s.type == GetParam().type) return s;
    }
    return Senders().front();
  }
  bool Paced() const { return GetParam().link == Link::kPaced; }
  // The type whose dialogue serves the sender's upload: its own where the
  // line names it, else the first in the recognition order with its request.
  int16_t ServedBy(Naming naming) const {
    const int16_t own = GetParam().type;
    if (naming == Naming::kOwn) return own;
    const std::string upload = server_->GetMachineTypeText(own, kModeReceiving);
    for (size_t i = 1; i < server_->state().DetectPriority.size(); ++i) {
      const int16_t type = server_->state().DetectPriority[i];
      if (server_->GetMachineTypeText(type, kModeReceiving) == upload) return type;
    }
    return own;
  }
  std::string NamingSettings(Naming naming) const {
    const std::string own(MachineTypeRowOf(GetParam().type).name);
    const std::string other = MachineTypeRowOf(GetParam().type).queue == std::string_view("Burny") ? "ESAB500" : "Burny";
    switch (naming) {
      case Naming::kNone: return "";
      case Naming::kOwn: return "[Single]\r\nPriority1=" + own + "\r\n";
      case Naming::kOther: return "[Single]\r\nPriority1=" + other + "\r\n";
    }
    return "";
  }
};

TEST_P(SenderTextsTest, NamesAndLinesHoldingOtherTypesRequestsAreTheSendersOwn) {
  const Sender s = sender();
  for (Naming naming : kNamings) {
    SCOPED_TRACE(NamingName(naming));
    server_.reset();
    std::filesystem::remove_all(UploadPath("x").parent_path());
    std::filesystem::create_directories(UploadPath("x").parent_path());
    WriteTape("ptr/keep", "");
    WriteTape("batch/in/keep", "");
    StartServer(GetParam().link, std::string(MachineTypeRowOf(s.type).name), NamingSettings(naming) + kBatchSettings,
                "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n");
    Batch().answer = [this](const std::string& program) {
      WriteTape("batch/out/PORT" + ZeroPadded(port_, 2) + ".tap", program);
      WriteTape("batch/out/PORT" + ZeroPadded(port_, 2) + ".rsp", "Result=OK\r\n");
    };
    Batch().forgetSection = [this] {
      for (const char* folder : {"ptr", "batch/in", "batch/out"}) {
        std::filesystem::remove_all(DriveC() / folder);
        std::filesystem::create_directories(DriveC() / folder);
      }
    };
    const std::vector<std::string> texts = OtherTypesTexts(*server_, s.type);
    std::vector<std::string> names;
    for (size_t k = 0; k < texts.size(); ++k) {
      if (std::optional<std::string> name = NameHolding(s, texts[k], static_cast<int>(k))) names.push_back(*name);
    }
    ASSERT_FALSE(names.empty());
    std::string jobs = "[System]\r\nFileVersion=1\r\n[" + std::string(*s.queue ? s.queue : "Other") + "]\r\n";
    for (const std::string& name : names) jobs += s.key(name) + "=c:\\x\\tape\\t.tap, 0,\r\n";
    WriteJobQueue(jobs);
    // The program lines go out among the uploads, each line once: a line
    // holds one text wherever it comes.
    const std::vector<std::string> lines = s.upload ? LinesHolding(s, texts) : std::vector<std::string>();
    const size_t uploads = static_cast<size_t>(std::count_if(names.begin(), names.end(), Storable));
    size_t upload = 0;
    for (const std::string& name : names) {
      SCOPED_TRACE(EscapeControlChars(name));
      const size_t logFrom = PortLog().size();
      RunDialogue(s.download(name, Paced()));
      // A Burny takes its names in capitals.
      EXPECT_TRUE(Logged("Sent Program " + s.key(name)) || Logged("Sent Program " + UpperAscii(s.key(name)))) << LogBytes();
      if (s.upload && Storable(name)) {
        std::vector<std::string> its;
        for (size_t j = upload; j < lines.size(); j += uploads) its.push_back(lines[j]);
        if (its.empty()) its.push_back("N1 X1");
        ++upload;
        std::string stored;
        for (const std::string& line : its) stored += line + "\r\n";
        RunDialogue(s.upload(name, its, ServedBy(naming)));
        const std::filesystem::path file = UploadPath(s.stored(name));
        EXPECT_TRUE(std::filesystem::exists(file) && testing::ReadFileBytes(file) == stored) << LogBytes();
      }
      EXPECT_EQ(DiscardedCharacters(logFrom), 0u) << LogBytes();
      // The names after a lost transfer would each wait out its dialogue.
      if (HasFailure()) return;
    }
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Sender& s : Senders()) {
    for (Link link : {Link::kPaced, Link::kSingle}) cases.push_back({s.type, link});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(MachineTypeRowOf(info.param.type).name) + "_" + LinkName(info.param.link);
  std::erase(name, '/');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Senders, SenderTextsTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace korv::dnctest
