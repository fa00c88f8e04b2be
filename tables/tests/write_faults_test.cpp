// The site's table files under write faults: each is the old or the new
// table after a failed or killed write, as the table's own reader sees it.
#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"
#include "tables/material_files.h"
#include "tables/process_file.h"

namespace korv {
namespace {

using namespace korv::tables;
using korv::testing::SweepWriteFaults;
using korv::testing::TestDataPath;
using korv::testing::VersionedWriter;

TEST(TableWriteFaults, EveryTableIsTheOldOrTheNewOneAndAFailedWriteIsReported) {
  korv::testing::TempDir dir;
  ProcessTable processes;
  ASSERT_EQ(ReadProcessDat(TestDataPath("common/tables/process.dat"), processes), TableReadResult::Ok);
  std::vector<MaterialTypeRecord> types;
  ASSERT_EQ(ReadMaterialTypes(TestDataPath("common/tables/mattypes.dat"), types), TableReadResult::Ok);
  std::vector<MaterialRecord> materials;
  ASSERT_EQ(ReadMaterialList(TestDataPath("common/tables/material.dat"), materials), TableReadResult::Ok);

  const auto processFile = dir / "process.dat";
  const auto typesFile = dir / "mattypes.dat";
  const auto listFile = dir / "material.dat";
  const std::vector<testing::SharedFileWriter> writers = {
      VersionedWriter(
          "process table", dir.path(),
          [&](bool newer) {
            ProcessTable table = processes;
            if (newer) table[0].Rapid = 9000;
            return WriteProcessDat(processFile, table);
          },
          [&]() -> std::optional<std::string> {
            ProcessTable table;
            if (ReadProcessDat(processFile, table) != TableReadResult::Ok) return std::nullopt;
            return FormatProcessFile(table);
          }),
      VersionedWriter(
          "material type table", dir.path(),
          [&](bool newer) {
            std::vector<MaterialTypeRecord> table = types;
            if (newer) table[1].Description = "Changed";
            return WriteMaterialTypes(typesFile, table);
          },
          [&]() -> std::optional<std::string> {
            std::vector<MaterialTypeRecord> table;
            if (ReadMaterialTypes(typesFile, table) != TableReadResult::Ok) return std::nullopt;
            return FormatMaterialTypesFile(table);
          }),
      VersionedWriter(
          "material list", dir.path(),
          [&](bool newer) {
            std::vector<MaterialRecord> table = materials;
            if (newer) table[1].Thickness = 8;
            return WriteMaterialList(listFile, table, MaterialListMode::Production);
          },
          [&]() -> std::optional<std::string> {
            std::vector<MaterialRecord> table;
            if (ReadMaterialList(listFile, table) != TableReadResult::Ok) return std::nullopt;
            return FormatMaterialListFile(table, MaterialListMode::Production);
          }),
  };
  for (const auto& writer : writers) EXPECT_EQ(SweepWriteFaults(writer).faults, 0) << writer.name;
}

}  // namespace
}  // namespace korv
