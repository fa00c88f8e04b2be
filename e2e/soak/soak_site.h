#pragma once
// The site a soak runs on, as scripts/site-soak.sh makes it in FOLDER: one
// network drive (FOLDER/n) shared by three workstations, each with its
// Windows folder beside it (FOLDER/NAME): the programming PCs design1 and
// design2, and the shop-floor PC shopfloor, which runs the DNC server and
// the system manager. The soak's own records go to FOLDER/soak.
//
// What the soak does is fixed here, so that two runs with one seed make
// the same choices; only the timing of a shared machine differs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korv::soak {

// Burny controls on the network, each with a job queue of its own.
inline constexpr int kMachines = 8;
// Seconds a machine waits between the end of one transfer and its next
// request, drawn evenly between these.
inline constexpr double kMachineGapMin = 0.3;
inline constexpr double kMachineGapMax = 1.5;
// One in this many of a machine's transfers is a download (the rest are
// uploads); one in kRefusedUploadShare of its uploads names a program no
// file may be called, which the server is to refuse with EOT.
inline constexpr int kDownloadsOutOfThree = 2;
inline constexpr int kRefusedUploadShare = 25;
inline constexpr int kUploadLinesMin = 5;
inline constexpr int kUploadLinesMax = 300;
// Seconds between the starts of a programming workstation's posts.
inline constexpr double kPostGapMin = 2;
inline constexpr double kPostGapMax = 6;
// Seconds between the system manager's saves of the nest options.
inline constexpr double kSaveGapMin = 15;
inline constexpr double kSaveGapMax = 30;
// A request answered later than this many seconds is told as late.
inline constexpr double kAnswerLimitSeconds = 5;

// The programming workstations, with the letter their nests' names begin
// with, and the shop-floor PC.
struct ProgrammingStation {
  const char* name;
  char nestLetter;
};
inline constexpr ProgrammingStation kProgrammingStations[] = {{"design1", 'A'}, {"design2", 'B'}};
inline constexpr const char* kShopFloorStation = "shopfloor";

// The production folder every post goes to, the components the posts place
// and the user folder whose nest options the system manager keeps.
inline constexpr const char* kProductionFolder = "job1";
inline constexpr const char* kComponents[] = {"hanger.cmp", "flange.cmp"};
inline constexpr const char* kNestOptionsFolder = "n:\\nest\\network\\user1";

// Machine k's (1 to kMachines) job queue, also its post-processor's name.
std::string MachineQueue(int machine);

// The seed of one actor of a run: each machine, workstation and the system
// manager draws from its own, so adding one changes no other's choices.
std::uint64_t ActorSeed(std::uint64_t runSeed, int actor);
inline constexpr int kSaverActor = 100;
inline constexpr int kPosterActor = 200;

class SiteLayout {
 public:
  explicit SiteLayout(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path sharedDrive() const { return folder_ / "n"; }
  std::filesystem::path windows(const std::string& station) const { return folder_ / station; }
  std::filesystem::path records() const { return folder_ / "soak"; }
  std::filesystem::path postRecords(const std::string& station) const {
    return records() / ("posts-" + station + ".tsv");
  }
  std::filesystem::path saveRecords() const { return records() / "saves.tsv"; }
  // What a program of the site that hung was doing, with its stacks.
  std::filesystem::path hangRecords(const std::string& program) const { return records() / (program + ".hang"); }
  // What a program of the site wrote to its standard error.
  std::filesystem::path errorRecords(const std::string& program) const { return records() / (program + ".stderr"); }

 private:
  std::filesystem::path folder_;
};

// The shop floor's DNC server set to serve the machines over TCP: machine
// k listens on 127.0.0.1 at tcpPorts[k - 1] and asks queue MachineQueue(k);
// uploads go to the upload folder; every transfer is logged. False with
// *error when the settings could not be written.
bool ConfigureDncServer(const std::filesystem::path& windows, const std::vector<int>& tcpPorts, std::string* error);

// A programming workstation offered one Burny post-processor per machine,
// each queueing its tapes in that machine's queue.
bool ConfigurePostProcessors(const std::filesystem::path& windows, std::string* error);

}  // namespace korv::soak
