#include <gtest/gtest.h>

#include <thread>

#include "dnc/tests/core/descriptor_squeeze.h"
#include "dnc/tests/core/dnc_fixture.h"
#include "jobqueue/store/queue_log.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/stderr_capture.h"

namespace korv::dnctest {
namespace {

class LogTest : public DncFixture {
 protected:
  void SetUp() override {
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n");
    ASSERT_TRUE(Load());
  }
};

TEST(LogMessageCut, LongMessagesKeepTheirHeadAndTailAndSayWhatWasCut) {
  const std::string fits(300, 'n');
  EXPECT_EQ(CutLogMessage(fits), fits);
  const std::string name(100000, 'A');
  const std::string cut = CutLogMessage("Program Not in Queue.. " + name + " (queue Burny)");
  EXPECT_EQ(cut, "Program Not in Queue.. " + std::string(177, 'A') + "...(99777 characters cut)..." +
                     std::string(46, 'A') + " (queue Burny)");
  EXPECT_EQ(CutLogMessage(std::string(301, 'x')), std::string(200, 'x') + "...(41 characters cut)..." + std::string(60, 'x'));
}

TEST_F(LogTest, AMachineNameOfAnyLengthMakesOneShortLine) {
  server_->state().Ports[1].MachineType = kMachineBurny;
  server_->LogTransaction(1, "Sent Program " + std::string(200000, 'Z'));
  const std::string log = LogBytes();
  EXPECT_LT(log.size(), 400u) << log.size();
  EXPECT_NE(log.find("P_Port:001 (Burny) Sent Program ZZZ"), std::string::npos);
  EXPECT_NE(log.find("...(199753 characters cut)...ZZZ"), std::string::npos);
}

TEST_F(LogTest, LinesCarryTheDateOnceAndThePortPrefix) {
  server_->LogTransaction(-1, "**** PROGRAM STARTS **************");
  Step(43000, 1000);
  server_->state().Ports[1].MachineType = kMachineBurny;
  server_->LogTransaction(1, "Sent Program 12345");
  server_->LogTransaction(0, "A\rB");
  EXPECT_EQ(LogBytes(),
            "2011-01-05 08:09:10 DNC SERVER 3.07: **** PROGRAM STARTS **************\r\n"
            "           08:09:53 P_Port:001 (Burny) Sent Program 12345\r\n"
            "           08:09:53 DNC SERVER 3.07: A<0D>B\r\n");
}

// The line that tells why descriptors ran out must not be lost to the same
// shortage: the log keeps one in reserve, again and again.
TEST_F(LogTest, LinesGetOutWithNoDescriptorLeft) {
  // One line before: the sanitizers' checks of the calls have their
  // answers before they could not get them.
  server_->LogTransaction(-1, "first");
  {
    DescriptorSqueeze squeeze(0);
    server_->LogTransaction(-1, "second");
    server_->LogTransaction(-1, "third");
  }
  EXPECT_EQ(LogBytes(),
            "2011-01-05 08:09:10 DNC SERVER 3.07: first\r\n"
            "           08:09:10 DNC SERVER 3.07: second\r\n"
            "           08:09:10 DNC SERVER 3.07: third\r\n");
}

TEST_F(LogTest, PrefixesByPortNumber) {
  DncHostState& s = server_->state();
  s.PortCount = {24, 18};
  s.Ports[30].MachineType = kMachineLynx;
  s.Ports[3].MachineType = kMachineDisabled;
  struct Case {
    int16_t port;
    const char* line;
  } cases[] = {
      {0, "DNC SERVER 3.07: x"},
      {-1, "DNC SERVER 3.07: x"},
      {3, "P_Port:003 (Disabled) x"},
      {30, "S_Port:006 (Lynx) x"},
      {43, "INVALID PORT TRANSACTION:043x"},
  };
  std::string expected;
  bool first = true;
  for (const Case& c : cases) {
    server_->LogTransaction(c.port, "x");
    expected += std::string(first ? "2011-01-05" : "          ") + " 08:09:10 " + c.line + "\r\n";
    first = false;
  }
  EXPECT_EQ(LogBytes(), expected);
}

TEST_F(LogTest, TraceLinesOfFiftyCharactersComeBeforeTheNextEntry) {
  server_->TraceComms(1, 0, std::string(120, 'A'));
  const std::string rx46 = "RX: " + std::string(46, 'A');
  EXPECT_EQ(LogBytes(), "2011-01-05 08:09:10 P_Port:001 (Disabled) " + rx46 + "\r\n" +
                            "           08:09:10 P_Port:001 (Disabled) " + rx46 + "\r\n");
  // The rest waits; a control character may push a line past 50.
  server_->TraceComms(1, 0, "\r\n");
  server_->TraceComms(1, 1, "OK");  // another direction writes the pending line
  server_->LogTransaction(-1, "entry");
  std::string log = LogBytes();
  EXPECT_NE(log.find("P_Port:001 (Disabled) RX: " + std::string(28, 'A') + "<0D><0A>\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("P_Port:001 (Disabled) TX: OK\r\n           08:09:10 DNC SERVER 3.07: entry\r\n"),
            std::string::npos)
      << log;
}

TEST_F(LogTest, LoggingOffWritesNothingAndDropsThePendingTrace) {
  server_->state().TransactionLogging = 0;
  server_->TraceComms(2, 0, "0123456789");
  server_->LogTransaction(-1, "first");
  server_->state().TransactionLogging = kTrue;
  server_->LogTransaction(-1, "second");
  EXPECT_EQ(LogBytes(), "2011-01-05 08:09:10 DNC SERVER 3.07: second\r\n");
}

TEST_F(LogTest, ClearingStartsAFreshDatedLog) {
  server_->LogTransaction(-1, "old");
  server_->ClearTransactionLog();
  EXPECT_EQ(LogBytes(), "2011-01-05 08:09:10 DNC SERVER 3.07: **** Transaction/Error Log Cleared\r\n");
}

// A drive that fills up in the middle of a line: the head is taken back,
// the line and those after it are kept and told once on standard error,
// and once the drive has room they reach the log whole and in order, by
// the next line or by themselves. The job queue manager's line meanwhile
// is not written either, and leaves nothing behind.
TEST_F(LogTest, LinesTheDriveRefusesAreWrittenWholeOnceItHasRoom) {
  QueueLog manager(server_->LogFilePath(), -1);
  server_->LogTransaction(-1, "first");
  testing::StandardErrorCapture stderrText;
  WriteFaultPlan plan;
  plan.freeBytes = 20;
  {
    ScopedWriteFaultPlan installed(plan);
    server_->LogTransaction(-1, "second");
    Step(2000);
    server_->LogTransaction(-1, "third");
    EXPECT_FALSE(manager.LogQueueTransaction(0, "manager line"));
    EXPECT_EQ(LogBytes(), "2011-01-05 08:09:10 DNC SERVER 3.07: first\r\n");
    plan.freeBytes.reset();
    server_->LogTransaction(-1, "fourth");
    plan.freeBytes = 0;
    server_->LogTransaction(-1, "fifth");
    plan.freeBytes.reset();
    Step(1000);
  }
  EXPECT_EQ(LogBytes(),
            "2011-01-05 08:09:10 DNC SERVER 3.07: first\r\n"
            "           08:09:10 DNC SERVER 3.07: second\r\n"
            "           08:09:12 DNC SERVER 3.07: third\r\n"
            "           08:09:12 DNC SERVER 3.07: fourth\r\n"
            "           08:09:12 DNC SERVER 3.07: fifth\r\n");
  // Told once for each time the drive filled.
  const std::string told = "DNC SERVER 3.07: **** Transaction Log Not Written (No space left on device), Lines Kept "
                           "Until It Can Be: c:\\vendrake\\YARLOW.LOG\n";
  const std::string text = stderrText.Text();
  EXPECT_EQ(text, "2011-01-05 08:09:10 " + told + "2011-01-05 08:09:12 " + told) << text;
}

// Something other than a file in the log's place, a link in its place, or
// a log marked read-only, is refused by both programs at once, the
// superuser's included: a named pipe would hold either program in its open
// for good, a device or a read-only file would take the lines, and a link
// (another user of the drive may put one there) would have them written
// into the file it leads to, one of the server's user's own. Each program
// says why on standard error, and what to do; the server goes on, and its
// lines reach the log once a file can be made there.
TEST_F(LogTest, ALogThatIsNoFileOrReadOnlyIsRefusedAndTheServerGoesOn) {
  const std::filesystem::path log = DriveC() / "vendrake" / "YARLOW.LOG";
  // A file of the server's user, off the drive, that only that user may read.
  const std::filesystem::path own = dir_ / "own.ini";
  // `cause` is what the server's line gives in brackets; the manager says
  // it too when something other than a plain file stands there.
  const struct {
    const char* name;
    std::function<void()> place;
    std::string cause;
    bool notAFile;
  } cases[] = {
      {"a named pipe", [&] { testing::PlaceNotAFile(log, testing::NotAFile::kPipe); },
       "it is a named pipe, not a plain file: remove it, then try again", true},
      {"a device", [&] { testing::PlaceNotAFile(log, testing::NotAFile::kDevice); },
       "it is a link to /dev/zero, which leads off the drive: remove it, then try again", true},
      {"a folder", [&] { testing::PlaceNotAFile(log, testing::NotAFile::kFolder); },
       "it is a folder, not a plain file: remove it, then try again", true},
      {"a link to a file of the user's own", [&] { std::filesystem::create_symlink(own, log); },
       "it is a link to " + own.string() + ", which leads off the drive: remove it, then try again", true},
      {"a read-only file",
       [&] {
         testing::WriteFileBytes(log, "kept\r\n");
         std::filesystem::permissions(log, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
       },
       "Permission denied", false},
  };
  // Each case has a server of its own, at a later time: the times of its
  // lines (not the manager's, which carry none) are left out of what is
  // compared.
  const auto withoutTimes = [](std::string text) {
    for (size_t at = 0; at + 19 <= text.size(); at = text.find('\n', at) + 1) {
      if (text[at] != '(') text.replace(at + 11, 8, "hh:mm:ss");
      if (text.find('\n', at) == std::string::npos) break;
    }
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(own, "[private]\r\n");
    std::filesystem::permissions(own, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Load();
    std::error_code ec;
    std::filesystem::remove_all(log, ec);
    c.place();
    QueueLog manager(server_->LogFilePath(), -1);
    testing::StandardErrorCapture stderrText;
    bool managerWrote = true;
    EXPECT_FALSE(testing::WaitedOnPipeToWrite(log, [&] {
      server_->LogTransaction(-1, "held line");
      managerWrote = manager.LogQueueTransaction(0, "manager line");
    }));
    EXPECT_FALSE(managerWrote);
    EXPECT_EQ(withoutTimes(stderrText.Text()),
              "2011-01-05 hh:mm:ss DNC SERVER 3.07: **** Transaction Log Not Written (" + c.cause +
                  "), Lines Kept Until It Can Be: c:\\vendrake\\YARLOW.LOG\n" +
                  (c.notAFile ? "(JQM) Transaction log not written: c:\\vendrake\\YARLOW.LOG: " + c.cause + "\n"
                              : std::string()));
    EXPECT_EQ(testing::ReadFileBytes(own), "[private]\r\n");
    EXPECT_EQ(std::filesystem::status(own).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    if (std::string(c.name) == "a read-only file") {
      EXPECT_EQ(testing::ReadFileBytes(log), "kept\r\n");
    }
    // A file in its place takes the held line at the next try.
    std::filesystem::remove_all(log, ec);
    Step(1000);
    server_->LogTransaction(-1, "next line");
    EXPECT_EQ(withoutTimes(LogBytes()),
              "2011-01-05 hh:mm:ss DNC SERVER 3.07: held line\r\n"
              "           hh:mm:ss DNC SERVER 3.07: next line\r\n");
  }
}

TEST_F(LogTest, ServerAndQueueManagerAppendingAtOnceLoseNoLine) {
  constexpr int kLines = 400;
  QueueLog manager(server_->LogFilePath(), -1);
  std::thread other([&] {
    for (int i = 0; i < kLines; ++i) manager.LogQueueTransaction(0, "manager line " + std::to_string(i));
  });
  for (int i = 0; i < kLines; ++i) server_->LogTransaction(-1, "server line " + std::to_string(i));
  other.join();
  std::string log = LogBytes();
  int server = 0, jqm = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = log.substr(start, end - start);
    if (line.find(" DNC SERVER 3.07: server line ") == 19) ++server;
    if (line.find(" (JQM) manager line ") == 19) ++jqm;
    start = end + 2;
  }
  EXPECT_EQ(server, kLines);
  EXPECT_EQ(jqm, kLines);
}

}  // namespace
}  // namespace korv::dnctest
