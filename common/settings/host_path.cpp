#include "common/settings/settings.h"

namespace korv {

std::filesystem::path HostPathFor(std::string_view programPath) {
  return std::filesystem::path(std::string(programPath));
}

Configuration& ProgramConfiguration() {
  static Configuration config;
  return config;
}

}  // namespace korv
