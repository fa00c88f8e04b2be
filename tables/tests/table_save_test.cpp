/*
 * Pins how the edits of two people who opened the same table are brought together. The merge is
 * tried first on plain rows, then through the save itself for material types, processes and
 * material lists. Each save test writes a base table, saves one editor's version and then saves a
 * second version made from the same base, so the second save meets a file that has changed since.
 * The outcome is checked both in the returned result and in what the file then holds.
 */
#include "tables/table_save.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

using namespace korv::tables;

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;

using Rows = std::vector<std::string>;

// One letter a row: what each side did to the table all read, and the table
// with this editor's edits made on the other's; none where they cannot both
// be kept.
TEST(MergeTableEdits, KeepsBothSidesEditsUnlessTheyMeet) {
  // Where both sides add at the same place, the other side's rows come first: from a, b with x
  // added here and y added there, the result is a, b, y, x.
  const struct {
    const char* name;
    Rows base, mine, theirs;
    // No value stands for a conflict, which keeps it apart from a merge that leaves an empty
    // table. In the last case Y replaces a and b there, so x, added between those two here, has no
    // place left to go.
    std::optional<Rows> merged;
  } cases[] = {
      {"both add at the end", {"a", "b"}, {"a", "b", "x"}, {"a", "b", "y"}, Rows{"a", "b", "y", "x"}},
      {"both add to an empty table", {}, {"x"}, {"y"}, Rows{"y", "x"}},
      {"both add the same", {"a"}, {"a", "x"}, {"a", "x"}, Rows{"a", "x"}},
      {"changes to two rows", {"a", "b", "c", "d"}, {"a", "B", "c", "d"}, {"a", "b", "c", "D"},
       Rows{"a", "B", "c", "D"}},
      {"a deletion and an addition", {"a", "b", "c"}, {"b", "c"}, {"a", "b", "c", "y"}, Rows{"b", "c", "y"}},
      {"an addition after their deletion of the last", {"a", "b"}, {"a", "b", "x"}, {"a"}, Rows{"a", "x"}},
      {"unchanged here", {"a", "b"}, {"a", "b"}, {"a", "y", "b"}, Rows{"a", "y", "b"}},
      {"unchanged there", {"a", "b"}, {"a"}, {"a", "b"}, Rows{"a"}},
      {"the same change", {"a", "b"}, {"a", "B"}, {"a", "B"}, Rows{"a", "B"}},
      {"one row changed two ways", {"a", "b"}, {"a", "B"}, {"a", "C"}, std::nullopt},
      {"a row changed here and deleted there", {"a", "b", "c"}, {"a", "B", "c"}, {"a", "c"}, std::nullopt},
      {"an addition inside a run changed there", {"a", "b", "c"}, {"a", "x", "b", "c"}, {"Y", "c"}, std::nullopt},
  };
  // The merge is told how to compare rows; plain text equality makes "b" and "B" different rows.
  const auto same = [](const std::string& a, const std::string& b) { return a == b; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergeTableEdits(c.base, c.mine, c.theirs, same), c.merged);
  }
}

// The default density lets the mild steel rows differ from the base in their description alone.
MaterialTypeRecord Type(const std::string& code, const std::string& description, float density = 7.85f) {
  return {code, description, density};
}

// Two system managers hold the material types open; the second one's Close
// finds the file the first saved meanwhile. Both additions are kept; a
// type both changed, or a code both added differently, writes nothing
// until the second user chooses to write over the other's table.
TEST(SaveTableEdits, ASecondEditorKeepsTheFirstOnesChangesOrWritesNothing) {
  TempDir dir;
  const auto file = dir / "mattypes.dat";
  // The table both editors opened. Each save is handed it as the state its edits are measured
  // from.
  const std::vector<MaterialTypeRecord> base = {Type("MS", "Mild steel"), Type("SS", "Stainless", 7.9f)};
  const struct {
    const char* name;
    // Whole tables as each editor holds them at Close, not lists of edits. In the deletion case
    // the second table still has MS, but unchanged from the base, so the first editor's deletion
    // of it stands.
    std::vector<MaterialTypeRecord> first, second;
    // The answer expected for the second save. "AL" and "al" count as one code, so adding both is
    // a conflict and not two additions.
    TableSaveResult result;
    std::vector<MaterialTypeRecord> file;
  } cases[] = {
      {"both add a type",
       {base[0], base[1], Type("AL", "Aluminium", 2.7f)},
       {base[0], base[1], Type("CU", "Copper", 8.9f)},
       TableSaveResult::Merged,
       {base[0], base[1], Type("AL", "Aluminium", 2.7f), Type("CU", "Copper", 8.9f)}},
      {"one deletes, the other changes another",
       {base[1]},
       {Type("MS", "Mild steel"), Type("SS", "Stainless 304", 7.9f)},
       TableSaveResult::Merged,
       {Type("SS", "Stainless 304", 7.9f)}},
      {"both change one type",
       {Type("MS", "Mild steel S275"), base[1]},
       {Type("MS", "Mild steel S355"), base[1]},
       TableSaveResult::ChangedMeanwhile,
       {Type("MS", "Mild steel S275"), base[1]}},
      {"both add one code",
       {base[0], base[1], Type("AL", "Aluminium 5083", 2.7f)},
       {base[0], base[1], Type("al", "Aluminium 6082", 2.7f)},
       TableSaveResult::ChangedMeanwhile,
       {base[0], base[1], Type("AL", "Aluminium 5083", 2.7f)}},
  };
  const TableFileKind<MaterialTypeRecord> kind = MaterialTypesKind();
  // Formats what was read, so that tables are compared as text in one form. A lambda that returns
  // a value cannot use ASSERT, hence the EXPECT.
  const auto Read = [&] {
    std::vector<MaterialTypeRecord> types;
    EXPECT_EQ(ReadMaterialTypes(file, types), TableReadResult::Ok);
    return FormatMaterialTypesFile(types);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file, so each starts by putting the base back.
    ASSERT_TRUE(WriteMaterialTypes(file, base));
    std::vector<MaterialTypeRecord> first = c.first, second = c.second;
    std::string error;
    // The file still equals the base at this point, so there is nothing to merge and the result
    // has to be Written.
    ASSERT_EQ(SaveTableEdits(file, kind, base, first, false, &error), TableSaveResult::Written) << error;
    EXPECT_EQ(SaveTableEdits(file, kind, base, second, false, &error), c.result) << error;
    // Holds for a refused save as well: the file must then still be the first editor's table.
    EXPECT_EQ(Read(), FormatMaterialTypesFile(c.file));
    if (c.result == TableSaveResult::ChangedMeanwhile) {
      // Copied afresh from the case, so this save does not depend on what the refused one left in
      // its own copy.
      std::vector<MaterialTypeRecord> mine = c.second;
      EXPECT_EQ(SaveTableEdits(file, kind, base, mine, true, &error), TableSaveResult::Written) << error;
      EXPECT_EQ(Read(), FormatMaterialTypesFile(c.second)) << "written over when the user says so";
    }
  }
}

// The process table and the material lists are saved the same way.
TEST(SaveTableEdits, ProcessesAndMaterialListsKeepTheOtherEditorsChanges) {
  TempDir dir;
  ProcessTable processes(2);
  processes[0].Name = "Oxy";
  processes[0].Rapid = 10000;
  processes[1].Name = "Plasma";
  const auto processFile = dir / "process.dat";
  ASSERT_TRUE(WriteProcessDat(processFile, processes));
  ProcessTable base;
  // The base is read back from the file, as an editor would have it on opening, and not taken from
  // the records that were written.
  ASSERT_EQ(ReadProcessDat(processFile, base), TableReadResult::Ok);
  ProcessTable first = base, second = base;
  first[0].Rapid = 12000;
  first[0].ThicknessCount = 1;
  first[0].Rows[0] = {6, 1.5f, 500, 4, 1};
  // The second editor adds a copy of Plasma under a new name and leaves Oxy alone, so the two sets
  // of edits do not meet.
  second.push_back(second[1]);
  second[2].Name = "Laser";
  std::string error;
  ASSERT_EQ(SaveTableEdits(processFile, ProcessTableKind(), base, first, false, &error), TableSaveResult::Written);
  ASSERT_EQ(SaveTableEdits(processFile, ProcessTableKind(), base, second, false, &error), TableSaveResult::Merged);
  ProcessTable now;
  ASSERT_EQ(ReadProcessDat(processFile, now), TableReadResult::Ok);
  ASSERT_EQ(now.size(), 3u);
  // The first editor's changes to process 0 and the second one's addition at index 2 must both be
  // there.
  EXPECT_EQ(now[0].Rapid, 12000);
  EXPECT_EQ(now[0].ThicknessCount, 1);
  EXPECT_EQ(now[2].Name, "Laser");

  const auto listFile = dir / "material.dat";
  // MS, Oxy, 6 stands twice on purpose: the first editor deletes one of two equal rows, and the
  // merge has to drop just one of them while taking in the second editor's AL row.
  const std::vector<MaterialRecord> list = {{"MS", "Oxy", 6}, {"MS", "Oxy", 6}, {"SS", "Plasma", 3}};
  ASSERT_TRUE(WriteMaterialList(listFile, list, MaterialListMode::Production));
  std::vector<MaterialRecord> firstList = {{"MS", "Oxy", 6}, {"SS", "Plasma", 3}};
  std::vector<MaterialRecord> secondList = {{"MS", "Oxy", 6}, {"MS", "Oxy", 6}, {"SS", "Plasma", 3}, {"AL", "Plasma", 2}};
  const auto listKind = MaterialListKind(MaterialListMode::Production);
  ASSERT_EQ(SaveTableEdits(listFile, listKind, list, firstList, false, &error), TableSaveResult::Written);
  ASSERT_EQ(SaveTableEdits(listFile, listKind, list, secondList, false, &error), TableSaveResult::Merged);
  // Compares the file's bytes, so the order of the rows and their layout count as well.
  EXPECT_EQ(ReadFileBytes(listFile),
            FormatMaterialListFile({{"MS", "Oxy", 6}, {"SS", "Plasma", 3}, {"AL", "Plasma", 2}},
                                   MaterialListMode::Production));
}

}  // namespace
}  // namespace korv
