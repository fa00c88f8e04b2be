/*
 * Derives the names and seeds of a soak's actors and writes the settings of its DNC server and
 * post-processors. Both configuration functions build a list of section, key and value and pass it
 * to one helper that updates the file. The server's ports and the post-processors take their queue
 * names from the same function, so the two sides agree.
 */
#include "e2e/soak/soak_site.h"

#include "platform/profile/profile.h"

namespace korv::soak {

std::string MachineQueue(int machine) { return "M" + std::to_string(machine); }

// The actor number is raised by one before it multiplies the constant, so actor 0 does not start
// from the bare run seed.
std::uint64_t ActorSeed(std::uint64_t runSeed, int actor) {
  // splitmix64: neighbouring actors get seeds that share no pattern.
  std::uint64_t z = runSeed + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(actor + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

namespace {

bool WriteAll(const std::filesystem::path& file, const std::vector<ProfileKeyValue>& keys, std::string* error) {
  return UpdatePrivateProfile(
      file, [&keys](const ProfileFile&) { return keys; }, error);
}

}  // namespace

bool ConfigureDncServer(const std::filesystem::path& windows, const std::vector<int>& tcpPorts, std::string* error) {
  std::vector<ProfileKeyValue> keys = {
      {"JobQueue", "OpMode", "Multi"},
      {"JobQueue", "TransactionLogging", "-1"},
      {"JobQueue", "UpLoadDirectory", "upload"},
      {"Multi", "SwitchType", "WIFI"},
  };
  for (std::size_t k = 0; k < tcpPorts.size(); ++k) {
    const int machine = static_cast<int>(k) + 1;
    keys.push_back({"Multi", "Port" + std::to_string(machine),
                    "Burny," + MachineQueue(machine) + ",127.0.0.1," + std::to_string(tcpPorts[k])});
  }
  return WriteAll(windows / "jobqueue32.ini", keys, error);
}

bool ConfigurePostProcessors(const std::filesystem::path& windows, std::string* error) {
  std::vector<ProfileKeyValue> keys;
  for (int machine = 1; machine <= kMachines; ++machine) {
    const std::string n = std::to_string(machine);
    // Name, then the Burny kind.
    keys.push_back({"PostProcessors", "PostProc" + n, "Burny " + MachineQueue(machine) + ",1"});
    // For machine 3, PostProc3 is both a key in the list above and the section that holds
    // JobQName=M3.
    keys.push_back({"PostProc" + n, "JobQName", MachineQueue(machine)});
  }
  return WriteAll(windows / "dedever32.ini", keys, error);
}

}  // namespace korv::soak
