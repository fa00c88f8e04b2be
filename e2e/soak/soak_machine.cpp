/*
 * Plays one machine of the soak until the end time: it waits a drawn gap, then asks for a job from
 * its queue or sends a made-up program, and compares byte for byte what arrived or was stored.
 * Each transfer passes through Begin, Started and Finish, the last of which counts it and appends
 * it to the machine's run. Bytes that come between transfers are charged to the one before. Whole
 * turns are drawn from one seeded generator, while cuts, contents and pauses come from separate
 * generators seeded by the turn, so the server's timing cannot shift later choices.
 */
#include "e2e/soak/soak_machine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "e2e/soak/site_view.h"
#include "e2e/soak/soak_site.h"

namespace korv::soak {

namespace {

// DC4 ends a transfer from the machine's side, after a whole download and after the end of an
// upload. A lone EOT from the server is read as a refusal.
constexpr char kDc4 = '\x14';
constexpr char kEot = '\x04';
// How long a machine waits for the first byte of its tape, and for the
// next byte once bytes came: the server's own time-out is 10 s.
constexpr auto kFirstByteLimit = std::chrono::seconds(60);
// Counted anew from each arrival, so a long tape may take far longer in all as long as bytes keep
// coming.
constexpr auto kStallLimit = std::chrono::seconds(15);
// How long it waits for an upload to be stored or refused.
constexpr auto kUploadAnswerLimit = std::chrono::seconds(30);
// After a transfer went wrong, the machine keeps quiet this long, so the
// server's port times out and is free again; what comes meanwhile is kept.
constexpr auto kQuietAfterLoss = std::chrono::seconds(15);
// The longest a send may be held back.
constexpr auto kSendLimit = std::chrono::seconds(10);

using std::chrono::milliseconds;

// The choices of one turn, drawn together, so a run with the same seed
// makes the same ones whatever the timing.
struct Turn {
  double gapSeconds = 0;
  bool download = true;
  // A share of the queue and not an index, because the queue's length is not known when the turn
  // is drawn: 0.5 of 7 jobs gives index 3.
  double jobFraction = 0;
  int lines = 0;
  bool refusable = false;
  bool paced = false;
  // The request in one write, or cut in two or three, as a control behind
  // a serial-to-network bridge sends it.
  int requestPieces = 1;
  // Seeds the cuts and pauses of the request, the lines of an upload and its pacing, so none of
  // them draws from the machine's own generator.
  std::uint64_t contentSeed = 0;
};

// Holds references to everything but its generator, so the caller's objects must outlive Run. One
// transfer is under way at a time, since the next sequence number is the count of finished
// transfers plus 1.
class Machine {
 public:
  Machine(BurnyTcpControl& control, SiteView& site, const SoakClock& clock, MachineRun& run, SoakProgress& progress)
      : control_(control), site_(site), clock_(clock), run_(run), progress_(progress), random_(run.seed) {}

  // The end time is looked at only before a turn and after its gap; a transfer begun before the
  // end is carried through, so Run may return later than that.
  void Run(SteadyClock::time_point end) {
    while (SteadyClock::now() < end) {
      const Turn turn = Draw();
      Idle(SteadyClock::now() + milliseconds(static_cast<long long>(turn.gapSeconds * 1000)));
      if (SteadyClock::now() >= end) break;
      // A failed reconnect uses up the turn without a transfer, and the next turn tries again
      // after its own gap.
      if (!control_.connected() && !Reconnect()) continue;
      std::vector<QueuedJob> jobs;
      // An empty queue leaves nothing to ask for, and the turn becomes an upload.
      if (turn.download) jobs = site_.Queue(MachineQueue(run_.machine));
      if (!jobs.empty()) {
        // Rounding may let the fraction come out as 1, which would point one past the last job;
        // the min below holds the index inside the queue.
        const auto index = static_cast<std::size_t>(turn.jobFraction * static_cast<double>(jobs.size()));
        Download(jobs[std::min(index, jobs.size() - 1)], turn);
      } else {
        Upload(turn);
      }
    }
  }

 private:
  // Draws all values in a fixed order, also those the turn may not use. Changing the order or
  // adding a draw changes every later turn of a given seed.
  Turn Draw() {
    std::uniform_real_distribution<double> gap(kMachineGapMin, kMachineGapMax);
    std::uniform_real_distribution<double> fraction(0, 1);
    std::uniform_int_distribution<int> three(0, 2);
    std::uniform_int_distribution<int> lines(kUploadLinesMin, kUploadLinesMax);
    std::uniform_int_distribution<int> share(1, kRefusedUploadShare);
    Turn turn;
    turn.gapSeconds = gap(random_);
    turn.download = three(random_) < kDownloadsOutOfThree;
    turn.jobFraction = fraction(random_);
    turn.lines = lines(random_);
    // One upload in kRefusedUploadShare, on average, gets a name the server has to refuse.
    turn.refusable = share(random_) == 1;
    turn.paced = three(random_) == 0;
    // Two turns in three send the request whole; the rest are split evenly between two and three
    // pieces.
    turn.requestPieces = three(random_) < 2 ? 1 : std::uniform_int_distribution<int>(2, 3)(random_);
    turn.contentSeed = random_();
    return turn;
  }

  std::string Event(const std::string& text) const { return LocalClock(WallNowMs()) + " " + text; }

  // The server is the side that connects, so the machine can only wait for it. Both results go
  // into the events.
  bool Reconnect() {
    if (control_.Accept(SteadyClock::now() + std::chrono::seconds(30))) {
      run_.events.push_back(Event("the server connected again (connection " + std::to_string(control_.connections()) + ")"));
      return true;
    }
    run_.events.push_back(Event("the server did not connect again within 30 s"));
    return false;
  }

  // Waits until `until`; bytes that come meanwhile belong to no transfer
  // and are told with the last one.
  void Idle(SteadyClock::time_point until) {
    std::string stray;
    while (SteadyClock::now() < until) {
      if (!control_.connected()) {
        // Nothing can arrive without a connection, so the rest of the gap is slept through.
        std::this_thread::sleep_until(until);
        break;
      }
      if (control_.Receive(stray, until) == BurnyTcpControl::Arrival::kClosed) {
        run_.events.push_back(Event("the server closed the connection"));
      }
    }
    // Bytes that come before the machine's first transfer have no transfer to be told with and are
    // dropped.
    if (stray.empty() || run_.transfers.empty()) return;
    Transfer& last = run_.transfers.back();
    // A transfer already lost is not counted again; one that had ended well turns into a loss
    // here.
    if (last.outcome != Outcome::kLost) progress_.lost++;
    last.outcome = Outcome::kLost;
    last.why += (last.why.empty() ? "" : "; ") + std::string("then, ") +
                Decimal(clock_.Now() - last.done) + " s after it ended, " +
                std::to_string(stray.size()) + " bytes came that belonged to no transfer: " + Visible(stray);
  }

  Transfer Begin(bool download, std::string name) {
    Transfer t;
    t.download = download;
    t.machine = run_.machine;
    t.sequence = static_cast<int>(run_.transfers.size()) + 1;
    t.name = std::move(name);
    return t;
  }
  // Takes the run's clock and the wall clock together, just before the first write: one for
  // durations, the other to find the log lines around the transfer.
  void Started(Transfer& t) {
    t.at = clock_.Now();
    t.wallMs = WallNowMs();
  }
  // Has to be the last step of a transfer, as it moves the record away; all that adds to why comes
  // before it. Failing paths fill in why and leave the outcome as it began, and only a whole,
  // stored or refused transfer sets it.
  void Finish(Transfer t) {
    t.done = clock_.Now();
    (t.download ? progress_.downloads : progress_.uploads)++;
    if (t.outcome == Outcome::kLost) progress_.lost++;
    progress_.bytes += static_cast<long long>(t.arrived);
    run_.transfers.push_back(std::move(t));
  }
  // After a loss: quiet until the server's port is free again; what comes
  // meanwhile is told.
  void QuietAfterLoss(Transfer& t) {
    // Ends early when the connection goes, since nothing more can come over it.
    std::string late;
    const auto until = SteadyClock::now() + kQuietAfterLoss;
    while (SteadyClock::now() < until && control_.connected()) control_.Receive(late, until);
    if (!late.empty()) {
      t.why += "; within " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kQuietAfterLoss).count()) +
               " s after that " + std::to_string(late.size()) + " bytes came: " + Visible(late);
    }
  }

  // Sends the request in `pieces` writes 5 to 50 ms apart, taking what
  // arrives meanwhile into `got`; false when it could not be sent. Tells
  // how it was sent in `told`.
  bool SendRequest(const std::string& request, int pieces, std::uint64_t seed, std::string& got, std::string& told) {
    std::mt19937_64 random(seed);
    std::vector<std::size_t> cuts;
    for (int i = 1; i < pieces; ++i) {
      // Cuts lie between 1 and size - 1, so the first and last pieces are never empty.
      cuts.push_back(std::uniform_int_distribution<std::size_t>(1, request.size() - 1)(random));
    }
    // In rising order and closed by the full size, the cuts become the ends of the writes: 9 and 4
    // in a request of 26 bytes give 4, 9, 26 and so writes of 4, 5 and 17 bytes.
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(request.size());
    told = Visible(request);
    std::size_t from = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      if (i > 0) {
        const int pause = std::uniform_int_distribution<int>(5, 50)(random);
        told += (i == 1 ? " cut after " : ", ") + std::to_string(from) + " bytes (" + std::to_string(pause) + " ms)";
        const auto until = SteadyClock::now() + milliseconds(pause);
        while (SteadyClock::now() < until && control_.connected()) control_.Receive(got, until);
      }
      // Each piece has a send limit of its own, counted from its own start.
      if (!control_.Send(std::string_view(request).substr(from, cuts[i] - from), SteadyClock::now() + kSendLimit)) {
        return false;
      }
      from = cuts[i];
    }
    return true;
  }

  // The tape is read before the request goes out, so what arrives is compared with what the tape
  // held at that moment.
  void Download(const QueuedJob& job, const Turn& turn) {
    Transfer t = Begin(true, job.key);
    t.tapePath = job.tapePath;
    const std::optional<std::string> tape = site_.TapeBytes(job.tapePath);
    const std::string request = "DOWNLOAD PROGRAM:" + job.key + "\r";
    // No request is sent in this case, yet it is recorded, and asked stays unset.
    if (!tape) {
      Started(t);
      t.why = "the tape its queue line names cannot be read: " + job.tapePath;
      Finish(std::move(t));
      return;
    }
    const std::string expected = WhatABurnyIsSent(*tape);
    t.expected = expected.size();
    Started(t);
    std::string got;
    if (!SendRequest(request, turn.requestPieces, turn.contentSeed, got, t.sent)) {
      t.why = "the request could not be sent (connection " + std::string(control_.connected() ? "held back" : "gone") + ")";
      Finish(std::move(t));
      return;
    }
    // Answered from the moment the whole request is out.
    const SteadyClock::time_point asked = SteadyClock::now();
    t.asked = true;
    SteadyClock::time_point last = asked;
    for (;;) {
      // Bytes that came between the pieces of the request are in got already; the shorter stall
      // limit then runs from the end of the request.
      const SteadyClock::time_point limit = got.empty() ? asked + kFirstByteLimit : last + kStallLimit;
      const BurnyTcpControl::Arrival arrival = control_.Receive(got, limit);
      const SteadyClock::time_point now = SteadyClock::now();
      if (arrival == BurnyTcpControl::Arrival::kBytes) {
        // A negative value means no byte yet, so only the first arrival sets it, while lastByte
        // moves with each one.
        if (t.firstByte < 0) t.firstByte = std::chrono::duration<double>(now - asked).count();
        last = now;
        t.lastByte = std::chrono::duration<double>(now - asked).count();
        // Stops at the expected length without waiting for more: with 500 expected, arrivals of
        // 300 and 200 end it. Surplus bytes that come later are found by Idle.
        if (got.size() >= expected.size() || got[0] == kEot) break;
        continue;
      }
      if (arrival == BurnyTcpControl::Arrival::kClosed) {
        t.why = "the server closed the connection after " + std::to_string(got.size()) + " bytes";
        run_.events.push_back(Event("the server closed the connection during download " + job.key));
        break;
      }
      // Receive may come back without bytes before the limit; only the clock decides that the
      // machine gives up.
      if (now >= limit) {
        t.why = got.empty() ? "no byte came within 60 s of the request"
                            : "after " + std::to_string(got.size()) + " of " + std::to_string(expected.size()) +
                                  " bytes nothing more came for 15 s";
        break;
      }
    }
    t.arrived = got.size();
    if (t.why.empty() && got == expected) {
      t.outcome = Outcome::kWhole;
      // The control closes the transfer.
      control_.Send(std::string(1, kDc4), SteadyClock::now() + kSendLimit);
      Finish(std::move(t));
      return;
    }
    if (t.why.empty()) {
      if (got == std::string(1, kEot)) {
        t.why = "refused with EOT";
      } else {
        std::size_t differ = 0;
        while (differ < got.size() && differ < expected.size() && got[differ] == expected[differ]) ++differ;
        // When one side is merely shorter, differ is its length: 300 of 500 right bytes give 300
        // and an empty arrived part. The excerpts hold at most 80 bytes.
        t.why = "the bytes differ from the tape's from byte " + std::to_string(differ) + " (" +
                std::to_string(got.size()) + " arrived, " + std::to_string(expected.size()) + " expected): arrived " +
                Visible(got.substr(differ, 80)) + ", expected " + Visible(expected.substr(std::min(differ, expected.size()), 80));
      }
    }
    if (!got.empty()) t.why += "; arrived " + Visible(got);
    QuietAfterLoss(t);
    Finish(std::move(t));
  }

  // The protocol has no answer for success, so the stored file appearing is what shows it; a
  // refusal shows as bytes from the server.
  void Upload(const Turn& turn) {
    // The same number Begin gives as the sequence, so a machine uses no upload name twice in a
    // run: its second transfer sends M1U2.
    const int number = static_cast<int>(run_.transfers.size()) + 1;
    std::string name = "M" + std::to_string(run_.machine) + "U" + std::to_string(number);
    // A name typed with a character no file may hold.
    if (turn.refusable) name += "*";
    Transfer t = Begin(false, name);
    t.refusable = turn.refusable;
    std::mt19937_64 content(turn.contentSeed);
    std::uniform_int_distribution<int> coordinate(0, 29999);
    std::string program;
    std::vector<std::string> lines;
    for (int i = 0; i < turn.lines; ++i) {
      char line[64];
      // Whole part (0 to 2999) and decimal digit come from separate draws. A compiler may take the
      // four draws in another order, which does no harm, as the check compares with the text built
      // here.
      std::snprintf(line, sizeof line, "N%d G01 X%d.%d Y%d.%d", (i + 1) * 10, coordinate(content) / 10,
                    coordinate(content) % 10, coordinate(content) / 10, coordinate(content) % 10);
      lines.push_back(std::string(line) + "\r\n");
      program += lines.back();
    }
    t.expected = program.size();
    const std::string request = "UPLOAD PROGRAM:" + name + "\r";
    const std::string end = "EOF:\r\n";
    // Left empty for a name to be refused, which turns off the checks for a stored file below.
    const std::filesystem::path stored = turn.refusable ? std::filesystem::path() : site_.UploadFile(name);
    std::string got;
    SteadyClock::time_point firstArrival{};
    // Listens until the given time, also between writes, so an answer that comes before the
    // program is out is kept.
    auto take = [&](SteadyClock::time_point until) {
      while (control_.connected()) {
        const std::size_t before = got.size();
        if (control_.Receive(got, until) != BurnyTcpControl::Arrival::kBytes) break;
        if (before == 0 && !got.empty()) firstArrival = SteadyClock::now();
      }
    };
    Started(t);
    SteadyClock::time_point asked = SteadyClock::now();
    bool sent = true;
    if (!turn.paced && turn.requestPieces == 1) {
      sent = control_.Send(request + program + end + kDc4, asked + kSendLimit);
      t.sent = Visible(request) + " " + std::to_string(lines.size()) + " lines (" + std::to_string(program.size()) +
               " bytes) EOF:<CR><LF> <DC4>, in one write";
    } else if (!turn.paced) {
      std::string told;
      sent = SendRequest(request, turn.requestPieces, turn.contentSeed, got, told);
      // The time for a refusal starts once the whole request is out, not at its first piece.
      asked = SteadyClock::now();
      if (sent) sent = control_.Send(program + end + kDc4, asked + kSendLimit);
      t.sent = told + ", then " + std::to_string(lines.size()) + " lines (" + std::to_string(program.size()) +
               " bytes) EOF:<CR><LF> <DC4> in one write";
    } else {
      // As a control on a slow link sends: bursts of lines with pauses,
      // the end of the program, and DC4 a moment later.
      std::mt19937_64 pacing(turn.contentSeed ^ 0x5a5a5a5aULL);
      // The changed seed above gives the pacing another sequence than the contents and the cuts,
      // which use contentSeed itself.
      std::uniform_int_distribution<int> burst(1, 40);
      std::uniform_int_distribution<int> pause(10, 80);
      std::uniform_int_distribution<int> lastPause(20, 200);
      // The request counts as one write however it was cut; the end and DC4 are the 2 added below.
      // Four bursts make 1 + 4 + 2 = 7 writes.
      int writes = 1;
      std::string told;
      sent = SendRequest(request, turn.requestPieces, turn.contentSeed, got, told);
      asked = SteadyClock::now();
      for (std::size_t i = 0; sent && i < lines.size();) {
        take(SteadyClock::now() + milliseconds(pause(pacing)));
        std::string chunk;
        // The last burst may be shorter than drawn, as the lines run out first.
        for (int n = burst(pacing); n > 0 && i < lines.size(); --n) chunk += lines[i++];
        sent = control_.Send(chunk, SteadyClock::now() + kSendLimit);
        ++writes;
      }
      if (sent) sent = control_.Send(end, SteadyClock::now() + kSendLimit);
      take(SteadyClock::now() + milliseconds(lastPause(pacing)));
      if (sent) sent = control_.Send(std::string(1, kDc4), SteadyClock::now() + kSendLimit);
      t.sent = told + ", then " + std::to_string(lines.size()) + " lines (" + std::to_string(program.size()) +
               " bytes) EOF:<CR><LF> <DC4>, paced in " + std::to_string(writes + 2) + " writes over " +
               Decimal(clock_.Now() - t.at) + " s";
    }
    // The 30 s limit and the time to a stored file both run from here, so a slowly paced upload is
    // not held against the server.
    const SteadyClock::time_point ended = SteadyClock::now();
    t.asked = true;
    if (!sent) {
      t.why = "the upload could not be sent whole";
      QuietAfterLoss(t);
      Finish(std::move(t));
      return;
    }
    const SteadyClock::time_point limit = ended + kUploadAnswerLimit;
    std::error_code ec;
    for (;;) {
      // An answer goes before the file, and it may have come while the program was still being
      // sent.
      if (!got.empty()) break;
      // The form with an error code does not throw, so a failing look at the folder counts as not
      // there yet.
      if (!stored.empty() && std::filesystem::exists(stored, ec)) break;
      if (SteadyClock::now() >= limit || !control_.connected()) break;
      // Listening for 10 ms at a time makes this the pause between two looks for the file.
      take(std::min(limit, SteadyClock::now() + milliseconds(10)));
    }
    const SteadyClock::time_point answered = SteadyClock::now();
    if (!got.empty()) {
      t.answer = std::chrono::duration<double>(firstArrival - asked).count();
      if (got == std::string(1, kEot)) {
        t.outcome = Outcome::kRefused;
        // The outcome stays kRefused; why tells that the name gave no reason for it.
        if (!turn.refusable) t.why = "refused though its name is a file's";
      } else {
        t.why = "answered with " + Visible(got) + " in place of EOT";
      }
    } else if (!stored.empty() && std::filesystem::exists(stored, ec)) {
      t.answer = std::chrono::duration<double>(answered - ended).count();
      std::ifstream in(stored, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      const std::string file = bytes.str();
      // For an upload, arrived is the size of the stored file, which also goes into the progress
      // bytes.
      t.arrived = file.size();
      if (file == program) {
        t.outcome = Outcome::kStored;
      } else {
        std::size_t differ = 0;
        while (differ < file.size() && differ < program.size() && file[differ] == program[differ]) ++differ;
        t.why = "stored, but differing from what was sent from byte " + std::to_string(differ) + " (" +
                std::to_string(file.size()) + " bytes stored, " + std::to_string(program.size()) + " sent)";
      }
    } else {
      t.why = std::string(control_.connected() ? "" : "the server closed the connection; ") +
              "neither stored nor refused within 30 s of its end";
    }
    // Stored and refused uploads go straight on to the next turn; a loss first waits for the port,
    // before Finish records it.
    if (t.outcome == Outcome::kLost) QuietAfterLoss(t);
    Finish(std::move(t));
  }

  BurnyTcpControl& control_;
  SiteView& site_;
  const SoakClock& clock_;
  MachineRun& run_;
  SoakProgress& progress_;
  std::mt19937_64 random_;
};

}  // namespace

// Blocks the calling thread for the whole run. The generator is seeded from run.seed, so that has
// to be set before the call.
void RunMachine(BurnyTcpControl& control, SiteView& site, const SoakClock& clock, SteadyClock::time_point end,
                MachineRun& run, SoakProgress& progress) {
  Machine(control, site, clock, run, progress).Run(end);
}

}  // namespace korv::soak
