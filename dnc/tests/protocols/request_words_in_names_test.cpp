// Every make a single line serves sends program names that hold the request
// words of every make (its own included, so that its own word comes again
// inside its name), pausing where its name begins: at once, 0.3 s, 0.7 s
// and 2 s after its request word (a control whose operator types the name,
// a UART driver that sends in bursts). On a line naming no make, the
// sender's make, and the make whose word the name holds, the name is read
// whole: the download is the queued tape of that whole name, the upload is
// stored under it, and the programs stored under what follows the word in
// the name stay as they were.
#include <gtest/gtest.h>

#include <map>

#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/protocols/farley.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/text/ansi_case.h"

namespace korv::dnctest::words_in_names {
namespace {

// The pauses the control makes where its name begins.
const int kPausesMs[] = {0, 300, 700, 2000};

// A make as the sender of names.
struct NameSender {
  NameSender(int16_t senderType, const char* senderQueue) : type(senderType), queue(senderQueue) {}
  int16_t type;
  // The job queue section its downloads are looked up in, and the key of a
  // name there.
  const char* queue;
  std::function<std::string(const std::string&)> key = [](const std::string& name) { return name; };
  // The longest name its request carries.
  size_t longestName = 64;
  // A download of the rig's tape, the control pausing `pauseMs` where the
  // name begins.
  std::function<ControlScript(const std::string& name, int pauseMs, bool paced)> download;
  // An upload of the line "N1 X1", where the make uploads; the name the
  // file is stored under.
  std::function<ControlScript(const std::string& name, int pauseMs)> upload;
  std::function<std::string(const std::string&)> stored = [](const std::string& name) { return UpperAscii(name); };
  // The log tells when the upload is stored.
  bool logsReceived = true;
};

std::string FarleyRequest(const std::string& code, const std::string& name) {
  return name + FarleyCheckChar(code + name) + "\r";
}

NameSender Burny() {
  NameSender s(kMachineBurny, "Burny");
  s.download = [](const std::string& name, int pauseMs, bool) {
    return ControlScript{Send("DOWNLOAD PROGRAM:"), Wait(pauseMs), Send(name + "\r"), Expect(kRigTape), Silent(200),
                         Send(kDc4)};
  };
  s.upload = [](const std::string& name, int pauseMs) {
    return ControlScript{Send("UPLOAD PROGRAM:"), Wait(pauseMs), Send(name + "\rN1 X1\r\nEOF:\r\n"), Wait(200),
                         Send(kDc4)};
  };
  return s;
}

// A Burny 4's name is the four digits of its banner's program number: a
// name holds a word of four characters at most.
NameSender Burny4() {
  NameSender s(kMachineBurny4, "Burny");
  s.key = [](const std::string& name) { return "0000" + name; };
  s.longestName = 4;
  s.download = [](const std::string& name, int pauseMs, bool) {
    const std::string banner = BurnyIVBanner(name);
    const size_t numberAt = banner.find(name, banner.find("PROGRAM- "));
    return ControlScript{Send(banner.substr(0, numberAt)), Wait(pauseMs), Send(banner.substr(numberAt)), Wait(600),
                         Expect(kDc1), Expect(kRigTape + std::string("\x13\x13"))};
  };
  return s;
}

// An ESAB 500's upload identifier keeps the last eight characters of a
// longer name: that is the name the upload is stored under.
NameSender Esab() {
  NameSender s(kMachineEsab500, "ESAB");
  s.download = [](const std::string& name, int pauseMs, bool) {
    const std::string id = PadLeft(name, 9, ' ');
    return ControlScript{Send("FH "),      Wait(pauseMs),
                         Send(name + "\r"),
                         Expect("&LP " + id + "\r"),
                         Send(">\r"),      Expect("...Loading file: " + name + "&FH " + id + "\r"),
                         Send(">\r"),      Expect(kEsabTapePacket),
                         Send(">\r"),      Expect("]\r"),
                         Send(">\r"),      Expect("UDL>\r")};
  };
  s.upload = [](const std::string& name, int pauseMs) {
    const std::string id = name.size() > 8 ? name.substr(name.size() - 8) : name;
    return ControlScript{Send("TH "),
                         Wait(pauseMs),
                         Send(name + "\r"),
                         Expect("...Sending file: " + id + "&TH " + PadLeft(id, 9, ' ') + "\r"),
                         Send("06N1 X1!" + EsabPacketChecksum("N1 X1!") + "\r"),
                         Expect(">\r"),
                         Send("]\r"),
                         Expect(">\r"),
                         Send(">\r"),
                         Expect("UDL>\r")};
  };
  s.stored = [](const std::string& name) { return name.size() > 8 ? name.substr(name.size() - 8) : name; };
  return s;
}

// A Lynx's program identifier is its name's last eight characters, padded
// with zeros: the job it looks up and the name its upload is stored under.
NameSender Lynx() {
  NameSender s(kMachineLynx, "Lynx");
  s.key = [](const std::string& name) { return PadLeft(name, 8, '0'); };
  s.stored = [](const std::string& name) { return PadLeft(name, 8, '0'); };
  // Its upload, ended by the control's SUB, is stored without a line of
  // its own in the log.
  s.logsReceived = false;
  s.download = [](const std::string& name, int pauseMs, bool) {
    return ControlScript{Send("!S"),    Expect(kLynxDownloadPrompt), Wait(pauseMs), Send(name + "\r"),
                         Expect("Ready to Send *"), Send(">"),       Expect("N1\n"), Send(">"),
                         Expect("N2\n"),    Silent(200),             Send(">"),      Expect(kSub)};
  };
  s.upload = [](const std::string& name, int pauseMs) {
    return ControlScript{Send("!R"),          Expect(kLynxUploadPrompt), Wait(pauseMs), Send(name + "\r"),
                         Expect("Ready to Receive *>"), Send("N1 X1\n"), Expect(">"),   Send(kSub)};
  };
  return s;
}

NameSender Farley() {
  NameSender s(kMachineFarley, "Farley");
  s.download = [](const std::string& name, int pauseMs, bool) {
    return ControlScript{Send("ABSE"),        Wait(pauseMs),     Send(FarleyRequest("ABSE", name)),
                         Expect(kFarleyServerAck), Expect("AADAN1y\r"), Send(kFarleyAck),
                         Expect("AADAN2x\r"),     Send(kFarleyAck),    Expect("AAEFr\r"),
                         Send(kFarleyAck)};
  };
  s.upload = [](const std::string& name, int pauseMs) {
    return ControlScript{Send("ABST"),
                         Wait(pauseMs),
                         Send(FarleyRequest("ABST", name)),
                         Expect(kFarleyServerAck),
                         Send("ABDAN1 X1" + std::string(1, FarleyCheckChar("ABDAN1 X1")) + "\r"),
                         Expect(kFarleyServerAck),
                         Send("ABEFM\r"),
                         Expect(kFarleyServerAck)};
  };
  return s;
}

// A Messer's and a terminal's request words are line ends and control
// characters, which no name holds; their operator types the name after
// the server's prompt, and the pause comes before it.
NameSender Messer() {
  NameSender s(kMachineMesser, "Messer");
  s.download = [](const std::string& name, int pauseMs, bool paced) {
    ControlScript script = MesserDownloadScript(name, paced);
    script.insert(script.begin() + 2, Wait(pauseMs));
    return script;
  };
  return s;
}

NameSender Terminal() {
  NameSender s(kMachineTerminal, "Terminal");
  s.download = [](const std::string& name, int pauseMs, bool) {
    return ControlScript{Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"),   Expect(kTerminalPrompt),
                         Wait(pauseMs),                Send(name + "\r"),     Expect(kTerminalStart),
                         Send(" "),                    Expect("N1\x03"),      Send(kAck),  Expect("N2\x03"),
                         Send(kAck),                   Expect(kDc4)};
  };
  return s;
}

std::vector<NameSender> NameSenders() { return {Burny(), Burny4(), Esab(), Lynx(), Farley(), Messer(), Terminal()}; }

NameSender SenderOf(int16_t type) {
  for (const NameSender& s : NameSenders()) {
    if (s.type == type) return s;
  }
  return Burny();
}

// A request word a name can hold, and the make it is a word of.
struct Word {
  int16_t make;
  std::string text;
};

bool Printable(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The printable request words of the makes that send names: a word of
// line ends or control characters is no text of a name.
std::vector<Word> NameWords(const DncServer& server) {
  std::vector<Word> words;
  for (const NameSender& s : NameSenders()) {
    for (int mode = 1; mode <= kTransferModeCount; ++mode) {
      const std::string text = server.GetMachineTypeText(s.type, mode);
      if (text != kUnavailable && Printable(text)) words.push_back({s.type, text});
    }
  }
  return words;
}

// The name that begins with `word` and goes on with `tail`, as the sender
// can send it; none where the word does not fit in its names.
// A Burny 4's name fills its four characters with the tail.
std::optional<std::string> NameBeginningWith(const NameSender& sender, const std::string& word, const std::string& tail) {
  if (word.size() + tail.size() > sender.longestName) return std::nullopt;
  std::string name = word + tail;
  while (sender.longestName == 4 && name.size() < 4) name += tail;
  return name;
}

enum class Naming { kNone, kSender, kWordsMake };

struct Case {
  int16_t sender;
  Naming naming;
  Link link;
};

class RequestWordsInNamesTest : public ProtocolRig, public ::testing::WithParamInterface<Case> {
 protected:
  // The line's settings for a name holding a word of `wordsMake`: where
  // that make is the sender, another make is named.
  std::string NamingSettings(int16_t wordsMake) const {
    int16_t named = -1;
    switch (GetParam().naming) {
      case Naming::kNone: return "";
      case Naming::kSender: named = GetParam().sender; break;
      case Naming::kWordsMake:
        named = wordsMake;
        if (wordsMake == GetParam().sender) named = GetParam().sender == kMachineBurny ? kMachineEsab500 : kMachineBurny;
        break;
    }
    return "[Single]\r\nPriority1=" + std::string(MachineTypeRowOf(named).name) + "\r\n";
  }
  std::map<std::string, std::string> UploadFolder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(UploadPath("x").parent_path())) {
      files[entry.path().filename().string()] = testing::ReadFileBytes(entry.path());
    }
    return files;
  }
};

TEST_P(RequestWordsInNamesTest, ANameHoldingRequestWordsIsReadWholeHoweverTheControlPauses) {
  const NameSender s = SenderOf(GetParam().sender);
  const bool paced = GetParam().link == Link::kPaced;
  // The make whose words the names hold decides the line's settings: one
  // server for each.
  std::vector<Word> words;
  {
    StartServer(GetParam().link, std::string(MachineTypeRowOf(s.type).name));
    words = NameWords(*server_);
    server_.reset();
  }
  ASSERT_FALSE(words.empty());
  for (const Word& word : words) {
    // What follows the word in each pause's name: the name a request that
    // began at the word would read, under which a program is stored already.
    std::vector<std::pair<int, std::string>> names;
    for (const int pauseMs : kPausesMs) {
      const std::string tail = std::to_string(names.size() + 1);
      if (std::optional<std::string> name = NameBeginningWith(s, word.text, tail)) names.emplace_back(pauseMs, *name);
    }
    if (names.empty()) continue;
    SCOPED_TRACE(EscapeControlChars(NamingSettings(word.make)));
    server_.reset();
    std::filesystem::remove_all(UploadPath("x").parent_path());
    std::filesystem::create_directories(UploadPath("x").parent_path());
    StartServer(GetParam().link, std::string(MachineTypeRowOf(s.type).name), NamingSettings(word.make));
    std::string jobs = "[System]\r\nFileVersion=1\r\n[" + std::string(s.queue) + "]\r\n";
    for (const auto& [pauseMs, name] : names) {
      jobs += s.key(name) + "=c:\\x\\tape\\t.tap, 0,\r\n";
      const std::string tail = name.substr(word.text.size());
      for (const std::string& like : {tail, PadLeft(tail, 8, '0')}) testing::WriteFileBytes(UploadPath(like), "OLD\r\n");
    }
    WriteJobQueue(jobs);
    std::map<std::string, std::string> expected = UploadFolder();
    for (const auto& [pauseMs, name] : names) {
      SCOPED_TRACE("\"" + name + "\" after a pause of " + std::to_string(pauseMs) + " ms");
      const size_t logFrom = PortLog().size();
      RunDialogue(s.download(name, pauseMs, paced));
      std::vector<std::string> logged{"Sent Program " + s.key(name)};
      if (s.upload) {
        RunDialogue(s.upload(name, pauseMs));
        expected[UploadPath(s.stored(name)).filename().string()] = "N1 X1\r\n";
        logged.push_back("Receiving Program.. " + s.stored(name));
        if (s.logsReceived) logged.push_back("Received Program " + s.stored(name));
      }
      EXPECT_EQ(UploadFolder(), expected) << LogBytes();
      // Nothing refused, dropped or taken as an answer on the way.
      const std::vector<std::string> log = PortLog();
      EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(logFrom), log.end()), logged) << LogBytes();
      // A lost name leaves its dialogue to wait out the line's time-out.
      if (HasFailure()) return;
    }
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const NameSender& s : NameSenders()) {
    for (Naming naming : {Naming::kNone, Naming::kSender, Naming::kWordsMake}) {
      for (Link link : {Link::kPaced, Link::kSingle}) cases.push_back({s.type, naming, link});
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const char* naming = info.param.naming == Naming::kNone     ? "NamingNoMake"
                       : info.param.naming == Naming::kSender ? "NamingItsMake"
                                                              : "NamingTheWordsMake";
  return std::string(MachineTypeRowOf(info.param.sender).name) + "_" + naming + "_" + LinkName(info.param.link);
}

INSTANTIATE_TEST_SUITE_P(Senders, RequestWordsInNamesTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace korv::dnctest::words_in_names
