// The Burny and Burny 4 controls: requests by name or by banner, tapes as
// CR LF lines without replies, DC4 to close, EOT for a refusal.
#include <gtest/gtest.h>

#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/testing/high_byte_names.h"
#include "platform/text/c_locale.h"

namespace korv::dnctest {
namespace {

class BurnyTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {};

TEST_P(BurnyTest, DownloadStreamsTheTapeUntilDc4) {
  StartServer(GetParam(), "Burny");
  RunDialogue({Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Silent(200), Send(kDc4)});
  EXPECT_NE(JobQueue().find("1234=c:\\x\\tape\\t.tap, 1,"), std::string::npos);
  EXPECT_TRUE(Logged("Sent Program 1234"));
}

TEST_P(BurnyTest, UploadIsStoredWhenDc4Follows) {
  StartServer(GetParam(), "Burny");
  // A line holding "EOF:" after other text ends the upload; what follows
  // it is not written.
  RunDialogue({Send("UPLOAD PROGRAM:up1\rN1 X1\r\nN2\r\nM30 EOF:\r\nAFTER\r\n"), Silent(200), Send(kDc4)});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("UP1")), "N1 X1\r\nN2\r\n");
  EXPECT_TRUE(Logged("Received Program UP1"));
}

// A control sends a program it uploaded whole before again, and its cable
// is pulled part way: after the time-out what came replaces the earlier
// upload (a control that sends no "EOF:" ends every upload this way), and
// the log names the program, the phase and the lines stored. An upload
// that brought no line, cut short or ended at once, stores nothing: the
// earlier program stays, and the log says so.
TEST_P(BurnyTest, AnUploadCutShortIsStoredAndItsTimeOutLogged) {
  StartServer(GetParam(), "Burny");
  const std::string whole = "N1\r\nN2\r\nN3\r\n";
  const std::string kept = "Nothing Stored, No Program Line Received.. 77, the Stored Program Stays";
  struct Case {
    std::string sent;
    int quietMs;
    std::string stored;
    std::vector<std::string> logged;
  } cases[] = {
      {"N1\r\nN2\r\nN", 10100, "N1\r\nN2\r\n",
       {"Timeout while receiving.. 77, during Phase  16, storing the 2 lines received"}},
      {"N1\r\n", 10100, "N1\r\n", {"Timeout while receiving.. 77, during Phase  16, storing the 1 line received"}},
      {"", 10100, whole, {"Timeout while receiving.. 77, during Phase  16", kept}},
      {"EOF:\r\n", 200, whole, {"Received Program 77", kept}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged.front());
    RunDialogue({Send("UPLOAD PROGRAM:77\r" + whole + "EOF:\r\n"), Silent(200), Send(kDc4)});
    ASSERT_EQ(testing::ReadFileBytes(UploadPath("77")), whole);
    ASSERT_EQ(PortLog().back(), "Received Program 77");
    ControlScript script{Send("UPLOAD PROGRAM:77\r" + c.sent), Silent(c.quietMs)};
    if (c.quietMs < 1000) script.push_back(Send(kDc4));
    RunDialogue(script);
    EXPECT_EQ(testing::ReadFileBytes(UploadPath("77")), c.stored);
    std::vector<std::string> expected{"Receiving, and Overwriting, Program.. 77"};
    expected.insert(expected.end(), c.logged.begin(), c.logged.end());
    const std::vector<std::string> log = PortLog();
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(expected.size()), log.end()), expected);
  }
  // A new name that brought no line leaves no file behind.
  RunDialogue({Send("UPLOAD PROGRAM:78\rEOF:\r\n"), Silent(200), Send(kDc4)});
  EXPECT_FALSE(std::filesystem::exists(UploadPath("78")));
  EXPECT_EQ(PortLog().back(), "Nothing Stored, No Program Line Received.. 78");
}

// A control that closes a transfer with DC4 sends its next request right
// after it, and a busy server reads both at once: the request is served,
// whether it asks for a tape or sends an upload whole, at any length. What
// follows the DC4 is read in one piece as far as the port takes input in a
// turn (16,384 characters): it fills the port as the download ends.
TEST_P(BurnyTest, TheRequestThatComesWithTheDc4IsServed) {
  StartServer(GetParam(), "Burny");
  const std::string nextRequest = "DOWNLOAD PROGRAM:1234\r";
  // What follows the DC4 that closes the download, in characters: short of
  // the port's turn, just short of it, filling it, just past it, past it
  // by an upload's line or two, and past two turns.
  for (const size_t afterDc4 : {4600u, 16383u, 16384u, 16385u, 16420u, 40000u}) {
    SCOPED_TRACE(afterDc4);
    const std::string name = "U" + std::to_string(afterDc4);
    const std::string head = "UPLOAD PROGRAM:" + name + "\r";
    const std::string tail = "EOF:\r\n" + kDc4 + nextRequest;
    std::string lines;
    for (int i = 5; head.size() + lines.size() + tail.size() + 40 < afterDc4; ++i) {
      lines += "N" + std::to_string(i) + " G01 X" + std::to_string(i) + "\r\n";
    }
    lines += "N1 X" + std::string(afterDc4 - head.size() - lines.size() - tail.size() - 6, '5') + "\r\n";
    ASSERT_EQ(head.size() + lines.size() + tail.size(), afterDc4);
    RunDialogue({Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Silent(200), Send(kDc4 + head + lines + tail),
                 Expect(kRigTape), Silent(200), Send(kDc4)});
    ASSERT_TRUE(std::filesystem::exists(UploadPath(name))) << LogBytes();
    EXPECT_TRUE(testing::ReadFileBytes(UploadPath(name)) == lines);
    const std::vector<std::string> log = PortLog();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{"Sent Program 1234", "Receiving Program.. " + name, "Received Program " + name,
                                        "Sent Program 1234"}));
  }
  EXPECT_EQ(PortLog().size(), 6u * 4u) << LogBytes();
}

// A control that gave a download up asks again while the server still
// waits for the DC4 that closes it: the request is served once the wait
// has timed out.
TEST_P(BurnyTest, ARequestSentWhileTheServerWaitsForTheDc4IsServedAfterItsTimeOut) {
  StartServer(GetParam(), "Burny");
  RunDialogue({Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Silent(200), Send("DOWNLOAD PROGRAM:1234\r"),
               Silent(9500), Wait(700), Expect(kRigTape), Silent(200), Send(kDc4)});
  EXPECT_EQ(PortLog(), (std::vector<std::string>{"Sent Program 1234", "Timeout while Transmitting.. 1234, during Phase  11",
                                                  "Sent Program 1234"}));
}

INSTANTIATE_TEST_SUITE_P(Links, BurnyTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

using BurnySingleTest = ProtocolRig;

TEST_F(BurnySingleTest, RefusalsAreAnsweredWithEot) {
  StartServer(Link::kSingle, "Burny");
  struct Case {
    const char* request;
    const char* logged;
  } cases[] = {
      {"DOWNLOAD PROGRAM:999\r", "Program Not in Queue.. Burny/999"},
      {"DOWNLOAD PROGRAM\r", "Program Not in Queue.. Burny/"},
      {"UPLOAD PROGRAM:..\\x\r", "Upload Refused, Invalid Program Name.. ..\\X"},
      {"UPLOAD PROGRAM:C:x\r", "Upload Refused, Invalid Program Name.. C:X"},
      {"UPLOAD PROGRAM:/x\r", "Upload Refused, Invalid Program Name.. /X"},
      {"UPLOAD PROGRAM:a\\b\r", "Upload Refused, Invalid Program Name.. A\\B"},
      {"UPLOAD PROGRAM\r", "Upload Refused, Invalid Program Name.. "},
  };
  const std::string jobs = JobQueue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RunDialogue({Send(c.request), Expect(kEot)});
    EXPECT_TRUE(Logged(c.logged));
  }
  EXPECT_EQ(JobQueue(), jobs);  // nothing stamped
  EXPECT_TRUE(std::filesystem::is_empty(UploadPath("X").parent_path()));
}

TEST_F(BurnySingleTest, UploadsRefusedWhenTheServerTakesNone) {
  StartServer(Link::kSingle, "Burny", "", "");
  RunDialogue({Send("UPLOAD PROGRAM:77\rN1\r"), Expect(kEot)});
  EXPECT_TRUE(Logged("File upload not enabled. Set  UpLoadDirectory=...   under [JobQueue] section of jobqueue.ini"));
}

TEST_F(BurnySingleTest, TimeOutsByTransfer) {
  StartServer(Link::kSingle, "Burny");
  // A download whose control never sends DC4.
  RunDialogue({Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Silent(10100)});
  EXPECT_TRUE(Logged("Timeout while Transmitting.. 1234, during Phase  11"));
  // An upload without "EOF:" is stored as received; the time-out says how
  // much that was.
  RunDialogue({Send("UPLOAD PROGRAM:77\rL1\rL2"), Silent(10100)});
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("77")), "L1\r\n");
  EXPECT_EQ(PortLog().back(), "Timeout while receiving.. 77, during Phase  16, storing the 1 line received");
}

// Jobs queued as the nesting program's post queues them, under program ids
// that hold, together, every byte from 0x80 to 0xFF a job name takes, each
// as long as a nest keeps an id (14 bytes), all in one queue. A control on
// TCP asks for each in turn: it gets that job's tape byte for byte, the job
// is stamped under its own name and the log names it.
using BurnyTcpTest = ProtocolRig;

TEST_F(BurnyTcpTest, JobsNamedWithHighBytesAreSentAndStamped) {
  StartServer(Link::kTcp, "Burny");
  const std::vector<std::string> names = testing::HighByteJobNames(14);
  std::string queue = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";
  auto tapeOf = [](size_t i) { return "c:\\x\\tape\\h" + std::to_string(i) + ".tap"; };
  auto tapeBytesOf = [&](size_t i) { return "N1 " + names[i] + "\r\nN2 X" + std::to_string(i) + "\r\n"; };
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(IsStorableJobName(names[i]));
    queue += names[i] + "=" + JobLineValue(tapeOf(i), 0, "261213115906") + "\r\n";
    WriteTape("x/tape/h" + std::to_string(i) + ".tap", tapeBytesOf(i));
  }
  WriteJobQueue(queue);
  auto stampNow = [&] {
    const LocalDateTime t = clock_.Local();
    return FormatC("%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute, t.second);
  };
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(names[i]));
    const std::string before = stampNow();
    RunDialogue({Send("DOWNLOAD PROGRAM:" + names[i] + "\r"), Expect(tapeBytesOf(i)), Silent(200), Send(kDc4)});
    const std::string after = stampNow();
    const std::string line = names[i] + "=" + tapeOf(i) + ", 1,";
    const std::string jobs = JobQueue();
    const size_t at = jobs.find("\r\n" + line);
    ASSERT_NE(at, std::string::npos) << jobs;
    const size_t stampAt = at + 2 + line.size();
    const std::string stamp = jobs.substr(stampAt, jobs.find("\r\n", stampAt) - stampAt);
    EXPECT_TRUE(before <= stamp && stamp <= after) << stamp << " between " << before << " and " << after;
    EXPECT_TRUE(Logged("Sent Program " + names[i])) << EscapeControlChars(LogBytes());
  }
  EXPECT_EQ(names.size(), 10u);
}

// A control told EOT for an upload it may not make goes on sending it, a
// quarter of a megabyte at its link's pace, then sends its next upload 0.3 s
// later: the next one is stored, and the log holds the refusal and that
// upload, nothing of the rest. (The core's tests run the same on serial
// lines.)
TEST_F(BurnyTcpTest, TheUploadAfterARefusedOneIsStored) {
  StartServer(Link::kTcp, "Burny");
  std::string rest;
  for (int i = 0; rest.size() < (256u << 10); ++i) rest += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 997) + "\r\n";
  ControlScript script = {Send("UPLOAD PROGRAM:..\\x\r"), Expect(kEot)};
  for (size_t at = 0; at < rest.size(); at += 4096) {
    script.push_back(Send(rest.substr(at, 4096)));
    script.push_back(Wait(100));
  }
  script.push_back(Send("EOF:\r\n" + kDc4));
  script.push_back(Silent(300));
  script.push_back(Send("UPLOAD PROGRAM:NEXT\rN1 X1\r\nN2\r\nEOF:\r\n"));
  script.push_back(Silent(200));
  script.push_back(Send(kDc4));
  RunDialogue(script);
  EXPECT_EQ(testing::ReadFileBytes(UploadPath("NEXT")), "N1 X1\r\nN2\r\n");
  EXPECT_EQ(PortLog(), (std::vector<std::string>{"Upload Refused, Invalid Program Name.. ..\\X", "Receiving Program.. NEXT",
                                                  "Received Program NEXT"}));
}

class BurnyIVTest : public ProtocolRig, public ::testing::WithParamInterface<Link> {};

TEST_P(BurnyIVTest, BannerThenQuietThenDc1TapeDc3Dc3) {
  StartServer(GetParam(), "Burny4");
  const std::string banner = BurnyIVBanner("1234");
  // The banner comes in three pieces; data after its last bell goes with
  // it; a stray character restarts the half second of quiet.
  RunDialogue({Send(banner.substr(0, 20)), Silent(100), Send(banner.substr(20, 40)), Silent(100),
               Send(banner.substr(60) + "zz"), Silent(400), Send("x"), Silent(450), Expect("\x11"),
               Expect(kRigTape + std::string("\x13\x13"))});
  EXPECT_TRUE(Logged("Sent Program 00001234"));
}

INSTANTIATE_TEST_SUITE_P(Links, BurnyIVTest, ::testing::Values(Link::kSingle, Link::kPaced, Link::kTwin, Link::kTcp));

TEST_F(BurnySingleTest, Burny4MissingProgramAndUnfinishedBanner) {
  StartServer(Link::kSingle, "Burny4");
  // A short number still takes four characters after the request.
  RunDialogue({Send(BurnyIVBanner("12")), Wait(600), Expect("\x11" + kEot)});
  EXPECT_TRUE(Logged("Program Not in Queue.. Burny/000012 -"));
  // A banner that never ends is refused with EOT.
  RunDialogue({Send(BurnyIVBanner("1234").substr(0, 70)), Silent(10000), Wait(200), Expect(kEot)});
  EXPECT_EQ(PortLog().back(),
            "Request Refused, Burny4 Download Request without the End of its Name before the Time-out.. 1234 "
            "----<0D><0A><0D><0A>DOWNLOAD");
}

}  // namespace
}  // namespace korv::dnctest
