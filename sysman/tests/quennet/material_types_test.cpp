// The material types editor driven end to end: a missing file, adding
// codes, typing descriptions and densities into the grid, and the file it
// saves; closing without a change or with No; the limit of 60 types.
#include <gtest/gtest.h>

#include "sysman/tests/quennet/sysman_fixture.h"

namespace korv {
namespace {

using MaterialTypesTest = testing::SysManFixture;
using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

// Adds a code through the add dialog; a refused code leaves the dialog open
// and is cancelled.
void AddCode(FormDriver& driver, FrmEditMaterialTypes& editor, const std::string& code) {
  // The code is captured by value and the driver by reference: the script runs during the press of
  // Add below, when both the form and the driver are still there.
  driver.ScriptForm("frmAddMaterialTypes", [&driver, code](Form& f) {
    auto& dialog = static_cast<FrmAddMaterialTypes&>(f);
    EXPECT_EQ(dialog.Caption(), "Add Material Type");
    driver.SetText(dialog.txtAddMaterial, code);
    driver.Press(dialog.cmdOk);
    // An accepted code closes the dialog. If it is still visible the code was refused, and Cancel
    // is needed to end the dialog so that the press of Add can return. The caller queues the
    // answer for the refusal's box.
    if (dialog.Visible()) driver.Press(dialog.cmdCancel);
  });
  driver.Press(editor.cmdAdd);
}

TEST_F(MaterialTypesTest, ThreeTypesEnteredFromAMissingFileAreSavedWhole) {
  // The file has to be gone before the editor is opened, so that it starts from an empty table.
  std::filesystem::remove(system_ / "mattypes.dat");
  Start();
  // This answers the box about the absent file, which is raised before the editor's own session;
  // the editor opens all the same.
  ScriptMessageBoxAnswer(kAnswerOk);
  driver_.ScriptForm("frmEditMaterialTypes", [&](Form& f) {
    auto& e = static_cast<FrmEditMaterialTypes&>(f);
    Grid& g = e.grdMaterialTypes;
    EXPECT_EQ(e.Caption(), "Edit Material Types");
    EXPECT_EQ(g.Rows(), 2) << "an empty table shows one empty row";
    EXPECT_EQ(g.TextMatrix(0, 2), "Density");
    EXPECT_FALSE(e.txtEditData.Enabled());
    ClickCell(g, 1, 1);
    driver_.Type("x");
    EXPECT_EQ(g.TextMatrix(1, 1), "") << "typing into an empty table does nothing";
    EXPECT_FALSE(e.Changed());

    AddCode(driver_, e, "ms");
    // The next code is refused as a duplicate: " Ms " is trimmed and raised to capitals before it
    // is compared with MS. The answer is for that refusal.
    ScriptMessageBoxAnswer(kAnswerOk);
    AddCode(driver_, e, " Ms ");
    AddCode(driver_, e, "ss");
    AddCode(driver_, e, "al");
    EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"MS", "SS", "AL"}));
    EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(g.Row(), 3) << "the new type's row becomes current";

    ClickCell(g, 1, 1);
    driver_.Type("Mild Steel");
    EXPECT_EQ(e.txtEditData.Text(), "Mild Steel");
    // Tab moves on to the density in the same row, while Enter moves down in the same column. That
    // is why the .5 typed next lands in the density of SS.
    driver_.PressKey(kKeyTab);
    driver_.Type("7.85");
    driver_.PressKey(kKeyEnter);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 2);
    driver_.Type(".5");
    driver_.PressKey(kKeyTab);
    EXPECT_EQ(g.Col(), 2) << "Tab on the last column stays there";
    EXPECT_EQ(g.TextMatrix(2, 2), "0.5") << "a density shows with its leading zero";
    ClickCell(g, 2, 1);
    driver_.Type("Stainless");
    // Clicking another cell also commits the description typed just before, without Enter or Tab.
    ClickCell(g, 3, 2);
    driver_.Type("abc");
    // Shift+Tab commits the density and goes back to the description of the same row, where the
    // next text is typed.
    driver_.PressKey(kKeyTab, kShiftKey);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.TextMatrix(3, 2), "0") << "a density without a number shows 0";
    driver_.Type("Aluminium");
    // The last description is still being typed when Close is pressed, so the comparison with the
    // expected file covers a pending cell too.
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysMaterial);
  auto boxes = ShownMessageBoxes();
  // The absent file, the duplicate code and the save question, in that order. The three accepted
  // codes raise no box.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "File MATTYPES.DAT not found\rin c:\\vendrake\\SYSTEM\\");
  EXPECT_EQ(boxes[0].caption, "Error in loading MATTYPES.DAT");
  EXPECT_EQ(boxes[1].text, "Material Code MS already exist!");
  EXPECT_EQ(boxes[1].caption, "Error in Material Code");
  EXPECT_EQ(boxes[2].text, "       Save Changes ?");
  EXPECT_EQ(boxes[2].caption, "Material Types Save");
  EXPECT_EQ(ReadFileBytes(system_ / "mattypes.dat"), ReadFileBytes(TestDataPath("sysman/mattypes_three.dat")));
  driver_.Press(form_->cmdClose);
}

TEST_F(MaterialTypesTest, CellLimitsAndTheDeleteQuestion) {
  Start();
  driver_.ScriptForm("frmEditMaterialTypes", [&](Form& f) {
    auto& e = static_cast<FrmEditMaterialTypes&>(f);
    Grid& g = e.grdMaterialTypes;
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"Mild Steel", "Stainless"}));
    ClickCell(g, 1, 2);
    driver_.Type("123456789012");
    EXPECT_EQ(g.TextMatrix(1, 2), "1234567890") << "a density is cut to 10 characters";
    ClickCell(g, 2, 1);
    // The cut to 50 characters is not checked here but in the saved file further down.
    driver_.Type(std::string(55, 'd'));
    // Keys from the keyboard reach the cell as typed characters.
    ClickCell(g, 1, 2);
    // The cell still holds ten digits from before. The first key replaces them and the second
    // extends it, giving 42.
    driver_.PressKey('4');
    driver_.PressKey('2');
    EXPECT_EQ(g.TextMatrix(1, 2), "42");
    ClickCell(g, 2, 2);
    driver_.Type("-3");
    driver_.PressKey(kKeyEnter);
    EXPECT_EQ(g.TextMatrix(2, 2), "0") << "a negative density shows 0";

    DoubleClickCell(g, 1, 1);
    EXPECT_TRUE(e.cmdDelete.Enabled());
    // Answering No has to leave both types in place; the row is then selected again for the delete
    // that is confirmed.
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdDelete);
    EXPECT_EQ(Column(g, 0).size(), 2u);
    DoubleClickCell(g, 1, 1);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdDelete);
    // SS moves up into row 1, and Delete is disabled until another row is selected.
    EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"SS"}));
    EXPECT_FALSE(e.cmdDelete.Enabled());
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysMaterial);
  auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text,
            "    Delete Material Type Code : \r\r                   MS\r\r      If you delete this material, any "
            "\rReference to this will become INVALID\r\r                Are you Sure ?");
  EXPECT_EQ(boxes[0].caption, "Deleting Material Type");
  // The code is padded with spaces to 32 characters, 2 letters and 30 blanks, in the list of codes
  // but not in its section name. The section shows the description cut to 50 and the negative
  // density stored as 0.
  EXPECT_EQ(ReadFileBytes(system_ / "mattypes.dat"),
            "; MATTYPES.DAT\r\n; Material types database.\r\n\r\r\n; Densities are in tonnes/cubic metre\r\n\r\r\n"
            "[Materials]\r\nMat1=SS" + std::string(30, ' ') + "\r\n\r\r\n[SS]\r\nDescription=" +
                std::string(50, 'd') + "\r\nDensity=0\r\n");
  driver_.Press(form_->cmdClose);
}

TEST_F(MaterialTypesTest, CloseWithoutAChangeOrWithNoWritesNothing) {
  Start();
  // The first round only moves about, the second also types. The file has to stay as it was in
  // both, but for different reasons: nothing to save, and a refused save.
  for (bool edit : {false, true}) {
    driver_.ScriptForm("frmEditMaterialTypes", [&](Form& f) {
      auto& e = static_cast<FrmEditMaterialTypes&>(f);
      Grid& g = e.grdMaterialTypes;
      ClickCell(g, 1, 1);
      // Tab and Enter leave cells whose text was not touched, and that must not count as a change.
      driver_.PressKey(kKeyTab);
      driver_.PressKey(kKeyEnter);
      ClickCell(g, 2, 2);
      // Ctrl+Left goes from the density to the description, so the text typed in the second round
      // lands there.
      driver_.PressKey(kKeyLeft, kCtrlKey);
      if (edit) {
        driver_.Type("changed");
        ScriptMessageBoxAnswer(kAnswerNo);
      }
      EXPECT_EQ(e.Changed(), edit);
      driver_.Press(e.cmdClose);
    });
    driver_.Press(form_->cmdSysMaterial);
    EXPECT_EQ(ReadFileBytes(system_ / "mattypes.dat"), testing::kTypesFile);
  }
  EXPECT_EQ(ShownMessageBoxes().size(), 1u) << "only the edit asks to save";
  driver_.Press(form_->cmdClose);
}

// Two workstations on one shared drive C edit the material types at about
// the same time: the second system manager opens its editor while the
// first one's is open, saves first, and the first one saves at its Close.
// Both additions are kept without a word; where both changed one type the
// first user is asked, and only Yes writes over the other's change.
TEST_F(MaterialTypesTest, TwoWorkstationsSavingTheTypesKeepBothOrAskFirst) {
  // The expected codes put the other user's addition before one's own, because the other saves
  // first and the later save adds to what it finds: MS, SS, CU, then AL.
  const struct {
    const char* name;
    int row;  // 0: each adds a type; else each types a description there
    std::string mine, theirs;
    int answer;  // to the question; 0: none asked
    std::vector<std::string> codes;
    std::string description;  // of row 1 in the file
  } cases[] = {
      {"both add a type", 0, "AL", "CU", 0, {"MS", "SS", "CU", "AL"}, "Mild Steel"},
      {"both change one type, No", 1, "Mild Steel S275", "Mild Steel S355", kAnswerNo, {"MS", "SS"},
       "Mild Steel S355"},
      {"both change one type, Yes", 1, "Mild Steel S275", "Mild Steel S355", kAnswerYes, {"MS", "SS"},
       "Mild Steel S275"},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same file, as the case before it has saved over it.
    WriteFileBytes(system_ / "mattypes.dat", testing::kTypesFile);
    // The record of boxes runs on through the cases, so each one counts from where it began.
    const size_t boxesBefore = ShownMessageBoxes().size();
    const auto edit = [&](FrmEditMaterialTypes& e, const std::string& text) {
      if (c.row == 0) {
        AddCode(driver_, e, text);
      } else {
        ClickCell(e.grdMaterialTypes, c.row, 1);
        driver_.Type(text);
      }
    };
    driver_.ScriptForm("frmEditMaterialTypes", [&](Form& f) {
      auto& mine = static_cast<FrmEditMaterialTypes&>(f);
      edit(mine, c.mine);
      // The other workstation's system manager, on the same drive C.
      SysManApp other;
      other.settings = app_.settings;
      driver_.ScriptForm("frmEditMaterialTypes", [&](Form& g) {
        auto& theirs = static_cast<FrmEditMaterialTypes&>(g);
        edit(theirs, c.theirs);
        ScriptMessageBoxAnswer(kAnswerYes);
        driver_.Press(theirs.cmdClose);
      });
      // This runs the other editor from start to finish while the first is open with its edit
      // unsaved. The other's save is therefore on disk before the first one's Close is pressed.
      RunMaterialTypesEditor(other);
      ScriptMessageBoxAnswer(kAnswerYes);
      // The save question comes first and the question about the other's change second, so the
      // answers are queued in that order, the second just for the cases that expect it.
      if (c.answer != 0) ScriptMessageBoxAnswer(c.answer);
      driver_.Press(mine.cmdClose);
    });
    driver_.Press(form_->cmdSysMaterial);
    std::vector<tables::MaterialTypeRecord> types;
    // The file is read back through the table reader, so the check is on its records and not on
    // its layout. A failed read ends the test before the first record is looked at.
    ASSERT_EQ(tables::ReadMaterialTypes(system_ / "mattypes.dat", types), tables::TableReadResult::Ok);
    std::vector<std::string> codes;
    for (const auto& t : types) codes.push_back(t.Code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(types[0].Description, c.description);
    const auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size() - boxesBefore, c.answer != 0 ? 3u : 2u) << "the two Save Changes ? and the question";
    if (c.answer != 0) {
      EXPECT_EQ(boxes.back().text,
                "File c:\\vendrake\\system\\mattypes.dat\rwas changed by another user since you opened it,"
                "\rwhere you made changes too.\r\rSave your changes over theirs ?");
      EXPECT_EQ(boxes.back().caption, "File Changed");
    }
  }
  driver_.Press(form_->cmdClose);
}

// Writes just the list of codes, T1 up to the count, with no section for any of them. That is
// enough for the editor to count the types.
std::string TypesFile(int count) {
  std::string text = "[Materials]\r\n";
  for (int i = 1; i <= count; ++i) text += "Mat" + std::to_string(i) + "=T" + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(MaterialTypesTest, SixtyTypesFillTheTableAndSixtyOneAreRefused) {
  WriteFileBytes(system_ / "mattypes.dat", TypesFile(60));
  Start();
  driver_.ScriptForm("frmEditMaterialTypes", [&](Form& f) {
    auto& e = static_cast<FrmEditMaterialTypes&>(f);
    Grid& g = e.grdMaterialTypes;
    EXPECT_EQ(e.TypeCount(), 60);
    // With 60 types the Add button still responds to this press, but with a box in place of the
    // dialog, and is disabled from then on.
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(e.cmdAdd);
    EXPECT_FALSE(e.cmdAdd.Enabled());
    driver_.Focus(g);
    driver_.PressKey(kKeyDown, kCtrlKey);
    EXPECT_EQ(g.Row(), 60);
    EXPECT_GT(g.TopRow(), 1) << "the current row is scrolled into view";
    // Deleting the last type makes room for one, which enables Add again. The new code then takes
    // row 60, in capitals.
    DoubleClickCell(g, 60, 1);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdDelete);
    EXPECT_TRUE(e.cmdAdd.Enabled());
    AddCode(driver_, e, "new");
    EXPECT_EQ(e.TypeCount(), 60);
    EXPECT_EQ(g.TextMatrix(60, 0), "NEW");
    // The table again holds 60 types, but not the same ones. Answering No has to leave the
    // original file, which is compared byte for byte below.
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysMaterial);
  auto boxes = ShownMessageBoxes();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "No memory space to add");
  EXPECT_EQ(boxes[0].caption, "Error in adding");
  EXPECT_EQ(ReadFileBytes(system_ / "mattypes.dat"), TypesFile(60));

  // A 61st type would be lost at the next save: the editor does not open.
  WriteFileBytes(system_ / "mattypes.dat", TypesFile(61));
  // Only the box is answered and no editor session is scripted, since the form is not expected to
  // open.
  ScriptMessageBoxAnswer(kAnswerOk);
  driver_.Press(form_->cmdSysMaterial);
  EXPECT_EQ(ShownMessageBoxes().back().text, "File c:\\vendrake\\system\\mattypes.dat is Too big");
  driver_.Press(form_->cmdClose);
}

}  // namespace
}  // namespace korv
