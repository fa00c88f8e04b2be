// A machine's next request that comes while its port is let go after a
// transfer: between the turn that ends the transfer and the turn that frees
// the port, a busy server reads what the machine sent meanwhile. The request
// is served, on a serial line and on TCP.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "dnc/core/machine_types.h"

#include "dnc/tests/core/linked_machine.h"

namespace korv::dnctest {
namespace {

const std::string kTapeEnd(1, '\x04');
const std::string kTape = "N1\r\nN2\r\n";
const std::string kJobs = "[System]\r\nFileVersion=1\r\n[Burny]\r\n5=c:\\x\\tape\\5.tap, 0,\r\n";

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

using ReleaseTest = LinkedMachineTest;

TEST_P(ReleaseTest, ARequestThatComesWhileThePortIsLetGoAfterATransferIsServed) {
  WriteTape("x/tape/5.tap", kTape);
  StartServer(kJobs);
  const std::filesystem::path stored = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / "6.udl";
  struct Case {
    const char* name;
    std::string transfer;  // what the machine sends for the transfer that ends
    int16_t mode;
    std::string answered;  // what the machine gets for it
  } cases[] = {
      {"after a download", "DOWNLOAD PROGRAM 5\r", kModeTransmitting, kTape + kTapeEnd},
      {"after an upload", "UPLOAD PROGRAM 6\rL1\rEOF\r", kModeReceiving, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t from = Received().size();
    Send(c.transfer);
    // The turn that ends the transfer; the next request then comes before
    // the port's next turn, as a read between two turns gives it. The loop
    // runs one walk at a time: a walk that moves the port on has its next
    // one due at once.
    bool lettingGo = false;
    for (int ms = 0; ms < 10000 && !lettingGo; ++ms) {
      loop_.RunOnce(0);
      const int16_t before = Port().Phase;
      loop_.AdvanceClock(0);
      if (Port().Phase == before) loop_.AdvanceClock(1);
      lettingGo = Port().TransferMode == c.mode && Port().Phase == kPhaseRelease;
    }
    ASSERT_TRUE(lettingGo);
    server_->AppendPortInput(port_, "DOWNLOAD PROGRAM 5\r");
    EXPECT_TRUE(StepUntil([&] { return Received().substr(from) == c.answered + kTape + kTapeEnd; }))
        << EscapeControlChars(Received().substr(from)) << "\n" << LogBytes();
    ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }));
  }
  EXPECT_EQ(testing::ReadFileBytes(stored), "L1\r\n");
  EXPECT_EQ(CountOf(LogBytes(), "Sent Program 5"), 3u) << LogBytes();
}

// What a machine of each type sends while its port is let go after a
// transfer: a request of its own type is kept and recognised at once; the
// control's reply to the dialogue's last text, come late, goes with the
// release, also where the type's request is the same text (an ESAB 500
// signs on with ">" CR, its acknowledgement). The cases come from the
// machine-type table. No dialogue runs: what the release hands on is the
// core's.
class ReleasedInputTest : public DncFixture {
 protected:
  void RegisterDialogues(DncServer&) override {}

  // A server whose port 2 serves a machine of `type`, let go after a
  // download, with `late` sent while it is let go.
  void LetGoWith(int16_t type, const std::string& late) {
    const std::string line = "Settings=9600,N,8,1\r\nHandshaking=1\r\n";
    server_.reset();
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Twin\r\n[Comms]\r\nCommPort=1\r\n" + line +
                  "[TwinComm]\r\nCommPort=2\r\n" + line + "Port2=" + MachineTypeRowOf(type).name.data() + "\r\n");
    std::filesystem::remove(DriveC() / "vendrake" / "YARLOW.LOG");
    ASSERT_TRUE(Load());
    ASSERT_EQ(server_->port(2).MachineType, type);
    server_->Start();
    PortRecord& p = server_->port(2);
    p.TransferMode = kModeTransmitting;
    p.ProgramName = "42";
    server_->AddActivePort(2);
    p.Phase.Reset(kPhaseRelease);
    server_->AppendPortInput(2, late);
    ASSERT_EQ(p.InputAfterRelease, late);
    Step(20);
  }
  std::string PortLogLines() const {
    std::string lines;
    std::istringstream in(LogBytes());
    for (std::string line; std::getline(in, line);) {
      if (line.find("_Port:") != std::string::npos) lines += line + "\n";
    }
    return lines;
  }
};

TEST_F(ReleasedInputTest, ARequestOfTheMachinesTypeIsKeptAndALateReplyDropped) {
  std::vector<std::string> droppedRequests;
  for (int16_t type = 0; type < kMachineTypeCount; ++type) {
    const MachineTypeRow& row = MachineTypeRowOf(type);
    std::vector<std::string> replies;
    for (std::string_view reply : {row.positive, row.negative}) {
      if (!reply.empty()) replies.emplace_back(reply);
    }
    auto isReply = [&](const std::string& text) { return std::find(replies.begin(), replies.end(), text) != replies.end(); };
    // What comes before a request: nothing, or a late reply.
    std::vector<std::string> leads{""};
    leads.insert(leads.end(), replies.begin(), replies.end());
    bool requests = false;
    for (int16_t mode = 1; mode <= kTransferModeCount; ++mode) {
      std::string text(row.requests[static_cast<size_t>(mode - 1)]);
      text = text.substr(0, text.find('\\'));
      if (text.empty() || text == kUnavailable) continue;
      requests = true;
      if (isReply(text)) {
        droppedRequests.push_back(std::string(row.name) + " " + EscapeControlChars(text));
        continue;
      }
      for (const std::string& lead : leads) {
        SCOPED_TRACE(std::string(row.name) + " " + EscapeControlChars(lead + text));
        LetGoWith(type, lead + text + "42\r");
        const PortRecord& p = server_->port(2);
        EXPECT_EQ(p.MachineType, type);
        EXPECT_EQ(p.TransferMode, mode);
        EXPECT_EQ(p.Phase, kPhaseRecognised);
        EXPECT_EQ(p.InputText, "42\r");
      }
    }
    if (!requests) continue;
    // A reply alone goes, also where it spells a request of the type; the
    // port is free and quiet.
    for (const std::string& reply : replies) {
      SCOPED_TRACE(std::string(row.name) + " " + EscapeControlChars(reply));
      LetGoWith(type, reply);
      const PortRecord& p = server_->port(2);
      EXPECT_EQ(p.TransferMode, kModeInactive);
      EXPECT_EQ(p.Phase, kPhaseIdle);
      EXPECT_EQ(p.InputText, "");
      EXPECT_EQ(server_->state().ActiveCount, 0);
      EXPECT_EQ(PortLogLines(), "");
    }
  }
  EXPECT_EQ(droppedRequests, (std::vector<std::string>{"ESAB500 " + EscapeControlChars(">\r"),
                                                        "ESAB280 " + EscapeControlChars(">\r")}));
}

INSTANTIATE_TEST_SUITE_P(Links, ReleaseTest, ::testing::Values(Link::kSingle, Link::kTwin, Link::kTcp),
                         [](const ::testing::TestParamInfo<Link>& info) { return LinkName(info.param); });

}  // namespace
}  // namespace korv::dnctest
