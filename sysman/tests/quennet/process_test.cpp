// The process editor and its thickness editor driven end to end: a process
// entered from a missing file and saved, the text boxes' limits, adding
// with and without a process to copy, deleting, the limit of 20 processes,
// and the thickness rows' rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sysman/tests/quennet/sysman_fixture.h"
#include "tables/plate_process.h"

namespace korv {
namespace {

using ProcessEditorTest = testing::SysManFixture;
using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

// Adds a process through the add dialog, copying entry `copyIndex` of its
// list (-1: leave "None"); a refused name is cancelled.
void AddProcess(FormDriver& driver, FrmProcessDefaults& editor, const std::string& name, int copyIndex = -1) {
  // The add dialog opens inside the press on cmdAddProcess, so its script is registered first.
  // Name and index are captured by value and the driver by reference. A caller that expects a
  // refusal must queue the answer to the error box before calling, because this helper queues
  // none.
  driver.ScriptForm("frmAddProcess", [&driver, name, copyIndex](Form& f) {
    auto& dialog = static_cast<FrmAddProcess&>(f);
    EXPECT_EQ(dialog.cboCopy.Text(), "None");
    driver.SetText(dialog.txtNewProcessName, name);
    // An index of 0 or more picks an entry of the copy list. Below that the list is left alone and
    // keeps the "None" just checked, which gives a process with the default values.
    if (copyIndex >= 0) driver.Choose(dialog.cboCopy, copyIndex);
    driver.Press(dialog.cmdOk);
    // OK closes the dialog when the name is accepted. If it is still visible, the name was
    // refused, and it has to be cancelled for the press on cmdAddProcess to return.
    if (dialog.Visible()) driver.Press(dialog.cmdCancel);
  });
  driver.Press(editor.cmdAddProcess);
}

// Opens the process editor, lets `look` see the first process, types
// `rapid` into its Rapid box and closes the editor, saving the change.
void SaveRapidOfFirstProcess(FormDriver& driver, FrmSysMan& main, const std::string& rapid,
                             const std::function<void(FrmProcessDefaults&)>& look) {
  driver.ScriptForm("frmProcessDefaults", [&](Form& f) {
    auto& e = static_cast<FrmProcessDefaults&>(f);
    look(e);
    driver.SetText(e.txtRapid, rapid);
    // A typed value is stored when its box loses the focus, so the focus moves to the process list
    // before the editor is closed.
    driver.Focus(e.cboProcess);
    // The Yes is for the question about saving changes that cmdClose brings up, so it must be
    // queued before that press.
    ScriptMessageBoxAnswer(kAnswerYes);
    driver.Press(e.cmdClose);
  });
  driver.Press(main.cmdSysProcess);
}

// The names come in table order, so a comparison checks the order after a deletion as well as the
// names.
std::vector<std::string> Names(const SysManApp& app) {
  std::vector<std::string> names;
  for (const auto& p : app.processTable) names.push_back(p.Name);
  return names;
}

// The scripts nest as the forms do: the editor's script registers the thickness editor's, which
// registers the add dialog's. Each is set just before the press that opens its form. The values
// typed here must add up to the whole of the stored file compared at the end.
TEST_F(ProcessEditorTest, AProcessEnteredFromAMissingFileIsSavedWhole) {
  std::filesystem::remove(system_ / "process.dat");
  Start();
  // This answers the box about the missing file, which appears when the editor is opened. The
  // editor then starts with an empty list.
  ScriptMessageBoxAnswer(kAnswerOk);
  driver_.ScriptForm("frmProcessDefaults", [&](Form& f) {
    auto& e = static_cast<FrmProcessDefaults&>(f);
    EXPECT_EQ(e.cboProcess.ListCount(), 0);
    // With no process in the table, the thickness button gives a message instead of opening its
    // form.
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(e.cmdThicknessData);
    EXPECT_EQ(ShownMessageBoxes().back().text, "There is no Process.");
    AddProcess(driver_, e, "P1");
    EXPECT_EQ(e.cboProcess.Text(), "P1");
    EXPECT_EQ(e.Caption(), "Process Defaults P1");
    driver_.SetText(e.txtRapid, "12000");
    driver_.SetText(e.txtLineMarkRate, "5000");
    driver_.Choose(e.optLeadIn0);
    driver_.SetText(e.txtLeadInAngle, "45");
    driver_.Choose(e.optLeadOut1);
    // The second lead-out choice takes no angle and its box is disabled, so the test types none
    // for it.
    EXPECT_FALSE(e.txtLeadOutAngle.Enabled());
    driver_.SetText(e.txtLeadoutPercent, "50");
    driver_.SetText(e.txtLeadoutOverrun, "2");
    driver_.Choose(e.optMajorDirection1);
    driver_.Choose(e.optMinorDirection0);
    driver_.Choose(e.optOpenMinor0);
    driver_.Tick(e.chkLeadInExtension);
    driver_.Tick(e.chkAddKerf);
    driver_.Tick(e.chkLeadOutExtension);
    driver_.ScriptForm("frmThicknessData", [&](Form& tf) {
      auto& t = static_cast<FrmThicknessData&>(tf);
      EXPECT_EQ(t.Caption(), "Thickness Data for Process P1");
      driver_.ScriptForm("frmAddThickness", [&](Form& af) {
        auto& a = static_cast<FrmAddThickness&>(af);
        driver_.SetText(a.txtNewThickness, "10");
        driver_.Press(a.cmdAddNewThicknessOK);
      });
      driver_.Press(t.cmdThkAdd);
      Grid& g = t.grdThicknessData;
      EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"10"}));
      // The dialog asks for the thickness alone; the other columns of a new row start at 0.
      EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"0"}));
      // Row 0 is the header and column 0 the thickness set through the dialog, so typing starts at
      // cell 1, 1. The four values fill columns 1 to 4, with Tab storing each and moving on.
      ClickCell(g, 1, 1);
      for (const char* value : {"2.5", "300", "5", "1.2"}) {
        driver_.Type(value);
        driver_.PressKey(kKeyTab);
      }
      driver_.Press(t.cmdThkClose);
    });
    driver_.Press(e.cmdThicknessData);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysProcess);
  // The boxes are looked at after the editor has closed: the first is the load error and the last
  // the save question.
  auto boxes = ShownMessageBoxes();
  EXPECT_EQ(boxes[0].text, "File PROCESS.DAT not found\rin c:\\vendrake\\SYSTEM\\");
  EXPECT_EQ(boxes[0].caption, "Error loading Process.dat");
  EXPECT_EQ(boxes.back().text, "             Save Changes ?");
  EXPECT_EQ(boxes.back().caption, "Closing Process Defaults");
  // The saved file is compared byte for byte, so comments, blank lines and number formats count
  // too.
  EXPECT_EQ(ReadFileBytes(system_ / "process.dat"), ReadFileBytes(TestDataPath("sysman/process_one.dat")));
  driver_.Press(form_->cmdClose);
}

// A process saved with its lead-in extension off keeps it off for the CAD
// programs, which read a missing Extension key as on: changing another
// value changes that line alone.
TEST_F(ProcessEditorTest, ASavedProcessKeepsItsLeadInExtensionOff) {
  // The file is split around its Rapid line, so the text before and after the save can be built
  // from the same two pieces. It must already have the exact form the editor writes, because
  // saving rewrites it whole and a difference in layout would fail the comparison. The name is
  // padded to 3 + 61 = 64 characters, the longest name the editor accepts.
  const std::string head =
      "; PROCESS.DAT\r\n; Holds times etc for different processes\r\n\r\r\n[Processes]\r\n"
      "; This is a List of valid processes on the system\r\nProcess1=OXY" +
      std::string(61, ' ') +
      "\r\n\r\r\n[OXY]\r\n; Rapid Traverse rate (mm/min)\r\n";
  const std::string tail =
      "LineMarkRate=5000\r\n; Default leadin type etc\r\nLeadin=Line\r\n"
      "; Default leadin angle - zero if missing\r\nAngle=0\r\n"
      "; default Percent of Leadin Length and leadout Overrun distance\r\nLeadoutPercent=50\r\n"
      "LeadoutOverrun=2\r\nMajorDir=-1\r\nMinorDir=1\r\nMinorOpenKerf=1\r\nExtension=0\r\nAddKerf=1\r\n"
      "; List of valid thicknesses for this process\r\n"
      "; Thickness, Pierce time(secs), Feedrate(mm/min), Default Leadin(mm), optional Nozzle size\r\n"
      "Thickness1=10mm, 2.5, 300, 8, 1.2\r\n";
  WriteFileBytes(system_ / "process.dat", head + "Rapid=12000\r\n" + tail);
  Start();
  // The Extension=0 of the file has to reach the check box as 0 before anything is changed.
  SaveRapidOfFirstProcess(driver_, *form_, "15000",
                          [](FrmProcessDefaults& e) { EXPECT_EQ(e.chkLeadInExtension.Value(), 0); });
  EXPECT_EQ(ReadFileBytes(system_ / "process.dat"), head + "Rapid=15000\r\n" + tail);
  driver_.Press(form_->cmdClose);
}

// A process written without an Extension line cuts with the extension in
// the CAD programs; the editor shows it on, and a save that changes
// something else keeps it on for every such process.
TEST_F(ProcessEditorTest, AProcessWithoutAnExtensionLineKeepsItOnThroughASave) {
  const std::filesystem::path file = system_ / "process.dat";
  // The test depends on the fixture's file having no Extension line, so that is made sure of
  // first.
  ASSERT_EQ(ReadFileBytes(file).find("Extension"), std::string::npos);
  // The value is read the way the CAD programs' table reader gives it, once before the save and
  // once after, so the two can be compared.
  for (const char* process : {"Plasma", "Oxy"}) {
    EXPECT_EQ(tables::ReadPlateProcess(file, process, 10).keys.Extension, 1) << process;
  }
  Start();
  SaveRapidOfFirstProcess(driver_, *form_, "12000", [](FrmProcessDefaults& e) {
    EXPECT_EQ(e.cboProcess.Text(), "Plasma");
    EXPECT_EQ(e.chkLeadInExtension.Value(), 1);
  });
  const std::string saved = ReadFileBytes(file);
  EXPECT_NE(saved.find("Rapid=12000\r\n"), std::string::npos);
  // A save writes the processes that were not touched too, so the whole text is searched: an
  // Extension=0 for Oxy would turn its extension off although just Plasma was edited.
  EXPECT_EQ(saved.find("Extension=0"), std::string::npos) << saved;
  for (const char* process : {"Plasma", "Oxy"}) {
    EXPECT_EQ(tables::ReadPlateProcess(file, process, 10).keys.Extension, 1) << process;
  }
  driver_.Press(form_->cmdClose);
}

// Three sessions run on the same file and all leave it unchanged: values typed and discarded,
// boxes merely passed through, and processes merely chosen.
TEST_F(ProcessEditorTest, LeavingABoxStoresItsValueWithinItsLimits) {
  Start();
  driver_.ScriptForm("frmProcessDefaults", [&](Form& f) {
    auto& e = static_cast<FrmProcessDefaults&>(f);
    EXPECT_EQ(e.txtRapid.Text(), "10000");
    // The rows run in order in one open editor, so the last row for a box decides what its record
    // holds. Angles stop at 360 either way, but 99999 becomes 0 and not 360. Percent and rapid
    // rate go no lower than 0, while the overrun may be negative. Reading stops at the first
    // character that does not fit: "12,000" gives 12 and "2.5e" gives 2.5. The percent is whole,
    // so 10.5 gives 10.
    struct Case {
      TextBox* box;
      std::string typed;
      std::string stored;
    } cases[] = {
        {&e.txtLeadInAngle, "400", "360"},     {&e.txtLeadInAngle, "-400", "-360"},
        {&e.txtLeadOutAngle, "99999", "0"},    {&e.txtLeadInAngle, "", "0"},
        {&e.txtLeadoutPercent, "-5", "0"},     {&e.txtLeadoutOverrun, "-5", "-5"},
        {&e.txtRapid, "-100", "0"},            {&e.txtRapid, "12,000", "12"},
        {&e.txtLineMarkRate, "2.5e", "2.5"},   {&e.txtLeadoutPercent, "10.5", "10"},
    };
    // The angle boxes take part in the cases, so kinds with an angle are chosen first; the
    // lead-out angle box, for one, is disabled under another choice.
    driver_.Choose(e.optLeadIn0);
    driver_.Choose(e.optLeadOut0);
    for (const Case& c : cases) {
      driver_.SetText(*c.box, c.typed);
      // Moving the focus away is what triggers the limits; until then the box holds the text as
      // typed.
      driver_.Focus(e.cboProcess);
      EXPECT_EQ(c.box->Text(), c.stored) << c.box->Name() << " " << c.typed;
    }
    // The records are checked while the editor is still open, since leaving a box stores into the
    // table at once. The angle is 0 here because the empty text was the last one typed for it.
    const tables::ProcessRecord& p = app_.processTable[0];
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.Leadoutangle, 0);
    EXPECT_EQ(p.LeadoutPercent, 10);
    EXPECT_EQ(p.LeadoutOverrun, -5);
    EXPECT_EQ(p.Rapid, 12.0f);
    EXPECT_EQ(p.LineMarkRate, 2.5f);
    // Answering No must leave the file as the fixture wrote it, which is checked right after the
    // editor closes.
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysProcess);
  EXPECT_EQ(ReadFileBytes(system_ / "process.dat"), testing::kProcessFile);

  // Passing through the boxes without typing counts as a change.
  driver_.ScriptForm("frmProcessDefaults", [&](Form& f) {
    // No text is changed here, yet the changed flag gets set, and closing asks its question just
    // the same.
    auto& e = static_cast<FrmProcessDefaults&>(f);
    driver_.Focus(e.txtRapid);
    driver_.Focus(e.txtLineMarkRate);
    driver_.Focus(e.cboProcess);
    EXPECT_TRUE(app_.ProcessTableChanged);
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysProcess);
  // Only choosing processes asks nothing.
  driver_.ScriptForm("frmProcessDefaults", [&](Form& f) {
    auto& e = static_cast<FrmProcessDefaults&>(f);
    driver_.Choose(e.cboProcess, 1);
    EXPECT_EQ(e.Caption(), "Process Defaults Oxy");
    EXPECT_EQ(e.txtRapid.Text(), "8000");
    // With the flag clear no question is expected on closing, so no answer is queued for one.
    EXPECT_FALSE(app_.ProcessTableChanged);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysProcess);
  EXPECT_EQ(ReadFileBytes(system_ / "process.dat"), testing::kProcessFile);
  driver_.Press(form_->cmdClose);
}

// The table begins with Plasma and Oxy, so the processes added here land at indexes 2 and 3.
TEST_F(ProcessEditorTest, AddingCopyingDeletingAndTheLimitOfTwenty) {
  Start();
  driver_.ScriptForm("frmProcessDefaults", [&](Form& f) {
    auto& e = static_cast<FrmProcessDefaults&>(f);
    // Entry 0 of the copy list is the first process, not "None". Its rapid rate of 10000 and its
    // two thickness rows must arrive in the new record.
    AddProcess(driver_, e, "Copy", 0);
    EXPECT_EQ(e.cboProcess.Text(), "Copy");
    const tables::ProcessRecord& copy = app_.processTable[2];
    EXPECT_EQ(copy.Rapid, 10000.0f);
    ASSERT_EQ(copy.ThicknessCount, 2);
    EXPECT_EQ(copy.Rows[1].Thickness, 20.0f);

    AddProcess(driver_, e, "Fresh");
    const tables::ProcessRecord& fresh = app_.processTable[3];
    // A process added without a copy has no thickness rows and takes the defaults that the option
    // buttons show below.
    EXPECT_EQ(fresh.ThicknessCount, 0);
    EXPECT_EQ(fresh.Leadin, "Line");
    EXPECT_TRUE(e.optLeadIn0.Value());
    EXPECT_TRUE(e.optLeadOut2.Value()) << "lead-out None";
    EXPECT_TRUE(e.optMajorDirection1.Value()) << "clockwise";
    EXPECT_TRUE(e.optMinorDirection1.Value());
    EXPECT_TRUE(e.optOpenMinor0.Value()) << "left";

    // The names cover one rule each: "plasma" differs from an existing name just in case, "  Oxy
    // " equals one once its blanks are trimmed, blanks alone count as no name, 65 characters are
    // one over the limit, and a "]" would end the [name] heading that the file uses for a process.
    struct Refused {
      std::string name;
      std::string message;
    } refused[] = {
        {"plasma", "Process Name plasma already exist"},
        {"  Oxy  ", "Process Name Oxy already exist"},
        {"   ", "No Process Name Entered"},
        {std::string(65, 'n'), "Maximum size of Process name allow is 64"},
        {"a]b", "The process name is invalid."},
    };
    for (const Refused& r : refused) {
      // The first process is selected before each attempt, so index 3 afterwards proves that the
      // cancelled dialog moved the selection.
      driver_.Choose(e.cboProcess, 0);
      // This OK answers the error box; AddProcess then cancels the dialog that the refusal left
      // open.
      ScriptMessageBoxAnswer(kAnswerOk);
      AddProcess(driver_, e, r.name);
      EXPECT_EQ(ShownMessageBoxes().back().text, r.message);
      EXPECT_EQ(ShownMessageBoxes().back().caption, "Error");
      EXPECT_EQ(app_.processTable.size(), 4u);
      EXPECT_EQ(e.cboProcess.ListIndex(), 3) << "Cancel still moves to the last process";
    }

    // Deleting Oxy from the middle shows that the later processes close up and that the selection
    // returns to the first one.
    driver_.Choose(e.cboProcess, 1);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdDeleteProcess);
    EXPECT_EQ(ShownMessageBoxes().back().text,
              "             If you Delete this Process Oxy\r                     then any components or\r"
              "nest that uses this process will become INVALID.\r         Are you sure you want to continue ?");
    EXPECT_EQ(Names(app_), (std::vector<std::string>{"Plasma", "Copy", "Fresh"}));
    EXPECT_EQ(e.cboProcess.Text(), "Plasma");
    // CurrentProcess counts from 1, so 1 means the first record, at index 0 of the table.
    EXPECT_EQ(app_.CurrentProcess, 1);

    // Three processes are left, and Q4 to Q20 are 17 more, which makes exactly 20.
    for (int i = 4; i <= 20; ++i) AddProcess(driver_, e, "Q" + std::to_string(i));
    EXPECT_EQ(app_.processTable.size(), 20u);
    // At the limit the button still answers a press, with this message, and is disabled
    // afterwards. The add dialog does not open, so there is no script for it.
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(e.cmdAddProcess);
    EXPECT_EQ(ShownMessageBoxes().back().text, "No More Space to Add\r          another Process.");
    EXPECT_FALSE(e.cmdAddProcess.Enabled());
    // One deletion leaves 19 and frees a place, which must enable the Add button again.
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdDeleteProcess);
    EXPECT_TRUE(e.cmdAddProcess.Enabled());
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysProcess);
  ASSERT_EQ(app_.processTable.size(), 19u);
  // The file is read back into a separate table, so these checks show what was written and not
  // what the editor holds in memory. With Oxy gone, "Copy" moves up to index 1 and keeps its two
  // thickness rows.
  tables::ProcessTable saved;
  ASSERT_EQ(tables::ReadProcessDat(system_ / "process.dat", saved), tables::TableReadResult::Ok);
  EXPECT_EQ(saved.size(), 19u);
  EXPECT_EQ(saved[1].Name, "Copy");
  EXPECT_EQ(saved[1].ThicknessCount, 2);
  driver_.Press(form_->cmdClose);
}

TEST_F(ProcessEditorTest, DeletingTheOnlyProcessEmptiesTheEditor) {
  // The process is listed but has no section of its own, and the editor still opens on it.
  WriteFileBytes(system_ / "process.dat", "[Processes]\r\nProcess1=Only\r\n");
  Start();
  driver_.ScriptForm("frmProcessDefaults", [&](Form& f) {
    auto& e = static_cast<FrmProcessDefaults&>(f);
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdDeleteProcess);
    // A value of 0 means that there is no current process. The boxes are blank then, and the
    // buttons that need a process are disabled.
    EXPECT_EQ(app_.CurrentProcess, 0);
    EXPECT_EQ(e.txtRapid.Text(), "");
    EXPECT_FALSE(e.cmdDeleteProcess.Enabled());
    EXPECT_FALSE(e.cmdThicknessData.Enabled());
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysProcess);
  // An empty table is saved as the opening comments alone, without the [Processes] heading.
  EXPECT_EQ(ReadFileBytes(system_ / "process.dat"),
            "; PROCESS.DAT\r\n; Holds times etc for different processes\r\n\r\r\n");
  driver_.Press(form_->cmdClose);
}

// The file lists one process more than the 20 the table allows. It is refused while loading, so
// the editor does not open and needs no script, and the file stays as it was.
TEST_F(ProcessEditorTest, TwentyOneProcessesAreRefused) {
  std::string text = "[Processes]\r\n";
  for (int i = 1; i <= 21; ++i) text += "Process" + std::to_string(i) + "=P" + std::to_string(i) + "\r\n";
  WriteFileBytes(system_ / "process.dat", text);
  Start();
  ScriptMessageBoxAnswer(kAnswerOk);
  driver_.Press(form_->cmdSysProcess);
  EXPECT_EQ(ShownMessageBoxes().back().text, "File c:\\vendrake\\system\\process.dat is Too big");
  EXPECT_EQ(ReadFileBytes(system_ / "process.dat"), text);
  driver_.Press(form_->cmdClose);
}

// Edit opens the process editor and, from it, the thickness editor, then hands the thickness form
// to the test. The session has to press cmdThkClose itself; after that Edit closes the process
// editor and answers its question. A test calls Start once and may then call Edit several times,
// because each call writes a new file for the editor to load.
class ThicknessEditorTest : public testing::SysManFixture {
 protected:
  // Opens the thickness editor on the first process of a table whose rows
  // are `rows` and runs `session` in it.
  void Edit(const std::string& rows, std::function<void(FrmThicknessData&)> session, bool save = false) {
    WriteFileBytes(system_ / "process.dat", "[Processes]\r\nProcess1=P\r\n[P]\r\n" + rows);
    // The session and the save choice are captured by value, so the script keeps its own copies.
    // The inner script is registered before cmdThicknessData opens its form.
    driver_.ScriptForm("frmProcessDefaults", [&, session, save](Form& f) {
      auto& e = static_cast<FrmProcessDefaults&>(f);
      driver_.ScriptForm("frmThicknessData", [session](Form& tf) { session(static_cast<FrmThicknessData&>(tf)); });
      driver_.Press(e.cmdThicknessData);
      // The save question comes up just for a changed table. An answer queued without a question
      // would stay behind for some later box, so it is queued on that condition.
      if (app_.ProcessTableChanged) ScriptMessageBoxAnswer(save ? kAnswerYes : kAnswerNo);
      driver_.Press(e.cmdClose);
    });
    driver_.Press(form_->cmdSysProcess);
  }
  // The box must be empty each time the dialog opens, with nothing left from an earlier entry. As
  // with AddProcess, a refused value keeps the dialog open, so it is cancelled here, and the
  // caller queues the answer to the message.
  void AddThickness(FrmThicknessData& t, const std::string& typed) {
    driver_.ScriptForm("frmAddThickness", [this, typed](Form& af) {
      auto& a = static_cast<FrmAddThickness&>(af);
      EXPECT_EQ(a.txtNewThickness.Text(), "");
      driver_.SetText(a.txtNewThickness, typed);
      driver_.Press(a.cmdAddNewThicknessOK);
      if (a.Visible()) driver_.Press(a.cmdANTCancel);
    });
    driver_.Press(t.cmdThkAdd);
  }
};

TEST_F(ThicknessEditorTest, AddedThicknessesGoBeforeTheFirstGreaterRow) {
  Start();
  Edit("Thickness1=3mm,1\r\nThickness2=10mm,2\r\n", [&](FrmThicknessData& t) {
    // The cases build on each other, so each list of rows includes what the earlier ones added.
    // Thus 5 goes between 3 and 10, 20 goes to the end because no row is greater, and ".5" goes to
    // the front as 0.5. "abc" gets the same refusal as 0.
    struct Case {
      std::string typed;
      std::string message;
      std::vector<std::string> rows;
    } cases[] = {
        {"5", "", {"3", "5", "10"}},
        {"10", "Thickness 10 already exist.", {"3", "5", "10"}},
        {"20", "", {"3", "5", "10", "20"}},
        {"0", "Thickness must bigger than 0.", {"3", "5", "10", "20"}},
        {"abc", "Thickness must bigger than 0.", {"3", "5", "10", "20"}},
        {".5", "", {"0.5", "3", "5", "10", "20"}},
    };
    for (const Case& c : cases) {
      if (!c.message.empty()) ScriptMessageBoxAnswer(kAnswerOk);
      AddThickness(t, c.typed);
      EXPECT_EQ(Column(t.grdThicknessData, 0), c.rows) << c.typed;
      if (!c.message.empty()) {
        EXPECT_EQ(ShownMessageBoxes().back().text, c.message);
        EXPECT_EQ(ShownMessageBoxes().back().caption, "Error in Thickness Entry");
      }
    }
    // The second column shows that whole rows moved: the 1 stays with 3 mm and the 2 with 10 mm,
    // while the three added rows have 0.
    EXPECT_EQ(Column(t.grdThicknessData, 1), (std::vector<std::string>{"0", "1", "0", "2", "0"}));
    EXPECT_EQ(t.Process().ThicknessCount, 5);
    driver_.Press(t.cmdThkClose);
  });
  // This table is not in order, and adding does not sort it: 7 goes before 10, the first greater
  // row, and 5 stays last. The second 5 is refused although a greater row stands before the
  // existing one, so the search for duplicates covers the whole table.
  Edit("Thickness1=10mm\r\nThickness2=5mm\r\n", [&](FrmThicknessData& t) {
    AddThickness(t, "7");
    EXPECT_EQ(Column(t.grdThicknessData, 0), (std::vector<std::string>{"7", "10", "5"}));
    ScriptMessageBoxAnswer(kAnswerOk);
    AddThickness(t, "5");
    EXPECT_EQ(ShownMessageBoxes().back().text, "Thickness 5 already exist.");
    driver_.Press(t.cmdThkClose);
  });
  driver_.Press(form_->cmdClose);
}

TEST_F(ThicknessEditorTest, TypingMovingAndDeletingRows) {
  Start();
  Edit("Thickness1=3mm,1,2,3,4\r\nThickness2=10mm,5,6,7,8\r\n", [&](FrmThicknessData& t) {
    Grid& g = t.grdThicknessData;
    EXPECT_EQ(g.TextMatrix(0, 0), "Thickness         (mm)");
    ClickCell(g, 1, 1);
    // Typing in the grid writes to the cell and the edit box together, so both are checked before
    // a key leaves the cell.
    driver_.Type("12");
    EXPECT_EQ(g.TextMatrix(1, 1), "12");
    EXPECT_EQ(t.txtEditData.Text(), "12");
    driver_.PressKey(kKeyTab);
    // Shift+Tab goes back to the cell just left. Its text is replaced by the next key and not
    // added to, so the result is "3" and not "123".
    driver_.PressKey(kKeyTab, kShiftKey);
    driver_.Type("3");
    EXPECT_EQ(g.TextMatrix(1, 1), "3") << "a cell entered again starts afresh";
    driver_.PressKey(kKeyTab);
    driver_.Type("..5");
    EXPECT_EQ(g.TextMatrix(1, 2), "0.5") << "a leading point gets its 0, a second point is refused";
    driver_.PressKey(kKeyTab);
    driver_.Type("00");
    EXPECT_EQ(g.TextMatrix(1, 3), "0") << "no double 0 at the start";
    // A minus sign and letters are refused as they are typed and leave the cell unchanged.
    driver_.Type("-a");
    EXPECT_EQ(g.TextMatrix(1, 3), "0");
    driver_.PressKey(kKeyTab);
    // Of 14 digits typed, 13 are kept, which is the longest text a cell takes.
    driver_.Type(std::string(14, '9'));
    EXPECT_EQ(g.TextMatrix(1, 4), std::string(13, '9'));

    // Tab on the last column and Enter on the last row stay where they are. Shift+Tab and
    // Ctrl+Left stop at column 1, since column 0 holds the thickness. Ctrl+Right goes to column 4,
    // and Ctrl+Down changes the row but keeps the column.
    struct Move {
      int row, col;
      unsigned key;
      int shift;
      int toRow, toCol;
    } moves[] = {
        {1, 4, kKeyTab, 0, 1, 4},     {2, 2, kKeyEnter, 0, 2, 2},   {1, 3, kKeyDown, kCtrlKey, 2, 3},
        {2, 3, kKeyLeft, kCtrlKey, 2, 1}, {1, 1, kKeyTab, kShiftKey, 1, 1}, {2, 1, kKeyRight, kCtrlKey, 2, 4},
    };
    for (const Move& m : moves) {
      // Each move starts with a click on its own cell, so it does not depend on where the one
      // before it ended.
      ClickCell(g, m.row, m.col);
      driver_.PressKey(m.key, m.shift);
      EXPECT_EQ(g.Row(), m.toRow) << m.row << "," << m.col << " key " << m.key;
      EXPECT_EQ(g.Col(), m.toCol) << m.row << "," << m.col << " key " << m.key;
    }

    ClickCell(g, 2, 2);
    // Setting the text directly passes by the check on typed keys, which would refuse the minus
    // sign. In this way the limit applied when the value is stored gets tested too.
    driver_.SetText(t.txtEditData, "-5");
    driver_.PressKey(kKeyEnter);
    EXPECT_EQ(g.TextMatrix(2, 2), "0") << "a negative value becomes 0";
    EXPECT_EQ(g.Row(), 2) << "Enter on the last row stays there";

    // The double click selects the row for deletion. Once the 3 mm row is gone, the 10 mm row has
    // moved up to row 1, so the second deletion uses the same row number.
    DoubleClickCell(g, 1, 2);
    EXPECT_TRUE(t.cmdThkDel.Enabled());
    driver_.Press(t.cmdThkDel);
    EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"10"}));
    DoubleClickCell(g, 1, 2);
    driver_.Press(t.cmdThkDel);
    // Rows() counts the header, so 2 means the header and one blank row, although the process
    // itself has no thickness left.
    EXPECT_EQ(g.Rows(), 2) << "one empty row stays under the header";
    EXPECT_EQ(t.Process().ThicknessCount, 0);
    EXPECT_FALSE(t.txtEditData.Enabled());
    // The first thickness added after that takes the place of the blank row and does not go below
    // it.
    AddThickness(t, "6");
    EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"6"}));
    driver_.Press(t.cmdThkClose);
  }, true);
  // This session is saved, so the file must hold the single 6 mm row with its four zeros and no
  // second row.
  EXPECT_EQ(ReadFileBytes(system_ / "process.dat").find("Thickness2"), std::string::npos);
  EXPECT_NE(ReadFileBytes(system_ / "process.dat").find("Thickness1=6mm, 0, 0, 0, 0\r\n"), std::string::npos);
  driver_.Press(form_->cmdClose);
}

TEST_F(ThicknessEditorTest, MovingAroundWritesNothingBackButACancelledAddDoes) {
  Start();
  // Both rounds make the same moves in the grid and differ just in the cancelled dialog, so a
  // changed flag in the second round can come from nothing else.
  for (bool cancelAdd : {false, true}) {
    Edit("Thickness1=3mm,1\r\n", [&](FrmThicknessData& t) {
      ClickCell(t.grdThicknessData, 1, 2);
      driver_.PressKey(kKeyTab);
      if (cancelAdd) {
        driver_.ScriptForm("frmAddThickness", [this](Form& af) {
          driver_.Press(static_cast<FrmAddThickness&>(af).cmdANTCancel);
        });
        driver_.Press(t.cmdThkAdd);
      }
      driver_.Press(t.cmdThkClose);
      // The flag is read after the thickness editor has closed, because closing is when a
      // write-back would have reached the table.
      EXPECT_EQ(app_.ProcessTableChanged, cancelAdd);
    });
  }
  driver_.Press(form_->cmdClose);
}

TEST_F(ThicknessEditorTest, AHundredRowsDisableAdd) {
  std::string rows;
  // Ninety-nine rows are one short of the limit of 100, so Add must still work once. The new 150
  // is greater than the others and goes to the end.
  for (int k = 1; k <= 99; ++k) rows += "Thickness" + std::to_string(k) + "=" + std::to_string(k) + "mm\r\n";
  Start();
  Edit(rows, [&](FrmThicknessData& t) {
    EXPECT_TRUE(t.cmdThkAdd.Enabled());
    AddThickness(t, "150");
    EXPECT_EQ(t.Process().ThicknessCount, 100);
    EXPECT_FALSE(t.cmdThkAdd.Enabled());
    // A click needs a row that is in view. In a grid this long a fixed row number might be
    // scrolled out, so the top visible row is used; which row gets deleted does not matter here.
    DoubleClickCell(t.grdThicknessData, t.grdThicknessData.TopRow(), 1);
    driver_.Press(t.cmdThkDel);
    EXPECT_TRUE(t.cmdThkAdd.Enabled());
    EXPECT_EQ(t.Process().ThicknessCount, 99);
    driver_.Press(t.cmdThkClose);
  });
  driver_.Press(form_->cmdClose);
}

TEST_F(ProcessEditorTest, AFailedSaveIsReportedWithTheFileAndItsCause) {
  // A folder where the file should be: it cannot be replaced.
  std::filesystem::remove(system_ / "process.dat");
  // Loading fails on the folder as well, so the first OK below answers that box and the editor
  // opens with an empty table.
  std::filesystem::create_directories(system_ / "process.dat");
  Start();
  ScriptMessageBoxAnswer(kAnswerOk);
  driver_.ScriptForm("frmProcessDefaults", [&](Form& f) {
    auto& e = static_cast<FrmProcessDefaults&>(f);
    AddProcess(driver_, e, "P1");
    // The answers are used in the order they are queued: Yes to the save question, then OK to the
    // error that the failed save reports.
    ScriptMessageBoxAnswer(kAnswerYes);
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(e.cmdClose);
  });
  driver_.Press(form_->cmdSysProcess);
  const auto boxes = ShownMessageBoxes();
  // The three boxes are the load error, the save question and the save error, so index 2 is the
  // one to check.
  ASSERT_EQ(boxes.size(), 3u);
  // Searching with rfind from position 0 tests that the text begins this way. The cause after it
  // comes from the system and may vary, so the next check asks just that something follows.
  EXPECT_EQ(boxes[2].text.rfind("Error during Saving file c:\\vendrake\\system\\process.dat\r", 0), 0u)
      << boxes[2].text;
  EXPECT_GT(boxes[2].text.size(), std::string("Error during Saving file c:\\vendrake\\system\\process.dat\r").size())
      << "the cause follows";
  EXPECT_EQ(boxes[2].caption, "Error in Saving file");
  // The failed save must leave what stood at the path in place and not remove it.
  EXPECT_TRUE(std::filesystem::is_directory(system_ / "process.dat"));
  driver_.Press(form_->cmdClose);
}

}  // namespace
}  // namespace korv
