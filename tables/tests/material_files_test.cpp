/*
 * Tests reading, formatting and writing of the material-type and material-list files. Fixtures pin
 * the layout: a read followed by a write must give back the same bytes. Small texts written on the
 * spot then try the edges, such as empty entries, names that would change on writing and tables
 * over their limit. The last test takes in process.dat as well: it holds the locks of all three
 * table files and runs their writers on other threads, to see that they give up and leave the
 * files alone.
 */
#include "tables/material_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "platform/fs/file_lock.h"
#include "platform/testing/test_files.h"
#include "tables/process_file.h"

namespace korv {
namespace {

using namespace korv::tables;

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

TEST(MaterialTypesFile, ReadsAndWritesTheSystemManagersLayout) {
  std::vector<MaterialTypeRecord> types;
  ASSERT_EQ(ReadMaterialTypes(TestDataPath("common/tables/mattypes.dat"), types), TableReadResult::Ok);
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[1].Code, "SS304");
  EXPECT_EQ(types[1].Description, "Stainless steel \xb0");
  // The f matters: the exact comparison needs the float nearest to 7.9, which is not the same
  // value as the double 7.9.
  EXPECT_EQ(types[1].Density, 7.9f);
  EXPECT_EQ(types[2].Density, 2.7f);

  TempDir dir;
  ASSERT_TRUE(WriteMaterialTypes(dir / "mattypes.dat", types));
  // Comparing bytes also covers comments, line ends, order and number forms, which the field
  // checks above do not see.
  EXPECT_EQ(ReadFileBytes(dir / "mattypes.dat"), ReadFileBytes(TestDataPath("common/tables/mattypes.dat")));

  // Half a tonne is written without its leading zero; descriptions are cut.
  std::vector<MaterialTypeRecord> odd = {{"foam", std::string(60, 'd'), 0.5f}};
  std::string text = FormatMaterialTypesFile(odd);
  // The searched text runs from the odd line end before the section to the end of the density, so
  // a 51st character of the description or a density of "0.5" would make it fail.
  EXPECT_NE(text.find("\r\r\n[foam]\r\nDescription=" + std::string(50, 'd') + "\r\nDensity=.5\r\n"),
            std::string::npos);
  // An empty table gives the comment header alone, without a section line.
  EXPECT_EQ(FormatMaterialTypesFile({}),
            "; MATTYPES.DAT\r\n; Material types database.\r\n\r\r\n; Densities are in tonnes/cubic metre\r\n\r\r\n");

  const std::string before = ReadFileBytes(dir / "mattypes.dat");
  // A line break inside a value would start a line of its own in the file: the first text would
  // add a section [Evil], the second a line "B". Each is tried as a description and then as a
  // code.
  for (const char* bad : {"A\r\n[Evil]", "A\nB"}) {
    std::vector<MaterialTypeRecord> injected = {{"MS", bad, 1}};
    EXPECT_FALSE(WriteMaterialTypes(dir / "mattypes.dat", injected));
    injected = {{bad, "x", 1}};
    EXPECT_FALSE(WriteMaterialTypes(dir / "mattypes.dat", injected));
  }
  // No refused write may have touched the file, not even by emptying it.
  EXPECT_EQ(ReadFileBytes(dir / "mattypes.dat"), before);

  std::vector<MaterialTypeRecord> tooMany(61, MaterialTypeRecord{"X", "", 1});
  std::string error;
  EXPECT_FALSE(WriteMaterialTypes(dir / "mattypes.dat", tooMany, &error));
  EXPECT_FALSE(error.empty());
}

TEST(MaterialTypesFile, StopsAtTheFirstEmptyCode) {
  TempDir dir;
  // Mat2 is present but empty and ends the list, so C is not reached although its own line is in
  // order.
  WriteFileBytes(dir / "mattypes.dat", "[Materials]\r\nMat1=A\r\nMat2=\r\nMat3=C\r\n");
  std::vector<std::string> codes;
  EXPECT_EQ(ReadMaterialTypeCodes(dir / "mattypes.dat", codes), TableReadResult::Ok);
  EXPECT_EQ(codes, std::vector<std::string>{"A"});
  EXPECT_EQ(ReadMaterialTypeCodes(dir / "none.dat", codes), TableReadResult::NotFound);
}

TEST(MaterialListFile, ReadsAndWritesEveryMode) {
  const auto fixture = TestDataPath("common/tables/material.dat");
  std::vector<MaterialRecord> materials;
  ASSERT_EQ(ReadMaterialList(fixture, materials), TableReadResult::Ok);
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[1].TypeCode, "T2");
  EXPECT_EQ(materials[1].ProcessName, "P2");
  EXPECT_EQ(materials[1].Thickness, 0.5f);

  TempDir dir;
  ASSERT_TRUE(WriteMaterialList(dir / "material.dat", materials, MaterialListMode::Production));
  EXPECT_EQ(ReadFileBytes(dir / "material.dat"), ReadFileBytes(fixture));

  // The same records in the other mode: the second still holds 0.5, but its line carries only
  // "mm". The thickness is left out by the mode, not by the value.
  std::string systemList = FormatMaterialListFile(materials, MaterialListMode::SystemDefault);
  EXPECT_NE(systemList.find("[Mat2]\r\nType=T2\r\nThickness=mm\r\nProcess=P2\r\n"), std::string::npos);
  EXPECT_EQ(FormatMaterialListFile({}, MaterialListMode::Production),
            "; MATERIAL.DAT\r\n; Defaults Material Database\r\n; Used for creating new directories\r\n");

  // "Thickness=mm" and no Thickness both read as 0; long names are cut.
  WriteFileBytes(dir / "material.dat", "[Mat1]\r\nType=" + std::string(40, 'T') + "\r\nThickness=mm\r\nProcess=" +
                                           std::string(70, 'P') + "\r\n[Mat2]\r\nType=B\r\n");
  // The vector still holds the two fixture records, so a size of 2 afterwards also shows that a
  // read replaces the old content and does not append to it.
  ASSERT_EQ(ReadMaterialList(dir / "material.dat", materials), TableReadResult::Ok);
  ASSERT_EQ(materials.size(), 2u);
  // Forty characters go in and 32 come back for the type, seventy and 64 for the process: the two
  // names have different widths.
  EXPECT_EQ(materials[0].TypeCode, std::string(32, 'T'));
  EXPECT_EQ(materials[0].ProcessName, std::string(64, 'P'));
  EXPECT_EQ(materials[0].Thickness, 0);
  EXPECT_EQ(materials[1].Thickness, 0);
}

TEST(MaterialListFile, NamesTheWriterWouldChangeAreRefused) {
  // A type starting with a control character was written as an empty type,
  // and the next read stopped there, losing every material after it.
  TempDir dir;
  const auto file = dir / "material.dat";
  for (const char* mat2 : {"Type=\x02MS\r\nProcess=Gas", "Type=MS\r\nProcess=Gas\tOxy"}) {
    SCOPED_TRACE(mat2);
    // The bad entry stands between two good ones, so the empty table checked below shows that the
    // whole file is refused and Mat1 is not kept.
    WriteFileBytes(file, std::string("[Mat1]\r\nType=SS\r\n[Mat2]\r\n") + mat2 + "\r\n[Mat3]\r\nType=AL\r\n");
    std::vector<MaterialRecord> materials;
    EXPECT_EQ(ReadMaterialList(file, materials), TableReadResult::BadName);
    EXPECT_TRUE(materials.empty());
  }
  std::string error;
  // One bad name refuses the whole list, even with a sound record after it.
  EXPECT_FALSE(WriteMaterialList(file, {{"\x02MS", "Gas", 6}, {"AL", "Gas", 3}}, MaterialListMode::Production, &error));
  EXPECT_FALSE(WriteMaterialList(file, {{"MS", "Gas\tOxy", 6}}, MaterialListMode::Production, &error));
  EXPECT_FALSE(error.empty());

  const auto types = dir / "mattypes.dat";
  WriteFileBytes(types, "[Materials]\r\nMat1=MS\r\nMat2=S\tS\r\n");
  std::vector<MaterialTypeRecord> read;
  EXPECT_EQ(ReadMaterialTypes(types, read), TableReadResult::BadName);
  EXPECT_FALSE(WriteMaterialTypes(types, {{"S\tS", "Stainless", 8}}));
}

TEST(MaterialListFile, HoldsTwoHundredMaterials) {
  TempDir dir;
  std::string text;
  for (int n = 1; n <= 200; ++n) text += "[Mat" + std::to_string(n) + "]\r\nType=T\r\nThickness=8mm\r\n";
  WriteFileBytes(dir / "material.dat", text);
  std::vector<MaterialRecord> materials;
  EXPECT_EQ(ReadMaterialList(dir / "material.dat", materials), TableReadResult::Ok);
  EXPECT_EQ(materials.size(), 200u);
  WriteFileBytes(dir / "material.dat", text + "[Mat201]\r\nType=T\r\n");
  // Unlike a bad name, a list that is too long leaves its first 200 materials in the vector; only
  // the result tells the caller that the table is not the whole file.
  EXPECT_EQ(ReadMaterialList(dir / "material.dat", materials), TableReadResult::TooBig);
  EXPECT_EQ(materials.size(), 200u);
  // One record over the limit: the writer refuses a list the reader could not take back whole.
  materials.push_back({});
  EXPECT_FALSE(WriteMaterialList(dir / "material.dat", materials, MaterialListMode::Production));
}

// A table another program is updating is waited for as long as every
// shared file is, then reported busy and left as it was; a writer that
// waited without a limit would hang here.
TEST(TableFiles, ABusyTableIsReportedAfterTheSharedWait) {
  TempDir dir;
  // The three writers take different arguments; each is wrapped so that the loops below can treat
  // them alike.
  struct Writer {
    const char* name;
    std::function<bool(const std::filesystem::path&, std::string*)> write;
  } writers[] = {
      {"process.dat", [](const std::filesystem::path& f, std::string* e) {
         ProcessTable table(1);
         table[0].Name = "OXY";
         return WriteProcessDat(f, table, e);
       }},
      {"mattypes.dat", [](const std::filesystem::path& f, std::string* e) {
         return WriteMaterialTypes(f, {MaterialTypeRecord{"MS", "Mild steel", 7.85f}}, e);
       }},
      {"material.dat", [](const std::filesystem::path& f, std::string* e) {
         MaterialRecord material;
         material.TypeCode = "MS";
         material.ProcessName = "OXY";
         return WriteMaterialList(f, {material}, MaterialListMode::SystemDefault, e);
       }},
  };
  // The runs end before the locks are let go, even when a writer waits on.
  std::vector<std::future<std::pair<bool, std::string>>> runs;
  // Locals go in reverse order, so on an early return these locks are released first and the
  // futures in runs, whose destructors wait for their threads, come after. The folder and writers
  // stand before runs and so outlive the threads that use them.
  std::vector<FileLock> holders(std::size(writers));
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < std::size(writers); ++i) {
    const std::filesystem::path file = dir / writers[i].name;
    WriteFileBytes(file, "old");
    // The lock has to be held before the thread starts, or the writer could get in first and
    // succeed.
    ASSERT_EQ(holders[i].TryAcquire(file), LockState::kAcquired);
    // The launch policy forces a thread for each writer; a deferred run would not start, and
    // wait_for below would not report it ready. The index and path are copied because they change
    // or end with the loop's pass.
    runs.push_back(std::async(std::launch::async, [&writers, i, file] {
      std::string error;
      const bool written = writers[i].write(file, &error);
      return std::make_pair(written, error);
    }));
  }
  for (std::size_t i = 0; i < std::size(writers); ++i) {
    SCOPED_TRACE(writers[i].name);
    // The extra twenty seconds allow for a slow machine, while a writer that hangs still fails the
    // test here.
    ASSERT_EQ(runs[i].wait_for(std::chrono::milliseconds(kSharedFileLockWaitMs + 20000)), std::future_status::ready);
    const auto [written, error] = runs[i].get();
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "the file " + (dir / writers[i].name).string() + " is in use by another program");
    EXPECT_EQ(ReadFileBytes(dir / writers[i].name), "old");
  }
  // The writers wait side by side, so the bound is one shared wait and not three. It fails when
  // all of them give up at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSharedFileLockWaitMs));
}

}  // namespace
}  // namespace korv
