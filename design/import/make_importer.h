#pragma once
// The importer of each kind: the exchange formats of design/exchange and
// the macro language of design/macro, put together above both.
#include <memory>

#include "design/exchange/importer.h"

namespace korv {

// Which optional modules are on: a file of a module that is off has no
// importer.
struct ImportModules {
  bool dxf = true;
  bool dstv = true;
  bool drilling = true;  // DSTV holes become hole sets (else drawn figures)
};

// The importer of the kind on the file, or null when there is none (its
// module is off, or no importer of that kind is built into the program).
std::unique_ptr<Importer> MakeImporter(ImporterKind kind, TextFile* file, ImportProgress* progress,
                                       const ImportModules& modules);

}  // namespace korv
