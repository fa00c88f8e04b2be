// A single line whose settings name its machine's type among its
// priorities, as an installation with one machine on its line names it. A
// control of that type is served whatever its program is called, whatever
// another type's request text the name holds, and whatever stray text or
// line noise began another type's dialogue before its request: a whole
// request of the named type takes the line from that dialogue until the
// dialogue has moved a file, and the characters the dialogue took are
// logged once. The controls send at the line's pace as well as in one
// write.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/text/ansi_case.h"

namespace korv::dnctest {
namespace {

// Program names that hold the other types' request texts: Farley's "ABST"
// and "ABSE", the ESAB types' "TH ", "FH ", "DH" and "BR ", Lynx's "!R" and
// "!S", and endings that with the request's CR make an ESAB sign-on or
// sign-off (">" CR, "~" CR). A name with ">" is no file name: it is only
// downloaded.
const char* const kTrickyNames[] = {"ABSTAND1", "ABSE2", "WIDTH 30", "FH 4", "ROADHOG1", "BR 5", "X!R1", "X!S1", "PART~", "PART>"};

bool Storable(const std::string& name) { return name.find('>') == std::string::npos; }

// A control of one type: how it uploads and downloads a program by name.
struct NamingControl {
  const char* type;
  // The job queue section its downloads are looked up in, and the key a
  // name is queued under.
  const char* queue;
  std::function<std::string(const std::string&)> key;
  // The upload of `name`, and the name its file is stored under; none
  // for a type that does not upload by name.
  std::function<ControlScript(const std::string& name)> upload;
  std::function<std::string(const std::string& name)> stored;
  // What the upload stores.
  std::string uploaded;
  std::function<ControlScript(const std::string& name, bool paced)> download;
};

const std::string kNamedLineUpload = [] {
  std::string lines;
  for (int i = 1; lines.size() < 300; ++i) lines += "N" + std::to_string(i) + " G01 X" + std::to_string(i * 3) + " Y1.5\r\n";
  return lines;
}();

std::string SameName(const std::string& name) { return name; }
std::string Lynx8(const std::string& name) { return PadLeft(UpperAscii(name), 8, '0'); }

std::vector<NamingControl> NamingControls() {
  return {
      {"Burny", "Burny", SameName,
       [](const std::string& name) {
         return ControlScript{Send("UPLOAD PROGRAM:" + name + "\r" + kNamedLineUpload + "EOF:\r\n"), Silent(200), Send(kDc4)};
       },
       [](const std::string& name) { return UpperAscii(name); }, kNamedLineUpload,
       [](const std::string& name, bool) {
         return ControlScript{Send("DOWNLOAD PROGRAM:" + name + "\r"), Expect(kRigTape), Silent(200), Send(kDc4)};
       }},
      {"Lynx", "Lynx", Lynx8,
       [](const std::string& name) {
         return ControlScript{Send("!R"),        Expect(kLynxUploadPrompt), Send(name + "\r"), Expect("Ready to Receive *>"),
                              Send("L1 X1\n"),   Expect(">"),               Send("L2 Y2\n"),   Expect(">"),
                              Send(kSub)};
       },
       Lynx8, "L1 X1\r\nL2 Y2\r\n",
       [](const std::string& name, bool) {
         return ControlScript{Send("!S"),  Expect(kLynxDownloadPrompt), Send(name + "\r"), Expect("Ready to Send *"),
                              Send(">"),   Expect("N1\n"),              Send(">"),         Expect("N2\n"),
                              Silent(200), Send(">"),                   Expect(kSub)};
       }},
      {"Messer", "Messer", SameName, {}, {}, "",
       MesserDownloadScript},
      {"Terminal", "Terminal", SameName, {}, {}, "",
       [](const std::string& name, bool) {
         return ControlScript{Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"),   Expect(kTerminalPrompt),
                              Send(name + "\r"),            Expect(kTerminalStart), Send(" "),   Expect("N1\x03"),
                              Send(kAck),                   Expect("N2\x03"),       Send(kAck), Expect(kDc4)};
       }},
  };
}

// Recognition names the type of the line's machine first, as the
// installation's settings do.
std::string NamedLine(const std::string& type) { return "[Single]\r\nPriority1=" + type + "\r\n"; }

class NamedLineTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {
 protected:
  bool Paced() const { return GetParam() == Link::kPaced; }
  // Waits until the line is free, and takes what the control received.
  void AwaitIdle() {
    EXPECT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 120000)) << LogBytes();
    Advance(100);
    TakeReceived();
  }
  // The control asks for the rig's tape and hears it, after the echo a
  // stray Messer makes of what it took as its name; then it closes.
  void DownloadAfterAnyEcho() {
    RunScript({Send("DOWNLOAD PROGRAM:1234\r"), ExpectAfterEcho(kRigTape), Silent(200), Send(kDc4)});
  }
  // The port log's lines from `from` on.
  std::vector<std::string> LogFrom(size_t from) const {
    const std::vector<std::string> log = PortLog();
    return std::vector<std::string>(log.begin() + static_cast<long>(std::min(from, log.size())), log.end());
  }
};

TEST_P(NamedLineTest, ProgramNamesHoldingOtherTypesRequestsAreServed) {
  for (const NamingControl& control : NamingControls()) {
    SCOPED_TRACE(control.type);
    server_.reset();
    std::filesystem::remove_all(UploadPath("x").parent_path());
    std::filesystem::create_directories(UploadPath("x").parent_path());
    StartServer(GetParam(), control.type, NamedLine(control.type));
    std::string jobs = "[System]\r\nFileVersion=1\r\n[" + std::string(control.queue) + "]\r\n";
    for (const char* name : kTrickyNames) jobs += control.key(name) + "=c:\\x\\tape\\t.tap, 0,\r\n";
    WriteJobQueue(jobs);
    for (const char* name : kTrickyNames) {
      SCOPED_TRACE(name);
      // A type's own request text in a name is that type's request: a
      // Lynx control's "!R" starts its dialogue again.
      bool own = false;
      for (int16_t type = 0; type < kMachineTypeCount; ++type) {
        if (MachineTypeRowOf(type).name != std::string_view(control.type)) continue;
        for (int mode = 1; mode <= kTransferModeCount; ++mode) {
          const std::string text = server_->GetMachineTypeText(type, mode);
          own = own || (!text.empty() && std::string(name).find(text) != std::string::npos);
        }
      }
      if (own) continue;
      if (control.upload && Storable(name)) {
        RunDialogue(control.upload(name));
        const std::filesystem::path stored = UploadPath(control.stored(name));
        EXPECT_TRUE(std::filesystem::exists(stored) && testing::ReadFileBytes(stored) == control.uploaded) << LogBytes();
      }
      RunDialogue(control.download(name, Paced()));
      EXPECT_TRUE(Logged("Sent Program " + control.key(name))) << LogBytes();
    }
    EXPECT_EQ(LogBytes().find("Input Discarded"), std::string::npos) << LogBytes();
  }
}

// What starts another type's dialogue before a Burny control's request:
// its text ends with that type's request, or with line noise taken for one.
struct StrayBefore {
  std::string what;
  std::string text;
  // The pause before the request.
  int pauseMs = 1000;
};

std::vector<StrayBefore> StraysBefore(const DncServer& server) {
  std::vector<StrayBefore> strays = {
      {"line ends", "\r\n\r\n"},
      {"three line ends", "\r\n\r\n\r\n"},
      {"CR CR", "\r\r"},
      {"line ends and characters", "\r\n\r\nq7"},
      {"line ends and a name", "\r\n\r\nAB\r"},
      {"CR CR and characters", "\r\rZ#"},
      {"an unfinished upload request", "UPLOAD PROGRAM", 1000},
      {"an unfinished upload request, long before", "UPLOAD PROGRAM", 8000},
      {"an unfinished download request", "DOWNLOAD PROGRAM", 4000},
  };
  // Every other type's request text, followed by characters.
  for (int16_t type = 0; type < kMachineTypeCount; ++type) {
    if (type == kMachineBurny || type == kMachineManual) continue;
    for (int mode = 1; mode <= kTransferModeCount; ++mode) {
      const std::string text = server.GetMachineTypeText(type, mode);
      if (text.empty() || text == kUnavailable) continue;
      strays.push_back({std::string(MachineTypeRowOf(type).name) + " request " + std::to_string(mode), text + "x9"});
    }
  }
  // A flood of request fragments, line ends and noise.
  std::string flood;
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"\r\n", "\r", "ABS", "TH", "!", "\x01", "\x12\x12", ">", "~", "UPLOAD P", "DOWNL", "#q"};
  while (flood.size() < 3000) flood += pieces[random() % pieces.size()];
  strays.push_back({"a flood of fragments", flood});
  return strays;
}

TEST_P(NamedLineTest, AWholeRequestTakesTheLineFromAStraysDialogue) {
  StartServer(GetParam(), "Burny", NamedLine("Burny"));
  int k = 0;
  for (const StrayBefore& stray : StraysBefore(*server_)) {
    for (bool upload : {true, false}) {
      SCOPED_TRACE(EscapeControlChars(stray.what) + (upload ? ", upload" : ", download"));
      const size_t logFrom = PortLog().size();
      RunScript({Send(stray.text), Wait(stray.pauseMs)});
      TakeReceived();
      const std::string name = "S" + std::to_string(++k);
      if (upload) {
        RunScript({Send("UPLOAD PROGRAM:" + name + "\r" + kNamedLineUpload + "EOF:\r\n"), Wait(200), Send(kDc4)});
        AwaitIdle();
        const std::filesystem::path stored = UploadPath(name);
        EXPECT_TRUE(std::filesystem::exists(stored) && testing::ReadFileBytes(stored) == kNamedLineUpload) << LogBytes();
      } else {
        // The tape answers the request; a stray Messer that took it as
        // its name echoed it first.
        DownloadAfterAnyEcho();
        AwaitIdle();
      }
      // The transfer is logged once, and so is each run of characters that
      // went.
      const std::vector<std::string> log = LogFrom(logFrom);
      const std::string done = upload ? "Received Program " + name : "Sent Program 1234";
      EXPECT_EQ(std::count(log.begin(), log.end(), done), 1) << LogBytes();
      EXPECT_LE(DiscardedCharacters(logFrom), stray.text.size()) << LogBytes();
      if (HasFatalFailure()) return;
    }
  }
}

// Line noise between a control's transfers, for many rounds, then a pause,
// then an upload or a download. Nothing is lost.
TEST_P(NamedLineTest, RandomLineNoiseBetweenTransfersCostsNothing) {
  StartServer(GetParam(), "Burny", NamedLine("Burny"));
  const std::vector<std::string> pieces = BurnyLineNoise(*server_);
  const unsigned seed = 20261217;
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string noise;
    for (size_t n = 1 + random() % 6; n > 0; --n) noise += pieces[random() % pieces.size()];
    const size_t logFrom = PortLog().size();
    RunScript({Send(noise), Wait(200 + static_cast<int>(random() % 6000))});
    TakeReceived();
    if (round % 2 == 0) {
      const std::string name = "R" + std::to_string(round);
      RunScript({Send("UPLOAD PROGRAM:" + name + "\r" + kNamedLineUpload + "EOF:\r\n"), Wait(200), Send(kDc4)});
      AwaitIdle();
      const std::filesystem::path stored = UploadPath(name);
      EXPECT_TRUE(std::filesystem::exists(stored) && testing::ReadFileBytes(stored) == kNamedLineUpload)
          << EscapeControlChars(noise) << "\n"
          << LogBytes();
    } else {
      DownloadAfterAnyEcho();
      AwaitIdle();
    }
    EXPECT_LE(DiscardedCharacters(logFrom), noise.size());
    if (HasFailure()) {
      ADD_FAILURE() << "after noise " << EscapeControlChars(noise);
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Links, NamedLineTest, ::testing::Values(Link::kPaced, Link::kSingle),
                         [](const ::testing::TestParamInfo<Link>& info) { return LinkName(info.param); });

}  // namespace
}  // namespace korv::dnctest
