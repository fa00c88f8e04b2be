// Every machine type's dialogues, on a serial line and on TCP, meet every
// fault a control can make at every point where they wait for it: the
// control holds its line past the time-out, its link goes, it answers NAK,
// acknowledges early or late, falls silent or sends garbage; and a download
// waits for an output filter slower than the time-out. Whatever the phase,
// the server never stops and never takes a phase change its table does not
// allow (a test program fails on one: platform/testing/program_faults.h);
// the port ends its transfer, is let go, and serves its machine's next
// request as ever.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "dnc/check/system_check.h"
#include "dnc/core/machine_types.h"
#include "dnc/protocols/esab.h"
#include "dnc/protocols/rtu_btr.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "dnc/tests/protocols/rtu_frames.h"
#include "dnc/tests/protocols/tnc_blocks.h"
#include "formshared/text_procedures.h"
#include "platform/clock/clock.h"
#include "platform/profile/profile.h"

namespace korv::dnctest {
namespace {

enum class Fault { kSilence, kHold, kDrop, kNak, kGarbage, kEarlyAck, kLateAck };
constexpr Fault kFaults[] = {Fault::kSilence, Fault::kHold,     Fault::kDrop,   Fault::kNak,
                             Fault::kGarbage, Fault::kEarlyAck, Fault::kLateAck};

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kSilence: return "silence";
    case Fault::kHold: return "line held";
    case Fault::kDrop: return "link gone";
    case Fault::kNak: return "NAK";
    case Fault::kGarbage: return "garbage";
    case Fault::kEarlyAck: return "early acknowledgement";
    case Fault::kLateAck: return "late acknowledgement";
  }
  return "";
}

// Bytes no dialogue expects, some of them the control characters dialogues
// frame their blocks with.
const std::string kGarbage = std::string("\x00\xff#~\x02Z\x17\x03!%", 10) + "\r\n?";

// The server takes this long of its time, at most, to end any transfer a
// fault left: the longest time-out (a manual receive's 300 s) and the
// closing steps after it.
constexpr int kSettleLimitMs = 400000;
// A control holds its line this long: past every dialogue's time-out.
constexpr int kHeldMs = 120000;
// An output filter slower than every machine dialogue's time-out.
constexpr int kSlowFilterMs = 35000;

// A tape longer than what a held line takes in before its sender has to
// wait: the serial line's output buffer, or the network's buffers of a TCP
// connection (some megabytes).
std::string LongLine(int number) { return "N" + std::to_string(number) + " G01 X" + std::string(4000, '1') + "\r\n"; }
std::string LongTape() {
  std::string tape;
  for (int i = 0; i < 2000; ++i) tape += LongLine(i);
  return tape;
}

// The system check's window, as the program has it, for an automatic check.
class CheckHost : public SystemCheckHost {
 public:
  bool CheckEnabled() override { return enabled; }
  void SetCheckEnabled(bool on) override { enabled = on; }
  void AppendResult(const std::string&) override {}
  void CheckFinished() override {}
  bool enabled = true;
};

struct Dialogue {
  const char* what;
  ControlScript script;
  // The dialogue downloads a tape of the job queue, which the port's output
  // filter makes when it has one.
  bool servesTape = false;
  // A long download, which only a line held from its last step on stops:
  // it meets that fault alone (the others meet the short one).
  bool heldOnly = false;
};

struct Case {
  int16_t type;
  Link link;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(MachineTypeRowOf(info.param.type).name) + "_" + LinkName(info.param.link);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

class DialogueFaultTest : public ProtocolRig, public ::testing::WithParamInterface<Case> {
 protected:
  std::string TypeName() const { return std::string(MachineTypeRowOf(GetParam().type).name); }

  void Start() {
    WriteTape("x/tape/big.tap", LongTape());
    if (GetParam().type == kMachineManual) tcpPort_ = 1;
    // On a single line the type comes first in the recognition order, as
    // an installation whose machine shares its requests with another type
    // (TNC410 with TNC246, the ESAB members with each other) names it.
    StartServer(GetParam().link, TypeName(),
                "[Single]\r\nPriority1=" + TypeName() +
                    "\r\n[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\nCheckInterval=1\r\n"
                "ProcessInterval=60\r\n[Kalt]\r\nPointerDir=c:\\ptr\r\n"
                "[WorkSpace]\r\nTempFilePath=c:\\ws\r\n[DefaultWorkSpace]\r\nDefault=c:\\ws\\a\\*.nc\r\n",
                "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n");
    // Every queue the dialogues ask.
    const std::string t = "=c:\\x\\tape\\t.tap, 0,\r\n";
    const std::string big = "=c:\\x\\tape\\big.tap, 0,\r\n";
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n1234" + t + "00001234" + t + "BIG" + big + "[Lynx]\r\n00000042" +
                  t + "[Farley]\r\n1234" + t + "[Messer]\r\nAC" + t + "BIG" + big + "[Terminal]\r\n1234" + t +
                  "[Other]\r\n55" + t + "[ESAB]\r\n42" + t + "7" + t + "[TNC]\r\n42" + t + "[RTU/BTR]\r\n42" + t);
    server_->RegisterDialogue(kMachineLoopback, &ServeTestPort);
    check_ = std::make_unique<SystemCheck>(*server_, checkHost_);
  }

  // What one transfer leaves behind that would change the next one's
  // dialogue: uploads, the Kalt position and the batch post box's files.
  void ClearTransfers() {
    for (const char* folder : {"vendrake/user/prod/UPL/tape", "ptr", "batch/in", "batch/out", "ws/a"}) {
      std::filesystem::remove_all(DriveC() / folder);
      std::filesystem::create_directories(DriveC() / folder);
    }
  }

  // The batch processor answers the port's request with a program.
  void AnswerBatch(const std::string& program) {
    const std::string nn = ZeroPadded(port_, 2);
    WriteTape("batch/out/PORT" + nn + ".tap", program);
    WriteTape("batch/out/PORT" + nn + ".rsp", "Result=OK\r\n");
  }

  std::vector<Dialogue> Dialogues();

  // The dialogue as the control means it, step by step: the points where
  // a fault comes, after each step, once for each state the port is in
  // there (every line of a directory page waits alike).
  std::vector<size_t> Cuts(const Dialogue& dialogue) {
    ClearTransfers();
    std::set<std::tuple<int, int, int, int, int>> seen;
    std::vector<size_t> cuts;
    for (size_t done = 0;; ++done) {
      const PortRecord& p = server_->port(port_);
      const int lastStep = done == 0 ? -1 : dialogue.script[done - 1].kind;
      if (seen.insert({p.Phase, p.TransferMode, p.NextPhase, p.FailPhase, lastStep}).second) cuts.push_back(done);
      if (done == dialogue.script.size()) break;
      RunScript({dialogue.script[done]});
    }
    EXPECT_TRUE(SettleIdle());
    return cuts;
  }

  // The positive and negative replies the control answers lines with; a
  // type that answers none gets ACK and NAK, which a control might send.
  std::string Reply(int which) const {
    const std::string reply = server_->state().ReplyTexts[static_cast<size_t>(GetParam().type)][static_cast<size_t>(which)];
    if (!reply.empty()) return reply;
    return which == 0 ? kAck : kNak;
  }

  bool Active() const { return server_->port(port_).TransferMode != kModeInactive; }

  // Steps a scheduler tick at a time until the port has been let go and
  // stays so for a second, and nothing is on its way through the host any
  // more; what the control receives meanwhile is taken.
  bool SettleIdle() {
    int quietMs = 0;
    for (int ms = 0; ms < kSettleLimitMs; ms += kBusyIntervalMs) {
      loop_.RunOnce(0);
      loop_.AdvanceClock(kBusyIntervalMs);
      TakeReceived();
      quietMs = Active() ? 0 : quietMs + kBusyIntervalMs;
      if (quietMs >= 1000) {
        if (QuietHost()) return true;
        quietMs = 0;
      }
    }
    return false;
  }
  // The clock standing, the loop finds nothing to do a few times in a row
  // (a busy host's network or pty may still hand over what a control
  // sent), and the port stays idle.
  bool QuietHost() {
    const std::int64_t realDeadline = RealSteadyMs() + kRealWaitMs;
    for (int idle = 0; idle < 5 && RealSteadyMs() < realDeadline;) {
      const bool ran = loop_.RunOnce(1) > 0;
      const bool received = !TakeReceived().empty();
      if (Active()) return false;
      idle = ran || received ? 0 : idle + 1;
    }
    return !Active();
  }

  // The dialogue's first `cut` steps, then `fault`; the port must end its
  // transfer and be let go.
  void RunFaulted(const Dialogue& dialogue, size_t cut, Fault fault) {
    ClearTransfers();
    RunScript(ControlScript(dialogue.script.begin(), dialogue.script.begin() + static_cast<std::ptrdiff_t>(cut)));
    if (::testing::Test::HasFatalFailure()) return;
    const int16_t waitingIn = server_->port(port_).Phase;
    switch (fault) {
      case Fault::kSilence: break;
      case Fault::kHold:
        // Past every time-out but a manual receive's; a dialogue that timed
        // out may still wait to send its last word.
        HoldLine(true);
        Advance(kHeldMs);
        HoldLine(false);
        // What waited on a connection (the network's buffers of a long
        // tape) goes with it: the control takes a new one.
        if (dialogue.heldOnly && GetParam().link == Link::kTcp) {
          EXPECT_TRUE(SettleIdle());
          DropLink();
          RestoreLink();
        }
        break;
      case Fault::kDrop: DropLink(); break;
      case Fault::kNak: RunScript({Send(Reply(1))}); break;
      case Fault::kGarbage: RunScript({Send(kGarbage)}); break;
      case Fault::kEarlyAck: RunScript({Send(Reply(0))}); break;
      case Fault::kLateAck: {
        // The answer comes once the server has given up waiting for it.
        for (int ms = 0; ms < kSettleLimitMs && Active() && server_->port(port_).Phase == waitingIn; ms += 10) Advance(10);
        RunScript({Send(Reply(0))});
        break;
      }
    }
    // A late answer may have started a dialogue of its own, which ends too.
    EXPECT_TRUE(SettleIdle()) << "the port is still in phase " << server_->port(port_).Phase;
    if (fault == Fault::kDrop) RestoreLink();
  }

  CheckHost checkHost_;
  std::unique_ptr<SystemCheck> check_;
};

std::vector<Dialogue> DialogueFaultTest::Dialogues() {
  const std::string tape = kRigTape;
  switch (GetParam().type) {
    case kMachineManual:
      return {
          {"send", {Act([this] { server_->StartManualSend("55", "Other"); }), Expect(tape)}, true},
          {"long send", {Act([this] { server_->StartManualSend("c:\\x\\tape\\big.tap", ""); }), Expect(LongLine(0))}, false, true},
          {"receive",
           {Act([this] { server_->StartManualReceive("c:\\x\\got.txt"); }), Send("A1\r"), Silent(100), Send("A2\r"),
            Silent(100), Act([this] { server_->FinishManualReceive(); })}},
          {"receive to SUB", {Act([this] { server_->StartManualReceive("c:\\x\\got.txt"); }), Send("A1\r"), Send("\x1A\r")}},
      };
    case kMachineBurny:
      return {
          {"download", {Send("DOWNLOAD PROGRAM:1234\r"), Expect(tape), Silent(200), Send(kDc4)}, true},
          {"long download", {Send("DOWNLOAD PROGRAM:BIG\r"), Expect(LongLine(0))}, false, true},
          {"upload", {Send("UPLOAD PROGRAM:UP1\r"), Send("N1 X1\r\n"), Silent(100), Send("EOF:\r\n"), Silent(200), Send(kDc4)}},
          {"missing program", {Send("DOWNLOAD PROGRAM:999\r"), Expect(kEot)}},
      };
    case kMachineBurny4:
      return {
          {"download", {Send(BurnyIVBanner("1234")), Wait(600), Expect(kDc1), Expect(tape + "\x13\x13")}, true},
          {"missing program", {Send(BurnyIVBanner("12")), Wait(600), Expect(kDc1 + kEot)}},
      };
    case kMachineTnc246:
    case kMachineTnc410:
      return {
          {"download",
           {Send(ControlBlock(kSoh + "H42E")), Expect(kAck), Expect(FrameTncText(kStx + "N1")), Send(kAck),
            Expect(FrameTncText(kStx + "N2")), Send(kAck), Expect(kEtx), Send(kEot)},
           true},
          {"upload",
           {Send(ControlBlock(kSoh + "D7A")), Expect(kAck), Send(ControlBlock(kStx + "G01")), Expect(kAck),
            Send(kEtx + kEot)}},
          {"missing program",
           {Send(ControlBlock(kSoh + "H99E ")),
            Expect(GetParam().type == kMachineTnc246 ? kAck + HostBlock("PROGRAM NOT FOUND")
                                                     : HostBlock("Request Abandoned"))}},
      };
    case kMachineEsab500:
      return {
          {"download",
           {Send("FH 42\r"), Expect("&LP " + kEsabId42 + "\r"), Send(">\r"), Expect("...Loading file: 42&FH " + kEsabId42 + "\r"),
            Send(">\r"), Expect(kEsabTapePacket), Send(">\r"), Expect("]\r"), Send(">\r"), Expect("UDL>\r")},
           true},
          {"upload",
           {Send("TH 7\r"), Expect("...Sending file: 7&TH         7\r"), Send("05G01!X3F\r"), Expect(">\r"),
            Send("05G01!X3E\r"), Expect("<\r"), Send("]\r"), Expect(">\r"), Send(">\r"), Expect("UDL>\r")}},
          {"sign-on", {Send(">\r"), Expect(">\r"), Send("~\r"), Expect("UDL>\r")}},
          {"sign-off", {Send("~\r"), Expect(">\r"), Send("~end\r"), Expect("END\r")}},
      };
    case kMachineEsab520:
      return {
          {"sign-on", {Send("~\r"), Expect(">\r"), Send(">\r"), Expect("UDL>\r"), Send(">\r"), Expect("UDL>\r"), Send("~\r")}},
          {"download",
           {Send("FH 42\r"), Expect("&LP " + kEsabId42 + "\r"), Send(">\r"), Expect("...Loading file: 42&FH " + kEsabId42 + "\r"),
            Send(">\r"), Expect(kEsabTapePacket), Send(">\r"), Expect("]\r"), Send(">\r"), Expect("UDL>\r")},
           true},
          {"delete", {Send("BR 42\r")}},
      };
    case kMachineEsab280: {
      ControlScript directory{Send("DH\r"), Expect("List of Files on Job Queue&DH\r"), Send(">\r"),
                              Expect("    1: 42           2: 7        \r"), Send(">\r")};
      for (int i = 0; i < 4; ++i) {
        directory.push_back(Expect("\r"));
        directory.push_back(Send(">\r"));
      }
      for (const ControlStep& step :
           {Expect("\r"), Send(">\r"), Expect("ENTER=Next Page, ID+ENTER=Download : \r"), Send("1\r"), Expect("]\r"),
            Send(">\r"), Expect("&LP " + kEsabId42 + "\r"), Send(">\r"), Expect("...Loading file: 42&FH " + kEsabId42 + "\r"),
            Send(">\r"), Expect(kEsabTapePacket), Send(">\r"), Expect("]\r"), Send(">\r"), Expect("UDL>\r")}) {
        directory.push_back(step);
      }
      return {
          {"directory", directory, true},
          {"upload",
           {Send("TH 7\r"), Expect("...Sending file: 7&TH         7\r"), Send("05G01!X3F\r"), Expect(">\r"), Send("]\r"),
            Expect(">\r"), Send(">\r"), Expect(">\r"), Send("~\r"), Expect(">\r"), Send("~end\r"), Expect("END\r")}},
      };
    }
    case kMachineEsab290:
      return {
          {"sign-on and download",
           {Send("~\r"), Expect("<\r"), Send(">\r"), Expect(">\r"), Send("~\r"), Expect("UDL>\r"), Send("&LP42\r"),
            Expect("&LP " + kEsabId42 + "\r"), Send(">\r"), Expect("...Loading file: 42&FH " + kEsabId42 + "\r"), Send(">\r"),
            Expect(kEsabTapePacket), Send(">\r"), Expect("]\r"), Send(">\r"), Expect("UDL>\r")},
           true},
      };
    case kMachineLynx:
      return {
          {"download",
           {Send("!S"), Expect(kLynxDownloadPrompt), Send("42\r"), Expect("Ready to Send *"), Send(">"), Expect("N1\n"),
            Send(">"), Expect("N2\n"), Silent(200), Send(">"), Expect(kSub)},
           true},
          {"upload",
           {Send("!R"), Expect(kLynxUploadPrompt), Send("7\r"), Expect("Ready to Receive *>"), Send("L1\nL2\n"), Expect(">"),
            Send(kSub)}},
          {"upload over another",
           {Act([this] { testing::WriteFileBytes(UploadPath("00000007"), "OLD\r\n"); }), Send("!R"), Expect(kLynxUploadPrompt),
            Send("7\r"), Expect("\r\n00000007 Exists - Overwrite 1=Yes 2=No " + kEtx), Send("1\r"),
            Expect("Ready to Receive *>"), Send("NEW\n"), Expect(">"), Send(kSub)}},
      };
    case kMachineFarley:
      return {
          {"download",
           {Send("ABSE1234Z\r"), Expect(kFarleyServerAck), Expect("AADAN1y\r"), Send(kFarleyAck), Expect("AADAN2x\r"),
            Send(kFarleyAck), Expect("AAEFr\r"), Send(kFarleyAck)},
           true},
          {"upload",
           {Send("ABST77g\r"), Expect(kFarleyServerAck), Send("ABDAL1z\r"), Expect(kFarleyServerAck), Send("ABDAL2X\r"),
            Expect("AANKd\r"), Send("ABDAL2y\r"), Expect(kFarleyServerAck), Send("ABEFM\r"), Expect(kFarleyServerAck)}},
          {"communication test", {Send("ABTSU\r"), Expect("AATSV\r")}},
      };
    case kMachineMesser:
      return {
          {"download",
           {Send("\r\n\r\n"), Expect(kMesserPrompt), Send("A"), Expect("A"), Send("C"), Expect("C"), Send("\r"),
            Expect("\r\n"), Expect(tape), Expect("000008,003" + kMesserLoaded), Send("000008,003\r"), Expect("!"),
            Silent(1900), Wait(200)},
           true},
          {"long download",
           {Send("\r\n\r\n"), Expect(kMesserPrompt), Send("BIG\r"), Expect("\r\n"), Expect(LongLine(0))},
           false,
           true},
      };
    case kMachineTerminal:
      return {
          {"sign-on and download",
           {Send(kTerminalSignOn + "\r"), Expect(kTerminalMenu), Send("1"), Expect(kTerminalPrompt), Send("1234\r"),
            Expect(kTerminalStart), Send(" "), Expect("N1\x03"), Send(kAck), Expect("N2\x03"), Send(kAck), Expect(kDc4)},
           true},
      };
    case kMachineLoopback:
      return {
          {"system check", {Act([this] { check_->Run(true); }), Expect("U"), Send("U")}},
      };
    case kMachineRtuBtr:
      return {
          {"download",
           {Send(kRtuSignOn), Expect(kRtuAck), Send(BuildRtuReply(0x20, "42")), Expect(BuildRtuReply(0x22, "N1\nN2\n")),
            Send(kRtuAck), Expect(BuildRtuReply(0x23, "")), Send(kRtuAck), Silent(200), Send(kRtuSignOff), Expect(kRtuAck)},
           true},
          {"workspace upload",
           {Send(kRtuSignOn), Expect(kRtuAck), Send(BuildRtuReply(0x34, "Default\\NEW.NCN")), Expect(kRtuAck),
            Send(BuildRtuReply(0x31, "G01\n")), Expect(kRtuAck), Send(BuildRtuReply(0x32, "")), Expect(kRtuAck),
            Send(kRtuSignOff), Expect(kRtuAck)}},
      };
    case kMachineKalt:
      return {
          {"batch load",
           {Send(kKaltRequest), Silent(500), Act([this] { AnswerBatch("LEAD1\r\n%\r\nN1\r\nNEXT POSITION\r\nN2\r\n"); }),
            Wait(1500), Expect(kAck), Send(kAck), Expect("LEAD1" + kEtx), Send(kAck), Expect("N1\nL" + kEtx), Send("x")}},
      };
    default: return {};
  }
}

TEST_P(DialogueFaultTest, EveryPointOfEveryDialogueMeetsEveryFault) {
  Start();
  const std::vector<Dialogue> dialogues = Dialogues();
  ASSERT_FALSE(dialogues.empty()) << "every machine type's dialogues meet the faults here";
  for (const Dialogue& dialogue : dialogues) {
    SCOPED_TRACE(dialogue.what);
    const std::vector<size_t> cuts = dialogue.heldOnly ? std::vector<size_t>{dialogue.script.size()} : Cuts(dialogue);
    ASSERT_FALSE(HasFailure()) << "the dialogue itself";
    for (size_t cut : cuts) {
      for (Fault fault : kFaults) {
        if (dialogue.heldOnly && fault != Fault::kHold) continue;
        // A serial line that carries DC1 and DC3 as data runs without
        // XON/XOFF: its control cannot hold it.
        if (fault == Fault::kHold && GetParam().link != Link::kTcp &&
            MachineTypeHas(GetParam().type, kRawLine)) {
          continue;
        }
        SCOPED_TRACE(std::string(FaultName(fault)) + " after " + std::to_string(cut) + " steps");
        RunFaulted(dialogue, cut, fault);
        if (HasFatalFailure()) return;
      }
    }
  }
  // The machine is served as ever.
  ClearTransfers();
  RunScript(dialogues.front().script);
  EXPECT_TRUE(SettleIdle());
}

// A download whose tape the port's output filter makes waits for it while
// it runs, however much longer than the dialogue's time-out; a filter that
// runs past its limit is stopped, and the program is not served.
TEST_P(DialogueFaultTest, ADownloadWaitsForAnOutputFilterSlowerThanItsTimeOut) {
  Start();
  const std::filesystem::path released = dir_.path() / "released";
  const std::filesystem::path filter = dir_.path() / "slow_filter.sh";
  testing::WriteFileBytes(filter, "#!/bin/sh\nwhile [ ! -e '" + released.string() +
                                      "' ]; do sleep 0.01; done\ncp \"${1#-I}\" \"${2#-O}\"\n");
  std::filesystem::permissions(filter, std::filesystem::perms::owner_all);
  WritePrivateProfileString("TapeFilters", "DownloadPort" + ZeroPadded(port_, 3), filter.string(),
                            dir_.windowsDir() / "jobqueue32.ini");
  bool served = false;
  for (const Dialogue& dialogue : Dialogues()) {
    if (!dialogue.servesTape) continue;
    served = true;
    for (bool pastItsLimit : {false, true}) {
      SCOPED_TRACE(std::string(dialogue.what) + (pastItsLimit ? ", a filter past its limit" : ", a slow filter"));
      ClearTransfers();
      std::filesystem::remove(released);
      const size_t logFrom = LogBytes().size();
      // The dialogue up to its request of the tape.
      size_t next = 0;
      bool waiting = false;
      while (next < dialogue.script.size() && !waiting) {
        RunScript({dialogue.script[next++]});
        Advance(200);
        waiting = server_->port(port_).Phase == kPhaseStartTransfer;
      }
      ASSERT_TRUE(waiting) << "the download waits for its filter";
      // Longer than every machine dialogue's time-out (a manual send's is
      // a minute, the filter's limit).
      Advance(kSlowFilterMs);
      const std::string log = LogBytes().substr(logFrom);
      EXPECT_EQ(log.find("Timeout"), std::string::npos) << log;
      EXPECT_EQ(server_->port(port_).Phase, kPhaseStartTransfer);
      if (!pastItsLimit) {
        // The filter ends in its own time: the server's clock goes on with
        // the host's meanwhile, as far as the filter's limit.
        testing::WriteFileBytes(released, "");
        for (int ms = kSlowFilterMs; ms < kFilterLimitMs && server_->port(port_).Phase == kPhaseStartTransfer; ++ms) {
          loop_.RunOnce(1);
          loop_.AdvanceClock(1);
        }
        ASSERT_NE(server_->port(port_).Phase, kPhaseStartTransfer) << "the filter has not ended";
        RunScript(ControlScript(dialogue.script.begin() + static_cast<std::ptrdiff_t>(next), dialogue.script.end()));
        EXPECT_TRUE(SettleIdle());
        EXPECT_NE(LogBytes().find("Sent Program", logFrom), std::string::npos) << LogBytes().substr(logFrom);
      } else {
        Advance(kFilterLimitMs - kSlowFilterMs + 1000);
        EXPECT_NE(LogBytes().find("(GetProgram) Error #75: Output filter did not finish and was stopped", logFrom),
                  std::string::npos)
            << LogBytes().substr(logFrom);
        EXPECT_TRUE(SettleIdle());
        EXPECT_EQ(LogBytes().find("Sent Program", logFrom), std::string::npos) << LogBytes().substr(logFrom);
      }
      if (HasFatalFailure()) return;
    }
  }
  if (!served) GTEST_SKIP() << "the type downloads no tape of the job queue";
}

// Every machine type on the one line of single mode, where the server
// recognises it among all types by its request, on a line of its own (the
// second line of twin mode) and on TCP. The operator's manual transfers run
// on port 1 alone, and a loop-back port needs a line whose type is fixed.
std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (int16_t type = 0; type < kMachineTypeCount; ++type) {
    if (type == kMachineDisabled) continue;
    if (type != kMachineLoopback) cases.push_back({type, Link::kSingle});
    if (type != kMachineManual) cases.push_back({type, Link::kTwin});
    cases.push_back({type, Link::kTcp});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, DialogueFaultTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace korv::dnctest
