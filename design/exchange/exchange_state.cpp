#include "design/exchange/exchange_state.h"

#include "common/program/program_state.h"

namespace korv {

ExchangeState& ExchangeFiles() {
  return ProgramMember<ExchangeState>();
}

std::string ExchangeFilter(bool macroKind, bool dstvModule, bool dxfModule, const std::string& macroFilter) {
  if (macroKind) return macroFilter;
  std::string filter;
  if (dstvModule) filter += "DSTV Files(*.nc*)|*.nc*|";
  if (dxfModule) filter += "DXF Files(*.dxf)|*.dxf|";
  filter += "Tape Files(*.tap)|*.tap|";
  filter += "All Files(*.*)|*.*|";
  return filter;
}

unsigned DxfFilterIndex(bool dstvModule, bool dxfModule) {
  if (!dxfModule) return 0;
  return dstvModule ? 2 : 1;
}

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  // Keep the back-slash of a drive's root ("C:\").
  if (slash == 2 && path.size() > 1 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

}  // namespace korv
