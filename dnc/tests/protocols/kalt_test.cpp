// The Kalt sectioned download: a batch load per job, one section per
// request, the position of the next section kept in the port's pointer
// file, and the refusals that end with ESC "3" ETX.
#include <gtest/gtest.h>

#include "dnc/protocols/kalt.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

const std::string kAbandon = "\x1b" "3" "\x03";
const std::string kEnd = "L\x03";

// Three sections; the comment line is passed over.
const std::string kProgram =
    "*made by the batch processor\r\nLEAD1\r\nLEAD2\r\n%\r\nN1\r\nN2\r\nNEXT POSITION\r\n"
    "N3\r\n%\r\nN4\r\nNEXT POSITION\r\nLEAD3\r\n%\r\nN5\r\n";

const std::string kBatchSettings =
    "[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\nCheckInterval=1\r\n"
    "ProcessInterval=60\r\n[Kalt]\r\nPointerDir=c:\\ptr\r\n";
const std::string kBatchOn = "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n";

TEST(KaltTest, FieldsAndPointerFiles) {
  EXPECT_EQ(StripKaltField("000C12345"), "C12345");
  EXPECT_EQ(StripKaltField("00000JOB1"), "JOB1");
  EXPECT_EQ(StripKaltField("000?C1234"), "C1234");
  EXPECT_EQ(StripKaltField("000000000"), "");
  DncHostState s;
  s.PointerDir = "c:\\ptr";
  EXPECT_EQ(KaltPointerPath(s, 3), "c:\\ptr\\port03.ptr");
  s.OperatingMode = kOpDualMulti;
  s.PortCount = {4, 4};
  EXPECT_EQ(KaltPointerPath(s, 6), "c:\\ptr\\port52.ptr");
}

class KaltDialogueTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {
 protected:
  std::filesystem::path PointerFile() const { return DriveC() / "ptr" / ("port" + ZeroPadded(port_, 2) + ".ptr"); }
  std::string Pointer() const {
    return std::filesystem::exists(PointerFile()) ? testing::ReadFileBytes(PointerFile()) : std::string("(none)");
  }
  static std::string Stored(const std::string& value) { return "C\r\n12345\r\nJOB1\r\n" + value + "\r\n"; }
  std::string Nn() const { return ZeroPadded(port_, 2); }
  // Plays the batch processor: answers the port's request.
  void Answer(const std::string& result, const std::string& program = kProgram) {
    ASSERT_TRUE(std::filesystem::exists(DriveC() / "batch" / "in" / ("PORT" + Nn() + ".req")));
    WriteTape("batch/out/PORT" + Nn() + ".tap", program);
    WriteTape("batch/out/PORT" + Nn() + ".rsp", "Result=" + result + "\r\n");
  }
  void Start(Link link) {
    WriteTape("ptr/keep", "");
    WriteTape("batch/in/keep", "");
    StartServer(link, "Kalt", kBatchSettings, kBatchOn);
  }
};

TEST_P(KaltDialogueTest, ThreeSectionsThenTheJobIsDone) {
  Start(GetParam());
  RunScript({Send(kKaltRequest), Silent(500)});
  EXPECT_EQ(Pointer(), Stored("1"));
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "batch" / "in" / ("PORT" + Nn() + ".req")),
            "Process=ZuzoRozer\r\nRequest=Load\r\nDrive=C:\r\nContract=12345\r\nJob=JOB1\r\n");
  Answer("OK");
  RunDialogue({Wait(1500), Expect(kAck), Send(kAck), Expect("LEAD1LEAD2" + kEtx), Send(kAck), Expect("N1\nN2\n" + kEnd),
               Send("x")});
  EXPECT_EQ(server_->port(port_).ProgramName, "C/12345/JOB1");
  // The next section starts with the line after "NEXT POSITION".
  const size_t second = kProgram.find("N3\r\n");
  EXPECT_EQ(Pointer(), Stored(" " + std::to_string(second)));
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kAck), Expect("N3" + kEtx), Send(kAck), Expect("N4\n" + kEnd),
               Send("x")});
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kAck), Expect("LEAD3" + kEtx), Send(kAck), Expect("N5\n" + kEnd),
               Send("x")});
  EXPECT_EQ(Pointer(), Stored("EOF"));
  EXPECT_TRUE(Logged("Sent Program C/12345/JOB1"));
  // The job is done; the request after that starts it anew.
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kNak), Expect(kAbandon), Send("x")});
  EXPECT_EQ(Pointer(), Stored(""));
  RunScript({Send(kKaltRequest), Silent(500)});
  EXPECT_EQ(Pointer(), Stored("1"));
}

INSTANTIATE_TEST_SUITE_P(Links, KaltDialogueTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using KaltFailureTest = KaltDialogueTest;

TEST_F(KaltFailureTest, FailedLoadAndRefusedSection) {
  Start(Link::kTwin);
  RunScript({Send(kKaltRequest), Silent(300)});
  Answer("NO SUCH JOB");
  RunDialogue({Wait(1500), Expect(kAck), Send(kAck), Expect(kAbandon), Send("x")});
  EXPECT_EQ(Pointer(), Stored(""));
  // A refusal keeps the stored position: the section is sent again.
  RunScript({Send(kKaltRequest), Silent(300)});
  Answer("OK");
  RunDialogue({Wait(1500), Expect(kAck), Send(kAck), Expect("LEAD1LEAD2" + kEtx), Send(kAck), Expect("N1\nN2\n" + kEnd),
               Send("x")});
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kNak), Expect(kAbandon), Send("x")});
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kAck), Expect("N3" + kEtx), Send(kNak), Expect(kAbandon), Send("x")});
  EXPECT_EQ(Pointer(), Stored(" " + std::to_string(kProgram.find("N3\r\n"))));
}

TEST_F(KaltFailureTest, BadRequestsAreNotAvailable) {
  Start(Link::kTwin);
  // A control character in a field: nothing is submitted or stored.
  RunDialogue({Send("\x1b" "1" "000C1\r345" "00000JOB1" "\x03"), Expect(kAck), Send(kAck), Expect(kAbandon), Send("x")});
  EXPECT_EQ(Pointer(), "(none)");
  EXPECT_EQ(batch_->pending(), 0);
  // A request followed by CR is never taken: after 30 s the time-out.
  RunDialogue({Send(kKaltRequest + "\r"), Silent(29800), Wait(400), Expect(kAck), Send(kAck), Expect(kAbandon), Send("x")});
  EXPECT_EQ(batch_->pending(), 0);
  // After the first time-out each further limit is 5 seconds.
  RunScript({Send(kKaltRequest + "\r"), Silent(29800), Wait(400), Expect(kAck), Silent(4700), Wait(400), Expect(kAbandon),
             Silent(4500)});
  ExpectIdleAndQuiet(1000);
}

TEST_F(KaltFailureTest, StoredPositionAfterARestart) {
  // What a previous run of the server left: the pointer and the program.
  WriteTape("ptr/port02.ptr", Stored(" " + std::to_string(kProgram.find("LEAD3"))));
  WriteTape("batch/out/PORT02.tap", kProgram);
  Start(Link::kTwin);
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kAck), Expect("LEAD3" + kEtx), Send(kAck), Expect("N5\n" + kEnd),
               Send("x")});
  EXPECT_EQ(Pointer(), Stored("EOF"));
  // Without its program the stored position cannot be served.
  WriteTape("ptr/port02.ptr", Stored(" 5"));
  std::filesystem::remove(DriveC() / "batch" / "out" / "PORT02.tap");
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kAck), Expect(kAbandon), Send("x")});
  EXPECT_EQ(Pointer(), Stored(" 5"));
}

TEST_F(KaltFailureTest, SectionWithoutPercentEndsLikeTheProgram) {
  Start(Link::kTwin);
  RunScript({Send(kKaltRequest), Silent(300)});
  Answer("OK", "%\r\nN1\r\nNEXT POSITION\r\nTAIL1\r\nTAIL2\r\n");
  RunDialogue({Wait(1500), Expect(kAck), Send(kAck), Expect(kEtx), Send(kAck), Expect("N1\n" + kEnd), Send("x")});
  RunDialogue({Send(kKaltRequest), Expect(kAck), Send(kAck), Expect("TAIL1TAIL2" + kEnd), Send("x")});
  EXPECT_EQ(Pointer(), Stored("EOF"));
}

}  // namespace
}  // namespace korv::dnctest
