// The ESAB UDL controls: requests "TH ", "FH ", "DH ", sign-on and
// sign-off, CR-ended texts acknowledged by ">" CR and refused by "<" CR,
// tape lines packed into hex-length, XOR-checked packets, and the queue
// directory paged on the control's screen.
#include <gtest/gtest.h>

#include "dnc/protocols/esab.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"

namespace korv::dnctest {
namespace {

const char* const kEsabJobs = "[ESAB]\r\n42=c:\\x\\tape\\t.tap, 0,\r\n";

TEST(EsabPacketTest, ChecksumsAndAnswers) {
  EXPECT_EQ(EsabPacketChecksum("abc"), "60");
  EXPECT_EQ(EsabPacketChecksum(""), "00");
  EXPECT_EQ(EsabPacketChecksum("abc!"), "41");
  EXPECT_EQ(EsabPacketChecksum("G01!X"), "3F");
  struct Case {
    const char* answer;
    int value;
  } cases[] = {{"  12", 12}, {"12abc", 12}, {"&HC", 12}, {"1 2", 12}, {"", 0},      {"X", 0},
               {"2.5", 2},   {"3.5", 4},    {"-4", -4},  {"40000", 0}, {"&H7FFF", 32767}, {"1e2", 100}};
  for (const Case& c : cases) EXPECT_EQ(EsabAnswerNumber(c.answer), c.value) << c.answer;
}

class EsabTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {
 protected:
  void SetUp() override { extraJobs_ = kEsabJobs; }
};

TEST_P(EsabTest, DownloadSignOnAndSignOff) {
  StartServer(GetParam(), "ESAB500");
  RunDialogue({Send("FH 42\r"), Expect("&LP " + kEsabId42 + "\r"), Send(">\r"),
               Expect("...Loading file: 42&FH " + kEsabId42 + "\r"), Send(">\r"), Expect(kEsabTapePacket), Send(">\r"),
               Expect("]\r"), Send(">\r"), Expect("UDL>\r")});
  EXPECT_TRUE(Logged("Sent Program 42"));
  RunDialogue({Send(">\r"), Expect(">\r"), Send("~\r"), Expect("UDL>\r")});
  RunDialogue({Send("~\r"), Expect(">\r"), Send("~end\r"), Expect("END\r")});
}

TEST_P(EsabTest, UploadTakesGoodPacketsAndRefusesBadOnes) {
  StartServer(GetParam(), "ESAB500");
  RunDialogue({Send("TH 7\r"), Expect("...Sending file: 7&TH         7\r"), Send("05G01!X3F\r"), Expect(">\r"),
               Send("05G01!X3f\r"), Expect("<\r"), Send("05G01!X3E\r"), Expect("<\r"), Send("06G01!X3F\r"),
               Expect("<\r"), Send("08G01!G02!03\r"), Expect(">\r"), Send("07G01!G0222\r"), Expect(">\r"),
               Send("0000\r"), Expect(">\r"), Send("]\r"), Expect(">\r"), Send(">\r"), Expect("UDL>\r")});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("7")), "G01\r\nX\r\nG01\r\nG02\r\nG01\r\nG02\r\n\r\n");
  EXPECT_TRUE(Logged("Received Program 7"));
}

// The control's acknowledgement that comes while the port is let go after
// a download (a busy server reads it between the turn that ends the
// transfer and the one that frees the port) is the same text as an ESAB
// 500's sign-on: it goes with the release, and the control hears nothing
// more.
TEST_P(EsabTest, AnAcknowledgementThatComesWhileThePortIsLetGoStartsNoSignOn) {
  StartServer(GetParam(), "ESAB500");
  RunScript({Send("FH 42\r"), Expect("&LP " + kEsabId42 + "\r"), Send(">\r"),
             Expect("...Loading file: 42&FH " + kEsabId42 + "\r"), Send(">\r"), Expect(kEsabTapePacket), Send(">\r"),
             Expect("]\r")});
  server_->AppendPortInput(port_, ">\r");
  // One walk at a time, as in the loop: a walk that moves the port on has
  // its next one due at once.
  bool lettingGo = false;
  for (int ms = 0; ms < 10000 && !lettingGo; ++ms) {
    loop_.RunOnce(0);
    const int16_t before = server_->port(port_).Phase;
    loop_.AdvanceClock(0);
    if (server_->port(port_).Phase == before) loop_.AdvanceClock(1);
    lettingGo = server_->port(port_).Phase == kPhaseRelease;
  }
  ASSERT_TRUE(lettingGo);
  server_->AppendPortInput(port_, ">\r");
  RunScript({Expect("UDL>\r"), Silent(12000)});
  ExpectIdleAndQuiet();
  EXPECT_EQ(PortLog(), std::vector<std::string>{"Sent Program 42"});
}

INSTANTIATE_TEST_SUITE_P(Links, EsabTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

class EsabDialogueTest : public ProtocolRig {
 protected:
  void SetUp() override { extraJobs_ = kEsabJobs; }
};

struct MemberCase {
  const char* type;
  ControlScript script;
};

const MemberCase kMemberCases[] = {
    {"ESAB280", {Send(">\r"), Expect(">\r"), Send("~\r"), Expect("UDL>\r")}},
    {"ESAB280", {Send("~\r"), Expect(">\r"), Send("~end\r"), Expect("END\r")}},
    {"ESAB520", {Send("~\r"), Expect(">\r"), Send(">\r"), Expect("UDL>\r"), Send(">\r"), Expect("UDL>\r"), Send("~\r")}},
    {"ESAB520", {Send("~end\r")}},
    {"ESAB290", {Send("~end\r")}},
    // A delete request is taken as far as its identifier, then nothing.
    {"ESAB520", {Send("BR 42\r")}},
    // ESAB290 answers its sign-on with "<", then goes on to a download.
    {"ESAB290",
     {Send("~\r"), Expect("<\r"), Send(">\r"), Expect(">\r"), Send("~\r"), Expect("UDL>\r"), Send("&LP42\r"),
      Expect("&LP " + kEsabId42 + "\r"), Send(">\r"), Expect("...Loading file: 42&FH " + kEsabId42 + "\r"), Send(">\r"),
      Expect(kEsabTapePacket), Send(">\r"), Expect("]\r"), Send(">\r"), Expect("UDL>\r")}},
};

class EsabMemberTest : public ProtocolRig, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override { extraJobs_ = kEsabJobs; }
};

TEST_P(EsabMemberTest, SignOnSignOffAndDelete) {
  const MemberCase& c = kMemberCases[GetParam()];
  SCOPED_TRACE(c.type);
  StartServer(Link::kTwin, c.type);
  RunDialogue(c.script);
}

INSTANTIATE_TEST_SUITE_P(Members, EsabMemberTest, ::testing::Range<size_t>(0, std::size(kMemberCases)));

TEST_F(EsabDialogueTest, IdentifiersArePaddedAndCut) {
  StartServer(Link::kTwin, "ESAB500", "[ESAB]\r\nNCEPadChar=48\r\nNCENoPacking=1\r\n");
  // Without packing a packet is one line; the pad character fills id9.
  RunDialogue({Send("FH 42\r"), Expect("&LP 000000042\r"), Send(">\r"), Expect("...Loading file: 42&FH 000000042\r"),
               Send(">\r"), Expect("02N1" + EsabPacketChecksum("N1") + "\r"), Send(">\r"),
               Expect("02N2" + EsabPacketChecksum("N2") + "\r"), Send(">\r"), Expect("]\r"), Send(">\r"),
               Expect("UDL>\r")});
  // An upload identifier keeps its last eight characters.
  RunDialogue({Send("TH ABCDEFGHIJ\r"), Expect("...Sending file: CDEFGHIJ&TH 0CDEFGHIJ\r"), Send("]\r"),
               Expect(">\r"), Send(">\r"), Expect("UDL>\r")});
  // It brought no line, so nothing is stored under that name.
  EXPECT_TRUE(Logged("Nothing Stored, No Program Line Received.. CDEFGHIJ"));
  // A missing program is named; a transmit identifier keeps its last nine in id9.
  RunDialogue({Send("FH ABCDEFGHIJ\r"), Expect("%% File ABCDEFGHIJ does not exist\r")});
}

TEST_F(EsabDialogueTest, PacketsSkipStarLinesAndNeverPassTheLengthField) {
  extraJobs_ += "P=c:\\x\\tape\\p.tap, 0,\r\nW=c:\\x\\tape\\w.tap, 0,\r\n";
  StartServer(Link::kTwin, "ESAB500");
  // 150-character lines: one fits a packet beside "G1", the next would
  // pass 255 characters and waits for the next packet.
  const std::string l(150, 'A');
  WriteTape("x/tape/p.tap", "G1\r\n*skip\r\n*!x\r\n" + l + "\r\n" + l + "\r\n");
  const std::string first = "G1!" + l + "!";
  const std::string second = l + "!";
  RunDialogue({Send("FH P\r"), Expect("&LP         P\r"), Send(">\r"), Expect("...Loading file: P&FH         P\r"),
               Send(">\r"), Expect("9A" + first + EsabPacketChecksum(first) + "\r"), Send(">\r"),
               Expect("97" + second + EsabPacketChecksum(second) + "\r"), Send(">\r"), Expect("]\r"), Send(">\r"),
               Expect("UDL>\r")});
  // A line no packet can carry ends the download.
  WriteTape("x/tape/w.tap", std::string(300, 'W') + "\r\n");
  RunDialogue({Send("FH W\r"), Expect("&LP         W\r"), Send(">\r"), Expect("...Loading file: W&FH         W\r"),
               Send(">\r"), Expect("%% Line Error\r")});
  EXPECT_TRUE(Logged("Line Error, Tape Line Too Long.. W"));
}

TEST_F(EsabDialogueTest, FiveRefusalsLeaveTheEndToTheTimeOut) {
  StartServer(Link::kTwin, "ESAB500");
  ControlScript script{Send("FH 42\r"), Expect("&LP " + kEsabId42 + "\r"), Send(">\r"),
                       Expect("...Loading file: 42&FH " + kEsabId42 + "\r"), Send(">\r")};
  for (int i = 0; i < 4; ++i) {
    script.push_back(Expect(kEsabTapePacket));
    script.push_back(Send("<\r"));
  }
  script.push_back(Expect(kEsabTapePacket));
  script.push_back(Send("<\r"));
  script.push_back(Silent(9500));
  script.push_back(Wait(1000));
  script.push_back(Expect("%% Line Error\r"));
  RunDialogue(script);
}

TEST_F(EsabDialogueTest, RefusedEndsAndTimeOuts) {
  StartServer(Link::kTwin, "ESAB500");
  // A refused load header closes the tape without a word.
  RunDialogue({Send("FH 42\r"), Expect("&LP " + kEsabId42 + "\r"), Send("<\r")});
  // A refused end of upload abandons it.
  RunDialogue({Send("TH 7\r"), Expect("...Sending file: 7&TH         7\r"), Send("05G01!X3F\r"), Expect(">\r"),
               Send("]\r"), Expect(">\r"), Send("<\r")});
  EXPECT_FALSE(std::filesystem::exists(UploadPath("7")));
  EXPECT_EQ(PortLog().back(), "Abandon on ESAB");
  // No answer to a sign-on.
  RunDialogue({Send(">\r"), Expect(">\r"), Silent(9900), Wait(300), Expect("%%Cannot establish UDL link\r")});
}

TEST_F(EsabDialogueTest, Esab280EndsAnUploadWithTildes) {
  StartServer(Link::kTwin, "ESAB280");
  RunDialogue({Send("TH 7\r"), Expect("...Sending file: 7&TH         7\r"), Send("05G01!X3F\r"), Expect(">\r"),
               Send("]\r"), Expect(">\r"), Send(">\r"), Expect(">\r"), Send("~\r"), Expect(">\r"), Send("~end\r"),
               Expect("END\r")});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("7")), "G01\r\nX\r\n");
  // Without "~end" the upload is abandoned.
  RunDialogue({Send("TH 8\r"), Expect("...Sending file: 8&TH         8\r"), Send("]\r"), Expect(">\r"), Send(">\r"),
               Expect(">\r"), Silent(9900), Wait(300)});
  EXPECT_FALSE(std::filesystem::exists(UploadPath("8")));
  EXPECT_EQ(PortLog().back(), "Abandon on ESAB");
}

// ---- Directory ----

std::string Entry(int number, const std::string& id) {
  std::string n = std::to_string(number);
  return std::string(5 - n.size(), ' ') + n + ": " + id + std::string(9 - id.size(), ' ');
}

class EsabDirectoryTest : public EsabDialogueTest {
 protected:
  void SetUp() override {
    extraJobs_ = "[ESAB]\r\n";
    for (int i = 1; i <= 40; ++i) extraJobs_ += std::to_string(10000 + i) + "=c:\\x\\tape\\t.tap, 0,\r\n";
    extraJobs_ += "[LIST]\r\nL1=c:\\x\\tape\\t.tap, 0,\r\n";
  }
  // The lines of entries first to last, three a line, `lead` before each.
  static std::vector<std::string> Lines(int first, int last, const std::string& lead) {
    std::vector<std::string> lines;
    for (int i = first; i <= last; i += 3) {
      std::string line = lead;
      for (int k = i; k < i + 3 && k <= last; ++k) line += Entry(k, std::to_string(10000 + k));
      lines.push_back(line + "\r");
    }
    return lines;
  }
  static void AddPage(ControlScript& s, const std::vector<std::string>& lines, int pageLength, const std::string& lead,
                      const std::string& pageEnd, const std::string& prompt) {
    for (int i = 0; i < pageLength; ++i) {
      s.push_back(Expect(i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)] : lead + "\r"));
      s.push_back(Send(">\r"));
    }
    s.push_back(Expect(pageEnd + "\r"));
    s.push_back(Send(">\r"));
    s.push_back(Expect(prompt + "\r"));
  }
};

TEST_F(EsabDirectoryTest, FortyEntriesOnTwoPagesThenExit) {
  StartServer(Link::kTwin, "ESAB500");
  const std::string prompt = "Enter ID of Program to Load (or X to eXit) ";
  ControlScript s{Send("DH \r"), Expect("List of Files on Job Queue&DH\r"), Send(">\r")};
  AddPage(s, Lines(1, 33, ""), 11, "", "", prompt);
  s.push_back(Send("\r"));
  AddPage(s, Lines(34, 40, ""), 11, "", "", prompt);
  // Every entry shown: any answer that is no choice closes the link.
  s.push_back(Send("x\r"));
  s.push_back(Expect("]\r"));
  s.push_back(Send(">\r"));
  s.push_back(Expect("UDL>\r"));
  RunDialogue(s);
  EXPECT_EQ(Entry(7, "12345"), "    7: 12345    ");
  EXPECT_EQ(server_->state().ListingUsers, 0);
}

class EsabAnswerTest : public EsabDirectoryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EsabAnswerTest, ChoosesEntryTwelve) {
  StartServer(Link::kTwin, "ESAB520");
  const std::string pageEnd = "ID <RETURN> to load, or <RETURN> for next page,";
  const std::string prompt = "or X <RETURN> to exit directory mode.";
  ControlScript s{Send("DH \r"), Expect("List of Files on ESAB Job Queue&DH\r"), Send(">\r")};
  AddPage(s, Lines(1, 33, " "), 11, " ", pageEnd, prompt);
  for (const ControlStep& step :
       {Send(std::string(GetParam()) + "\r"), Expect("]\r"), Send(">\r"), Expect("&LP     10012\r"), Send(">\r"),
        Expect("...Loading file: 10012&FH     10012\r"), Send(">\r"), Expect(kEsabTapePacket), Send(">\r"),
        Expect("]\r"), Send(">\r"), Expect("UDL>\r")}) {
    s.push_back(step);
  }
  RunDialogue(s);
  EXPECT_EQ(server_->state().ListingUsers, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, EsabAnswerTest, ::testing::Values("  12", "12abc", "&HC"));

TEST_F(EsabDirectoryTest, Esab280PagesOfFiveAndItsExits) {
  StartServer(Link::kTwin, "ESAB280", "[ESAB]\r\nNCEScreenLines=30\r\n");
  const std::string prompt = "ENTER=Next Page, ID+ENTER=Download : ";
  ControlScript s{Send("DH\r"), Expect("List of Files on Job Queue&DH\r"), Send(">\r")};
  AddPage(s, Lines(1, 15, ""), 5, "", "", prompt);
  // "X" is no exit here: the next page.
  s.push_back(Send("X\r"));
  AddPage(s, Lines(16, 30, ""), 5, "", "", prompt);
  s.push_back(Send("0\r"));
  s.push_back(Expect("]\r"));
  s.push_back(Send(">\r"));
  s.push_back(Expect("UDL>\r"));
  RunDialogue(s);
  // "~" leaves the listing, and "~end" ends the link.
  ControlScript t{Send("DH\r"), Expect("List of Files on Job Queue&DH\r"), Send(">\r")};
  AddPage(t, Lines(1, 15, ""), 5, "", "", prompt);
  t.push_back(Send("~\r"));
  t.push_back(Expect("]\r"));
  t.push_back(Send("~end\r"));
  t.push_back(Expect("END\r"));
  RunDialogue(t);
  EXPECT_EQ(server_->state().ListingUsers, 0);
}

// A control that asked for the listing and then sends a byte a second that
// no step of the dialogue takes does not keep the shared listing: its
// 10-s time-out runs from the last input the dialogue took.
TEST_F(EsabDirectoryTest, ADripOfBytesTheDialogueDoesNotTakeLetsTheListingGo) {
  StartServer(Link::kTwin, "ESAB500");
  ControlScript s{Send("DH \r"), Expect("List of Files on Job Queue&DH\r")};
  for (int i = 0; i < 9; ++i) {
    s.push_back(Send("."));
    s.push_back(Wait(1000));
  }
  RunScript(s);
  EXPECT_EQ(server_->state().ListingUsers, 1);
  EXPECT_FALSE(Logged("Timeout while Displaying Directory, during Phase  27"));
  RunScript({Send("."), Wait(1000), Send("."), Wait(1000)});
  EXPECT_TRUE(Logged("Timeout while Displaying Directory, during Phase  27"));
  EXPECT_EQ(server_->state().ListingUsers, 0);
  EXPECT_EQ(server_->state().ActiveCount, 0);
}

TEST_F(EsabDirectoryTest, TwoPortsShareOneListingAndAThirdQueueIsRefused) {
  WriteJobQueue("[System]\r\nFileVersion=1\r\n" + extraJobs_);
  ASSERT_TRUE(Load());
  auto start = [&](int16_t n, const std::string& queue) {
    PortRecord& p = server_->port(n);
    ResetPortToIdle(p);
    p.MachineType = kMachineEsab500;
    p.QueueName = queue;
    p.TransferMode = kModeDirectory;
    p.Phase.Reset(kPhaseRecognised);
    ServeNce500Port(*server_, n);
    return p.OutputText;
  };
  EXPECT_EQ(start(1, ""), "List of Files on Job Queue&DH\r");
  EXPECT_EQ(start(2, ""), "List of Files on Job Queue&DH\r");
  EXPECT_EQ(server_->state().ListingUsers, 2);
  EXPECT_EQ(server_->state().DirList.size(), 40u);
  EXPECT_EQ(start(3, "LIST"), "Directory is Unavailable&DH\r");
  EXPECT_EQ(server_->port(3).TransferMode, kModeTransmitting);
  EXPECT_EQ(server_->port(3).NextPhase, kPhaseTransferEnd);
  // A choice releases the listing once.
  PortRecord& p = server_->port(1);
  p.Phase.Reset(32);
  p.Timeout = 0;
  p.InputText = "3\r";
  ServeNce500Port(*server_, 1);
  EXPECT_EQ(p.ProgramName, "10003");
  EXPECT_EQ(server_->state().ListingUsers, 1);
}

}  // namespace
}  // namespace korv::dnctest
