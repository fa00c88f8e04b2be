/*
 * Judges a finished soak: it sets what the machines, posters and saver recorded against the
 * server's log and job queues, and writes the report. CheckSoak hands the results to a Checker,
 * which parses the log once and runs its checks one after another. They gather losses, notes, late
 * answers and counts in shared members, and the report is made from these last. Only losses count
 * in the number returned; late answers and notes are told without failing the soak.
 */
#include "e2e/soak/soak_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>

#include "dnc/core/port_phases.h"
#include "e2e/soak/soak_site.h"

namespace korv::soak {

namespace {

// These beginnings must match the server's log to the letter, trailing blank included: a program's
// name is put behind them to look up whole messages.
constexpr const char* kSentProgram = "Sent Program ";
constexpr const char* kReceivingProgram = "Receiving Program.. ";
constexpr const char* kReceivedProgram = "Received Program ";
constexpr const char* kRefusedName = "Upload Refused, Invalid Program Name.. ";
// Log lines told around a loss: this long before its request and after
// the machine was done with it.
constexpr std::int64_t kEvidenceBeforeSeconds = 5;
constexpr std::int64_t kEvidenceAfterSeconds = 3;
constexpr std::size_t kMostEvidenceLines = 40;
// A job's stamp may fall this many seconds before its last request (the
// log and the stamp keep whole seconds) and after its first byte.
constexpr std::int64_t kStampSlackSeconds = 2;

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The log and the stamps tell local time. With tm_isdst at -1, mktime itself finds out whether
// summer time held then.
std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

// "YYMMDDhhmmss" as local seconds since the epoch; -1 when it is none.
std::int64_t StampSeconds(const std::string& stamp) {
  // The -1 lies before any request, so CheckQueues tells a stamp that is empty or malformed as a
  // wrong one.
  if (stamp.size() != 12 || stamp.find_first_not_of("0123456789") != std::string::npos) return -1;
  auto two = [&](std::size_t at) { return std::atoi(stamp.substr(at, 2).c_str()); };
  return LocalSeconds(2000 + two(0), two(2), two(4), two(6), two(8), two(10));
}

// Rounded to the nearest millisecond: 0.0126 s is told as "13 ms". The rounding is meant for times
// of 0 or more.
std::string Milliseconds(double seconds) { return std::to_string(static_cast<long long>(seconds * 1000 + 0.5)) + " ms"; }

struct Spread {
  std::size_t count = 0;
  double median = 0, ninety = 0, most = 0;
  const Transfer* slowest = nullptr;
};

// Takes values by rank, without averaging: of 20 sorted values the median is the one at index 10
// and "90% within" the one at index 18. Of a single value all three are that value. The slowest
// transfer is kept by pointer, so the results must outlive the Spread.
Spread SpreadOf(const std::vector<std::pair<double, const Transfer*>>& values) {
  Spread s;
  if (values.empty()) return s;
  std::vector<std::pair<double, const Transfer*>> sorted = values;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  s.count = sorted.size();
  s.median = sorted[sorted.size() / 2].first;
  s.ninety = sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)].first;
  s.most = sorted.back().first;
  s.slowest = sorted.back().second;
  return s;
}

std::string TransferTitle(const Transfer& t) {
  return "machine " + std::to_string(t.machine) + (t.download ? " download " : " upload ") + t.name + " (its transfer " +
         std::to_string(t.sequence) + ")";
}

std::string TellSpread(const Spread& s) {
  if (s.count == 0) return "none";
  std::string text = "median " + Milliseconds(s.median) + ", 90% within " + Milliseconds(s.ninety) + ", at most " +
                     Milliseconds(s.most);
  if (s.slowest != nullptr) {
    text += " (" + TransferTitle(*s.slowest) + " at " + LocalClock(s.slowest->wallMs) + ")";
  }
  return text;
}

// A loss that belongs to no moment has the time 0 and so comes first in the sorted list.
struct Loss {
  std::int64_t wallMs = 0;
  std::string title;
  std::vector<std::string> details;
};

// Holds the results only by reference, so they must stay unchanged while it works.
class Checker {
 public:
  explicit Checker(const SoakResults& results) : r_(results), log_(ParseTransactionLog(results.log)) {}

  // The order of the checks settles only the order of losses with the same time. Report must come
  // last, since it prints the counts the checks leave behind.
  int Run(std::string& report) {
    CheckTransfers();
    CheckLog();
    CheckPhaseFaults();
    CheckQueues();
    CheckPosts();
    CheckSaves();
    CheckHangs();
    for (const std::string& trouble : r_.programTrouble) losses_.push_back({0, trouble, {}});
    report = Report();
    return static_cast<int>(losses_.size());
  }

 private:
  // A transfer's times are seconds since the soak's start: done at 12.5 lies 12500 ms after
  // wallStartMs.
  std::int64_t DoneWallMs(const Transfer& t) const { return r_.wallStartMs + static_cast<std::int64_t>(t.done * 1000); }

  // What tells a loss of machine `t.machine`: its transfer before, and the
  // log lines of its port and the server's own around it.
  std::vector<std::string> Evidence(const Transfer& t) const {
    std::vector<std::string> lines;
    lines.push_back("sent: " + t.sent);
    if (t.download) {
      // A time below 0 means that the byte never came, so it is left out of the line.
      lines.push_back("the job's tape: " + t.tapePath + ", " + std::to_string(t.expected) + " bytes for the control; " +
                      std::to_string(t.arrived) + " arrived" +
                      (t.firstByte >= 0 ? ", the first after " + Milliseconds(t.firstByte) : std::string()) +
                      (t.lastByte >= 0 ? ", the last after " + Milliseconds(t.lastByte) : std::string()));
    } else {
      lines.push_back(std::to_string(t.expected) + " bytes of program" +
                      (t.arrived > 0 ? ", " + std::to_string(t.arrived) + " stored" : std::string()) +
                      (t.answer >= 0 ? ", answered after " + Milliseconds(t.answer) : std::string()));
    }
    if (!t.why.empty()) lines.push_back("what happened: " + t.why);
    // Machines count from 1 and their runs must stand in that order, as the conductor fills them;
    // otherwise this would tell another machine's transfers.
    const MachineRun& run = r_.machines[static_cast<std::size_t>(t.machine - 1)];
    if (t.sequence >= 2) {
      // Transfers count from 1 too: the fifth stands at index 4, and the one before it at index 3.
      // The first has none before it.
      const Transfer& before = run.transfers[static_cast<std::size_t>(t.sequence - 2)];
      lines.push_back("the machine's transfer before: " + std::string(before.download ? "download " : "upload ") +
                      before.name + ", asked at " + LocalClock(before.wallMs) + ", " + OutcomeName(before.outcome) +
                      ", done at " + LocalClock(DoneWallMs(before)) + " (" +
                      Milliseconds(t.at - before.done) + " before this request)");
    }
    // The log keeps whole seconds, so the window is reckoned in them, both ends included.
    const std::int64_t from = t.wallMs / 1000 - kEvidenceBeforeSeconds;
    const std::int64_t to = DoneWallMs(t) / 1000 + kEvidenceAfterSeconds;
    std::vector<std::string> around;
    for (const LogLine& line : log_) {
      if (line.wallSeconds < from || line.wallSeconds > to) continue;
      // Port 0 marks the server's own lines, which may explain a loss on any port.
      if (line.port != t.machine && line.port != 0) continue;
      around.push_back("  | " + line.text);
    }
    if (around.empty()) {
      lines.push_back("no line of port " + std::to_string(t.machine) + " or of the server in the log from " +
                      LocalClock(from * 1000).substr(0, 8) + " to " + LocalClock(to * 1000).substr(0, 8));
    } else {
      lines.push_back("the log of port " + std::to_string(t.machine) + " and of the server from " +
                      LocalClock(from * 1000).substr(0, 8) + " to " + LocalClock(to * 1000).substr(0, 8) + ":");
      if (around.size() > kMostEvidenceLines) {
        // Keeps the first 20 and the last 20 lines, where the request and the end of the transfer
        // stand. Of 50 lines the middle 10 give way to one "...".
        around.erase(around.begin() + kMostEvidenceLines / 2, around.end() - kMostEvidenceLines / 2);
        around.insert(around.begin() + kMostEvidenceLines / 2, "  | ...");
      }
      lines.insert(lines.end(), around.begin(), around.end());
    }
    return lines;
  }

  // The loss is put at the time of the transfer's request, and its evidence is gathered at once.
  void Lost(const Transfer& t, const std::string& what) {
    losses_.push_back({t.wallMs, LocalClock(t.wallMs) + " " + TransferTitle(t) + ": " + what, Evidence(t)});
  }

  void CheckTransfers() {
    for (const MachineRun& run : r_.machines) {
      for (const Transfer& t : run.transfers) {
        // A lost transfer is told once; it is not looked at again as late or refused.
        if (t.outcome == Outcome::kLost) {
          Lost(t, "lost");
          continue;
        }
        // An answer later than a shop would like is told with the load
        // the machine was under, not counted lost: a busy PC answers late,
        // and what a control gives up on is lost above.
        const double answer = t.download ? t.firstByte : t.answer;
        if (answer > kAnswerLimitSeconds) {
          late_.push_back(LocalClock(t.wallMs) + " " + TransferTitle(t) + ": " +
                          (t.download ? "first byte" : "answer") + " after " + Milliseconds(answer) + ", more than " +
                          Decimal(kAnswerLimitSeconds, 0) + " s");
        }
        // A refusal of a name that should have been taken is only noted here. It becomes a loss in
        // CheckLog if the log says nothing of it.
        if (!t.download && t.outcome == Outcome::kRefused && !t.refusable) {
          notes_.push_back(LocalClock(t.wallMs) + " " + TransferTitle(t) + ": " + t.why);
        }
      }
      for (const std::string& event : run.events) notes_.push_back(event + " (machine " + std::to_string(run.machine) + ")");
    }
  }

  // A phase change the server's table refused, or a port found in a state
  // its phase does not allow, ends a transfer as a time-out would, which the
  // machine may well survive; the soak still counts it, as the tests do,
  // since it is a fault of the server.
  void CheckPhaseFaults() {
    for (const LogLine& line : log_) {
      if (line.message.find(kPhaseFaultMark) == std::string::npos &&
          line.message.find(kBrokenPortMark) == std::string::npos) {
        continue;
      }
      // The log's seconds become milliseconds, so that the fault is sorted in among the transfers'
      // losses.
      losses_.push_back({line.wallSeconds * 1000, "the server logged a phase fault: " + line.text, {}});
    }
  }

  // Compares each machine's transfers with the lines of its own port. Lines of kinds that are not
  // expected are no losses: they are counted by kind and shown in the report.
  void CheckLog() {
    std::map<std::string, int> otherKinds;
    std::vector<std::string> others;
    for (const MachineRun& run : r_.machines) {
      std::map<std::string, int> logged;  // message -> lines of this port
      for (const LogLine& line : log_) {
        if (line.port != run.machine) continue;
        ++logged[line.message];
        if (!StartsWith(line.message, kSentProgram) && !StartsWith(line.message, kReceivingProgram) &&
            !StartsWith(line.message, kReceivedProgram) && !StartsWith(line.message, kRefusedName)) {
          // A kind is the message up to its first ".." or digit, so that lines differing only in a
          // number fall together. When neither is there, the whole message is the kind.
          const std::size_t cut = std::min(line.message.find(".."), line.message.find_first_of("0123456789"));
          ++otherKinds[line.message.substr(0, cut)];
          others.push_back(line.text);
        }
      }
      std::map<std::string, int> whole, asked;
      std::map<std::string, const Transfer*> lastOf;
      for (const Transfer& t : run.transfers) {
        if (t.download) {
          if (t.asked) ++asked[t.name];
          if (t.outcome == Outcome::kWhole) ++whole[t.name];
          lastOf[t.name] = &t;
          continue;
        }
        // One such line is enough, however often the name was stored.
        if (t.outcome == Outcome::kStored && logged[kReceivedProgram + t.name] == 0) {
          Lost(t, "stored, but no \"" + std::string(kReceivedProgram) + t.name + "\" in the log");
        }
        if (t.outcome == Outcome::kRefused) {
          bool told = false;
          for (const LogLine& line : log_) {
            // The wording does not matter here: any line of this port that holds the name will do,
            // as a refusal may be logged in several ways.
            told = told || (line.port == run.machine && line.message.find(t.name) != std::string::npos);
          }
          if (!told) Lost(t, "refused with EOT, but no line of the log names it");
        }
      }
      for (const auto& [name, count] : asked) {
        const int sent = logged[kSentProgram + name];
        // A request that did not arrive whole may or may not be logged as sent, so the count has a
        // range. Asked 3 times and whole twice, 2 or 3 lines are right, while 1 or 4 are a loss.
        if (sent < whole[name] || sent > count) {
          // The lines of one name cannot be told apart by request, so the loss is put down to the
          // last transfer of that name.
          Lost(*lastOf[name], "asked " + std::to_string(count) + " times, arrived whole " + std::to_string(whole[name]) +
                                  " times, logged \"" + kSentProgram + name + "\" " + std::to_string(sent) + " times");
        }
      }
    }
    for (const LogLine& line : log_) {
      if (line.port == 0 && line.message.find("PROGRAM STARTS") == std::string::npos &&
          line.message.find("PROGRAM ENDS") == std::string::npos) {
        // Cut at 40 characters, so that long lines of the server that begin alike count as one
        // kind.
        ++otherKinds["(server) " + line.message.substr(0, 40)];
        others.push_back(line.text);
      }
    }
    for (const auto& [kind, count] : otherKinds) logKinds_.push_back(std::to_string(count) + " x " + kind);
    otherLogLines_ = others;
  }

  // Each program a machine asked for must still be in its queue, with one transmission counted per
  // request and the stamp of the last request. The checks of a job stop at its first fault, so a
  // job gives one loss at most.
  void CheckQueues() {
    for (const MachineRun& run : r_.machines) {
      const std::string queue = MachineQueue(run.machine);
      std::map<std::string, QueuedJob> jobs;
      if (auto found = r_.queues.find(queue); found != r_.queues.end()) {
        // If a key stands twice in a queue, the later line is the one checked.
        for (const QueuedJob& job : found->second) jobs[job.key] = job;
      }
      std::map<std::string, std::vector<const Transfer*>> requests;
      for (const Transfer& t : run.transfers) {
        // Requests are gathered in the order they were made, so the last in each list is the one
        // the stamp must fit. Downloads not marked as asked are left out, as the server cannot
        // have counted them.
        if (t.download && t.asked) requests[t.name].push_back(&t);
      }
      for (const auto& [name, asked] : requests) {
        const Transfer& last = *asked.back();
        int whole = 0;
        for (const Transfer* t : asked) whole += t->outcome == Outcome::kWhole ? 1 : 0;
        const auto job = jobs.find(name);
        if (job == jobs.end()) {
          Lost(last, "asked " + std::to_string(asked.size()) + " times, but no longer in queue " + queue);
          continue;
        }
        ++jobsAsked_;
        const int count = job->second.transmissions;
        // Requests count, not whole arrivals: asked 3 times and whole twice, the queue must say 3.
        if (count != static_cast<int>(asked.size())) {
          Lost(last, "counted " + std::to_string(count) + " times in queue " + queue + " for " +
                         std::to_string(asked.size()) + " requests (" + std::to_string(whole) +
                         " whole): queue line \"" + job->second.value + "\"");
          continue;
        }
        const std::int64_t stamp = StampSeconds(job->second.stamp);
        const std::int64_t askedAt = last.wallMs / 1000;
        // With no first byte to go by, the stamp may come as late as the answer limit allows.
        const double answered = last.firstByte >= 0 ? last.firstByte : kAnswerLimitSeconds;
        // For a request at second 100 with its first byte after 1.4 s, stamps from 98 to 103 are
        // right: 2 s of slack on either side, and the part of a second dropped.
        if (stamp < askedAt - kStampSlackSeconds ||
            stamp > askedAt + static_cast<std::int64_t>(answered) + kStampSlackSeconds) {
          Lost(last, "stamped \"" + job->second.stamp + "\" in queue " + queue + ", its last request was at " +
                         LocalClock(last.wallMs));
          continue;
        }
        ++jobsCountedRight_;
      }
      for (const auto& [key, job] : jobs) {
        // A job nobody asked for must still stand at 0. A line without a count reads as -1 and is
        // told as well.
        if (requests.count(key) == 0 && job.transmissions != 0) {
          losses_.push_back({0, "job " + key + " of queue " + queue + " counted " + std::to_string(job.transmissions) +
                                    " times though machine " + std::to_string(run.machine) + " never asked for it",
                             {"queue line: " + job.value}});
        }
      }
    }
  }

  // Follows each post that reported success into the queue: its tape must be there, under the
  // program id it was offered, and no other post may have been given that id. A post stops at its
  // first fault, so it counts as one loss at most.
  void CheckPosts() {
    std::map<std::string, const PostRecord*> byId;
    for (const PostRecord& post : r_.posts) {
      const std::string title = LocalClock(post.wallMs) + " post of " + post.nest + " by " + post.station +
                                " for machine " + std::to_string(post.machine);
      if (post.status != "ok") {
        losses_.push_back({post.wallMs, title + ": " + post.status, {}});
        continue;
      }
      const std::string queue = MachineQueue(post.machine);
      const QueuedJob* queued = nullptr;
      if (auto found = r_.queues.find(queue); found != r_.queues.end()) {
        // The backslash makes the whole file name count: tape "A1" does not match a path that ends
        // in "\BA1.TAP".
        const std::string ending = "\\" + post.tape + ".TAP";
        for (const QueuedJob& job : found->second) {
          const std::string path = job.tapePath;
          if (path.size() >= ending.size() &&
              std::equal(ending.rbegin(), ending.rend(), path.rbegin(),
                         [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b)); })) {
            queued = &job;
          }
        }
      }
      if (queued == nullptr) {
        losses_.push_back({post.wallMs, title + ": tape " + post.tape + " is not in queue " + queue, {}});
        continue;
      }
      if (queued->key != post.programId) {
        losses_.push_back({post.wallMs, title + ": queued as " + queued->key + ", offered program id " + post.programId,
                           {"queue line: " + queued->value}});
        continue;
      }
      // The ids are compared over all posts, whatever their machine or station. When the id is
      // taken, emplace changes nothing and gives the earlier post, which the loss then names.
      if (auto [other, fresh] = byId.emplace(post.programId, &post); !fresh) {
        losses_.push_back({post.wallMs, title + ": program id " + post.programId + " was given to " +
                                            other->second->nest + " of " + other->second->station + " too",
                           {}});
        continue;
      }
      ++postsQueued_;
    }
  }

  // The saver has compared the options itself; here its verdict is counted, with both texts as
  // evidence.
  void CheckSaves() {
    for (const SaveRecord& save : r_.saves) {
      if (save.status == "ok") continue;
      losses_.push_back({save.wallMs, LocalClock(save.wallMs) + " system manager's save of the nest options: " + save.status,
                         {"saved: " + save.saved, "read back: " + save.readBack}});
    }
  }

  // Each hang told in a hang file: what the program was doing, and the
  // frames of its main thread (the debugger's "Thread 1").
  void CheckHangs() {
    constexpr std::size_t kMostFrames = 24;
    for (const auto& [file, text] : r_.hangs) {
      std::vector<std::string> lines;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      auto isTitle = [](const std::string& line) {
        // A title begins with a time like "hh:mm:ss.mmm ", so the marks stand at 2, 5, 8 and 12.
        // The size is tested first, so that short lines are not read past their end.
        return line.size() > 13 && line[2] == ':' && line[5] == ':' && line[8] == '.' && line[12] == ' ';
      };
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!isTitle(lines[i])) continue;
        Loss loss{0, lines[i], {"the stacks of every thread: " + file.string()}};
        bool inMain = false;
        std::size_t frames = 0;
        // The lines up to the next title belong to this hang, so one file may tell several.
        for (std::size_t j = i + 1; j < lines.size() && !isTitle(lines[j]); ++j) {
          // The blank behind the 1 keeps "Thread 12" from passing for the main thread. Frames of
          // the other threads are left to the file named in the loss.
          if (StartsWith(lines[j], "Thread ")) inMain = StartsWith(lines[j], "Thread 1 ");
          if (inMain && StartsWith(lines[j], "#") && frames++ < kMostFrames) loss.details.push_back("  " + lines[j]);
        }
        losses_.push_back(std::move(loss));
      }
    }
  }

  // Changes no member, so all the sums it needs beyond the checks' counts are made here from the
  // transfers again.
  std::string Report() const {
    std::ostringstream out;
    std::size_t downloads = 0, whole = 0, uploads = 0, stored = 0, refused = 0, refusedAsMeant = 0, refusable = 0;
    long long downloadBytes = 0, uploadBytes = 0;
    std::vector<std::pair<double, const Transfer*>> firstBytes, lastBytes, storedAfter, refusedAfter;
    std::ostringstream perMachine;
    for (const MachineRun& run : r_.machines) {
      std::size_t d = 0, u = 0, lost = 0;
      for (const Transfer& t : run.transfers) {
        lost += t.outcome == Outcome::kLost ? 1 : 0;
        if (t.download) {
          ++d;
          ++downloads;
          if (t.outcome == Outcome::kWhole) {
            ++whole;
            downloadBytes += static_cast<long long>(t.arrived);
            // Only whole downloads give times, since those of a lost one would spoil the median
            // and the 90% figure.
            firstBytes.push_back({t.firstByte, &t});
            lastBytes.push_back({t.lastByte, &t});
          }
        } else {
          ++u;
          ++uploads;
          refusable += t.refusable ? 1 : 0;
          if (t.outcome == Outcome::kStored) {
            ++stored;
            uploadBytes += static_cast<long long>(t.arrived);
            storedAfter.push_back({t.answer, &t});
          } else if (t.outcome == Outcome::kRefused) {
            ++refused;
            refusedAsMeant += t.refusable ? 1 : 0;
            refusedAfter.push_back({t.answer, &t});
          }
        }
      }
      perMachine << "  machine " << run.machine << " (queue " << MachineQueue(run.machine) << ", seed " << run.seed
                 << "): " << d << " downloads, " << u << " uploads, " << lost << " lost\n";
    }
    std::map<std::string, int> postsBy;
    double postSeconds = 0;
    for (const PostRecord& post : r_.posts) {
      ++postsBy[post.station];
      postSeconds += post.seconds;
    }
    out << "==== what was sent and what arrived\n";
    out << "downloads: " << downloads << " asked, " << whole << " arrived byte for byte as the tape on the drive ("
        << Decimal(static_cast<double>(downloadBytes) / 1e6, 2) << " MB), " << (downloads - whole) << " not\n";
    out << "  jobs asked for: " << jobsAsked_ << ", of which counted and stamped once per request in jobqueue.dat: "
        << jobsCountedRight_ << "\n";
    // Uploads neither stored nor refused are told as the difference, so the three figures always
    // add up to those sent.
    out << "uploads: " << uploads << " sent (" << refusable << " named so as to be refused), " << stored
        << " stored byte for byte (" << Decimal(static_cast<double>(uploadBytes) / 1e6, 2) << " MB), " << refused
        << " refused with EOT (" << refusedAsMeant << " of them as meant), " << (uploads - stored - refused) << " neither\n";
    out << perMachine.str();
    out << "posts: " << r_.posts.size() << " (";
    bool first = true;
    for (const auto& [station, count] : postsBy) {
      out << (first ? "" : ", ") << station << " " << count;
      first = false;
    }
    out << "), " << postsQueued_ << " queued for their machine under the program id they were given; a post took "
        << (r_.posts.empty() ? std::string("-") : Decimal(postSeconds / static_cast<double>(r_.posts.size()), 2) + " s")
        << " on average\n";
    out << "system manager's saves of the nest options: " << r_.saves.size() << ", "
        << std::count_if(r_.saves.begin(), r_.saves.end(), [](const SaveRecord& s) { return s.status == "ok"; })
        << " read back as saved\n";
    out << "==== answers (limit " << Decimal(kAnswerLimitSeconds, 0) << " s)\n";
    out << "first byte of a download after its request: " << TellSpread(SpreadOf(firstBytes)) << "\n";
    out << "whole download (request to last byte): " << TellSpread(SpreadOf(lastBytes)) << "\n";
    out << "upload stored after its DC4: " << TellSpread(SpreadOf(storedAfter)) << "\n";
    out << "upload refused (EOT after the request): " << TellSpread(SpreadOf(refusedAfter)) << "\n";
    out << "later than " << Decimal(kAnswerLimitSeconds, 0) << " s: " << late_.size() << "\n";
    // The lists are cut, here at 40 and below at 60 lines, so that a bad run stays readable; the
    // number left out is told. Losses are never cut.
    for (std::size_t i = 0; i < late_.size() && i < 40; ++i) out << "  " << late_[i] << "\n";
    if (late_.size() > 40) out << "  ... (" << late_.size() - 40 << " more)\n";
    out << "==== transaction log: " << log_.size() << " lines\n";
    std::map<std::string, int> kinds;
    for (const LogLine& line : log_) {
      for (const char* kind : {kSentProgram, kReceivingProgram, kReceivedProgram, kRefusedName}) {
        // Counts the four expected kinds over all ports; the other kinds come from CheckLog.
        if (StartsWith(line.message, kind)) ++kinds[kind];
      }
    }
    for (const auto& [kind, count] : kinds) out << "  " << count << " x " << kind << "...\n";
    for (const std::string& kind : logKinds_) out << "  " << kind << "...\n";
    if (!otherLogLines_.empty()) {
      out << "  the other lines:\n";
      for (std::size_t i = 0; i < otherLogLines_.size() && i < 60; ++i) out << "  | " << otherLogLines_[i] << "\n";
      if (otherLogLines_.size() > 60) out << "  | ... (" << otherLogLines_.size() - 60 << " more)\n";
    }
    if (!r_.programOutput.empty()) {
      out << "==== the programs' standard error\n";
      for (const std::string& output : r_.programOutput) out << "  " << output << "\n";
    }
    if (!notes_.empty()) {
      out << "==== noted\n";
      for (const std::string& note : notes_) out << "  " << note << "\n";
    }
    std::vector<Loss> losses = losses_;
    // Sorted as a copy, by time. The sort is stable, so losses of the same moment keep the order
    // in which the checks found them.
    std::stable_sort(losses.begin(), losses.end(), [](const Loss& a, const Loss& b) { return a.wallMs < b.wallMs; });
    out << "==== losses: " << losses.size() << "\n";
    for (std::size_t i = 0; i < losses.size(); ++i) {
      out << i + 1 << ". " << losses[i].title << "\n";
      for (const std::string& detail : losses[i].details) out << "     " << detail << "\n";
    }
    out << (losses.empty() ? "nothing lost\n" : std::to_string(losses.size()) + " lost\n");
    return out.str();
  }

  const SoakResults& r_;
  std::vector<LogLine> log_;
  std::vector<Loss> losses_;
  // Things worth telling that do not change the number of losses; the same holds for late_.
  std::vector<std::string> notes_;
  std::vector<std::string> late_;
  std::vector<std::string> logKinds_;
  std::vector<std::string> otherLogLines_;
  // Counted up by CheckQueues and CheckPosts. A job that is no longer in its queue is a loss and
  // is not among the jobs asked for.
  std::size_t jobsAsked_ = 0, jobsCountedRight_ = 0, postsQueued_ = 0;
};

}  // namespace

// Splits each line into its time, its port and its message. A line without a date takes the date
// of the last line that had one, so the log must be read from its start and in order.
std::vector<LogLine> ParseTransactionLog(const std::string& log) {
  std::vector<LogLine> lines;
  int year = 0, month = 0, day = 0;
  std::istringstream in(log);
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // "yyyy-mm-dd hh:mm:ss " or ten blanks in place of the date.
    if (text.size() < 20 || text[13] != ':' || text[16] != ':') continue;
    if (text[0] != ' ') {
      year = std::atoi(text.substr(0, 4).c_str());
      month = std::atoi(text.substr(5, 2).c_str());
      day = std::atoi(text.substr(8, 2).c_str());
    }
    LogLine line;
    line.text = text;
    line.wallSeconds = LocalSeconds(year, month, day, std::atoi(text.substr(11, 2).c_str()),
                                    std::atoi(text.substr(14, 2).c_str()), std::atoi(text.substr(17, 2).c_str()));
    const std::string rest = text.substr(20);
    if (StartsWith(rest, "P_Port:")) {
      // The number begins behind the seven characters of "P_Port:", and the message behind the
      // first ") ": from "P_Port:3 (x) Sent Program 12" come port 3 and "Sent Program 12".
      line.port = std::atoi(rest.c_str() + 7);
      const std::size_t close = rest.find(") ");
      line.message = close == std::string::npos ? rest : rest.substr(close + 2);
    } else if (StartsWith(rest, "DNC SERVER")) {
      line.port = 0;
      // Without a ": " the whole rest is kept as the message, so nothing of the line is lost to
      // the checks.
      const std::size_t colon = rest.find(": ");
      line.message = colon == std::string::npos ? rest : rest.substr(colon + 2);
    } else {
      line.message = rest;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

int CheckSoak(const SoakResults& results, std::string& report) { return Checker(results).Run(report); }

}  // namespace korv::soak
