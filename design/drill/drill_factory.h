// The drilling machines of the configuration (section DrillPostProcessors,
// keys DrillPP1, DrillPP2, ... each "name,type code") and the factory that
// makes a machine's driver.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/drill/drill_post_processor.h"

namespace korv {

struct DrillMachineEntry {
  std::string name;
  int typeCode = 0;  // 0 when the value has no comma
};

// Entry n of the machine list; nullopt when missing or empty.
std::optional<DrillMachineEntry> ReadDrillMachineEntry(const std::filesystem::path& configurationFile, int n);
// The names of the entries from 1 up to the first missing or empty one.
std::vector<std::string> ReadDrillMachineNames(const std::filesystem::path& configurationFile);

// The driver of machine n with its component, type code and settings; none
// for a missing entry, a value without a comma or a type code outside 1 to
// 9. *machineName receives the entry's name when a driver was made.
std::unique_ptr<DrillPostProcessor> CreateDrillPostProcessor(int n, const DrillPostEnvironment& environment,
                                                             const Element* component,
                                                             std::string* machineName = nullptr);

}  // namespace korv
