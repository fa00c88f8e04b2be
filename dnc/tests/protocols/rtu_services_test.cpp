// The RTU/BTR requests: workspace listings, downloads and uploads on a
// temporary tree, boot programs, batch loads through the post box, and the
// refusals with their log lines and codes.
#include <gtest/gtest.h>

#include "dnc/protocols/rtu_btr.h"
#include "dnc/protocols/rtu_services.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/rtu_frames.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

std::string Packet(int code, const std::string& data = "") { return BuildRtuReply(code, data); }

// Two workspaces in the default section (one the job queue, written in
// lower case) and the listing folder.
const std::string kWorkspaces =
    "[WorkSpace]\r\nTempFilePath=c:\\ws\r\n"
    "[DefaultWorkSpace]\r\nDefault=c:\\ws\\a\\*.nc\r\nQ=jobqueue\r\n";

TEST(RtuStatusTextTest, TimeLeftFillsSixteenCharacters) {
  EXPECT_EQ(rtu::BatchStatusText(125), "Processing. 2:05");
  EXPECT_EQ(rtu::BatchStatusText(0), "Processing. 0:00");
  EXPECT_EQ(rtu::BatchStatusText(-3), "Processing. 0:00");
  EXPECT_EQ(rtu::BatchStatusText(3600 + 12 * 60 + 3), "Processing 12:03");
}

class RtuServicesTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {
 protected:
  void SetUp() override {
    extraJobs_ = "[RTU/BTR]\r\n42=c:\\x\\tape\\t.tap, 0,\r\nL=c:\\x\\tape\\t.tap, 0,\r\n";
    WriteTape("ws/a/A.NC", "G00\r\n");
    WriteTape("ws/a/B.NC", "G01 X1\r\nG02 X2\r\n");
    WriteTape("ws/a/notes.txt", "x\r\n");
  }
};

TEST_P(RtuServicesTest, ListGetAndPutWorkspaceFiles) {
  StartServer(GetParam(), "RTU/BTR", kWorkspaces);
  RunScript({Send(kRtuSignOn), Expect(kRtuAck),
             // The workspaces of the port's section.
             Send(Packet(0x46)), Expect(Packet(0x41, "Default\nQ\n")), Send(kRtuAck), Expect(Packet(0x42)), Send(kRtuAck), Silent(200),
             // An empty name is the workspace "Default": its *.nc files.
             Send(Packet(0x45)), Expect(Packet(0x41, "A.NC\nB.NC\n")), Send(kRtuAck), Expect(Packet(0x42)), Send(kRtuAck), Silent(200),
             // The job queue workspace lists the port's queue.
             Send(Packet(0x45, "Q")), Expect(Packet(0x41, "42\nL\n")), Send(kRtuAck), Expect(Packet(0x42)), Send(kRtuAck), Silent(200),
             Send(Packet(0x27, "Default\\B.NC")), Expect(Packet(0x22, "G01 X1\nG02 X2\n")), Send(kRtuAck),
             Expect(Packet(0x23)), Send(kRtuAck), Silent(200),
             // A download from the job queue workspace.
             Send(Packet(0x27, "Q\\42")), Expect(Packet(0x22, "N1\nN2\n")), Send(kRtuAck), Expect(Packet(0x23)), Send(kRtuAck),
             Silent(200), Send(Packet(0x34, "Default\\NEW.NCN")), Expect(kRtuAck), Send(Packet(0x31, "G01\nG02\nG03")), Expect(kRtuAck)});
  // Until the control ends it, the upload is not in place.
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "ws" / "a" / "NEW.NC"));
  RunScript({Send(Packet(0x31, "G04\n")), Expect(kRtuAck), Send(Packet(0x32)), Expect(kRtuAck)});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "ws" / "a" / "NEW.NC"), "G01\r\nG02\r\nG03\r\nG04\r\n");
  RunDialogue({Send(kRtuSignOff), Expect(kRtuAck)});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "ws" / ("WS_DIR.p" + ZeroPadded(port_, 2))),
            "42\r\nL\r\n");
  EXPECT_TRUE(Logged("Received File \\Default\\NEW.NC"));
  EXPECT_TRUE(Logged("Sent Program WS Directory c:\\ws\\a\\*.nc"));
  // Nothing but the workspace's files is left in its folder.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(DriveC() / "ws" / "a")) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 4);
}

// Without a folder of its own the listing is written to the system folder.
TEST_P(RtuServicesTest, ListingFileDefaultsToTheSystemFolder) {
  StartServer(GetParam(), "RTU/BTR", "[DefaultWorkSpace]\r\nDefault=c:\\ws\\a\\*.nc\r\n");
  RunScript({Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x46)), Expect(Packet(0x41, "Default\n")), Send(kRtuAck),
             Expect(Packet(0x42)), Send(kRtuAck), Silent(200)});
  RunDialogue({Send(kRtuSignOff), Expect(kRtuAck)});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "vendrake" / "system" / ("WS_DIR.p" + ZeroPadded(port_, 2))),
            "Default\r\n");
}

INSTANTIATE_TEST_SUITE_P(Links, RtuServicesTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using RtuServicesDialogueTest = RtuServicesTest;

TEST_F(RtuServicesDialogueTest, RefusalsWithTheirCodesAndLogLines) {
  // No "Default" workspace here; "A" is a folder, "Q" the job queue.
  StartServer(Link::kTwin, "RTU/BTR", "[DefaultWorkSpace]\r\nA=c:\\ws\\a\\*.*\r\nQ=JOBQUEUE\r\n");
  struct Case {
    int code;
    std::string data;
    int reply;
    std::string log;
  };
  const Case cases[] = {
      {0x45, "", 0x44, "WorkSpace Directory Default Not Found"},
      {0x45, "Zed", 0x44, "WorkSpace Directory Zed Not Found"},
      {0x27, "NoSlash", 0x21, "WS File \\NoSlash Not Found"},
      {0x27, "Zed\\A.NC", 0x21, "WorkSpace Zed Not Found"},
      {0x27, "A\\..\\a\\A.NC", 0x21, "WS File \\A\\..\\a\\A.NC Not Found"},
      {0x27, "A\\missing.nc", 0x21, "WS File \\A\\missing.nc Not Found"},
      {0x27, "Q\\99", 0x21, "Program Not in Queue.. RTU/BTR/99"},
      {0x34, "", 0x33, "WorkSpace Upload File \\ Bad File Name"},
      {0x34, "A\\../x.ncY", 0x33, "WorkSpace Upload File \\A\\../x.nc Bad File Name"},
      {0x34, "A\\c:x.ncY", 0x33, "WorkSpace Upload File \\A\\c:x.nc Bad File Name"},
      {0x34, "Zed\\x.ncY", 0x33, "WorkSpace Zed Not Found"},
      {0x34, "Q\\x.ncY", 0x33, "Jobqueue Upload not supported"},
      {0x34, "A\\A.NCN", 0x35, "WorkSpace File \\A\\A.NC Already Exists"},
      {0x10, "ABCDEFGHI", 0x14, ""},
      {0x10, "NOPE", 0x11, "BOOT/C:\\VENDRAKE\\SYSTEM\\BOOT\\NOPE.P02 Not Found"},
      {0x10, "..\\X", 0x11, "BOOT/C:\\VENDRAKE\\SYSTEM\\BOOT\\..\\X.P02 Not Found"},
      // Batch requests whose fields cannot be split or hold line breaks.
      {0x25, "C\n1234", 0x21, ""},
      {0x25, "C\n12\r34\nJOB", 0x21, ""},
  };
  ControlScript s{Send(kRtuSignOn), Expect(kRtuAck)};
  for (const Case& c : cases) {
    s.push_back(Send(Packet(c.code, c.data)));
    s.push_back(Expect(Packet(c.reply)));
  }
  s.push_back(Send(kRtuSignOff));
  s.push_back(Expect(kRtuAck));
  RunDialogue(s);
  for (const Case& c : cases) {
    if (!c.log.empty()) {
      EXPECT_TRUE(Logged(c.log)) << c.log;
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "ws" / "a" / "A.NC"), "G00\r\n");
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "ws" / "x.nc"));
  // The batch post box heard nothing of the refused requests.
  EXPECT_EQ(batch_->pending(), 0);
}

TEST_F(RtuServicesDialogueTest, RefusedUploadEndsAtItsAcknowledgement) {
  StartServer(Link::kTwin, "RTU/BTR", kWorkspaces);
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x34, "Default\\A.NCN")), Expect(Packet(0x35)), Send(kRtuAck)});
  // Any other flag overwrites.
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x34, "Default\\A.NCY")), Expect(kRtuAck),
               Send(Packet(0x31, "G99\n")), Expect(kRtuAck), Send(Packet(0x32)), Expect(kRtuAck), Send(kRtuSignOff),
               Expect(kRtuAck)});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "ws" / "a" / "A.NC"), "G99\r\n");
}

// An upload ended before it brought a program line stores nothing: the
// program of that name stays, a new name leaves no file, and the log says so.
TEST_F(RtuServicesDialogueTest, AnUploadWithoutAProgramLineStoresNothing) {
  StartServer(Link::kTwin, "RTU/BTR", kWorkspaces);
  struct Case {
    std::string name;
    ControlScript data;
    std::string logged;
  } cases[] = {
      {"A.NC", {}, "Nothing Stored, No Program Line Received.. \\Default\\A.NC, the Stored Program Stays"},
      {"A.NC", {Send(Packet(0x31)), Expect(kRtuAck)},
       "Nothing Stored, No Program Line Received.. \\Default\\A.NC, the Stored Program Stays"},
      {"N.NC", {}, "Nothing Stored, No Program Line Received.. \\Default\\N.NC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    ControlScript script{Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x34, "Default\\" + c.name + "Y")), Expect(kRtuAck)};
    script.insert(script.end(), c.data.begin(), c.data.end());
    script.insert(script.end(), {Send(Packet(0x32)), Expect(kRtuAck), Send(kRtuSignOff), Expect(kRtuAck)});
    RunDialogue(script);
    EXPECT_TRUE(Logged(c.logged));
    EXPECT_FALSE(Logged("Received File \\Default\\" + c.name));
  }
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "ws" / "a" / "A.NC"), "G00\r\n");
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "ws" / "a" / "N.NC"));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(DriveC() / "ws" / "a")) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 3);
}

TEST_F(RtuServicesDialogueTest, AbortedUploadLeavesNothing) {
  StartServer(Link::kTwin, "RTU/BTR", kWorkspaces);
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x34, "Default\\C.NCY")), Expect(kRtuAck),
               Send(Packet(0x31, "G01\n")), Expect(kRtuAck), Silent(9900), Wait(300),
               Expect(Packet(0x05, "Host Timeout"))});
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(DriveC() / "ws" / "a")) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 3);
}

TEST_F(RtuServicesDialogueTest, BootProgram) {
  WriteTape("vendrake/system/boot/abc.p02", "*comment\r\nB1\r\nB2\r\n");
  StartServer(Link::kTwin, "RTU/BTR");
  RunDialogue({Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x10, "ABC")), Expect(Packet(0x12, "B1\nB2\n")), Send(kRtuAck),
               Expect(Packet(0x13)), Send(kRtuAck), Silent(200), Send(kRtuSignOff), Expect(kRtuAck)});
  EXPECT_TRUE(Logged("Sent Program BOOT/C:\\VENDRAKE\\SYSTEM\\BOOT\\ABC.P02"));
}

TEST_F(RtuServicesDialogueTest, BatchLoadThroughThePostBox) {
  StartServer(Link::kTwin, "RTU/BTR", "[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\n"
              "CheckInterval=4\r\nProcessInterval=130\r\n",
              "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n");
  WriteTape("batch/in/keep", "");
  WriteTape("batch/out/keep", "");
  RunScript({Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x25, "C\n1234\nJOB7")), Wait(1000)});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "batch" / "in" / "PORT02.req"),
            "Process=ZuzoRozer\r\nRequest=Load\r\nDrive=C:\r\nContract=1234\r\nJob=JOB7\r\n");
  EXPECT_EQ(server_->port(port_).ProgramName, "C/1234/JOB7");
  // Each look at the post box tells the control how long it may still take.
  RunScript({Wait(3500), Expect(Packet(0x06, "Processing. 2:06")), Send(kRtuAck)});
  WriteTape("batch/out/PORT02.tap", "*made by the batch processor\r\nN10\r\nN20\r\n");
  WriteTape("batch/out/PORT02.rsp", "Result=OK   \r\n");
  RunScript({Wait(4500), Expect(Packet(0x06, "Downloading...  ")), Send(kRtuAck), Expect(Packet(0x22, "N10\nN20\n")),
             Send(kRtuAck), Expect(Packet(0x23)), Send(kRtuAck), Silent(200),
             // A failed load answers with the processor's text; a quantity is passed on.
             Send(Packet(0x25, "D\n77\nJ\n2.5")), Wait(1000)});
  EXPECT_NE(testing::ReadFileBytes(DriveC() / "batch" / "in" / "PORT02.req").find("Quantity=2.5\r\n"), std::string::npos);
  WriteTape("batch/out/PORT02.rsp", "Result=NO SUCH JOB\r\n");
  RunDialogue({Wait(3500), Expect(Packet(0x21, "NO SUCH JOB")), Send(kRtuSignOff), Expect(kRtuAck)});
}

TEST_F(RtuServicesDialogueTest, SilenceDuringABatchLoadWithdrawsTheRequest) {
  StartServer(Link::kTwin, "RTU/BTR", "[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\n"
              "CheckInterval=20\r\nProcessInterval=60\r\n",
              "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n");
  WriteTape("batch/in/keep", "");
  WriteTape("batch/out/keep", "");
  RunScript({Send(kRtuSignOn), Expect(kRtuAck), Send(Packet(0x25, "C\n1234\nJOB7")), Wait(500)});
  EXPECT_TRUE(std::filesystem::exists(DriveC() / "batch" / "in" / "PORT02.req"));
  RunDialogue({Silent(9200), Wait(400), Expect(Packet(0x05, "Host Timeout"))});
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "batch" / "in" / "PORT02.req"));
  EXPECT_EQ(batch_->pending(), 0);
}

}  // namespace
}  // namespace korv::dnctest
