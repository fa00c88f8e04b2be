/*
 * Looks up machines of the configuration by number, for a list of names and for making drivers.
 * Both uses go through one lookup, which reads the entry afresh from the ini file each time. The
 * factory picks the driver class by the entry's type code, then hands the new driver its
 * component, type code and settings, in that order, before the caller becomes its owner.
 */
#include "design/drill/drill_factory.h"

#include "design/drill/drill_drivers.h"
#include "platform/profile/profile.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr const char* kMachineSection = "DrillPostProcessors";

std::unique_ptr<DrillPostProcessor> MakeDriver(int typeCode, const DrillPostEnvironment& env) {
  switch (typeCode) {
    case 1:
      return std::make_unique<CincinnatiDrillPP>(env);
    case 2:
      return std::make_unique<FagorDrillPP>(env);
    case 3:
      return std::make_unique<FicepDrillPP>(env);
    case 4:
      return std::make_unique<FicepPrfDrillPP>(env);
    case 5:
    case 6:
      return std::make_unique<ConversationalDrillPP>(env);
    case 7:
      return std::make_unique<PeckCycleDrillPP>(env);
    case 8:
      return std::make_unique<AnilamDrillPP>(env);
    case 9:
      return std::make_unique<GekaDrillPP>(env);
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<DrillMachineEntry> ReadDrillMachineEntry(const std::filesystem::path& file, int n) {
  std::string value = GetPrivateProfileString(kMachineSection, FormatC("DrillPP%d", n), "", file);
  // The cut comes before the comma is looked for, so a comma past byte 255 is lost and the type
  // code stays 0.
  if (value.size() > 255) value.resize(255);
  if (value.empty()) return std::nullopt;
  DrillMachineEntry entry;
  const std::size_t comma = value.find(',');
  // Without a comma, find gives npos and substr takes the whole value. "Mill A,7" gives the name
  // "Mill A" and type code 7.
  entry.name = value.substr(0, comma);
  if (comma != std::string::npos) entry.typeCode = AtoiIntC(std::string_view(value).substr(comma + 1));
  return entry;
}

std::vector<std::string> ReadDrillMachineNames(const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (int n = 1;; ++n) {
    auto entry = ReadDrillMachineEntry(file, n);
    if (!entry) break;
    names.push_back(entry->name);
  }
  return names;
}

std::unique_ptr<DrillPostProcessor> CreateDrillPostProcessor(int n, const DrillPostEnvironment& env,
                                                             const Element* component, std::string* machineName) {
  auto entry = ReadDrillMachineEntry(env.configurationFile, n);
  if (!entry) return nullptr;
  auto pp = MakeDriver(entry->typeCode, env);
  if (!pp) return nullptr;
  // Written only once a driver exists, so a failed call leaves the caller's string as it was.
  if (machineName != nullptr) *machineName = entry->name;
  pp->SetComponent(component);
  pp->SetTypeCode(entry->typeCode);
  pp->ReadSettings(n);
  return pp;
}

}  // namespace korv
