/*
 * Compares the two readers of process.dat: ReadProcessDat, which follows the editor's rules, and
 * ReadPlateProcess, which follows those of the CAD programs. The first test pins where they read
 * the same row differently. The other two store values from one side and read them back through
 * both, so that a change to one reader or writer cannot drift away from the other unnoticed.
 */
#include "tables/plate_process.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_files.h"
#include "tables/process_file.h"

namespace korv {
namespace {

using namespace korv::tables;

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

TEST(PlateProcess, ARowTextIsReadByEachFamilysRules) {
  // The editor takes each field from its first digit or point on; the CAD
  // programs scan "%lfmm, %lf, %lf, %lf, %lf" and keep 0 after the first
  // field that does not scan.
  struct Values {
    double thickness, pierce, feed, lead, nozzle;
  };
  struct Case {
    const char* row;
    Values systemManager;
    Values cad;
  };
  // In "10mm,,300,5,1" the editor passes over the empty field, so 300 becomes the pierce time and
  // the nozzle size is left at 0; the scan stops there and keeps 0 for the rest. In "10mm,-5,300"
  // the editor starts at the digit and loses the sign. A blank before a comma or before "mm" stops
  // the scan too, since the format has none there.
  const Case cases[] = {
      {"10mm, 2.5, 300, 5, 1.2", {10, 2.5, 300, 5, 1.2}, {10, 2.5, 300, 5, 1.2}},
      {"10mm,,300,5,1", {10, 300, 5, 1, 0}, {10, 0, 0, 0, 0}},
      {"10mm,-5,300", {10, 5, 300, 0, 0}, {10, -5, 300, 0, 0}},
      {"10mm, 2 ,3", {10, 2, 3, 0, 0}, {10, 2, 0, 0, 0}},
      {"10 mm, 1, 2", {10, 1, 2, 0, 0}, {10, 0, 0, 0, 0}},
  };
  TempDir dir;
  const auto file = dir / "process.dat";
  std::string text = "[Processes]\r\n";
  std::string sections;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // All rows are 10 mm thick, so each gets a process of its own; within one process the lookup
    // by thickness could not tell them apart.
    const std::string name = "R" + std::to_string(i + 1);
    text += "Process" + std::to_string(i + 1) + "=" + name + "\r\n";
    sections += "[" + name + "]\r\nThickness1=" + cases[i].row + "\r\n";
  }
  text += sections;
  WriteFileBytes(file, text);
  ProcessTable table;
  ASSERT_EQ(ReadProcessDat(file, table), TableReadResult::Ok);
  ASSERT_EQ(table.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.row);
    const ThicknessRow& editor = table[i].Rows[0];
    // The editor's values are compared as floats, the CAD side's as doubles, hence the casts here
    // and none below.
    EXPECT_FLOAT_EQ(editor.Thickness, static_cast<float>(c.systemManager.thickness));
    EXPECT_FLOAT_EQ(editor.PierceTime, static_cast<float>(c.systemManager.pierce));
    EXPECT_FLOAT_EQ(editor.FeedRate, static_cast<float>(c.systemManager.feed));
    EXPECT_FLOAT_EQ(editor.LeadinLength, static_cast<float>(c.systemManager.lead));
    EXPECT_FLOAT_EQ(editor.NozzleSize, static_cast<float>(c.systemManager.nozzle));
    const PlateProcess cad = ReadPlateProcess(file, table[i].Name, c.cad.thickness);
    ASSERT_EQ(cad.match, ThicknessMatch::Matched);
    EXPECT_DOUBLE_EQ(cad.row.PierceTime, c.cad.pierce);
    EXPECT_DOUBLE_EQ(cad.row.FeedRate, c.cad.feed);
    EXPECT_DOUBLE_EQ(cad.row.LeadinLength, c.cad.lead);
    EXPECT_DOUBLE_EQ(cad.row.NozzleSize, c.cad.nozzle);
  }
}

TEST(PlateProcess, LeadValuesStoredByACadProgramAreWhatTheEditorReads) {
  TempDir dir;
  const auto file = dir / "process.dat";
  // The fixture ends inside its only process, P1, so the appended line becomes that process's
  // second row.
  WriteFileBytes(file, ReadFileBytes(TestDataPath("common/tables/process.dat")) +
                           "Thickness2=20mm, 3, 200, 7, 1.5\r\n");
  PlateProcessKeys keys;
  keys.Leadin = LeadInKind::A180;
  keys.Angle = 30;
  keys.Extension = 0;
  keys.Leadout = LeadOutKind::Line;
  keys.Leadoutangle = 15;
  keys.Leadoutextension = 0;
  keys.LeadoutOverrun = 3;
  keys.MajorDir = 1;
  keys.MinorDir = -1;
  keys.MinorOpenKerf = 0;
  keys.AddKerf = 0;
  std::string error;
  // The file says "P1", so the name has to match regardless of case. The 9 is the new lead-in
  // length for the 20 mm row, which held 7.
  ASSERT_TRUE(WritePlateLeadValues(file, "p1", 20, keys, 9, &error)) << error;

  ProcessTable table;
  ASSERT_EQ(ReadProcessDat(file, table), TableReadResult::Ok);
  const ProcessRecord& p = table[0];
  EXPECT_EQ(p.Leadin, "A180");
  EXPECT_EQ(p.Leadout, "Line");
  EXPECT_EQ(p.Leadoutangle, 15);
  EXPECT_EQ(p.Extension, 0);
  EXPECT_EQ(p.Leadoutextension, 0);
  EXPECT_EQ(p.LeadoutOverrun, 3);
  EXPECT_EQ(p.MajorDir, 1);
  EXPECT_EQ(p.MinorDir, -1);
  EXPECT_EQ(p.MinorOpenKerf, 0);
  EXPECT_EQ(p.AddKerf, 0);
  // The rates and the lead-out percent are the editor's alone.
  EXPECT_EQ(p.Rapid, 12000);
  EXPECT_EQ(p.LeadoutPercent, 50);
  ASSERT_EQ(p.ThicknessCount, 2);
  EXPECT_EQ(p.Rows[0].LeadinLength, 5);  // only the row of the plate's thickness
  EXPECT_EQ(p.Rows[1].Thickness, 20);
  // Pierce time, feed rate and nozzle size must come through the update as they were.
  EXPECT_EQ(p.Rows[1].PierceTime, 3);
  EXPECT_EQ(p.Rows[1].FeedRate, 200);
  EXPECT_EQ(p.Rows[1].LeadinLength, 9);
  EXPECT_EQ(p.Rows[1].NozzleSize, 1.5f);

  const PlateProcess back = ReadPlateProcess(file, "P1", 20);
  EXPECT_EQ(back.keys.Leadin, LeadInKind::A180);
  EXPECT_EQ(back.keys.Angle, 30);
  EXPECT_EQ(back.keys.Leadout, LeadOutKind::Line);
  EXPECT_EQ(back.keys.MinorOpenKerf, 0);
  EXPECT_EQ(back.row.LeadinLength, 9);

  // A file that cannot be written is reported.
  EXPECT_FALSE(WritePlateLeadValues(dir / "missing" / "process.dat", "P1", 20, keys, 9, &error));
  EXPECT_FALSE(error.empty());
}

TEST(PlateProcess, TheLeadInExtensionTheEditorSavedIsWhatTheCadProgramsRead) {
  // The CAD programs take a missing Extension key as on, so the editor's
  // "off" has to be written out, not left out.
  TempDir dir;
  const auto file = dir / "process.dat";
  for (const int16_t extension : {0, 1}) {
    SCOPED_TRACE(extension);
    ProcessTable table(1);
    table[0].Name = "Plasma";
    // A source of 0 fills record 1 with defaults and keeps its name. The extension is set
    // afterwards so that the defaults cannot replace it.
    SetProcessRecord(table, 1, 0);
    table[0].Extension = extension;
    ASSERT_TRUE(WriteProcessDat(file, table));
    // The process has no thickness rows, so nothing can match 10; its keys must be read all the
    // same.
    EXPECT_EQ(ReadPlateProcess(file, "Plasma", 10).keys.Extension, extension);
    ProcessTable again;
    ASSERT_EQ(ReadProcessDat(file, again), TableReadResult::Ok);
    EXPECT_EQ(again[0].Extension, extension);
  }
}

}  // namespace
}  // namespace korv
