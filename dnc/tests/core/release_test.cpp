// A machine's next request that comes while its port is let go after a
// transfer: between the turn that ends the transfer and the turn that frees
// the port, a busy server reads what the machine sent meanwhile. The request
// is served, on a serial line and on TCP.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Links, ReleaseTest, ::testing::Values(Link::kSingle, Link::kTwin, Link::kTcp),
                         [](const ::testing::TestParamInfo<Link>& info) { return LinkName(info.param); });

}  // namespace
}  // namespace korv::dnctest
