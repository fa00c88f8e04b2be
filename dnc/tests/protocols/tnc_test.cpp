// The TNC246 and TNC410 controls: an SOH request block, STX line blocks
// closed by ETB, a block check character and DC1, answered ACK or NAK.
#include <gtest/gtest.h>

#include "dnc/protocols/tnc.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/tnc_blocks.h"

namespace korv::dnctest {
namespace {

TEST(TncBlockTest, FramesWithPadWhenTheCheckIsLow) {
  EXPECT_EQ(FrameTncText(kStx + "G01 X10"), kStx + "G01 X10" + kEtb + "*" + kDc1);
  EXPECT_EQ(FrameTncText(kStx), kStx + " " + kEtb + "5" + kDc1);
}

class TncTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {
 protected:
  void SetUp() override { extraJobs_ = "[TNC]\r\n42=c:\\x\\tape\\t.tap, 0,\r\n"; }
};

TEST_P(TncTest, DownloadAndUpload) {
  StartServer(GetParam(), "TNC246");
  RunDialogue({Send(ControlBlock(kSoh + "H42E")), Expect(kAck), Expect(FrameTncText(kStx + "N1")), Send(kAck),
               Expect(FrameTncText(kStx + "N2")), Send(kAck), Expect(kEtx), Send(kEot)});
  EXPECT_TRUE(Logged("Sent Program 42"));
  // A DC1 before a block is dropped on TNC246.
  RunDialogue({Send(ControlBlock(kSoh + "D7A")), Expect(kAck), Send(kDc1 + ControlBlock(kStx + "G01")), Expect(kAck),
               Send(ControlBlock(kStx + "G02 ")), Expect(kAck), Send(kEtx + kEot)});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("7")), "G01\r\nG02 \r\n");
}

INSTANTIATE_TEST_SUITE_P(Links, TncTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp, Link::kMux));

TEST_F(TncTest, MultiplexerLineWithTheDefaultControlCharacter) {
  StartServer(Link::kMux, "TNC410");
  RunDialogue({Send(ControlBlock(kSoh + "H42E")), Expect(kAck), Expect(FrameTncText(kStx + "N1")), Send(kAck),
               Expect(FrameTncText(kStx + "N2")), Send(kAck), Expect(kEtx), Send(kEot)});
  // On the line each output is selected with SOH and the port's two
  // digits, and every character below 32 travels escaped.
  EXPECT_EQ(muxReceived_.substr(0, 5), "\x01" "04\x1B" "F");
  EXPECT_EQ(muxReceived_.substr(5, 5), "\x01" "04\x1B" "B");
  EXPECT_EQ(muxReceived_.find('\x06'), std::string::npos);
}

using TncDialogueTest = TncTest;

TEST_F(TncDialogueTest, ThreeNaksEndTheDownload) {
  StartServer(Link::kTwin, "TNC410");
  const std::string line = FrameTncText(kStx + "N1");
  RunDialogue({Send(ControlBlock(kSoh + "H42E")), Expect(kAck), Expect(line), Send(kNak), Expect(line), Send(kNak),
               Expect(line), Send(kNak), Expect(HostBlock("Error: Vorn Communication Failure")), Send(kEot)});
  EXPECT_TRUE(Logged("Communications Failure"));
}

TEST_F(TncDialogueTest, RefusedRequests246) {
  StartServer(Link::kTwin, "TNC246");
  // A pad blank after the direction letter is allowed.
  RunDialogue({Send(ControlBlock(kSoh + "H99E ")), Expect(kAck + HostBlock("PROGRAM NOT FOUND"))});
  RunDialogue({Send(ControlBlock(kSoh + "X42E")), Expect(HostBlock("Error: Vorn Unsupported File Type"))});
  RunDialogue({Send(ControlBlock(kSoh + "HE")), Expect(kAck + HostBlock("UNSUPPORTED TRANSFER REQUEST"))});
  RunDialogue({Send(ControlBlock(kSoh + "H42Q")), Expect(kAck + HostBlock("UNSUPPORTED TRANSFER REQUEST"))});
  // A second program inside an upload keeps the first.
  RunDialogue({Send(ControlBlock(kSoh + "H8A")), Expect(kAck), Send(ControlBlock(kStx + "G01")), Expect(kAck),
               Send(ControlBlock(kSoh + "H9A")), Expect(kAck + HostBlock("ONLY FIRST PROGRAM SAVED"))});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("8")), "G01\r\n");
  // Sign-off ends at once.
  RunDialogue({Send(kEot)});
}

TEST_F(TncDialogueTest, RefusedRequests410) {
  StartServer(Link::kTwin, "TNC410");
  RunDialogue({Send(ControlBlock(kSoh + "H99E")), Expect(HostBlock("Request Abandoned"))});
  RunDialogue({Send(ControlBlock(kSoh + "HE")), Expect(HostBlock("Request Abandoned"))});
  RunDialogue({Send(ControlBlock(kSoh + "H42Q")), Expect(HostBlock("Error: Vorn Unsupported Transfer Request"))});
  // TNC410 counts a leading DC1 into the check: the block is never taken
  // and the upload is abandoned by the time-out.
  RunDialogue({Send(ControlBlock(kSoh + "H7A")), Expect(kAck), Send(kDc1 + ControlBlock(kStx + "G01")), Silent(29000),
               Wait(1500), Expect(HostBlock("Request Abandoned"))});
  EXPECT_FALSE(std::filesystem::exists(UploadPath("7")));
  // A request with a wrong check is not answered until the time-out.
  RunDialogue({Send(kSoh + "H42E" + kEtb + "!"), Silent(29000), Wait(1500), Expect(HostBlock("Vorn Host Timeout"))});
}

}  // namespace
}  // namespace korv::dnctest
