// The Farley control: coded messages with a check character each. The
// check characters in the scripts were worked out by hand from the
// control's rule (negated code sum in seven bits, +64 when 32 or less, -1).
#include <gtest/gtest.h>

#include "dnc/protocols/farley.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"

namespace korv::dnctest {
namespace {

const std::string kFarleyNak = "ABNKc\r";

TEST(FarleyCheckCharTest, Vectors) {
  struct Case {
    const char* text;
    char check;
  } cases[] = {
      {"ABAK", 'p'}, {"ABNK", 'c'}, {"AAAK", 'q'}, {"AANK", 'd'}, {"AAAK01", 'P'}, {"AAAK03", 'N'},
      {"@@", '?'},  // negated sum 0: 0 + 64 - 1
      {"_", ' '},   // negated sum 33: 33 - 1
      {"", '?'},
  };
  for (const Case& c : cases) EXPECT_EQ(FarleyCheckChar(c.text), c.check) << c.text;
}

class FarleyTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {};

TEST_P(FarleyTest, DownloadLineByLine) {
  StartServer(GetParam(), "Farley");
  RunDialogue({Send("ABSE1234Z\r"), Expect(kFarleyServerAck), Expect("AADAN1y\r"), Send(kFarleyAck), Expect("AADAN2x\r"),
               Send(kFarleyAck), Expect("AAEFr\r"), Send(kFarleyAck)});
  EXPECT_NE(JobQueue().find("[Farley]\r\n1234=c:\\x\\tape\\t.tap, 1,"), std::string::npos);
}

TEST_P(FarleyTest, UploadLineByLine) {
  StartServer(GetParam(), "Farley");
  RunDialogue({Send("ABST77g\r"), Expect(kFarleyServerAck), Send("ABDAL1z\r"), Expect(kFarleyServerAck), Send("ABDAL2X\r"),
               Expect("AANKd\r"), Send("ABDAL2y\r"), Expect(kFarleyServerAck), Send("ABEFM\r"), Expect(kFarleyServerAck)});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("77")), "L1\r\nL2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Links, FarleyTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using FarleyDialogueTest = ProtocolRig;

TEST_F(FarleyDialogueTest, RefusalsAndTheCommunicationTest) {
  StartServer(Link::kSingle, "Farley");
  const std::string jobs = JobQueue();
  // Missing program.
  RunDialogue({Send("ABSE9999\r"), Expect("AAAK01P\r")});
  EXPECT_TRUE(Logged("Program Not in Queue.. Farley/999"));
  // A request whose check is wrong, or that has none, goes unanswered.
  RunDialogue({Send("ABSE1234X\r")});
  RunDialogue({Send("ABSE\r")});
  EXPECT_EQ(JobQueue(), jobs);
  // Upload names that would leave the upload folder are abandoned.
  for (const char* request : {"ABST..\\x%\r", "ABSTC:x`\r", "ABST/x.\r", "ABSTa\\b6\r"}) {
    SCOPED_TRACE(request);
    RunDialogue({Send(request)});
    EXPECT_EQ(PortLog().back(), "Abandon on Farley");
  }
  EXPECT_TRUE(std::filesystem::is_empty(UploadPath("x").parent_path()));
  RunDialogue({Send("ABTSU\r"), Expect("AATSV\r")});
  EXPECT_EQ(PortLog().back(), "Communication Test");
}

TEST_F(FarleyDialogueTest, ShortLinesAreRejectedAndAnEmptyUploadStoresNothing) {
  StartServer(Link::kSingle, "Farley");
  RunDialogue({Send("ABST77g\r"), Expect(kFarleyServerAck), Send("ABDA\r"), Expect("AANKd\r"), Send("ABEFM\r"),
               Expect(kFarleyServerAck)});
  EXPECT_FALSE(std::filesystem::exists(UploadPath("77")));
  EXPECT_EQ(PortLog().back(), "Nothing Stored, No Program Line Received.. 77");
}

TEST_F(FarleyDialogueTest, FiveRejectionsEndTheDownload) {
  StartServer(Link::kSingle, "Farley");
  ControlScript script{Send("ABSE1234Z\r"), Expect(kFarleyServerAck)};
  for (int i = 0; i < 5; ++i) {
    script.push_back(Expect("AADAN1y\r"));
    script.push_back(Send(kFarleyNak));
  }
  script.push_back(Expect("AAAK03N\r"));
  RunDialogue(script);
  // The tape counts as sent up to there.
  EXPECT_NE(JobQueue().find("[Farley]\r\n1234=c:\\x\\tape\\t.tap, 1,"), std::string::npos);
}

TEST_F(FarleyDialogueTest, TheEndOfTapeIsFinalWhateverTheReply) {
  StartServer(Link::kSingle, "Farley");
  RunDialogue({Send("ABSE1234Z\r"), Expect(kFarleyServerAck), Expect("AADAN1y\r"), Send(kFarleyAck), Expect("AADAN2x\r"),
               Send(kFarleyAck), Expect("AAEFr\r"), Send(kFarleyNak)});
}

TEST_F(FarleyDialogueTest, UploadsWithoutUploadFolderAreAbandoned) {
  StartServer(Link::kSingle, "Farley", "", "");
  RunDialogue({Send("ABST77g\r")});
  EXPECT_EQ(PortLog().back(), "Abandon on Farley");
}

TEST_F(FarleyDialogueTest, TimeOutsByTransfer) {
  StartServer(Link::kSingle, "Farley");
  // A download whose control stops answering ends; an upload is not kept.
  RunDialogue({Send("ABSE1234Z\r"), Expect(kFarleyServerAck), Expect("AADAN1y\r"), Silent(20100)});
  EXPECT_TRUE(Logged("Timeout while Transmitting.. 1234, during Phase  15"));
  RunDialogue({Send("ABST77g\r"), Expect(kFarleyServerAck), Send("ABDAL1z\r"), Expect(kFarleyServerAck), Silent(20100)});
  EXPECT_TRUE(Logged("Timeout while receiving.. 77, during Phase  16"));
  EXPECT_EQ(PortLog().back(), "Abandon on Farley");
  EXPECT_FALSE(std::filesystem::exists(UploadPath("77")));
}

}  // namespace
}  // namespace korv::dnctest
