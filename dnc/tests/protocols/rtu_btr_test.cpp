// The RTU/BTR packet link: STX, code, length, escaped data, XOR check, ETX
// both ways; every packet of the control is answered by one of the host.
#include <gtest/gtest.h>

#include "dnc/protocols/rtu_btr.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/rtu_frames.h"

namespace korv::dnctest {
namespace {

TEST(RtuPacketTest, Vectors) {
  EXPECT_EQ(BuildRtuReply(0x02, ""), kRtuAck);
  EXPECT_EQ(BuildRtuReply(0x04, "Unsupported Packet"), kStx + "0412Unsupported Packet5A" + kEtx);
  EXPECT_EQ(BuildRtuReply(0x03, "Checksum Error"), kStx + "030EChecksum Error23" + kEtx);
  EXPECT_EQ(BuildRtuReply(0x22, "A\\B\r\n"), kStx + "2209A\\5CB\\0D\n02" + kEtx);
  EXPECT_EQ(DecodeRtuData("12\\0D34", 7), "12\r34");
}

class RtuTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {
 protected:
  void SetUp() override { extraJobs_ = "[RTU/BTR]\r\n42=c:\\x\\tape\\t.tap, 0,\r\nL=c:\\x\\tape\\l.tap, 0,\r\n"; }
};

TEST_P(RtuTest, SignOnDownloadSignOff) {
  StartServer(GetParam(), "RTU/BTR");
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(BuildRtuReply(0x20, "42")), Expect(BuildRtuReply(0x22, "N1\nN2\n")),
               Send(kRtuAck), Expect(BuildRtuReply(0x23, "")), Send(kRtuAck), Silent(200), Send(kRtuSignOff), Expect(kRtuAck)});
  EXPECT_TRUE(Logged("Sent Program 42"));
  // On an idle port the sign-off packet is a request of its own.
  RunDialogue({Send(kRtuSignOff), Expect(kRtuAck)});
}

INSTANTIATE_TEST_SUITE_P(Links, RtuTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using RtuDialogueTest = RtuTest;

TEST_F(RtuDialogueTest, BadPacketsAndUnsupportedCodes) {
  StartServer(Link::kTwin, "RTU/BTR");
  const std::string unsupported = kStx + "0412Unsupported Packet5A" + kEtx;
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(unsupported), Expect(unsupported),
               Send(kStx + "0412Unsupported Packet5b" + kEtx), Expect(kStx + "030EChecksum Error23" + kEtx),
               Send(kStx + "20014205" + kEtx), Expect(BuildRtuReply(0x01, "Fatal Packet Data Length Error"))});
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(kRtuAck + "\r"), Expect(BuildRtuReply(0x01, "Fatal Packet Error"))});
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(kStx + "0" + kEtx), Expect(BuildRtuReply(0x01, "Fatal Packet Error"))});
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(kRtuAck + kRtuAck), Expect(BuildRtuReply(0x01, "Fatal Packet Error"))});
}

TEST_F(RtuDialogueTest, PackingHeadersAndRefusals) {
  const std::string l60(60, 'A');
  WriteTape("x/tape/l.tap", "*!ABCDEFGHIJKLMNOPQRS\r\n" + l60 + "\r\n" + l60 + "\r\n" + l60 + "\r\n" + l60 + "\r\n");
  StartServer(Link::kTwin, "RTU/BTR");
  const std::string three = BuildRtuReply(0x22, l60 + "\n" + l60 + "\n" + l60 + "\n");
  ControlScript s{Send(kRtuSignOn), Expect(kRtuAck), Send(BuildRtuReply(0x20, "L")), Expect(BuildRtuReply(0x26, "ABCDEFGHIJKLMNOP")),
                  Send(kRtuAck), Expect(three)};
  // Seven refusals resend the packet; the eighth aborts.
  for (int i = 0; i < 7; ++i) {
    s.push_back(Send(BuildRtuReply(0x03, "")));
    s.push_back(Expect(three));
  }
  s.push_back(Send(BuildRtuReply(0x03, "")));
  s.push_back(Expect(kRtuSignOff));
  // An acknowledgement now waits for a request.
  s.push_back(Send(kRtuAck));
  s.push_back(Silent(500));
  // A missing program, and its acknowledgement that changes nothing.
  s.push_back(Send(BuildRtuReply(0x20, "99")));
  s.push_back(Expect(BuildRtuReply(0x21, "")));
  s.push_back(Send(kRtuAck));
  s.push_back(Silent(500));
  s.push_back(Send(kRtuSignOff));
  s.push_back(Expect(kRtuAck));
  RunDialogue(s);
}

TEST_F(RtuDialogueTest, SilenceEndsWithHostTimeout) {
  StartServer(Link::kTwin, "RTU/BTR");
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Silent(9900), Wait(300), Expect(BuildRtuReply(0x05, "Host Timeout"))});
}

}  // namespace
}  // namespace korv::dnctest
