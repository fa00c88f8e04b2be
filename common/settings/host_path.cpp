#include "common/program/program_state.h"
#include "common/settings/settings.h"

#include "platform/fs/win_path.h"

namespace korv {

std::filesystem::path HostPathFor(std::string_view programPath) {
  // A path that cannot be resolved (unmapped drive, ".." above the root)
  // names no file: reads give their defaults and writes fail.
  return ResolveWinPath(programPath).value_or(std::filesystem::path());
}

Configuration& ProgramConfiguration() { return ProgramMember<Configuration>(); }

}  // namespace korv
