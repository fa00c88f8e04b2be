// The site's table files under write faults: each is the old or the new
// table after a failed or killed write, as the table's own reader sees it.
#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"
#include "tables/material_files.h"
#include "tables/plate_process.h"
#include "tables/process_file.h"

namespace korv {
namespace {

using namespace korv::tables;
using korv::testing::SweepWriteFaults;
using korv::testing::TestDataPath;
using korv::testing::VersionedWriter;

// Each writer pairs a function that writes the old or the new version with one that reads back
// what the file holds, and the sweep runs every pair.
TEST(TableWriteFaults, EveryTableIsTheOldOrTheNewOneAndAFailedWriteIsReported) {
  korv::testing::TempDir dir;
  ProcessTable processes;
  // The starting tables come from the test data, while the writers write only into the temporary
  // directory.
  ASSERT_EQ(ReadProcessDat(TestDataPath("common/tables/process.dat"), processes), TableReadResult::Ok);
  std::vector<MaterialTypeRecord> types;
  ASSERT_EQ(ReadMaterialTypes(TestDataPath("common/tables/mattypes.dat"), types), TableReadResult::Ok);
  std::vector<MaterialRecord> materials;
  ASSERT_EQ(ReadMaterialList(TestDataPath("common/tables/material.dat"), materials), TableReadResult::Ok);

  const auto processFile = dir / "process.dat";
  const auto typesFile = dir / "mattypes.dat";
  const auto listFile = dir / "material.dat";
  // The functions capture the tables and paths by reference, so those have to be declared before
  // this list and outlive it.
  const std::vector<testing::SharedFileWriter> writers = {
      VersionedWriter(
          "process table", dir.path(),
          [&](bool newer) {
            // Changes a copy, so the old version can be written again after the new one.
            ProcessTable table = processes;
            // The new value has to differ from the one in the data file, or the old and the new
            // table could not be told apart.
            if (newer) table[0].Rapid = 9000;
            return WriteProcessDat(processFile, table);
          },
          [&]() -> std::optional<std::string> {
            ProcessTable table;
            // A table that cannot be read gives no value, which matches neither version.
            if (ReadProcessDat(processFile, table) != TableReadResult::Ok) return std::nullopt;
            // Formatting the records that were read compares the tables as a reader sees them, not
            // the raw bytes of the file.
            return FormatProcessFile(table);
          }),
      VersionedWriter(
          "material type table", dir.path(),
          [&](bool newer) {
            std::vector<MaterialTypeRecord> table = types;
            // Needs at least two types in the data file, as does the material list below for its
            // rows.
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
      // A component's lead values, stored back by a CAD program: the keys
      // and the thickness row together or not at all.
      VersionedWriter(
          "process table, a component's lead values", dir.path(),
          [&](bool newer) {
            // The old version is written as a whole table, which also undoes lead values stored by
            // an earlier run.
            if (!newer) return WriteProcessDat(processFile, processes);
            // Starts from the keys the file holds now, so the old version must have been written
            // first; only the three keys set below change.
            PlateProcessKeys keys = ReadPlateProcess(processFile, "P1", 10).keys;
            keys.Leadin = LeadInKind::Arc;
            keys.Angle = 30;
            keys.MinorDir = -1;
            // Keys and row value go in through a single call, so a reader must find both changed
            // or neither.
            return WritePlateLeadValues(processFile, "P1", 10, keys, 7.5);
          },
          [&]() -> std::optional<std::string> {
            ProcessTable table;
            if (ReadProcessDat(processFile, table) != TableReadResult::Ok) return std::nullopt;
            return FormatProcessFile(table);
          }),
  };
  // EXPECT lets the remaining tables be swept after one of them fails, and the writer's name tells
  // which one it was.
  for (const auto& writer : writers) EXPECT_EQ(SweepWriteFaults(writer).faults, 0) << writer.name;
}

}  // namespace
}  // namespace korv
