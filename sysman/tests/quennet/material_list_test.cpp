// The material list editor driven end to end: a production list saved
// after deletions, the system default list with the nest options, a new
// production directory with its thickness prompt, the grid's rules, and
// the editor opened and saved again and again.
#include <gtest/gtest.h>

#include "platform/testing/heap_in_use.h"
#include "sysman/tests/quennet/sysman_fixture.h"

namespace korv {
namespace {

using testing::HeapGrowthPerOperation;
using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

// Numbers the sections from 1 in the order given and copies the three strings unchecked, so a test
// can seed unknown processes, thicknesses out of range or too many entries. The caller writes the
// unit: {"T1", "10mm", "P1"} as first entry gives [Mat1] with Type=T1, Thickness=10mm and
// Process=P1.
std::string ListFile(const std::vector<std::array<std::string, 3>>& entries) {
  std::string text = "; a list\r\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    text += "[Mat" + std::to_string(i + 1) + "]\r\nType=" + entries[i][0] + "\r\nThickness=" + entries[i][1] +
            "\r\nProcess=" + entries[i][2] + "\r\n";
  }
  return text;
}

// Sessions are scripted before the press that opens their form, and message box answers are queued
// before the press that raises the box, because both are taken up while that press is still
// running. Checks inside a session therefore see the editor live, and checks after the press see
// the files it left.
class MaterialListTest : public testing::SysManFixture {
 protected:
  // Opens the editor on production directory `name` (mode 3) and runs
  // `session` in it.
  void EditDirectory(const std::string& name, std::function<void(FrmEditMaterialList&)> session) {
    // The production option comes before the lookup, since the index has to fit the directory list
    // as it stands when the entry is chosen.
    driver_.Choose(form_->optProduction);
    int index = IndexOf(name);
    // A negative index means the name is not listed. A failed assertion returns from this helper
    // alone: the session does not run, but the calling test carries on.
    ASSERT_GE(index, 0) << name;
    driver_.Choose(form_->lstDirectory, index);
    // The session is captured by value because it runs later, inside the press below. The cast to
    // the editor's class relies on the form name given here.
    driver_.ScriptForm("frmEditMaterialList",
                       [session](Form& f) { session(static_cast<FrmEditMaterialList&>(f)); });
    driver_.Press(form_->cmdMaterial);
  }
  // Lays out a production directory by hand, with the same four subdirectories the create dialog
  // makes, so that a test can choose the list's content. It has to run before EditDirectory looks
  // the name up.
  void MakeDirectory(const std::string& name, const std::string& list) {
    for (const char* sub : {"COMP", "GROUP", "NEST", "TAPE"}) std::filesystem::create_directories(prod_ / name / sub);
    WriteFileBytes(prod_ / name / "MATERIAL.DAT", list);
  }
  // Defaults from the main window: nest clearance checking ticked (or
  // cleared) and the editor closed with saving.
  void SaveDefaultsWithNestCheckTicked() {
    driver_.ScriptForm("frmEditMaterialList", [&](Form& f) {
      auto& e = static_cast<FrmEditMaterialList&>(f);
      // The tick flips the box, so each call changes an option and the close has something to ask
      // about. Repeated calls alternate between ticked and cleared.
      driver_.Tick(e.chkNestClearanceCheck);
      ScriptMessageBoxAnswer(kAnswerYes);
      driver_.Press(e.cmdClose);
    });
    driver_.Press(form_->cmdSysDefaults);
  }
  // The vertical position picks the button: 30 from the top edge steps up, 30 from the bottom edge
  // steps down. Press and release land on the same point to make one click.
  void SpinClick(FrmEditMaterialList& e, bool up) {
    driver_.MouseDown(e.spinButton, 60, up ? 30 : e.spinButton.Height() - 30);
    driver_.MouseUp(e.spinButton, 60, up ? 30 : e.spinButton.Height() - 30);
  }
};

TEST_F(MaterialListTest, DeletingRenumbersAndTheSavedListHoldsTheRest) {
  // Each process has a single row, so its range is one value: whatever P1 is given becomes 10 and
  // whatever P2 is given becomes 0.5.
  WriteFileBytes(system_ / "process.dat",
                 "[Processes]\r\nProcess1=P1\r\nProcess2=P2\r\n[P1]\r\nThickness1=10mm,1\r\n[P2]\r\n"
                 "Thickness1=0.5mm,1\r\n");
  WriteFileBytes(system_ / "mattypes.dat", "[Materials]\r\nMat1=T1\r\nMat2=T2\r\n");
  // Entries 4 and 5 lie outside those ranges: 5 mm under P2 is to show as 0.5, and 2 mm under P1
  // as 10.
  MakeDirectory("job1", ListFile({{"T1", "10mm", "P1"},
                                  {"T2", "0.5mm", "P2"},
                                  {"T1", "10mm", "P1"},
                                  {"T2", "5mm", "P2"},
                                  {"T1", "2mm", "P1"}}));
  Start();
  EditDirectory("job1", [&](FrmEditMaterialList& e) {
    Grid& g = e.grdMaterialList;
    EXPECT_EQ(e.Caption(), "Edit c:\\vendrake\\user\\prod\\job1\\material.dat List");
    EXPECT_EQ(Column(g, 3), (std::vector<std::string>{"10", "0.5", "10", "0.5", "10"}))
        << "thicknesses outside their process's rows are shown clamped";
    EXPECT_FALSE(e.cmdDelete.Enabled());
    // Deleting row 3 three times removes the original entries 3, 4 and 5, as the following ones
    // move up. The third time row 3 is the last, so the current row has to fall back to 2. Entries
    // 1 and 2 are left for the file.
    for (int round = 0; round < 3; ++round) {
      // The double click selects the whole row, which is what enables Delete; the selection is
      // made anew for each round.
      DoubleClickCell(g, 3, 2);
      ASSERT_TRUE(e.cmdDelete.Enabled());
      ScriptMessageBoxAnswer(kAnswerYes);
      driver_.Press(e.cmdDelete);
      if (round == 0) {
        // The numbers in column 0 are positions, not names: with the third of five gone they run
        // from 1 to 4 without a gap.
        EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
        EXPECT_EQ(app_.materialList.materials.size(), 4u);
        EXPECT_EQ(g.Row(), 3);
      }
    }
    EXPECT_EQ(g.Row(), 2) << "the row after the last goes back to the last";
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  auto boxes = ShownMessageBoxes();
  // Three delete questions and one save question. Clamping and renumbering raise no boxes of their
  // own.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "     Delete Data Index 3\r      Are You Sure ?");
  EXPECT_EQ(boxes[0].caption, "Deleting Processing data");
  EXPECT_EQ(boxes[3].text, "         Save Changes ?");
  EXPECT_EQ(boxes[3].caption, "Save Material List file");
  EXPECT_EQ(ReadFileBytes(prod_ / "job1" / "MATERIAL.DAT"), ReadFileBytes(TestDataPath("sysman/material_two.dat")));
  driver_.Press(form_->cmdClose);
}

TEST_F(MaterialListTest, TheDefaultListKeepsNoThicknessAndTheNestOptionsAreSavedWithIt) {
  // The values are odd on purpose: 2 for a check box, a negative thickness, and a key the editor
  // does not know, which has to survive the save. The keys for the other options are left out.
  const std::string nestUser =
      "[Quennet]\r\nCurrentSysManDrive=c:\r\n[Nest]\r\nAllowKerfProg=2\r\nPrePiercingThickness=-5\r\nOther=keep\r\n";
  WriteFileBytes(user_ / "nestuser.ini", nestUser);
  Start();
  driver_.ScriptForm("frmEditMaterialList", [&](Form& f) {
    auto& e = static_cast<FrmEditMaterialList&>(f);
    Grid& g = e.grdMaterialList;
    EXPECT_EQ(e.Caption(), "Edit c:\\vendrake\\system\\material.dat List");
    // The default list belongs to no plate thickness, so its column stays blank for both entries,
    // and the spin box that edits thicknesses stays hidden.
    EXPECT_EQ(Column(g, 3), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(e.txtSpinText.Visible());
    EXPECT_EQ(e.chkAllowKerfCompensated.Value(), 1) << "a stored 2 shows ticked";
    EXPECT_EQ(e.chkNestClearanceCheck.Value(), 0);
    EXPECT_EQ(e.txtMinPlateThickness.Text(), "0") << "a stored -5 shows 0";
    // The minimum plate thickness can be edited only while pre-piercing is ticked; the tick
    // further down enables it.
    EXPECT_FALSE(e.txtMinPlateThickness.Enabled());
    ClickCell(g, 1, 3);
    driver_.Type("5");
    EXPECT_EQ(g.TextMatrix(1, 3), "") << "no thickness is typed into the default list";
    EXPECT_FALSE(e.txtSpinText.Visible());
    // The new entry starts with MS and Plasma, the same as entry 1. With it the list is changed as
    // well as the options, so the single Yes at the close has to write both files.
    driver_.Press(e.cmdAdd);
    EXPECT_EQ(g.TextMatrix(3, 1), "MS");
    EXPECT_EQ(g.TextMatrix(3, 2), "Plasma");
    // The nest clearance box is left alone here, yet its key is expected in the saved file with
    // the value 0.
    driver_.Tick(e.chkTracePlate);
    driver_.Tick(e.chkPrePierceEnabled);
    EXPECT_TRUE(e.txtMinPlateThickness.Enabled());
    driver_.SetText(e.txtMinPlateThickness, "12.5");
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysDefaults);
  std::string expected = "; MATERIAL.DAT\r\n; Defaults Material Database\r\n; Used for creating new directories\r\n";
  // The first element spells out the tuple type, which lets the other two be plain braces. The
  // thickness is saved as a bare "mm" with no number before it, and each section is preceded by
  // the odd line end "\r\r\n".
  for (auto [n, type, process] : {std::tuple{1, "MS", "Plasma"}, {2, "SS", "Oxy"}, {3, "MS", "Plasma"}}) {
    expected += "\r\r\n[Mat" + std::to_string(n) + "]\r\nType=" + type + "\r\nThickness=mm\r\nProcess=" + process +
                "\r\n";
  }
  EXPECT_EQ(ReadFileBytes(system_ / "material.dat"), expected);
  // Keys already in the file keep their place and take the new values, so the stored 2 becomes 1
  // and -5 becomes 12.5. Keys that were absent go to the end of the [Nest] section, after the
  // unknown one.
  EXPECT_EQ(ReadFileBytes(user_ / "nestuser.ini"),
            "[Quennet]\r\nCurrentSysManDrive=c:\r\n[Nest]\r\nAllowKerfProg=1\r\nPrePiercingThickness=12.5\r\n"
            "Other=keep\r\nNestCheck=0\r\nTracePlateOutline=1\r\nPrePiercingEnabled=1\r\n");

  // A change of a nest option alone rewrites nestuser.ini but not the list;
  // No and the close box write nothing.
  const std::string list = ReadFileBytes(system_ / "material.dat");
  SaveDefaultsWithNestCheckTicked();
  EXPECT_NE(ReadFileBytes(user_ / "nestuser.ini").find("NestCheck=1\r\n"), std::string::npos);
  const std::string options = ReadFileBytes(user_ / "nestuser.ini");
  // Round 0 presses Close and answers No; round 1 uses the window's close box, for which no answer
  // is queued.
  for (int way = 0; way < 2; ++way) {
    driver_.ScriptForm("frmEditMaterialList", [&, way](Form& f) {
      auto& e = static_cast<FrmEditMaterialList&>(f);
      // An option and the list are both changed before leaving, so that either file would differ
      // from its copy if it were written.
      driver_.Tick(e.chkNestClearanceCheck);
      driver_.Press(e.cmdAdd);
      if (way == 0) {
        ScriptMessageBoxAnswer(kAnswerNo);
        driver_.Press(e.cmdClose);
      } else {
        driver_.Close(e);
      }
    });
    driver_.Press(form_->cmdSysDefaults);
    EXPECT_EQ(ReadFileBytes(system_ / "material.dat"), list);
    EXPECT_EQ(ReadFileBytes(user_ / "nestuser.ini"), options);
  }
  driver_.Press(form_->cmdClose);
}

// Defaults opened, an option changed and saved, again and again as a user
// does through the day: whatever the editor and its controls held goes with
// them each time, so the program's heap stays where it was.
TEST_F(MaterialListTest, DefaultsSavedAgainAndAgainLeaveTheHeapWhereItWas) {
  Start();
  // Rounds are counted rather than assumed, because the measuring helper decides how often the
  // operation runs. The count then gives both the number of boxes and the final state of the check
  // box.
  int saves = 0;
  // The test's own record of the box it answered and the allocator's
  // bookkeeping; far less than the pictures of one form's controls.
  constexpr double kKeptPerSave = 2048;
  const testing::HeapGrowth growth = HeapGrowthPerOperation(10, 100, kKeptPerSave, [&] {
    SaveDefaultsWithNestCheckTicked();
    driver_.Pump();
    ++saves;
  });
  EXPECT_EQ(ShownMessageBoxes().size(), static_cast<std::size_t>(saves)) << "each round asked to save";
  // The box flips at each save, so an odd number of saves ends with NestCheck=1 and an even number
  // with 0. This proves that the rounds really saved and did not merely open and close the form.
  EXPECT_NE(ReadFileBytes(user_ / "nestuser.ini").find(saves % 2 == 1 ? "NestCheck=1" : "NestCheck=0"),
            std::string::npos);
  EXPECT_LT(growth.perOperation, kKeptPerSave) << growth.Describe();
  driver_.Press(form_->cmdClose);
}

TEST_F(MaterialListTest, ANewProductionDirectoryAsksForItsThickness) {
  Start();
  driver_.Choose(form_->optProduction);
  // One press of Create leads through three forms: the directory name, the thickness and the list
  // editor. Their scripts have to be in place before that press.
  driver_.ScriptForm("CreateDir", [&](Form& f) {
    auto& dialog = static_cast<FrmCreateDir&>(f);
    // The name carries a number, which the thickness prompt offers as its first value: P12mm gives
    // 12.
    driver_.SetText(dialog.txtDirName, "P12mm");
    driver_.Press(dialog.cmdOk);
  });
  // The directory's path is built from its listed, lower-cased name.
  driver_.ScriptForm("frmEnterThickness", [&](Form& f) {
    auto& prompt = static_cast<FrmEnterThickness&>(f);
    EXPECT_EQ(prompt.Caption(), "Enter Thickness  for p12mm Directory");
    EXPECT_EQ(prompt.txtInitThickness.Text(), "12");
    // Empty, zero and negative entries are each refused with one box, and the prompt stays open
    // for another try. One answer is queued per round to match.
    for (const char* wrong : {"", "0", "-3"}) {
      ScriptMessageBoxAnswer(kAnswerOk);
      driver_.SetText(prompt.txtInitThickness, wrong);
      driver_.Press(prompt.cmdOk);
      EXPECT_TRUE(prompt.Visible()) << wrong;
      EXPECT_EQ(ShownMessageBoxes().back().text, "Thickness must be bigger than 0");
    }
    // The loop left -3 in the field, so the good value is put back before the prompt can be
    // accepted.
    driver_.SetText(prompt.txtInitThickness, "12");
    driver_.Press(prompt.cmdOk);
  });
  driver_.ScriptForm("frmEditMaterialList", [&](Form& f) {
    auto& e = static_cast<FrmEditMaterialList&>(f);
    // 12 mm lies within the rows of both processes, Plasma's 5 to 20 and Oxy's 10 to 100, so both
    // default entries take it unchanged.
    EXPECT_EQ(Column(e.grdMaterialList, 3), (std::vector<std::string>{"12", "12"}));
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdCreate);
  for (const char* sub : {"COMP", "GROUP", "NEST", "TAPE"}) {
    EXPECT_TRUE(std::filesystem::is_directory(prod_ / "P12mm" / sub)) << sub;
  }
  // The list shows the name in lower case, while the directory on disk was made as typed; the
  // checks use each spelling where it applies.
  EXPECT_EQ(form_->lstDirectory.Text(), "p12mm");
  EXPECT_FALSE(app_.NewDirCreated);
  // The new list has the same heading as the system default list, but the blank thicknesses are
  // filled with the one entered at the prompt.
  EXPECT_EQ(ReadFileBytes(prod_ / "P12mm" / "MATERIAL.DAT"),
            "; MATERIAL.DAT\r\n; Defaults Material Database\r\n; Used for creating new directories\r\n"
            "\r\r\n[Mat1]\r\nType=MS\r\nThickness=12mm\r\nProcess=Plasma\r\n"
            "\r\r\n[Mat2]\r\nType=SS\r\nThickness=12mm\r\nProcess=Oxy\r\n");
  driver_.Press(form_->cmdClose);
}

// Plasma's rows run from 5 to 20 mm, Oxy's from 10 to 100: a new
// directory of 4 mm plate is told, before its list shows, that neither
// process has a row for it and which thickness each entry will hold; the
// list is saved so.
TEST_F(MaterialListTest, ANewDirectorysThicknessWithoutARowIsToldBeforeTheListShows) {
  Start();
  driver_.Choose(form_->optProduction);
  driver_.ScriptForm("CreateDir", [&](Form& f) {
    auto& dialog = static_cast<FrmCreateDir&>(f);
    driver_.SetText(dialog.txtDirName, "thin");
    driver_.Press(dialog.cmdOk);
  });
  driver_.ScriptForm("frmEnterThickness", [&](Form& f) {
    auto& prompt = static_cast<FrmEnterThickness&>(f);
    driver_.SetText(prompt.txtInitThickness, "4");
    // This answers the notice about the process table. It is queued here because the notice comes
    // after the prompt is accepted and before the editor's script runs.
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(prompt.cmdOk);
  });
  driver_.ScriptForm("frmEditMaterialList", [&](Form& f) {
    auto& e = static_cast<FrmEditMaterialList&>(f);
    // The boxes are looked at from inside the editor's session: finding one already there proves
    // the order, which a check after the press could not.
    const auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Thickness Not in Process Table");
    EXPECT_EQ(boxes[0].text,
              "The process table has no row for a 4 mm plate:"
              "\rPlasma: its rows run from 5 to 20 mm; this folder's list will hold 5 mm."
              "\rOxy: its rows run from 10 to 100 mm; this folder's list will hold 10 mm."
              "\rTo cut 4 mm plate, add a 4 mm row first: Process... (System Wide Data), the process, "
              "Thickness Data, Add. Then open this folder with Material... and type 4 in its Thickness cells.");
    // 4 mm is below both ranges, so each entry takes the low end of its own process and the two
    // thicknesses differ.
    EXPECT_EQ(Column(e.grdMaterialList, 3), (std::vector<std::string>{"5", "10"}));
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdCreate);
  const std::string saved = ReadFileBytes(prod_ / "thin" / "MATERIAL.DAT");
  // The search text spans type, thickness and process, so a right thickness under the wrong entry
  // would not pass.
  EXPECT_NE(saved.find("Type=MS\r\nThickness=5mm\r\nProcess=Plasma"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Type=SS\r\nThickness=10mm\r\nProcess=Oxy"), std::string::npos) << saved;
  driver_.Press(form_->cmdClose);
}

// Plasma's rows run from 5 to 20 mm, Oxy's from 10 to 100; "None" is no
// process of the table.
TEST_F(MaterialListTest, CellsCommitByPrefixAndClampTheThickness) {
  MakeDirectory("rules", ListFile({{"MS", "30mm", "None"}, {"SS", "2mm", "None"}}));
  Start();
  EditDirectory("rules", [&](FrmEditMaterialList& e) {
    Grid& g = e.grdMaterialList;
    EXPECT_EQ(Column(g, 3), (std::vector<std::string>{"30", "2"})) << "no process of the table: kept";
    ClickCell(g, 1, 2);
    EXPECT_TRUE(e.cboEditDataProcess.Visible());
    // Typed letters stand in the cell as they are until a key commits them. Enter then matches
    // "pl" to Plasma without regard to case, brings the 30 mm down to 20, and moves to row 2.
    driver_.Type("pl");
    EXPECT_EQ(g.TextMatrix(1, 2), "pl");
    driver_.PressKey(kKeyEnter);
    EXPECT_EQ(g.TextMatrix(1, 2), "Plasma");
    EXPECT_EQ(g.TextMatrix(1, 3), "20");
    EXPECT_EQ(g.Row(), 2);
    // The same rule from the other end: Tab commits too, and the 2 mm is raised to Plasma's least,
    // 5. The list in memory has to follow the grid.
    driver_.Type("P");
    driver_.PressKey(kKeyTab);
    EXPECT_EQ(g.TextMatrix(2, 2), "Plasma");
    EXPECT_EQ(g.TextMatrix(2, 3), "5");
    EXPECT_EQ(app_.materialList.materials[1].Thickness, 5.0f);

    // The cases run in order on the same grid, so each starts from what the earlier ones left.
    // Both rows hold Plasma by now, which is why 75 ends as 20 and 1 as 5.
    struct Typed {
      int row, col;
      std::string keys;
      std::string shown;  // after Enter in the grid
    } typed[] = {
        {1, 1, "s", "SS"},
        {2, 1, "zz", "MS"},         // no code begins so: the first
        {1, 2, "", "Plasma"},       // emptied: the first process
        {2, 3, "75", "20"},         // first key replaces, the next extends; clamped on commit
        {1, 3, "1", "5"},
    };
    for (const Typed& t : typed) {
      ClickCell(g, t.row, t.col);
      // Sending no keys would leave the cell unedited. Typing a letter replaces the content and
      // the backspace removes it, which makes an edited but empty cell.
      if (t.keys.empty()) {
        driver_.Type("x");
        driver_.Type("\b");
      } else {
        driver_.Type(t.keys);
      }
      driver_.PressKey(kKeyEnter);
      EXPECT_EQ(g.TextMatrix(t.row, t.col), t.shown) << t.keys;
    }
    // Type cells hold 32 characters and process cells 64. One more than the limit is typed into
    // each, so the last character has to be dropped.
    ClickCell(g, 1, 1);
    driver_.Type(std::string(33, 'a'));
    EXPECT_EQ(g.TextMatrix(1, 1), std::string(32, 'a')) << "the 33rd character is dropped";
    ClickCell(g, 1, 2);
    driver_.Type(std::string(65, 'b'));
    EXPECT_EQ(g.TextMatrix(1, 2), std::string(64, 'b'));
    // No process begins with the typed letters, so the commit falls back to the first one, Plasma.
    ClickCell(g, 2, 2);
    EXPECT_EQ(g.TextMatrix(1, 2), "Plasma") << "a click elsewhere commits the pending cell";

    // The spin buttons step by 1 mm within the process's range.
    ClickCell(g, 2, 3);
    ASSERT_TRUE(e.txtSpinText.Visible());
    EXPECT_EQ(e.txtSpinText.Text(), "20");
    // 20 is the top of Plasma's range, so a step up has no effect, while a step down reaches 19 in
    // the box, the cell and the stored entry alike.
    SpinClick(e, true);
    EXPECT_EQ(e.txtSpinText.Text(), "20");
    SpinClick(e, false);
    EXPECT_EQ(e.txtSpinText.Text(), "19");
    EXPECT_EQ(g.TextMatrix(2, 3), "19");
    EXPECT_EQ(app_.materialList.materials[1].Thickness, 19.0f);
    // Sixteen steps down from 19 would reach 3; the value has to stop at 5, the low end of the
    // range.
    for (int i = 0; i < 16; ++i) SpinClick(e, false);
    EXPECT_EQ(e.txtSpinText.Text(), "5");
    // The text put in at once is longer than the box's limit; after one more typed key no more
    // than 14 characters may remain.
    driver_.SetText(e.txtSpinText, std::string(20, '1'));
    driver_.Focus(e.txtSpinText);
    driver_.Type("2");
    EXPECT_LE(e.txtSpinText.Text().size(), 14u);

    // Navigation keys stay within the entries and columns 1 to 3.
    struct Move {
      int row, col;
      unsigned key;
      int shift;
      int toRow, toCol;
    } moves[] = {
        {1, 3, kKeyTab, 0, 1, 3},       {1, 1, kKeyTab, kShiftKey, 1, 1}, {1, 2, kKeyTab, kShiftKey, 1, 1},
        {2, 2, kKeyEnter, 0, 2, 2},     {1, 2, kKeyDown, kCtrlKey, 2, 2}, {2, 3, kKeyUp, kCtrlKey, 1, 3},
        {1, 3, kKeyLeft, kCtrlKey, 1, 1}, {1, 1, kKeyRight, kCtrlKey, 1, 3}, {1, 2, kKeyDown, 0, 2, 2},
    };
    // The click sets the starting cell anew for each case, so no case depends on where the last
    // one ended. With two entries Ctrl+Down looks like a plain step; the jump shows in the column
    // moves from 3 to 1 and back.
    for (const Move& m : moves) {
      ClickCell(g, m.row, m.col);
      driver_.PressKey(m.key, m.shift);
      EXPECT_EQ(g.Row(), m.toRow) << m.row << "," << m.col << " key " << m.key << " shift " << m.shift;
      EXPECT_EQ(g.Col(), m.toCol) << m.row << "," << m.col << " key " << m.key << " shift " << m.shift;
    }

    // Copy holds an entry that Paste appends.
    DoubleClickCell(g, 1, 2);
    EXPECT_TRUE(e.cmdCopy.Enabled());
    EXPECT_TRUE(e.cmdDelete.Enabled());
    driver_.Press(e.cmdCopy);
    EXPECT_TRUE(e.cmdPaste.Enabled());
    // The row count includes the heading, so four rows mean three entries. The pasted entry takes
    // the next number and not that of the entry it was copied from.
    driver_.Press(e.cmdPaste);
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(3, 0), "3");
    EXPECT_EQ(g.TextMatrix(3, 1), g.TextMatrix(1, 1));
    EXPECT_EQ(g.TextMatrix(3, 3), g.TextMatrix(1, 3));
    EXPECT_FALSE(e.cmdCopy.Enabled()) << "a single-cell selection disables Copy again";
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdClose);
}

TEST_F(MaterialListTest, EntriesOfADirectoryWithComponentsCannotBeDeleted) {
  MakeDirectory("used", ListFile({{"MS", "10mm", "Plasma"}, {"SS", "20mm", "Oxy"}}));
  // A single file in COMP is enough to lock the entries. Its content does not matter to the test.
  WriteFileBytes(prod_ / "used" / "COMP" / "a.cmp", "c");
  Start();
  EditDirectory("used", [&](FrmEditMaterialList& e) {
    EXPECT_FALSE(e.DeleteAllowed());
    // Selecting the row enables Copy but not Delete, so the lock is on deleting and not on the
    // selection.
    DoubleClickCell(e.grdMaterialList, 1, 1);
    EXPECT_TRUE(e.cmdCopy.Enabled());
    EXPECT_FALSE(e.cmdDelete.Enabled());
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdClose);
}

TEST_F(MaterialListTest, EmptyOneEntryAndFullLists) {
  MakeDirectory("empty", "; nothing\r\n");
  MakeDirectory("one", ListFile({{"MS", "10mm", "Plasma"}}));
  // 200 entries are the limit: 199 leaves room for exactly one. The same vector is then stretched
  // to 201, after the first file has been written, to make a list one entry too long.
  std::vector<std::array<std::string, 3>> many(199, {"MS", "10mm", "Plasma"});
  MakeDirectory("many", ListFile(many));
  many.resize(201, {"SS", "20mm", "Oxy"});
  MakeDirectory("big", ListFile(many));
  Start();
  EditDirectory("empty", [&](FrmEditMaterialList& e) {
    Grid& g = e.grdMaterialList;
    // The heading and one blank spare row. The spare row is no entry, which is why typing into it
    // has no effect.
    EXPECT_EQ(g.Rows(), 2);
    driver_.Focus(g);
    driver_.Type("ab");
    EXPECT_EQ(g.TextMatrix(1, 1), "") << "typing into an empty list is ignored";
    driver_.Press(e.cmdAdd);
    EXPECT_EQ(g.Rows(), 2) << "the spare row gives way to entry 1";
    EXPECT_EQ(g.TextMatrix(1, 0), "1");
    EXPECT_EQ(g.TextMatrix(1, 3), "5") << "the first process's least thickness";
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdClose);
  });
  EditDirectory("one", [&](FrmEditMaterialList& e) {
    Grid& g = e.grdMaterialList;
    DoubleClickCell(g, 1, 1);
    // Copy is pressed while enabled, but with a single entry nothing is held: Paste stays disabled
    // and the selection is given up, so the row is selected again before Delete.
    driver_.Press(e.cmdCopy);
    EXPECT_FALSE(e.cmdCopy.Enabled()) << "one entry is not copied";
    EXPECT_FALSE(e.cmdPaste.Enabled());
    DoubleClickCell(g, 1, 1);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdDelete);
    // The row count is 2 both before and after, as the spare row comes back in place of the entry.
    // The empty number and the empty list in memory tell the two states apart.
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 0), "");
    EXPECT_TRUE(app_.materialList.materials.empty());
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdClose);
  });
  EditDirectory("many", [&](FrmEditMaterialList& e) {
    Grid& g = e.grdMaterialList;
    driver_.Focus(g);
    // With this many rows a jump to the last entry cannot be mistaken for a single step.
    driver_.PressKey(kKeyDown, kCtrlKey);
    EXPECT_EQ(g.Row(), 199);
    EXPECT_GT(g.TopRow(), 150) << "the current row is scrolled into view";
    // Pasting takes the list from 199 to 200, and at the limit both ways of adding an entry have
    // to be disabled.
    DoubleClickCell(g, 199, 1);
    driver_.Press(e.cmdCopy);
    driver_.Press(e.cmdPaste);
    EXPECT_EQ(app_.materialList.materials.size(), 200u);
    EXPECT_FALSE(e.cmdPaste.Enabled());
    EXPECT_FALSE(e.cmdAdd.Enabled());
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdClose);
  });
  // 201 entries: the load fails and the editor does not open.
  ScriptMessageBoxAnswer(kAnswerOk);
  // The refusal raises two boxes, the load error and then the notice that the editor cannot start,
  // so two answers are queued.
  ScriptMessageBoxAnswer(kAnswerOk);
  // EditDirectory is not used here, because it would leave a session waiting for a form that does
  // not open.
  driver_.Choose(form_->lstDirectory, IndexOf("big"));
  driver_.Press(form_->cmdMaterial);
  auto boxes = ShownMessageBoxes();
  // The sessions before this one raised boxes too, so the two of interest are counted from the
  // end; the size is checked first because size() - 2 would wrap around on a shorter list.
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2].text, "File c:\\vendrake\\user\\prod\\big\\material.dat is Too big");
  EXPECT_EQ(boxes[boxes.size() - 2].caption, "Error in Loading");
  EXPECT_EQ(boxes.back().text, "Problem During Loading files\rCan not start Material List Edit");
  driver_.Press(form_->cmdClose);
}

TEST_F(MaterialListTest, TheCellEditorsBesideTheGrid) {
  MakeDirectory("editors", ListFile({{"MS", "10mm", "Plasma"}, {"SS", "20mm", "Oxy"}}));
  Start();
  EditDirectory("editors", [&](FrmEditMaterialList& e) {
    Grid& g = e.grdMaterialList;
    // The type list: typed text goes to the cell, Enter commits it by
    // prefix and moves one row down.
    ClickCell(g, 1, 1);
    ASSERT_TRUE(e.cboEditDataType.Visible());
    EXPECT_EQ(e.cboEditDataType.Text(), "MS");
    driver_.SetText(e.cboEditDataType, "s");
    EXPECT_EQ(g.TextMatrix(1, 1), "s");
    driver_.PressKey(kKeyEnter);
    EXPECT_EQ(g.TextMatrix(1, 1), "SS");
    // Grid row 1 is entry 0 of the list in memory, because row 0 of the grid is the heading.
    EXPECT_EQ(app_.materialList.materials[0].TypeCode, "SS");
    EXPECT_EQ(g.Row(), 2);
    // The focus has to return to the grid, or the next keys would go on into the editor beside it.
    EXPECT_TRUE(g.HasFocus());

    // A process chosen from the list marks the list changed; leaving the
    // cell clamps the thickness into the new process's range.
    ClickCell(g, 1, 2);
    // The type edited above has already changed the list, so the flag is cleared to see that
    // choosing a process sets it by itself.
    app_.MaterialListChanged = false;
    driver_.Choose(e.cboEditDataProcess, 1);
    EXPECT_EQ(g.TextMatrix(1, 2), "Oxy");
    EXPECT_TRUE(app_.MaterialListChanged);
    driver_.PressKey(kKeyEnter);
    // 10 mm is the low end of Oxy's range, so the commit leaves the value as it was.
    EXPECT_EQ(g.TextMatrix(1, 3), "10");

    // A thickness typed beside the grid and left with Enter is not clamped
    // until its cell is committed.
    ClickCell(g, 2, 3);
    ASSERT_TRUE(e.txtSpinText.Visible());
    driver_.SetText(e.txtSpinText, "999");
    EXPECT_EQ(g.TextMatrix(2, 3), "999");
    driver_.PressKey(kKeyEnter);
    EXPECT_EQ(g.TextMatrix(2, 3), "999");
    EXPECT_EQ(app_.materialList.materials[1].Thickness, 999.0f);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  EXPECT_NE(ReadFileBytes(prod_ / "editors" / "MATERIAL.DAT").find("[Mat2]\r\nType=SS\r\nThickness=999mm\r\n"),
            std::string::npos)
      << "saved unclamped";
  // Loaded again, the list shows it clamped.
  EditDirectory("editors", [&](FrmEditMaterialList& e) {
    // Entry 2 belongs to Oxy, whose rows end at 100, so the saved 999 shows as 100. Entry 1 is
    // within range and stays at 10.
    EXPECT_EQ(Column(e.grdMaterialList, 3), (std::vector<std::string>{"10", "100"}));
    // No answer is queued, because no save question is expected: clamping at load is not an edit
    // by the user.
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdClose);
}

}  // namespace
}  // namespace korv
