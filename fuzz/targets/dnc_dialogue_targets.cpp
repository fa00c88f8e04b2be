// The DNC server's machine dialogues, each fed a machine's bytes (see
// dnc_dialogue_feed.h for the input's form): one target for each fuzz
// target the machine-type rows (dnc/core/machine_type_table.h) name.
#include <string>

#include "dnc/core/machine_types.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/dnc_dialogue_feed.h"

namespace korv::fuzz {

namespace {

// The batch processor's post box, for the dialogues that have programs made.
const char kBatchSettings[] =
    "[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\nCheckInterval=1\r\n"
    "ProcessInterval=60\r\n";
const char kBatchOn[] = "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n";

// The settings a dialogue needs before it serves anything; every other
// target runs on a server with an upload folder alone.
DncFeedSetup SetupOf(const std::string& target, const std::string& machineType) {
  if (target == "dnc_rtu_btr") {
    // Packets and workspace requests of the RTU/BTR link.
    return {machineType,
            "[WorkSpace]\r\nTempFilePath=c:\\ws\r\n[DefaultWorkSpace]\r\nDefault=c:\\ws\\a\\*.nc\r\nQ=jobqueue\r\n"};
  }
  if (target == "dnc_kalt") return {machineType, std::string(kBatchSettings) + "[Kalt]\r\nPointerDir=c:\\ptr\r\n", kBatchOn};
  if (target == "dnc_vorn") {
    // A TNC 410 with a Vorn settings file: request names are Vorn commands.
    return {machineType, "[TNC410]\r\nPointerFile=c:\\vorn\\vorn.ini\r\n" + std::string(kBatchSettings), kBatchOn};
  }
  return {machineType, ""};
}

struct TypeTarget {
  int type;
  const char* target;
};

#define KORV_TYPE_FUZZ_TARGET(id, number, dialogue, fuzzTarget, ...) TypeTarget{number, fuzzTarget},
constexpr TypeTarget kTypeTargets[] = {KORV_MACHINE_TYPES(KORV_TYPE_FUZZ_TARGET)};
#undef KORV_TYPE_FUZZ_TARGET

}  // namespace

std::vector<FuzzTarget> DncDialogueTargets() {
  std::vector<FuzzTarget> targets;
  std::vector<std::vector<DncFeedSetup>> setups;
  for (const TypeTarget& row : kTypeTargets) {
    const std::string name = row.target;
    if (name.empty()) continue;
    size_t at = 0;
    while (at < targets.size() && targets[at].name != name) ++at;
    if (at == targets.size()) {
      targets.push_back({name, {}});
      setups.emplace_back();
    }
    setups[at].push_back(SetupOf(name, std::string(MachineTypeRowOf(row.type).name)));
  }
  for (size_t i = 0; i < targets.size(); ++i) {
    std::vector<DncFeedSetup> types = std::move(setups[i]);
    if (types.size() == 1) {
      targets[i].run = [setup = types[0]](std::string_view bytes) { FeedDncDialogue(setup, bytes); };
    } else {
      // Types that speak one dialogue with small differences: the first
      // byte of the input chooses one, the rest is what it sends.
      targets[i].run = [types](std::string_view bytes) {
        if (bytes.empty()) return;
        FeedDncDialogue(types[static_cast<unsigned char>(bytes[0]) % types.size()], bytes.substr(1));
      };
    }
  }
  return targets;
}

}  // namespace korv::fuzz
