#pragma once
// What the exchange dialogs of the design program remember while it runs:
// the last file chosen in the Import dialog (its name is offered next
// time) and the file type last chosen in the Import or macro dialog (they
// share it; the export, which writes DXF only, always opens on DXF files
// and leaves it alone). The folders the dialogs open in are the user
// settings' [Trelmace] CurrentDxfDir and CurrentMacroDir, kept in the
// program's configuration and so written back at exit.
#include <string>

namespace korv {

struct ExchangeState {
  std::string lastImportedPath;
  unsigned filterIndex = 1;
};

// The design program's one set; its start-up and test fixtures reset it.
ExchangeState& ExchangeFiles();

// The filter of the exchange dialogs, in the string table's form (pairs
// of description and pattern, each ended by '|'): geometry files with the
// DSTV and DXF entries while those modules are on, or macro files.
std::string ExchangeFilter(bool macroKind, bool dstvModule, bool dxfModule, const std::string& macroFilter);

// The 1-based place of the DXF entry in the geometry filter, 0 when the DXF
// module is off: the export, which writes DXF only, offers it.
unsigned DxfFilterIndex(bool dstvModule, bool dxfModule);

// The folder part of a path named the programs' way ("C:\DXF\IN\A.DXF"
// gives "C:\DXF\IN"; a file in a drive's root gives "C:\").
std::string FolderOfPath(const std::string& path);

}  // namespace korv
