/*
 * Compares the two families of programs that read the site's process and material type tables: the
 * system manager and the CAD programs. Each process is read through both families' readers and
 * turned into a map from key name to text, so one list of cases can state the two expected values
 * side by side. A section without keys shows where the defaults of the two differ, and a section
 * holding every key shows them agreeing. The last test does the same for a material type's
 * density, where each family has its own answer for a missing value.
 */
#include "tables/table_defaults.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/testing/test_files.h"
#include "tables/material_files.h"
#include "tables/material_keys.h"
#include "tables/plate_process.h"
#include "tables/process_file.h"
#include "tables/table_text.h"

namespace korv {
namespace {

using namespace korv::tables;

using korv::testing::TempDir;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

using KeyValues = std::map<std::string, std::string>;

// Both views put their numbers through this one formatter, so a value compares as the same text
// whatever numeric type its field has in either struct.
std::string Number(double value) { return tables::ShortDecimal(value); }

// Takes off trailing spaces only, so a lead name made up of nothing but spaces compares equal to
// an empty text.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Every kind other than Arc and A180 comes out as "Line"; there is no empty answer for a lead-in.
const char* LeadName(LeadInKind kind) {
  return kind == LeadInKind::Arc ? "Arc" : kind == LeadInKind::A180 ? "A180" : "Line";
}

// Unlike the lead-in, a lead-out can come out empty: a kind that is none of the three named ones
// gives "", which is what the bare process expects.
const char* LeadName(LeadOutKind kind) {
  return kind == LeadOutKind::Arc    ? "Arc"
         : kind == LeadOutKind::A180 ? "A180"
         : kind == LeadOutKind::Line ? "Line"
                                     : "";
}

// A process as the system manager's editor holds it, key by key.
KeyValues SystemManagerView(const ProcessRecord& p) {
  return {{"Rapid", Number(p.Rapid)},
          {"LineMarkRate", Number(p.LineMarkRate)},
          {"Leadin", TrimRight(p.Leadin)},
          {"Angle", Number(p.Angle)},
          {"Leadout", TrimRight(p.Leadout)},
          {"Leadoutangle", Number(p.Leadoutangle)},
          {"LeadoutPercent", Number(p.LeadoutPercent)},
          {"LeadoutOverrun", Number(p.LeadoutOverrun)},
          {"MajorDir", Number(p.MajorDir)},
          {"MinorDir", Number(p.MinorDir)},
          {"MinorOpenKerf", Number(p.MinorOpenKerf)},
          {"Extension", Number(p.Extension)},
          {"Leadoutextension", Number(p.Leadoutextension)},
          {"AddKerf", Number(p.AddKerf)}};
}

// The same process as the CAD programs load it.
KeyValues CadView(const PlateProcessKeys& k) {
  return {{"Rapid", Number(k.Rapid)},
          {"LineMarkRate", Number(k.LineMarkRate)},
          {"Leadin", LeadName(k.Leadin)},
          {"Angle", Number(k.Angle)},
          {"Leadout", LeadName(k.Leadout)},
          {"Leadoutangle", Number(k.Leadoutangle)},
          {"LeadoutPercent", Number(k.LeadoutPercent)},
          {"LeadoutOverrun", Number(k.LeadoutOverrun)},
          {"MajorDir", Number(static_cast<double>(k.MajorDir))},
          {"MinorDir", Number(static_cast<double>(k.MinorDir))},
          {"MinorOpenKerf", Number(static_cast<double>(k.MinorOpenKerf))},
          {"Extension", Number(static_cast<double>(k.Extension))},
          {"Leadoutextension", Number(static_cast<double>(k.Leadoutextension))},
          {"AddKerf", Number(k.AddKerf)}};
}

// The key must be spelled as in both view maps, since it is used to look up each of them.
struct KeyCase {
  const char* key;
  const char* systemManager;
  const char* cad;
};

// The file must hold exactly one process and the name given must be that process: the editor's
// view takes the first record, while the CAD view looks its section up by name. A failed ASSERT
// leaves only this helper, so the calling test carries on after it.
void ExpectBothViews(const std::filesystem::path& file, const std::string& process,
                     std::initializer_list<KeyCase> cases) {
  ProcessTable table;
  ASSERT_EQ(ReadProcessDat(file, table), TableReadResult::Ok);
  ASSERT_EQ(table.size(), 1u);
  const KeyValues editor = SystemManagerView(table[0]);
  const KeyValues cad = CadView(ReadPlateProcess(file, process, 10).keys);
  // A case list that leaves out a key of the editor's view fails here instead of passing with that
  // key unchecked.
  ASSERT_EQ(cases.size(), editor.size());
  for (const KeyCase& c : cases) {
    // Names the key in a failure message, as the compared texts alone, such as "1" and "10", would
    // not tell which key went wrong.
    SCOPED_TRACE(c.key);
    EXPECT_EQ(editor.at(c.key), c.systemManager);
    EXPECT_EQ(cad.at(c.key), c.cad);
  }
}

// The section exists but is empty, so each value seen is a default. The families part at Rapid,
// LineMarkRate, Leadin, MajorDir and MinorDir: a missing Rapid, for instance, is 1 to the editor
// and 10 to the CAD programs.
TEST(SiteTableDefaults, EachFamilyReadsAMissingProcessKeyWithItsOwnDefault) {
  TempDir dir;
  const auto file = dir / "process.dat";
  WriteFileBytes(file, "[Processes]\r\nProcess1=Bare\r\n[Bare]\r\n");
  ExpectBothViews(file, "Bare",
                  {{"Rapid", "1", "10"},
                   {"LineMarkRate", "1", "10"},
                   {"Leadin", "", "Line"},
                   {"Angle", "0", "0"},
                   {"Leadout", "", ""},
                   {"Leadoutangle", "0", "0"},
                   {"LeadoutPercent", "0", "0"},
                   {"LeadoutOverrun", "0", "0"},
                   {"MajorDir", "0", "1"},
                   {"MinorDir", "0", "1"},
                   {"MinorOpenKerf", "1", "1"},
                   {"Extension", "1", "1"},
                   {"Leadoutextension", "0", "0"},
                   {"AddKerf", "0", "0"}});

  // Both read through the one reader of a section's keys.
  const ProcessKeyTexts editor = ReadProcessKeyTexts(file, "Bare", kSystemManagerDefaults.process);
  // The two calls differ only in the set of defaults passed, so a different answer can come from
  // nowhere else.
  const ProcessKeyTexts cad = ReadProcessKeyTexts(file, "Bare", kCadProgramDefaults.process);
  EXPECT_EQ(editor.Rapid, "1");
  EXPECT_EQ(cad.Rapid, "10");
  EXPECT_EQ(editor.MajorDir, "0");
  EXPECT_EQ(cad.MajorDir, "1");
}

// Values such as Rapid 12000 and MajorDir -1 match neither family's default, so they can only have
// come from the file.
TEST(SiteTableDefaults, AProcessWithEveryKeyReadsTheSameForBothFamilies) {
  // Each key is looked up under one spelling for both families, so one the
  // file holds is seen by both.
  ExpectBothViews(TestDataPath("common/tables/process.dat"), "P1",
                  {{"Rapid", "12000", "12000"},
                   {"LineMarkRate", "5000", "5000"},
                   {"Leadin", "Line", "Line"},
                   {"Angle", "45", "45"},
                   {"Leadout", "Arc", "Arc"},
                   {"Leadoutangle", "0", "0"},
                   {"LeadoutPercent", "50", "50"},
                   {"LeadoutOverrun", "2", "2"},
                   {"MajorDir", "-1", "-1"},
                   {"MinorDir", "1", "1"},
                   {"MinorOpenKerf", "1", "1"},
                   {"Extension", "1", "1"},
                   {"Leadoutextension", "1", "1"},
                   {"AddKerf", "1", "1"}});
}

TEST(SiteTableDefaults, AMaterialTypeWithoutDensityWeighsWhatItsFamilySays) {
  TempDir dir;
  const auto file = dir / "mattypes.dat";
  // MS has no Density key and AL has one, which puts the default and the stored value through the
  // same readers.
  WriteFileBytes(file, "[Materials]\r\nMat1=MS\r\nMat2=AL\r\n[MS]\r\nDescription=Mild steel\r\n"
                       "[AL]\r\nDescription=Aluminium\r\nDensity=2.7\r\n");
  std::vector<MaterialTypeRecord> types;
  ASSERT_EQ(ReadMaterialTypes(file, types), TableReadResult::Ok);
  ASSERT_EQ(types.size(), 2u);
  struct Case {
    const char* code;
    // The record holds its density as a float and is compared exactly, so the expected value is a
    // float too: 2.7f and the double 2.7 are different numbers.
    float systemManager;
    const char* cad;
  };
  const Case cases[] = {{"MS", 0.0f, "7.85"}, {"AL", 2.7f, "2.7"}};
  // The cases stand in the order of Mat1 and Mat2, because the records are matched to them by
  // index.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].code);
    EXPECT_EQ(types[i].Code, cases[i].code);
    EXPECT_EQ(types[i].Density, cases[i].systemManager);
    EXPECT_EQ(ReadMaterialTypeDensity(file, cases[i].code, kCadProgramDefaults), cases[i].cad);
    // The description is present for both types, so here the two readers have to agree.
    EXPECT_EQ(ReadMaterialTypeDescription(file, cases[i].code, kCadProgramDefaults), types[i].Description);
  }
}

}  // namespace
}  // namespace korv
