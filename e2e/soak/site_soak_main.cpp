// The soak of a whole site on one PC, run by scripts/site-soak.sh on the
// installation it made:
//
//   site_soak run FOLDER MINUTES SEED
//
// sets the shop floor's DNC server to serve eight Burny controls over TCP
// and the two programming workstations to post for them, starts the DNC
// server program (yarlow, offscreen) on the shop floor's Windows folder,
// this program once more for each programming workstation (`post`) and for
// the system manager (`save`), runs the eight controls on threads of its
// own for MINUTES minutes, and then checks and prints what was sent, what
// arrived and what was lost (soak_checks.h). The report is also written to
// FOLDER/soak/report.txt. Exit status 0 when nothing was lost, 1 when
// anything was, 2 when the soak could not run.
//
//   site_soak post FOLDER STATION END_MS SEED
//   site_soak save FOLDER END_MS SEED
//
// are those processes: they run until the wall clock passes END_MS
// (milliseconds since the epoch) and write their records to FOLDER/soak.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/soak/burny_tcp_control.h"
#include "e2e/soak/site_view.h"
#include "e2e/soak/soak_checks.h"
#include "e2e/soak/soak_machine.h"
#include "e2e/soak/soak_poster.h"
#include "e2e/soak/soak_process.h"
#include "e2e/soak/soak_records.h"
#include "e2e/soak/soak_saver.h"
#include "e2e/soak/soak_site.h"
#include "platform/process/process.h"
#include "platform/testing/started_program.h"

namespace korv::soak {
namespace {

// The longest the DNC server may take to start and connect to every
// machine, and the helpers to finish their last post or save at the end.
constexpr auto kConnectLimit = std::chrono::seconds(60);
// Each helper gets this limit for itself, one after the other, so three that hang can hold the end
// up for 3 x 120 s.
constexpr int kHelperEndLimitMs = 120000;
// The server is let finish what it logs and stamps before it is ended.
constexpr auto kSettleTime = std::chrono::seconds(3);

// The first three fields of /proc/loadavg, cut at the third blank: "0.52 0.58 0.59 1/467 1234"
// gives "0.52 0.58 0.59". When the file cannot be read the text is empty and stays so.
std::string LoadAverage() {
  std::string text = FileBytes("/proc/loadavg");
  const std::size_t cut = text.find(' ', text.find(' ', text.find(' ') + 1) + 1);
  return cut == std::string::npos ? text : text.substr(0, cut);
}

// The server's processor seconds and peak memory, from /proc.
std::string ServerUse(int pid) {
  const std::string stat = FileBytes("/proc/" + std::to_string(pid) + "/stat");
  // The program's name stands in parentheses as the second field and may itself hold blanks or
  // parentheses, so fields are counted only from behind the last ")".
  const std::size_t close = stat.rfind(')');
  double cpu = 0;
  if (close != std::string::npos) {
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    // The text now begins with field 3, hence the start at 3. Fields 14 and 15 are the user and
    // system time in clock ticks: 1250 + 250 ticks at 100 a second make 15.0 CPU-seconds.
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) user = std::atoll(field.c_str());
      if (i == 15) {
        system = std::atoll(field.c_str());
        break;
      }
    }
    cpu = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  const std::string status = FileBytes("/proc/" + std::to_string(pid) + "/status");
  const std::size_t peak = status.find("VmHWM:");
  // The kernel gives the peak in kB behind the six characters of "VmHWM:"; atof skips the blanks,
  // so "VmHWM:  204800 kB" becomes 200.0 MB. It is 0 when the process is gone.
  const double peakMb = peak == std::string::npos ? 0 : std::atof(status.c_str() + peak + 6) / 1024.0;
  return Decimal(cpu, 1) + " CPU-seconds, peak memory " + Decimal(peakMb, 1) + " MB";
}

// The link names the running binary itself, so helpers are the same build whatever the working
// folder or the name it was called by.
std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

// What a program wrote to its standard error, told short: each distinct
// line once with how often it came, the most frequent first.
std::string ErrorsTold(const std::filesystem::path& errors) {
  std::map<std::string, int> counts;
  std::istringstream in(FileBytes(errors));
  for (std::string line; std::getline(in, line);) ++counts[line];
  std::vector<std::pair<int, std::string>> lines;
  for (const auto& [line, count] : counts) lines.push_back({count, line});
  // Lines that came equally often may stand in any order, since the sort looks at the count alone.
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string told;
  for (std::size_t i = 0; i < lines.size() && i < 8; ++i) {
    told += "\n     " + std::to_string(lines[i].first) + " x " + lines[i].second;
  }
  // With ten distinct lines, eight are told and the last line says "2 more".
  if (lines.size() > 8) told += "\n     ... (" + std::to_string(lines.size() - 8) + " more distinct lines)";
  return told;
}

// Flushed at once, so the progress lines show as they come even when the output goes to a file or
// a pipe.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Owns the controls, the server and the helpers for one run. Whatever Run starts is kept in a
// member as soon as it is started, so that an early return leaves its end to the destructor.
class Conductor {
 public:
  Conductor(SiteLayout site, double minutes, std::uint64_t seed) : site_(std::move(site)), minutes_(minutes), seed_(seed) {}
  // Ends what an early return left running, the helpers before the server they work beside. Run
  // sets a pid to -1 once it has dealt with that program.
  ~Conductor() {
    for (Helper& helper : helpers_) testing::EndStartedProgram(helper.child, SIGTERM);
    testing::EndStartedProgram(server_, SIGTERM);
  }
  Conductor(const Conductor&) = delete;
  Conductor& operator=(const Conductor&) = delete;

  // Goes through the soak in a fixed order: settings, server, connections, helpers, machine
  // threads, then the ends in the reverse sense and the checks. Every return before the checks is
  // a Fail and gives 2.
  int Run() {
    for (const std::string& station : {std::string(kProgrammingStations[0].name),
                                       std::string(kProgrammingStations[1].name), std::string(kShopFloorStation)}) {
      if (!std::filesystem::is_directory(site_.windows(station))) return Fail("no workstation " + station + " in " + site_.folder().string());
    }
    std::error_code ec;
    // Everything in the records folder is read at the end as this run's, so an old hang file there
    // would be told as a new loss.
    if (std::filesystem::exists(site_.records(), ec)) return Fail(site_.records().string() + " is there already: give a fresh site");
    std::filesystem::create_directories(site_.records());
    // The conductor is the shop floor: its drive map is the shop floor's.
    setenv("KORVALINE_WINDIR", site_.windows(kShopFloorStation).c_str(), 1);
    // Set here, before any program is started, so that Qt in the server needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The system chooses the ports, so all controls must listen before the server's settings can
    // be written, and the settings must be written before the server starts and reads them.
    std::vector<int> ports;
    for (int k = 0; k < kMachines; ++k) {
      controls_.push_back(std::make_unique<BurnyTcpControl>());
      if (!controls_.back()->Listen()) return Fail("a machine cannot listen on 127.0.0.1");
      ports.push_back(controls_.back()->port());
    }
    std::string error;
    if (!ConfigureDncServer(site_.windows(kShopFloorStation), ports, &error)) return Fail("DNC server settings: " + error);
    for (const ProgrammingStation& station : kProgrammingStations) {
      if (!ConfigurePostProcessors(site_.windows(station.name), &error)) return Fail(std::string(station.name) + ": " + error);
    }
    Header(ports);

    std::optional<std::filesystem::path> yarlow = FindProgram("yarlow", &error);
    if (!yarlow) return Fail("no DNC server program beside this one: " + error);
    std::optional<ChildProcess> server = StartWithOutputTo(*yarlow, {}, {}, site_.errorRecords("yarlow"), &error);
    if (!server) return Fail("the DNC server does not start: " + error);
    server_ = *server;
    // One deadline for all the controls together, not one each. They are accepted in order; a
    // connection to a later machine waits in its listener until its turn.
    const auto connectBy = SteadyClock::now() + kConnectLimit;
    for (std::size_t k = 0; k < controls_.size(); ++k) {
      if (!controls_[k]->Accept(connectBy)) return Fail("the DNC server did not connect to machine " + std::to_string(k + 1));
    }
    Say("the DNC server (pid " + std::to_string(server_.pid) + ") is connected to every machine");

    // The clock starts only now that every machine is connected, so the server's start takes
    // nothing from the soak's minutes.
    const SoakClock clock;
    const SteadyClock::time_point end = clock.start + std::chrono::milliseconds(static_cast<long long>(minutes_ * 60000));
    // The machine threads stop by the steady clock, the helpers by the wall clock, which they can
    // be told as an argument. Both ends lie equally far from the start: 1.5 minutes are 90000 ms.
    const std::int64_t endWallMs = clock.wallStartMs + static_cast<std::int64_t>(minutes_ * 60000);
    for (const ProgrammingStation& station : kProgrammingStations) {
      // Each actor's seed is drawn from the run's seed and a number of its own, so one seed on the
      // command line settles them all and the stations do not post alike.
      StartHelper(station.name, {"post", site_.folder().string(), station.name, std::to_string(endWallMs),
                                 std::to_string(ActorSeed(seed_, kPosterActor + station.nestLetter))});
    }
    StartHelper(kShopFloorStation,
                {"save", site_.folder().string(), std::to_string(endWallMs), std::to_string(ActorSeed(seed_, kSaverActor))});
    // StartHelper leaves the variable at the station it started last. The shop floor's must stand
    // again before SiteView looks up N: here, and before the threads start, since setenv must not
    // run while another thread reads the environment.
    setenv("KORVALINE_WINDIR", site_.windows(kShopFloorStation).c_str(), 1);
    // A helper that did not start makes the soak worthless, so it ends here with status 2 and is
    // not counted as a loss. Only the first trouble is told.
    if (!trouble_.empty()) return Fail(trouble_.front());

    SiteView view;
    SoakProgress progress;
    // Sized once and not changed until the threads are joined, because each thread holds a
    // reference to its own element.
    std::vector<MachineRun> runs(controls_.size());
    std::vector<std::thread> machines;
    for (std::size_t k = 0; k < controls_.size(); ++k) {
      runs[k].machine = static_cast<int>(k) + 1;
      runs[k].seed = ActorSeed(seed_, runs[k].machine);
      // Here k is copied, as the loop changes it while the threads run; all else is shared by
      // reference and outlives them. No return may stand between here and the join, or the thread
      // objects would end the program.
      machines.emplace_back([&, k] { RunMachine(*controls_[k], view, clock, end, runs[k], progress); });
    }
    // Sleeping until fixed times keeps the minutes from drifting by what the telling takes. The
    // end itself is left out: a soak of 3 minutes tells after 1 and 2, one of a minute or less
    // tells nothing here.
    for (auto next = clock.start + std::chrono::minutes(1); next < end; next += std::chrono::minutes(1)) {
      std::this_thread::sleep_until(next);
      // Downloads, uploads and losses come from the threads' shared counters; posts and saves are
      // made in other processes and are counted from their record files.
      Say(LocalClock(WallNowMs()).substr(0, 8) + " after " + Decimal(clock.Now() / 60, 0) + " min: " +
          std::to_string(progress.downloads) + " downloads, " + std::to_string(progress.uploads) + " uploads, " +
          std::to_string(Records(kProgrammingStations[0].name) + Records(kProgrammingStations[1].name)) + " posts, " +
          std::to_string(ReadRecordLines(site_.saveRecords()).size()) + " saves, " + std::to_string(progress.lost) +
          " lost; load " + LoadAverage() + (server_.running() ? "" : "; the DNC server has ended"));
    }
    // After the join no thread writes to the runs any more, so they can be handed to the checks
    // below.
    for (std::thread& machine : machines) machine.join();
    Say(LocalClock(WallNowMs()).substr(0, 8) + " the machines have stopped; waiting for the workstations");
    for (Helper& helper : helpers_) {
      const int pid = helper.child.pid;
      WaitResult ended = WaitForProgram(helper.child, kHelperEndLimitMs, false);
      // At the time-out the helper is left running, since its stacks can be taken only from a
      // living process.
      if (ended.status == WaitStatus::kTimedOut) {
        // Its stacks show where it hangs.
        const std::filesystem::path hang = site_.hangRecords(helper.name);
        // Appended, so that hangs already told in the file stay. The line must begin with
        // LocalClock's time: CheckHangs knows a hang's title by that form and takes the lines up
        // to the next title as its stacks.
        std::ofstream(hang, std::ios::app | std::ios::binary)
            << LocalClock(WallNowMs()) << " " << helper.name << " (pid " << pid << ") is still running "
            << kHelperEndLimitMs / 1000 << " s after the soak's end\n";
        AppendStacks(pid, hang);
        // Told with its stacks: the end it is given is no loss of its own.
        WaitForProgram(helper.child, 0, true);
      } else if (ended.status != WaitStatus::kExited || ended.exitCode != 0) {
        // Each trouble noted from here on becomes a loss in the checks, so a helper that crashed
        // makes the exit status 1.
        trouble_.push_back(helper.name + " (pid " + std::to_string(pid) + ") ended " +
                           (ended.status == WaitStatus::kExited ? "with exit code " + std::to_string(ended.exitCode)
                                                                : "by signal " + std::to_string(ended.signal)));
      }
      // The system may give the number of a finished process to another one, which the destructor
      // must not signal.
      helper.child.pid = -1;
    }
    std::this_thread::sleep_for(kSettleTime);
    // Read while the server still runs, as its /proc entries go when it ends.
    const std::string serverUse = server_.running() ? ServerUse(server_.pid) : "";
    // With a limit of 0 this only asks whether the server has ended, so the time-out is the good
    // answer.
    const WaitResult serverEnd = WaitForProgram(server_, 0, false);
    if (serverEnd.status != WaitStatus::kTimedOut) trouble_.push_back("the DNC server ended during the soak");
    testing::EndStartedProgram(server_, SIGTERM);
    server_.pid = -1;

    // Gathered after the helpers and the server have ended, so nothing of the soak still writes to
    // the log, the queues and the records while they are read.
    SoakResults results;
    results.seed = seed_;
    results.minutes = minutes_;
    results.wallStartMs = clock.wallStartMs;
    results.machines = std::move(runs);
    for (const ProgrammingStation& station : kProgrammingStations) {
      for (const auto& fields : ReadRecordLines(site_.postRecords(station.name))) results.posts.push_back(PostFromFields(fields));
    }
    for (const auto& fields : ReadRecordLines(site_.saveRecords())) results.saves.push_back(SaveFromFields(fields));
    results.log = FileBytes(view.LogFile());
    for (int k = 1; k <= kMachines; ++k) results.queues[MachineQueue(k)] = view.Queue(MachineQueue(k));
    results.programTrouble = trouble_;
    for (const auto& entry : std::filesystem::directory_iterator(site_.records())) {
      // Hang files are found by their ending, whoever wrote them: each one in the folder is taken.
      if (entry.path().extension() == ".hang") results.hangs.push_back({entry.path(), FileBytes(entry.path())});
      if (entry.path().extension() != ".stderr" || entry.file_size(ec) == 0) continue;
      results.programOutput.push_back(entry.path().filename().string() + ":" + ErrorsTold(entry.path()));
    }
    std::string report;
    // The checks fill in the report and return the number of losses, which alone decides between 0
    // and 1. The line about the run itself is put before their text.
    const int losses = CheckSoak(results, report);
    report = "site soak of " + Decimal(minutes_, 1) + " min on " + site_.folder().string() + ", seed " +
             std::to_string(seed_) + "; load average " + loadBefore_ + " before, " + LoadAverage() +
             " at the end; DNC server " + serverUse + "\n" + report;
    std::ofstream(site_.records() / "report.txt", std::ios::binary) << report;
    std::fputs(report.c_str(), stdout);
    std::printf("(report in %s)\n", (site_.records() / "report.txt").c_str());
    return losses == 0 ? 0 : 1;
  }

 private:
  // Returns the status for "could not run", so that Run can write "return Fail(...)".
  int Fail(const std::string& why) {
    std::fprintf(stderr, "site_soak: %s\n", why.c_str());
    return 2;
  }

  // Reads the station's whole record file again at each call, which is fit for once a minute.
  std::size_t Records(const std::string& station) const { return ReadRecordLines(site_.postRecords(station)).size(); }

  // Also keeps the load average, taken before the server starts, so that the report can set the
  // PC's load without the soak beside the load at the end.
  void Header(const std::vector<int>& ports) {
    loadBefore_ = LoadAverage();
    std::string machines;
    for (std::size_t k = 0; k < ports.size(); ++k) {
      machines += (k == 0 ? "" : ", ") + MachineQueue(static_cast<int>(k) + 1) + " on 127.0.0.1:" + std::to_string(ports[k]);
    }
    Say("site soak of " + Decimal(minutes_, 1) + " min, seed " + std::to_string(seed_) + " (again: scripts/site-soak.sh " +
        Decimal(minutes_, 0) + " NEW_FOLDER " + std::to_string(seed_) + ")");
    Say("site: " + site_.folder().string() + ", shared drive N: " + site_.sharedDrive().string() + ", workstations " +
        kProgrammingStations[0].name + ", " + kProgrammingStations[1].name + " (programming), " + kShopFloorStation +
        " (DNC server, system manager)");
    Say(std::to_string(kMachines) + " Burny machines over TCP (" + machines + "): a transfer every " +
        Decimal(kMachineGapMin, 1) + "-" + Decimal(kMachineGapMax, 1) + " s after the last, " +
        std::to_string(kDownloadsOutOfThree) + " in 3 downloads, uploads of " + std::to_string(kUploadLinesMin) + "-" +
        std::to_string(kUploadLinesMax) + " lines, 1 in " + std::to_string(kRefusedUploadShare) +
        " named to be refused");
    Say("posts every " + Decimal(kPostGapMin, 0) + "-" + Decimal(kPostGapMax, 0) + " s from each programming workstation, " +
        "nest options saved every " + Decimal(kSaveGapMin, 0) + "-" + Decimal(kSaveGapMax, 0) +
        " s; load average " + loadBefore_ + " on " + std::to_string(std::thread::hardware_concurrency()) + " cores");
  }

  // This program once more, as `arguments` say, on the station's Windows
  // folder; named as its role and station ("post-design1").
  void StartHelper(const std::string& station, const std::vector<std::string>& arguments) {
    // Changes this process's own environment, which the child is started with; the value stays
    // after the return, and Run sets it back.
    setenv("KORVALINE_WINDIR", site_.windows(station).c_str(), 1);
    const std::string name = arguments[0] + "-" + station;
    std::string error;
    std::optional<ChildProcess> child = StartWithOutputTo(ThisProgram(), arguments, {}, site_.errorRecords(name), &error);
    if (!child) {
      // Only noted, so the caller must look at trouble_ after its last helper.
      trouble_.push_back(name + " does not start: " + error);
      return;
    }
    helpers_.push_back({*child, name});
  }

  struct Helper {
    ChildProcess child;
    std::string name;
  };

  SiteLayout site_;
  double minutes_;
  std::uint64_t seed_;
  std::vector<std::unique_ptr<BurnyTcpControl>> controls_;
  ChildProcess server_;
  std::vector<Helper> helpers_;
  // Troubles of the programs, not of single transfers; the checks count each as a loss.
  std::vector<std::string> trouble_;
  std::string loadBefore_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: site_soak run FOLDER MINUTES SEED\n"
               "       site_soak post FOLDER STATION END_MS SEED\n"
               "       site_soak save FOLDER END_MS SEED\n");
  return 2;
}

// The whole argument must be a number: "12x" stops at the "x" and gives nothing, and so does an
// empty one.
std::optional<std::uint64_t> Whole(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace
}  // namespace korv::soak

// The first argument chooses the role, and each role needs its exact number of arguments. Anything
// else prints the usage and gives 2.
int main(int argc, char** argv) {
  using namespace korv::soak;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "run") {
    const double minutes = std::atof(args[2].c_str());
    const std::optional<std::uint64_t> seed = Whole(args[3].c_str());
    // atof gives 0 for text that is no number, so this turns away a word as well as 0 or less.
    if (minutes <= 0 || !seed) return Usage();
    Conductor conductor(SiteLayout(args[1]), minutes, *seed);
    return conductor.Run();
  }
  if (args.size() == 5 && args[0] == "post") {
    const std::optional<std::uint64_t> end = Whole(args[3].c_str());
    const std::optional<std::uint64_t> seed = Whole(args[4].c_str());
    if (!end || !seed) return Usage();
    // The station must be one of the known ones, because the poster also needs its nest letter.
    for (const ProgrammingStation& station : kProgrammingStations) {
      if (args[2] == station.name) {
        return RunPoster(SiteLayout(args[1]), station.name, station.nestLetter, static_cast<std::int64_t>(*end), *seed);
      }
    }
    return Usage();
  }
  if (args.size() == 4 && args[0] == "save") {
    const std::optional<std::uint64_t> end = Whole(args[2].c_str());
    const std::optional<std::uint64_t> seed = Whole(args[3].c_str());
    if (!end || !seed) return Usage();
    // No station is named here: the saver works on the Windows folder that StartHelper put in its
    // environment.
    return RunSaver(SiteLayout(args[1]).saveRecords(), static_cast<std::int64_t>(*end), *seed);
  }
  return Usage();
}
