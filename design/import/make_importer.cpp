/*
 * Picks the importer for a file's kind once the module behind that kind is known to be on. A
 * module that is off and a kind without an importer both end in null, so the caller has one case
 * to test.
 */
#include "design/import/make_importer.h"

#include "design/exchange/dstv_importer.h"
#include "design/exchange/dxf_importer.h"
#include "design/exchange/essi_importer.h"
#include "design/macro/gtl_macro.h"

namespace korv {

namespace {

bool ModuleOn(ImporterKind kind, const ImportModules& modules) {
  if (kind == kImportDxf) return modules.dxf;
  if (kind == kImportDstv) return modules.dstv;
  return true;
}

}  // namespace

std::unique_ptr<Importer> MakeImporter(ImporterKind kind, TextFile* file, ImportProgress* progress,
                                       const ImportModules& modules) {
  if (!ModuleOn(kind, modules)) return nullptr;
  switch (kind) {
    case kImportEssi:
      return std::make_unique<EssiImporter>(file, progress);
    case kImportDstv:
      // The drilling switch does not refuse a DSTV file; it is handed on to the importer.
      return std::make_unique<DstvImporter>(file, progress, modules.drilling);
    case kImportDxf:
      return std::make_unique<DxfImporter>(file, progress);
    case kImportMacro:
      return MakeGtlMacro(file, progress);
    case kImportNone:
      return nullptr;
  }
  return nullptr;
}

}  // namespace korv
