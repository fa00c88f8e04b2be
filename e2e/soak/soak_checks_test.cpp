// The soak's checks on results made up for them: a clean run reports
// nothing lost, and each kind of loss a soak can meet is found, counted
// once and told with what shows it.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "e2e/soak/site_view.h"
#include "e2e/soak/soak_checks.h"
#include "e2e/soak/soak_site.h"

namespace korv::soak {
namespace {

// Gives 5 January 2026 at the given local time, in ms since the epoch. The made-up log and the
// queue stamps carry the same date as text, so going through local time lets them agree with these
// values in whatever time zone the tests run.
std::int64_t LocalMs(int hour, int minute, int second) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, hence 126 and 0 for January 2026.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value leaves it to mktime to find out whether daylight saving holds on that date.
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t)) * 1000;
}

// Shared by the downloads and the queue line of CleanRun; its base name A0001 is the tape the post
// names, so the post is found in the queue.
constexpr const char* kTape = "n:\\nest\\USER\\PROD\\job1\\TAPE\\A0001.TAP";

// Transfer n is asked n seconds after 08:00:00 and done 50 ms later. The log lines in CleanRun use
// the same seconds, so a new transfer needs a log line at its own second to stay clean.
Transfer MadeTransfer(bool download, int sequence, std::string name, Outcome outcome) {
  Transfer t;
  t.download = download;
  t.machine = 1;
  t.sequence = sequence;
  t.name = std::move(name);
  t.asked = true;
  t.at = sequence;
  t.wallMs = LocalMs(8, 0, sequence);
  t.done = sequence + 0.05;
  t.outcome = outcome;
  t.expected = t.arrived = 500;
  if (download) {
    t.tapePath = kTape;
    // Far below the 5 s from which an answer is told as late; the same goes for an upload's
    // answer.
    t.firstByte = 0.01;
    t.lastByte = 0.02;
  } else {
    t.answer = 0.01;
  }
  return t;
}

// Machine 1 of a clean second of a soak: a job asked for twice, an upload
// stored and one refused, all logged; the job posted and counted twice;
// one save kept.
SoakResults CleanRun() {
  SoakResults r;
  r.seed = 7;
  r.minutes = 1;
  r.wallStartMs = LocalMs(8, 0, 0);
  r.machines.resize(kMachines);
  // Machines are numbered from 1, so machine k + 1 lies at index k. Only machine 1 gets transfers,
  // the others stay idle.
  for (int k = 0; k < kMachines; ++k) r.machines[static_cast<std::size_t>(k)].machine = k + 1;
  std::vector<Transfer>& t = r.machines[0].transfers;
  // Sequence numbers run from 1 in the order of the pushes; the loss cases below find a transfer
  // at index sequence - 1.
  t.push_back(MadeTransfer(true, 1, "00000004", Outcome::kWhole));
  t.push_back(MadeTransfer(false, 2, "M1U2", Outcome::kStored));
  t.push_back(MadeTransfer(false, 3, "M1U3*", Outcome::kRefused));
  t.back().refusable = true;
  t.push_back(MadeTransfer(true, 4, "00000004", Outcome::kWhole));
  r.log =
      "2026-01-05 08:00:00 DNC SERVER 3.07: **** PROGRAM STARTS **************\r\n"
      "           08:00:01 P_Port:001 (Burny) Sent Program 00000004\r\n"
      "           08:00:02 P_Port:001 (Burny) Receiving Program.. M1U2\r\n"
      "           08:00:02 P_Port:001 (Burny) Received Program M1U2\r\n"
      "           08:00:03 P_Port:001 (Burny) Upload Refused, Invalid Program Name.. M1U3*\r\n"
      "           08:00:04 P_Port:001 (Burny) Sent Program 00000004\r\n";
  // The count 2 stands for the two downloads of 00000004. The stamp 260105080004 reads as year,
  // month, day, hour, minute and second: 2026-01-05 08:00:04, the second of the last request.
  r.queues["M1"] = {ParseJobValue("00000004", std::string(kTape) + ", 2,260105080004")};
  PostRecord post;
  post.station = "design1";
  // One second before the soak's start, and so before the first request for the job it queued.
  post.wallMs = LocalMs(7, 59, 59);
  post.nest = "A0001.nst";
  post.machine = 1;
  post.programId = "00000004";
  post.tape = "A0001";
  post.status = "ok";
  r.posts.push_back(post);
  r.saves.push_back({LocalMs(8, 0, 3), "NestCheck=1", "NestCheck=1", "ok"});
  return r;
}

// Takes out the first occurrence only. When the part is not there the assertion fails, so a case
// that no longer matches the log in CleanRun shows up instead of spoiling nothing.
void Erase(std::string& text, const std::string& part) {
  const std::size_t at = text.find(part);
  ASSERT_NE(at, std::string::npos) << part;
  text.erase(at, part.size());
}

TEST(SoakChecksTest, ACleanRunLosesNothingAndTellsWhatItDid) {
  std::string report;
  EXPECT_EQ(CheckSoak(CleanRun(), report), 0) << report;
  EXPECT_NE(report.find("downloads: 2 asked, 2 arrived byte for byte"), std::string::npos) << report;
  EXPECT_NE(report.find("counted and stamped once per request in jobqueue.dat: 1"), std::string::npos) << report;
  EXPECT_NE(report.find("2 sent (1 named so as to be refused), 1 stored"), std::string::npos) << report;
  EXPECT_NE(report.find("1 queued for their machine"), std::string::npos) << report;
  EXPECT_NE(report.find("nothing lost"), std::string::npos) << report;
}

// Each case takes a fresh clean run, spoils one thing and expects exactly one loss with the given
// texts in the report. A case must therefore leave all other records in agreement with each other.
TEST(SoakChecksTest, EachKindOfLossIsFoundOnceAndTold) {
  struct Case {
    const char* what;
    std::function<void(SoakResults&)> spoil;
    std::vector<std::string> told;
  };
  // Takes the 1-based sequence number that the report prints and returns a reference, so the case
  // changes the run itself.
  auto transfer = [](SoakResults& r, int sequence) -> Transfer& {
    return r.machines[0].transfers[static_cast<std::size_t>(sequence - 1)];
  };
  const std::vector<Case> cases = {
      {"a download that got no byte",
       [&](SoakResults& r) {
         // The log still tells two programs sent and the queue still counts 2. Neither may add a
         // second loss to the one for the transfer.
         transfer(r, 4).outcome = Outcome::kLost;
         transfer(r, 4).why = "no byte came within 60 s of the request";
       },
       {"08:00:04.000 machine 1 download 00000004 (its transfer 4): lost",
        "what happened: no byte came within 60 s of the request",
        "the machine's transfer before: upload M1U3*, asked at 08:00:03.000, refused",
        "  | " "           08:00:02 P_Port:001 (Burny) Received Program M1U2"}},
      {"a whole download the log does not tell",
       [](SoakResults& r) { Erase(r.log, "           08:00:04 P_Port:001 (Burny) Sent Program 00000004\r\n"); },
       {"asked 2 times, arrived whole 2 times, logged \"Sent Program 00000004\" 1 times"}},
      {"a job counted once for two requests",
       [](SoakResults& r) { r.queues["M1"] = {ParseJobValue("00000004", std::string(kTape) + ", 1,260105080004")}; },
       {"counted 1 times in queue M1 for 2 requests (2 whole)"}},
      {"a job stamped before its last request",
       [](SoakResults& r) { r.queues["M1"] = {ParseJobValue("00000004", std::string(kTape) + ", 2,260105075900")}; },
       {"stamped \"260105075900\" in queue M1, its last request was at 08:00:04.000"}},
      {"a job counted that no machine asked for",
       [](SoakResults& r) { r.queues["M1"].push_back(ParseJobValue("00000007", "n:\\x\\B.TAP, 1,260105080001")); },
       {"job 00000007 of queue M1 counted 1 times though machine 1 never asked for it"}},
      {"a stored upload the log does not tell",
       [](SoakResults& r) { Erase(r.log, "           08:00:02 P_Port:001 (Burny) Received Program M1U2\r\n"); },
       {"upload M1U2 (its transfer 2): stored, but no \"Received Program M1U2\" in the log"}},
      {"a refused upload the log does not tell",
       [](SoakResults& r) {
         // This is the only line naming M1U3*, so nothing in the log is left to show the refusal.
         Erase(r.log, "           08:00:03 P_Port:001 (Burny) Upload Refused, Invalid Program Name.. M1U3*\r\n");
       },
       {"upload M1U3* (its transfer 3): refused with EOT, but no line of the log names it"}},
      {"a phase change the server refused",
       [](SoakResults& r) {
         // Added after the line of the last transfer, with all transfers still whole, so the fault
         // line alone has to make the loss.
         r.log +=
             "           08:00:05 P_Port:001 (Burny) **** Unexpected Phase Change: Burny Port from Phase 14 to Phase "
             "11, Transfer Ended\r\n";
       },
       {"the server logged a phase fault: "
        "           08:00:05 P_Port:001 (Burny) **** Unexpected Phase Change: Burny Port from Phase 14 to Phase 11"}},
      {"a post whose tape is not queued",
       [](SoakResults& r) { r.posts[0].tape = "A0009"; },
       {"post of A0001.nst by design1 for machine 1: tape A0009 is not in queue M1"}},
      {"a post queued under another id",
       [](SoakResults& r) { r.posts[0].programId = "00000009"; },
       {"queued as 00000004, offered program id 00000009"}},
      {"a post that failed",
       [](SoakResults& r) { r.posts[0].status = "a box: Error: Can't open file"; },
       {"post of A0001.nst by design1 for machine 1: a box: Error: Can't open file"}},
      {"a save that was not kept",
       [](SoakResults& r) {
         r.saves[0].status = "read back otherwise than saved";
         r.saves[0].readBack = "NestCheck=0";
       },
       {"system manager's save of the nest options: read back otherwise than saved", "read back: NestCheck=0"}},
  };
  // Runs on a copy per case, so no spoiling carries over into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoakResults results = CleanRun();
    c.spoil(results);
    std::string report;
    // 0 would mean the loss was missed, 2 that one loss was told twice.
    EXPECT_EQ(CheckSoak(results, report), 1) << report;
    for (const std::string& told : c.told) EXPECT_NE(report.find(told), std::string::npos) << told << "\n" << report;
    // The line break after the 1 keeps a count such as 10 from matching.
    EXPECT_NE(report.find("==== losses: 1\n"), std::string::npos) << report;
  }
}

// A busy PC answers late; what the machines got is what counts. A late
// answer is told with the others, and no loss.
TEST(SoakChecksTest, ALateAnswerIsToldButNotLost) {
  SoakResults results = CleanRun();
  // Times are held in seconds and reported in ms: 6.0 becomes 6000 ms here, and 12.5 becomes 12500
  // ms for the upload. Outcomes and logs stay clean, so only the lateness is left to tell.
  results.machines[0].transfers[0].firstByte = 6.0;
  results.machines[0].transfers[1].answer = 12.5;
  std::string report;
  EXPECT_EQ(CheckSoak(results, report), 0) << report;
  EXPECT_NE(report.find("later than 5 s: 2\n"
                        "  08:00:01.000 machine 1 download 00000004 (its transfer 1): first byte after 6000 ms, more "
                        "than 5 s\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("upload M1U2 (its transfer 2): answer after 12500 ms, more than 5 s"), std::string::npos)
      << report;
  EXPECT_NE(report.find("nothing lost"), std::string::npos) << report;
}

// Covers a dated line of the server, an undated line of a port, a dated line of another writer and
// a line with neither time nor writer.
TEST(SoakChecksTest, TheLogIsReadWithItsDatesPortsAndMessages) {
  const std::vector<LogLine> lines = ParseTransactionLog(
      "2026-01-05 23:59:59 DNC SERVER 3.07: **** PROGRAM STARTS\r\n"
      "           08:00:01 P_Port:012 (Burny) Sent Program 7\r\n"
      "2026-01-06 00:00:02 (JQM) Job Deleted\r\n"
      "a line of no writer\r\n");
  // The last line is dropped, not kept with default values.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].port, 0);
  EXPECT_EQ(lines[0].message, "**** PROGRAM STARTS");
  // 012 is read as decimal; read as octal it would give 10.
  EXPECT_EQ(lines[1].port, 12);
  EXPECT_EQ(lines[1].message, "Sent Program 7");
  // A line without a date takes the date of the dated line above it, here 5 January.
  EXPECT_EQ(lines[1].wallSeconds * 1000, LocalMs(8, 0, 1));
  EXPECT_EQ(lines[2].port, -1);
  // From 23:59:59 to 00:00:02 of the next day, so the date has to count and not only the time of
  // day.
  EXPECT_EQ(lines[2].wallSeconds - lines[0].wallSeconds, 3);
}

// The first line with a leading dash goes while the later -dash stays. Comment lines starting with
// * go, except that *! keeps its line whole and *" sends the rest of the line. Each line sent ends
// in CR LF, also a last one that had no line end, while a lone CR inside a line stays as it is. An
// empty tape sends nothing.
TEST(SoakChecksTest, ABurnyIsSentTheTapeLinesWithoutHeaderAndComments) {
  const struct {
    const char* tape;
    const char* sent;
  } cases[] = {
      {"-P00000004 A0001 . RGT\r\n***  3000, 1500, 1\r\nP00000004\r\n71\r\n", "P00000004\r\n71\r\n"},
      {"* head\n-\n*!keep\n-dash\n*skip\n*\"text\n\"*data\nlast", "*!keep\r\n-dash\r\ntext\r\n\"*data\r\nlast\r\n"},
      {"A\r\rB\r\n", "A\r\rB\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WhatABurnyIsSent(c.tape), c.sent) << c.tape;
}

}  // namespace
}  // namespace korv::soak
