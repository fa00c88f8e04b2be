/*
 * Tests the process.dat reader, formatter and writer. The fixture must survive a read and a write
 * byte for byte, and texts written on the spot pin how missing, odd and oversized content is
 * taken. ReadProcessDat fills the table, FormatProcessFile makes the text and WriteProcessDat
 * stores it, so several checks run them as a round trip. The last two tests add the short process
 * list, the copying of records and the splitting of a row into number fields.
 */
#include "tables/process_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

using namespace korv::tables;

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

TEST(ProcessFile, ReadsAndWritesTheSystemManagersLayout) {
  const std::string fixture = ReadFileBytes(TestDataPath("common/tables/process.dat"));
  ProcessTable table;
  ASSERT_EQ(ReadProcessDat(TestDataPath("common/tables/process.dat"), table), TableReadResult::Ok);
  ASSERT_EQ(table.size(), 1u);
  const ProcessRecord& p = table[0];
  EXPECT_EQ(p.Name, "P1");
  EXPECT_EQ(p.Rapid, 12000);
  EXPECT_EQ(p.LineMarkRate, 5000);
  EXPECT_EQ(p.Leadin, "Line");
  EXPECT_EQ(p.Angle, 45);
  // Lead names are held four characters wide, so "Arc" carries a blank at its end and a missing
  // one is four blanks.
  EXPECT_EQ(p.Leadout, "Arc ");
  EXPECT_EQ(p.LeadoutPercent, 50);
  EXPECT_EQ(p.LeadoutOverrun, 2);
  EXPECT_EQ(p.MajorDir, -1);
  EXPECT_EQ(p.MinorDir, 1);
  EXPECT_EQ(p.MinorOpenKerf, 1);
  EXPECT_EQ(p.Extension, 1);
  EXPECT_EQ(p.Leadoutextension, 1);
  EXPECT_EQ(p.AddKerf, 1);
  ASSERT_EQ(p.ThicknessCount, 1);
  EXPECT_EQ(p.Rows[0].Thickness, 10);
  EXPECT_EQ(p.Rows[0].PierceTime, 2.5f);
  EXPECT_EQ(p.Rows[0].FeedRate, 300);
  EXPECT_EQ(p.Rows[0].LeadinLength, 5);
  EXPECT_EQ(p.Rows[0].NozzleSize, 1.2f);

  TempDir dir;
  ASSERT_TRUE(WriteProcessDat(dir / "process.dat", table));
  EXPECT_EQ(ReadFileBytes(dir / "process.dat"), fixture);

  ProcessTable empty;
  EXPECT_EQ(FormatProcessFile(empty), "; PROCESS.DAT\r\n; Holds times etc for different processes\r\n\r\r\n");
}

TEST(ProcessFile, ReadingRulesForOddValues) {
  TempDir dir;
  const auto file = dir / "process.dat";
  WriteFileBytes(file,
                 "[Processes]\r\nProcess1=A\r\nProcess2=B\r\nProcess3=C\r\nProcess5=E\r\n"
                 "[A]\r\nLeadin=Arc\r\nLeadout=arc\r\nAngle=30\r\nMajorDir=0\r\nAddKerf=2\r\n"
                 "Thickness1=12\r\nThickness2=10mm,,300,5,1\r\nThickness3=10mm,-5,300\r\nThickness5=99mm\r\n"
                 "[B]\r\nLeadin=A180\r\nLeadout=Line\r\nLeadoutangle=12.5\r\nAddKerf=0.4\r\nMinorOpenKerf=-1\r\n"
                 "Thickness1=.5mm, 1, 2, 3, 4\r\n");
  ProcessTable table;
  ASSERT_EQ(ReadProcessDat(file, table), TableReadResult::Ok);
  ASSERT_EQ(table.size(), 3u);  // the list stops at the missing Process4

  const ProcessRecord& a = table[0];
  EXPECT_EQ(a.Leadin, "Arc ");
  EXPECT_EQ(a.Angle, 0);  // only read for a straight lead-in
  EXPECT_EQ(a.Leadout, "arc ");
  EXPECT_EQ(a.MajorDir, 0);
  EXPECT_EQ(a.MinorOpenKerf, 1);
  // AddKerf is read as a switch: 2 gives 1 here, and the 0.4 of section B gives 1 as well, where
  // rounding would give 0.
  EXPECT_EQ(a.AddKerf, 1);
  // Thickness4 is missing, so the rows end at three and the 99 mm of Thickness5 is not taken.
  ASSERT_EQ(a.ThicknessCount, 3);
  struct Row {
    float t, pierce, feed, lead, nozzle;
  };
  // The first row has only a thickness, with no "mm", and the rest is 0. In the second the empty
  // field is passed over, so 300, 5 and 1 each move up one place. In the third, -5 loses its sign.
  const Row expected[] = {{12, 0, 0, 0, 0}, {10, 300, 5, 1, 0}, {10, 5, 300, 0, 0}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const ThicknessRow& row = a.Rows[static_cast<size_t>(r)];
    EXPECT_EQ(row.Thickness, expected[r].t);
    EXPECT_EQ(row.PierceTime, expected[r].pierce);
    EXPECT_EQ(row.FeedRate, expected[r].feed);
    EXPECT_EQ(row.LeadinLength, expected[r].lead);
    EXPECT_EQ(row.NozzleSize, expected[r].nozzle);
  }

  const ProcessRecord& b = table[1];
  EXPECT_EQ(b.Leadoutangle, 12);  // whole numbers round a half to even
  EXPECT_EQ(b.AddKerf, 1);
  EXPECT_EQ(b.MinorOpenKerf, -1);

  // A process named in the list without a section of its own.
  const ProcessRecord& c = table[2];
  // A missing rate reads as 1, whereas SetProcessRecord with source 0 sets Rapid to 0; the two
  // defaults are not the same.
  EXPECT_EQ(c.Rapid, 1);
  EXPECT_EQ(c.LineMarkRate, 1);
  EXPECT_EQ(c.Leadin, "    ");
  EXPECT_EQ(c.MinorOpenKerf, 1);
  EXPECT_EQ(c.ThicknessCount, 0);

  const std::string written = FormatProcessFile(table);
  EXPECT_NE(written.find("[A]\r\n; Rapid Traverse rate (mm/min)\r\nRapid=1\r\nLineMarkRate=1\r\n"
                         "; Default leadin type etc\r\nLeadin=Arc \r\n; default Percent"),
            std::string::npos);
  // The MajorDir of 0 and the lead-out in small letters were read as they stood, but the writer
  // leaves both lines out.
  EXPECT_EQ(written.find("MajorDir=0"), std::string::npos);
  EXPECT_EQ(written.find("Leadout=arc"), std::string::npos);
  EXPECT_NE(written.find("Leadin=A180\r\n; default"), std::string::npos);
  EXPECT_NE(written.find("Thickness1=.5mm, 1, 2, 3, 4\r\nLeadout=Line\r\nLeadoutangle=12\r\n"), std::string::npos);
  // With a blank lead-in, both its line and the comment above it are left out, so the percent
  // comment follows the rates directly.
  EXPECT_NE(written.find("[C]\r\n; Rapid Traverse rate (mm/min)\r\nRapid=1\r\nLineMarkRate=1\r\n; default Percent"),
            std::string::npos);

  // What was written reads back the same.
  ASSERT_TRUE(WriteProcessDat(file, table));
  ProcessTable again;
  ASSERT_EQ(ReadProcessDat(file, again), TableReadResult::Ok);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[1].Rows[0].Thickness, 0.5f);
  EXPECT_EQ(again[0].Rows[1].FeedRate, 5);
  // The first write settles the odd values, so reading and formatting once more must give the same
  // text, left-out lines included.
  EXPECT_EQ(FormatProcessFile(again), written);
}

TEST(ProcessFile, NamesTheWriterWouldChangeAreRefused) {
  // A tab cut the name short on writing, so its section no longer matched
  // and the process lost its settings.
  TempDir dir;
  const auto file = dir / "process.dat";
  // The names hold a tab inside, a control character in front, a bracket that would end the
  // section header early, and code 127, just past the plain range that ends at 126.
  for (const char* name : {"Plas\tma", "\x01Plasma", "Plasma]", "Plasma\x7f"}) {
    SCOPED_TRACE(name);
    WriteFileBytes(file, std::string("[Processes]\r\nProcess1=Gas\r\nProcess2=") + name + "\r\n[Gas]\r\nRapid=5\r\n");
    ProcessTable table;
    EXPECT_EQ(ReadProcessDat(file, table), TableReadResult::BadName);
    // Gas is a sound name and comes first, yet it is not kept: one bad name empties the whole
    // table.
    EXPECT_TRUE(table.empty());
    ProcessTable named(1);
    // The writer is tried with the same name directly, since it must refuse by itself and not rely
    // on the reader.
    named[0].Name = name;
    std::string error;
    EXPECT_FALSE(WriteProcessDat(file, named, &error));
    EXPECT_FALSE(error.empty());
  }
  // A name cut to its width keeps no blank at its end, so it still finds
  // its section.
  WriteFileBytes(file, "[Processes]\r\nProcess1=" + std::string(63, 'P') + " tail\r\n[" + std::string(63, 'P') +
                           "]\r\nRapid=7\r\n");
  ProcessTable table;
  ASSERT_EQ(ReadProcessDat(file, table), TableReadResult::Ok);
  // The listed name is 63 letters, a blank and "tail". A cut at 64 characters leaves the blank
  // last, and only without it does the name equal the section's.
  EXPECT_EQ(table[0].Name, std::string(63, 'P'));
  EXPECT_EQ(table[0].Rapid, 7);
}

TEST(ProcessFile, ProcessListWithThicknessRanges) {
  TempDir dir;
  const auto file = dir / "process.dat";
  WriteFileBytes(file, "[Processes]\r\nProcess1=Gas\r\nProcess2=Bare\r\n"
                       "[Gas]\r\nThickness1=3mm, 1\r\nThickness2=25mm, 2\r\nThickness3=12mm, 3\r\n"
                       "[Bare]\r\nThickness2=8mm, 1\r\n");
  std::vector<ProcessSummary> list;
  ASSERT_EQ(ReadProcessList(file, list), TableReadResult::Ok);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "Gas");
  EXPECT_EQ(list[0].MinThickness, 3);
  // The rows run 3, 25, 12, so the largest has to be searched for; the last row would give 12.
  EXPECT_EQ(list[0].MaxThickness, 25);
  EXPECT_EQ(list[1].MinThickness, 0);  // no first row: no rows at all
  EXPECT_EQ(list[1].MaxThickness, 0);
  EXPECT_EQ(ReadProcessList(dir / "none.dat", list), TableReadResult::NotFound);
}

TEST(ProcessFile, LimitsAndCopies) {
  TempDir dir;
  const auto file = dir / "process.dat";
  std::string text = "[Processes]\r\n";
  // One process more than the table holds, and below one row more than a process holds.
  for (int n = 1; n <= 21; ++n) text += "Process" + std::to_string(n) + "=P" + std::to_string(n) + "\r\n";
  text += "[P1]\r\n";
  for (int k = 1; k <= 101; ++k) text += "Thickness" + std::to_string(k) + "=" + std::to_string(k) + "mm, 1\r\n";
  WriteFileBytes(file, text);
  ProcessTable table;
  // The first 20 processes and 100 rows stay in the table, so the result alone says that something
  // was cut off.
  EXPECT_EQ(ReadProcessDat(file, table), TableReadResult::TooBig);
  EXPECT_EQ(table.size(), 20u);
  EXPECT_EQ(table[0].ThicknessCount, 100);
  EXPECT_EQ(ReadProcessDat(dir / "missing.dat", table), TableReadResult::NotFound);
  // The records of the read before must be gone, or a missing file would look like a full table.
  EXPECT_TRUE(table.empty());

  ProcessTable injected(1);
  // Written as it stands, the line break would turn the rest of the name into a line of its own,
  // "Rapid=1".
  injected[0].Name = "P1\r\nRapid=1";
  EXPECT_FALSE(WriteProcessDat(file, injected));
  EXPECT_EQ(ReadFileBytes(file), text);

  table.resize(21);
  std::string error;
  EXPECT_FALSE(WriteProcessDat(file, table, &error));
  EXPECT_EQ(ReadFileBytes(file), text);

  ProcessTable two(2);
  two[0].Name = "A";
  two[0].Rapid = 5;
  two[0].ThicknessCount = 1;
  two[0].Rows[0].Thickness = 3;
  two[1].Name = "B";
  two[1].Rows[1].Thickness = 77;  // above the count: kept by a copy
  // Positions count from 1 here: the second record takes the values of the first but keeps its own
  // name. Only rows within the source's count of 1 are copied, which is why the 77 survives.
  SetProcessRecord(two, 2, 1);
  EXPECT_EQ(two[1].Name, "B");
  EXPECT_EQ(two[1].Rapid, 5);
  EXPECT_EQ(two[1].Rows[0].Thickness, 3);
  EXPECT_EQ(two[1].Rows[1].Thickness, 77);
  // A source of 0 means no record: the name stays, while the rate of 5 just copied goes back to 0
  // and the row count to 0.
  SetProcessRecord(two, 2, 0);
  EXPECT_EQ(two[1].Name, "B");
  EXPECT_EQ(two[1].Rapid, 0);
  EXPECT_EQ(two[1].Leadin, "Line");
  EXPECT_EQ(two[1].Leadout, "    ");
  EXPECT_EQ(two[1].MajorDir, -1);
  EXPECT_EQ(two[1].MinorDir, -1);
  EXPECT_EQ(two[1].MinorOpenKerf, 1);
  EXPECT_EQ(two[1].ThicknessCount, 0);

  struct FieldCase {
    const char* text;
    const char* result;
    const char* textAfter;
  };
  // From "10mm, x, -5" the part through the first comma is removed and " x, -5" stays; the result
  // starts at the first digit, past the x and the sign, and is "5". Without a comma, "10mm" stays
  // whole and gives an empty result, while an empty text gives "0".
  const FieldCase fields[] = {
      {"", "0", ""}, {"10mm", "", "10mm"}, {"10mm, x, -5", "5", " x, -5"}, {"10mm,abc", "", "abc"},
  };
  for (const FieldCase& f : fields) {
    // A copy, because the call shortens the text it is given.
    std::string t = f.text;
    EXPECT_EQ(NextNumberField(t), f.result) << f.text;
    EXPECT_EQ(t, f.textAfter) << f.text;
  }
}

}  // namespace
}  // namespace korv
