// Vorn commands of the TNC 410 against a temporary Vorn settings file, and
// batch loads downloaded like programs of the job queue.
#include <gtest/gtest.h>

#include "dnc/protocols/tnc.h"
#include "dnc/protocols/vorn.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/tnc_blocks.h"
#include "platform/profile/profile.h"

namespace korv::dnctest {
namespace {

std::string Command(const std::string& name) { return ControlBlock(kSoh + "H" + name + "E"); }

TEST(VornQuantityTest, DatumAndCropmill) {
  EXPECT_EQ(SetVornQuantity(2, -15), "2.115");
  EXPECT_EQ(SetVornQuantity(1, 40), "1.040");
  struct Case {
    const char* quantity;
    long datum, cropmill;
  };
  for (const Case& c : {Case{"1.00", 1, 0}, Case{"3.1250", 3, -250}, Case{"2.115", 2, -15}, Case{"2.1", 2, 0},
                        Case{".040", 1, 0}, Case{"7", 1, 0}, Case{"", 1, 0}}) {
    EXPECT_EQ(GetVornDatum(c.quantity), c.datum) << c.quantity;
    EXPECT_EQ(GetVornCropmill(c.quantity), c.cropmill) << c.quantity;
  }
}

class VornTest : public ProtocolRig {
 protected:
  void SetUp() override {
    extraJobs_ = "[TNC]\r\n%5=c:\\x\\tape\\t.tap, 0,\r\n";
    WriteTape("vorn/keep", "");
    WriteTape("batch/in/keep", "");
    WriteTape("batch/out/keep", "");
  }
  void Start(const std::string& vorn) {
    StartServer(Link::kTwin, "TNC410",
                "[TNC410]\r\nPointerFile=" + vorn +
                    "\r\n[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\n"
                    "CheckInterval=1\r\nProcessInterval=60\r\n",
                "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n");
  }
  std::string VornValue(const char* key) const {
    return GetPrivateProfileString("Port02", key, "(none)", DriveC() / "vorn" / "vorn.ini");
  }
};

TEST_F(VornTest, CommandsSetAndReportThePortsValues) {
  Start("c:\\vorn\\vorn.ini");
  const std::pair<std::string, std::string> table[] = {
      {"", "Vorn Status: Drive=C Contract=TEST"},
      {"?C", "Vorn Status: Cropmill=0 Datum=CTR"},
      {"%40", "Vorn Status: Cropmill=40 Datum=CTR"},
      {"%-15", "Vorn Status: Cropmill=-15 Datum=CTR"},
      {"?F", "Vorn Status: Cropmill=-15 Datum=FAR"},
      {"?Q", "Vorn Status: Cropmill=-15 Datum=FAR"},
      {"%abc", "Vorn Status: Cropmill=0 Datum=FAR"},
      {"%", "Vorn Status: Cropmill=0 Datum=FAR"},
      {"#D", "Vorn Status: Drive=D Contract=TEST"},
      // Written whole, cut when read again.
      {"$ABCDEFGHIJ", "Vorn Status: Drive=D Contract=ABCDEFGHIJ"},
      {"$", "Vorn Status: Drive=D Contract=ABCDEFG"},
      {"#", "Vorn Status: Drive=D Contract=ABCDEFG"},
      // A control character changes nothing.
      {"$X\x10Y", "Vorn Status: Drive=D Contract=ABCDEFG"},
      {"?\x10", "Vorn Status: Cropmill=0 Datum=FAR"},
  };
  for (const auto& [name, status] : table) {
    RunDialogue({Send(Command(name)), Expect(HostBlock(status))});
  }
  EXPECT_EQ(VornValue("Drive"), "D");
  EXPECT_EQ(VornValue("Contract"), "ABCDEFGHIJ");
  EXPECT_EQ(VornValue("Quantity"), "3.00");
  // Another port's section is its own.
  EXPECT_EQ(GetPrivateProfileString("Port01", "Drive", "(none)", DriveC() / "vorn" / "vorn.ini"), "(none)");
}

TEST_F(VornTest, BatchLoadDownloadsTheProgram) {
  WriteTape("vorn/vorn.ini", "[Port02]\r\nDrive=D\r\nContract=7700\r\nQuantity=2.115\r\n");
  Start("c:\\vorn\\vorn.ini");
  RunScript({Send(Command("&JOB12")), Silent(500)});
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "batch" / "in" / "PORT02.req"),
            "Process=ZuzoRozer\r\nRequest=Load\r\nDrive=D:\r\nContract=7700\r\nJob=&JOB12\r\nQuantity=2.115\r\n");
  WriteTape("batch/out/PORT02.tap", "*made by the batch processor\r\nN10\r\n");
  WriteTape("batch/out/PORT02.rsp", "Result=OK\r\n");
  RunDialogue({Wait(1500), Expect(kAck), Expect(FrameTncText(kStx + "N10")), Send(kAck), Expect(kEtx), Send(kEot)});
  EXPECT_TRUE(Logged("Sent Program &JOB12"));
  RunScript({Send(Command("&J2")), Silent(500)});
  WriteTape("batch/out/PORT02.rsp", "Result=NO SUCH JOB\r\n");
  RunDialogue({Wait(1500), Expect(HostBlock("Vorn Error: NO SUCH JOB"))});
  // A control character submits nothing.
  RunDialogue({Send(Command("&J\x10")), Expect(HostBlock("Vorn Status: Drive=D Contract=7700"))});
  EXPECT_EQ(batch_->pending(), 0);
}

TEST_F(VornTest, WithoutAVornFileNamesArePrograms) {
  Start("");
  RunDialogue({Send(Command("%5")), Expect(kAck), Expect(FrameTncText(kStx + "N1")), Send(kAck),
               Expect(FrameTncText(kStx + "N2")), Send(kAck), Expect(kEtx), Send(kEot)});
}

}  // namespace
}  // namespace korv::dnctest
