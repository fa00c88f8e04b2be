/*
 * Checks that MakeImporter returns an object for kImportDxf while modules.dxf has its default, and
 * nullptr once it is cleared.
 */
#include "design/import/make_importer.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(DxfImporterKind, MakeImporterHandsOutTheReaderWhileTheModuleIsOn) {
  TextFile file;
  ImportModules modules;
  EXPECT_NE(MakeImporter(kImportDxf, &file, nullptr, modules), nullptr);
  modules.dxf = false;
  EXPECT_EQ(MakeImporter(kImportDxf, &file, nullptr, modules), nullptr);
}

}  // namespace
}  // namespace korv
