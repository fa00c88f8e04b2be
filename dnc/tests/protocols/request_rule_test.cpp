// What a single line does with a stray dialogue and the requests that come
// after it, and how long it takes to tell them apart: a whole request that
// comes after the line was quiet takes the line from a dialogue that has
// moved no file, the quiet it needs shorter where the line names the
// request's type; the beginning of such a request is withheld from the
// dialogue for the time the line needs and no longer; a dialogue that
// moved a file keeps its line; and each run of characters dropped or taken
// as an answer is logged once.
#include <gtest/gtest.h>

#include <functional>

#include "dnc/core/machine_types.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/testing/program_faults.h"

namespace korv::dnctest {
namespace {

std::string NamedLine(const std::string& type) { return "[Single]\r\nPriority1=" + type + "\r\n"; }

class RequestRuleRig : public ProtocolRig {
 protected:
  void AwaitIdle() {
    ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 120000)) << LogBytes();
    Advance(100);
  }
  // The paced control's next character comes when the line has been quiet
  // exactly `ms` since the port last heard from it: the server reads it
  // with its clock where it is.
  void QuietExactly(int ms) {
    const std::optional<std::int64_t> last = server_->port(port_).Claim.lastInputMs;
    ASSERT_TRUE(last.has_value());
    Advance(ms - 30);
    const std::int64_t rest = *last + ms - loop_.NowMs();
    ASSERT_GT(rest, 0);
    loop_.AdvanceClock(rest);
    loop_.RunOnce(0);
  }
  // Stepped milliseconds until the control has received `count` bytes; -1
  // when not within `limitMs`.
  std::int64_t MsUntilReceived(size_t count, int limitMs) {
    const std::int64_t start = loop_.NowMs();
    if (!AwaitReceived([&](const std::string& got) { return got.size() >= count; }, limitMs)) return -1;
    return loop_.NowMs() - start;
  }
};

class RequestRuleTest : public RequestRuleRig, public ::testing::WithParamInterface<Link> {};
using QuietBoundaryTest = RequestRuleRig;

// A stray Messer dialogue that prompted for a name reads what comes as
// that name, whole to its Return, however long the line pauses inside it,
// and echoes it as a Messer does. It cannot find that name: the request
// that began inside it after a quiet line takes the line and is served,
// and the stray's refusal is the log's, not the control's.
TEST_P(RequestRuleTest, AStrayThatTakesARequestAsItsNameGivesTheLineToIt) {
  StartServer(GetParam(), "Burny");
  RunScript({Send("\r\n\r\nq7"), Wait(1000)});
  TakeReceived();
  RunScript({Send("DOWNLOAD PROGRAM:1234\r"), ExpectAfterEcho(kRigTape), Silent(200), Send(kDc4)});
  AwaitIdle();
  // A Messer drops what came with its request's line ends: sent in one
  // write, the "q7" is no part of its name.
  const std::string name = GetParam() == Link::kPaced ? "Q7DOWNLOAD PROGRAM:1234" : "DOWNLOAD PROGRAM:1234";
  EXPECT_EQ(PortLog(), (std::vector<std::string>{"Program Not in Queue.. Messer/" + name,
                                                 "Input Discarded, 6 Characters of a Messer Dialogue before a Burny Request",
                                                 "Sent Program 1234"}));
}

// Once a stray dialogue has taken its name, the beginning of a request that
// comes after the line was quiet is not the dialogue's to answer while the
// rest may come: two seconds of a quiet line, then it is the dialogue's
// answer, logged once.
TEST_P(RequestRuleTest, AStrayDialogueGetsTheBeginningOfARequestOnlyOnceTheLineHasBeenQuietTwoSeconds) {
  StartServer(GetParam(), "Burny");
  // The times are the line's promise, not the constants': a longer hold
  // would delay every request a stray dialogue meets. The stray Messer
  // prompts again after the name it could not find.
  RunScript({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("q\r"), Wait(1000)});
  TakeReceived();
  RunScript({Send("DOWNLO"), Silent(1900)});
  RunScript({Wait(200)});
  EXPECT_EQ(TakeReceived(), "DOWNLO");
  // The rest, after a quiet line: the whole request takes the line.
  RunScript({Wait(1000), Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Silent(200), Send(kDc4)});
  AwaitIdle();
  EXPECT_EQ(PortLog(), (std::vector<std::string>{
                           "Program Not in Queue.. Messer/Q",
                           "Input Taken as the Messer Dialogue's Answer, 6 Characters that Began a Burny Request",
                           "Input Discarded, 12 Characters of a Messer Dialogue before a Burny Request", "Sent Program 1234"}));
}

// A request's CR LF after a Burny's name is the end of the name, not the
// beginning of the Messer's CR LF CR LF that the line's settings name: the
// tape starts at once, also when the CR comes after a pause, as a name is
// read whole to its terminator. Outside a name, a line end that comes after
// a pause is withheld only the few character times the line needs to tell
// it apart: a Messer asked for a name again after one it could not find.
TEST_P(RequestRuleTest, ALineEndIsWithheldOnlyTheFewCharacterTimesTheLineNeeds) {
  StartServer(GetParam(), "Burny", NamedLine("Messer"));
  RunScript({Send("DOWNLOAD PROGRAM:1234\r\n")});
  const std::int64_t atOnce = MsUntilReceived(1, 1000);
  RunScript({Expect(kRigTape), Silent(200), Send(kDc4)});
  AwaitIdle();
  EXPECT_GE(atOnce, 0);
  EXPECT_LT(atOnce, 30);
  TakeReceived();
  RunScript({Send("DOWNLOAD PROGRAM:1234"), Wait(400), Send("\r")});
  const std::int64_t endOfName = MsUntilReceived(1, 3000);
  RunScript({Expect(kRigTape), Silent(200), Send(kDc4)});
  AwaitIdle();
  EXPECT_GE(endOfName, 0);
  EXPECT_LT(endOfName, 30);
  TakeReceived();
  RunScript({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("q\r"), Wait(1000), Send("AC"), Wait(400)});
  TakeReceived();
  RunScript({Send("\r")});
  const std::int64_t afterPause = MsUntilReceived(1, 3000);
  RunScript({Expect("\r\n"), Expect(kRigTape), Expect("000008,003" + kMesserLoaded), Send("000008,003\r"), Expect("!"),
             Silent(1900), Wait(200)});
  AwaitIdle();
  EXPECT_GE(afterPause, 70);
  EXPECT_LT(afterPause, 200);
  EXPECT_EQ(LogBytes().find("Discarded"), std::string::npos) << LogBytes();
}

// What a stray dialogue takes as its name is its name; after it, a request
// after a pause takes the line, the pause shorter where the line names its
// type, and without the pause it is the stray's answer.
TEST_P(RequestRuleTest, TheQuietBeforeARequestIsShorterWhereTheLineNamesItsType) {
  struct Case {
    const char* settings;
    int pauseMs;
    bool served;
  } cases[] = {
      {"", 600, true},
      {"", 350, false},
      {"[Single]\r\nPriority1=Burny\r\n", 200, true},
      {"[Single]\r\nPriority1=Burny\r\n", 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " after " + std::to_string(c.pauseMs) + " ms");
    server_.reset();
    StartServer(GetParam(), "Burny", c.settings);
    const size_t logFrom = PortLog().size();
    // A stray Messer dialogue that could not find the name it took asks
    // for another.
    RunScript({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("X\r"), Wait(c.pauseMs)});
    TakeReceived();
    RunScript({Send("DOWNLOAD PROGRAM:1234\r")});
    if (c.served) RunScript({Expect(kRigTape), Silent(200), Send(kDc4)});
    AwaitIdle();
    const std::vector<std::string> log = PortLog();
    const std::vector<std::string> added(log.begin() + static_cast<long>(logFrom), log.end());
    const std::vector<std::string> expected =
        c.served ? std::vector<std::string>{"Program Not in Queue.. Messer/X",
                                            "Input Discarded, 6 Characters of a Messer Dialogue before a Burny Request",
                                            "Sent Program 1234"}
                 : std::vector<std::string>{
                       "Program Not in Queue.. Messer/X", "Program Not in Queue.. Messer/DOWNLOAD PROGRAM:1234",
                       "Request Refused, Messer Download Request without the End of its Name before the Time-out.. "};
    EXPECT_EQ(added, expected);
    TakeReceived();
    if (HasFatalFailure()) return;
  }
}

// The quiet a request needs before it is the line's from its first
// millisecond: a request after exactly that quiet takes the line from a
// stray dialogue, and its beginning is withheld from the stray; a
// millisecond less, and it is the stray's. Paced, each character is read
// the moment the control sends it.
TEST_F(QuietBoundaryTest, TheQuietARequestNeedsCountsFromItsFirstMillisecond) {
  struct Case {
    const char* settings;
    int quietMs;
    bool served;
  } cases[] = {
      {"", 500, true},
      {"", 499, false},
      {"[Single]\r\nPriority1=Burny\r\n", 150, true},
      {"[Single]\r\nPriority1=Burny\r\n", 149, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " after " + std::to_string(c.quietMs) + " ms");
    server_.reset();
    StartServer(Link::kPaced, "Burny", c.settings);
    // A stray Messer dialogue that could not find the name it took asks
    // for another, and echoes what is typed as it comes.
    RunScript({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("X\r")});
    QuietExactly(c.quietMs);
    TakeReceived();
    const size_t logFrom = PortLog().size();
    RunScript({Send("DOWNLO"), Wait(100)});
    EXPECT_EQ(TakeReceived(), c.served ? "" : "DOWNLO");
    RunScript({Send("AD PROGRAM:1234\r")});
    if (c.served) RunScript({Expect(kRigTape), Silent(200), Send(kDc4)});
    AwaitIdle();
    const std::vector<std::string> log = PortLog();
    const std::vector<std::string> added(log.begin() + static_cast<long>(logFrom), log.end());
    const std::vector<std::string> expected =
        c.served ? std::vector<std::string>{"Input Discarded, 6 Characters of a Messer Dialogue before a Burny Request",
                                            "Sent Program 1234"}
                 : std::vector<std::string>{
                       "Program Not in Queue.. Messer/DOWNLOAD PROGRAM:1234",
                       "Request Refused, Messer Download Request without the End of its Name before the Time-out.. "};
    EXPECT_EQ(added, expected) << LogBytes();
    TakeReceived();
    if (HasFatalFailure()) return;
  }
}

// A dialogue of a make the line's settings name yields to no other make:
// the first line of its upload, sent after a pause, is its program's text
// whatever request word it begins with, also where the line names that
// word's make too.
TEST_P(RequestRuleTest, ADialogueOfANamedMakeYieldsToNoOther) {
  for (const char* settings : {"[Single]\r\nPriority1=Burny\r\n", "[Single]\r\nPriority1=Burny\r\nPriority2=ESAB500\r\n"}) {
    SCOPED_TRACE(settings);
    server_.reset();
    std::filesystem::remove(UploadPath("P1"));
    StartServer(GetParam(), "Burny", settings);
    const size_t logFrom = PortLog().size();
    RunScript({Send("UPLOAD PROGRAM:P1\r"), Wait(800), Send("TH 5\r\nN2\r\nEOF:\r\n"), Wait(200), Send(kDc4)});
    AwaitIdle();
    ASSERT_TRUE(std::filesystem::exists(UploadPath("P1"))) << LogBytes();
    EXPECT_EQ(testing::ReadFileBytes(UploadPath("P1")), "TH 5\r\nN2\r\n");
    const std::vector<std::string> log = PortLog();
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(logFrom), log.end()),
              (std::vector<std::string>{"Receiving Program.. P1", "Received Program P1"}));
  }
}

// The makes of one family answer with each other's words but for a
// transfer's: an ESAB 500 signing off takes the "~end" that is also an
// ESAB 520's sign-off as its control's answer, however long the control
// paused before it.
TEST_P(RequestRuleTest, AWordOfTheDialoguesFamilyIsItsControlsAnswer) {
  StartServer(GetParam(), "ESAB500");
  RunDialogue({Send("~\r"), Expect(">\r"), Wait(800), Send("~end\r"), Expect("END\r")});
  EXPECT_EQ(LogBytes().find("Discarded"), std::string::npos) << LogBytes();
}

// What a control sends while its dialogue takes its request's name is that
// request's: a Messer's operator who pauses, then types a name beginning
// with another make's request word, sees each key echoed as it comes, not
// held back as the beginning of that make's request.
TEST_P(RequestRuleTest, ANameTypedAfterAPauseIsEchoedAsItComes) {
  StartServer(GetParam(), "Burny");
  WriteJobQueue("[System]\r\nFileVersion=1\r\n[Messer]\r\nTH 5=c:\\x\\tape\\t.tap, 0,\r\n");
  RunScript({Send("\r\n\r\n"), Expect(kMesserPrompt), Wait(800), Send("T")});
  const std::int64_t echoed = MsUntilReceived(1, 3000);
  EXPECT_GE(echoed, 0);
  EXPECT_LT(echoed, 50);
  EXPECT_EQ(TakeReceived(), "T");
  const bool paced = GetParam() == Link::kPaced;
  RunScript({Send("H 5\r"), Expect((paced ? "H 5" : "") + std::string("\r\n")), Expect(kRigTape),
             Expect("000008,003" + kMesserLoaded), Send("000008,003\r"), Expect("!"), Silent(1900), Wait(200)});
  AwaitIdle();
  EXPECT_TRUE(Logged("Sent Program TH 5")) << LogBytes();
}

// A dialogue that moved a file is its control's: a program's line that
// comes after a pause is its text, whatever request it begins with.
TEST_P(RequestRuleTest, AProgramLineAfterAPauseIsTheProgramsText) {
  StartServer(GetParam(), "Burny");
  const std::string lines = "N1 X1\r\nTH 5\r\nDOWNLOAD PROGRAM:1234\r\n\r\n\r\nN4\r\n";
  RunScript({Send("UPLOAD PROGRAM:P1\rN1 X1\r\n"), Wait(800), Send("TH 5\r\n"), Wait(800), Send("DOWNLOAD PROGRAM:1234\r\n"),
             Wait(800), Send("\r\n\r\n"), Wait(800), Send("N4\r\nEOF:\r\n"), Wait(200), Send(kDc4)});
  AwaitIdle();
  ASSERT_TRUE(std::filesystem::exists(UploadPath("P1"))) << LogBytes();
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("P1")), lines);
  EXPECT_EQ(PortLog(), (std::vector<std::string>{"Receiving Program.. P1", "Received Program P1"}));
}

// A download that has read its tape is its control's too: another type's
// request that comes after a pause, before the control closes the
// transfer, does not take the line from it.
TEST_P(RequestRuleTest, ADownloadThatReadItsTapeKeepsTheLine) {
  StartServer(GetParam(), "Burny");
  RunScript({Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Wait(800), Send("FH X\r"), Wait(800), Send(kDc4)});
  AwaitIdle();
  EXPECT_TRUE(Logged("Sent Program 1234")) << LogBytes();
  EXPECT_EQ(LogBytes().find("Dialogue before a"), std::string::npos) << LogBytes();
}

// An upload whose line its dialogue has taken and not yet written has moved
// its file: the control's next text after a pause is the program's,
// whatever request word it begins with.
TEST_F(QuietBoundaryTest, AnUploadLineTakenAndNotYetWrittenKeepsTheLine) {
  StartServer(Link::kSingle, "Burny");
  RunScript({Send("UPLOAD PROGRAM:P1\r"), Wait(100)});
  PortRecord& p = server_->port(port_);
  ASSERT_EQ(p.Phase, kPhaseReceiveLines);
  ASSERT_EQ(p.Claim.state, ClaimState::kOnTrial);
  p.ReceivedText = "N1\r";
  RunScript({Wait(800), Send("TH 5\r\nEOF:\r\n"), Wait(200), Send(kDc4)});
  AwaitIdle();
  ASSERT_TRUE(std::filesystem::exists(UploadPath("P1"))) << LogBytes();
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("P1")), "N1\r\nTH 5\r\n");
  EXPECT_EQ(PortLog(), (std::vector<std::string>{"Receiving Program.. P1", "Received Program P1"}));
}

// Every run of characters the line drops before a request is logged with
// its count, also when runs come close together.
TEST_P(RequestRuleTest, EachRunDroppedBeforeARequestIsLoggedOnce) {
  StartServer(GetParam(), "Burny");
  RunScript({Send("#"), Wait(600), Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Send(kDc4)});
  AwaitIdle();
  RunScript({Send("%%"), Wait(600), Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Send(kDc4)});
  AwaitIdle();
  EXPECT_EQ(PortLog(), (std::vector<std::string>{"Input Discarded, 1 Character before a Burny Request", "Sent Program 1234",
                                                 "Input Discarded, 2 Characters before a Burny Request",
                                                 "Sent Program 1234"}));
}

INSTANTIATE_TEST_SUITE_P(Links, RequestRuleTest, ::testing::Values(Link::kPaced, Link::kSingle),
                         [](const ::testing::TestParamInfo<Link>& info) { return LinkName(info.param); });

// A request that would come first in the recognition order, and whose
// beginning the input ends with, is waited for as long as the line needs to
// tell it apart from the one that is whole.
using RecognitionWaitTest = ProtocolRig;

TEST_F(RecognitionWaitTest, TheOrderDecidesBetweenRequestsAtOneCharacterOnceTheLineCanTell) {
  StartServer(Link::kSingle, "ESAB280");
  // The ESAB 500's "DH " comes before the ESAB 280's "DH" in the order.
  RunScript({Send("DH")});
  Advance(1800);
  EXPECT_EQ(server_->port(port_).TransferMode, kModeUnknown);
  Advance(400);
  EXPECT_EQ(server_->port(port_).MachineType, kMachineEsab280);
  EXPECT_EQ(server_->port(port_).TransferMode, kModeDirectory);
}

// A claim its port breaks is a fault of the server, reported, and set to
// what the port is: the line serves on.
using BrokenClaimTest = ProtocolRig;

TEST_F(BrokenClaimTest, ABrokenClaimIsReportedAndTheLineServesOn) {
  StartServer(Link::kSingle, "Burny");
  struct Case {
    const char* what;
    // Before the claim is broken, the control sends this.
    const char* before;
    std::function<void(RequestClaim&)> breakIt;
    const char* fault;
  } cases[] = {
      {"an idle port whose dialogue keeps the line, which input cannot move on", "", [](RequestClaim& c) {
         c.state = ClaimState::kKept;
       },
       "Disabled Port, Refused Change from Kept to Listening"},
      {"a port recognising a request with a dialogue on trial", "#", [](RequestClaim& c) {
         c.state = ClaimState::kOnTrial;
         c.type = kMachineMesser;
         c.heard = "#";
       },
       "Disabled Port, On Trial without a Single Line's Dialogue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      testing::ExpectedProgramFaults faults;
      RunScript({Send(c.before), Wait(10)});
      c.breakIt(server_->port(port_).Claim);
      RunScript({Send("#")});
      Advance(100);
      ASSERT_EQ(faults.texts.size(), 1u);
      EXPECT_NE(faults.texts[0].find(std::string(kClaimFaultMark) + c.fault), std::string::npos) << faults.texts[0];
      EXPECT_TRUE(Logged(std::string(kClaimFaultMark) + c.fault)) << LogBytes();
    }
    EXPECT_EQ(server_->port(port_).Claim.state, ClaimState::kListening);
    RunDialogue({Wait(600), Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Send(kDc4)});
    TakeReceived();
  }
}

}  // namespace
}  // namespace korv::dnctest
