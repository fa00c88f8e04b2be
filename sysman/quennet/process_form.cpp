/*
 * Edits the process table held in the shared application state, from reading its file to saving
 * it. RunProcessEditor() fills the table and shows the editor modally. Choosing a name sets
 * CurrentProcess, and the control handlers write straight into that record through Current() and
 * raise ProcessTableChanged. Combo rows and table records run in step, row i standing for process
 * i + 1, so adding and deleting must touch both. The file is written only from Close(), after a
 * question.
 */
#include "sysman/quennet/process_form.h"

#include <algorithm>
#include <cmath>

#include "sysman/quennet/changed_meanwhile.h"
#include "tables/table_text.h"
#include "formshared/centre_form.h"
#include "formshared/text_procedures.h"
#include "platform/forms/app.h"
#include "platform/fs/data_tree_path.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

// Compared with name.size(), so it counts bytes. The refusal text in FrmAddProcess::Ok() spells
// the number out and has to change with it.
constexpr std::size_t kMaxProcessNameLength = 64;

std::string Cleaned(std::string text) { return CleanInputText(text); }

// A whole-number box's value: rounded to the nearest, a half to the even
// neighbour; 0 outside 16 bits.
int WholeNumber(const std::string& text) {
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(tables::LeadingNumber(text));
  // Written as a negated range test so that a NaN, which fails both comparisons, ends as 0 too. A
  // value out of range is not cut to the nearest bound: 40000 becomes 0, not 32767.
  if (!(r >= -32768 && r <= 32767)) return 0;
  return static_cast<int>(r);
}

void SelectAll(TextBox& box) {
  box.SetSelStart(0);
  box.SetSelLength(static_cast<int>(box.Text().size()));
}

}  // namespace

// A missing file only brings a warning, and the editor still opens so that processes can be added.
// After any other read failure the table is emptied and the editor stays closed, so a partly read
// table can't be saved over the file.
void RunProcessEditor(SysManApp& app) {
  app.processTable.clear();
  app.CurrentProcess = 0;
  const std::string file = ProcessFile(app.settings);
  tables::TableReadResult r = tables::ReadProcessDat(HostPath(file), app.processTable);
  // Has to be copied before the first edit, because Close() hands it to SaveEditedTable() beside
  // the edited table.
  app.processTableAsRead = app.processTable;
  if (r == tables::TableReadResult::NotFound) {
    MsgBox("File PROCESS.DAT not found\rin " + DataTreePath(app.settings.HomeDrive, app.settings.RootDir).System().AsWritten() + "\\" + DriveProblemLine(file),
           kMsgOkOnly | kMsgExclamation, "Error loading Process.dat");
  } else if (r != tables::TableReadResult::Ok) {
    // What the table cannot hold would be lost at the next save.
    MsgBox(TableLoadMessage(file, r), kMsgOkOnly | kMsgExclamation, "Error loading Process.dat");
    app.processTable.clear();
    return;
  }
  FrmProcessDefaults editor(app);
  editor.Load();
  CentreForm(editor);
  editor.Show(kModal);
  // Close() unloads the form itself; this covers a return from Show() with the form still loaded.
  if (editor.Loaded()) editor.Unload();
}

FrmProcessDefaults::FrmProcessDefaults(SysManApp& app) : Form("frmProcessDefaults"), app_(app) {
  SetFixedBorder(true);
  SetCaption("Process Defaults");
  Move(0, 0, 9000, 6600);
  lblProcess.SetCaption(" Process : ");
  lblProcess.Move(120, 180, 1200, 255);
  cboProcess.Style = 2;
  cboProcess.Move(1380, 120, 4200, 315);
  lblRapid.SetCaption(" Rapid (mm/min) : ");
  lblRapid.Move(120, 660, 1800, 255);
  txtRapid.Move(1980, 600, 1200, 315);
  lblLineMark.SetCaption("Line Mark (mm / min)");
  lblLineMark.Move(3240, 660, 2160, 255);
  txtLineMarkRate.Move(5460, 600, 1080, 315);
  chkAddKerf.SetCaption("Add Kerf to Nest");
  chkAddKerf.Move(6600, 600, 2200, 315);

  fraLeadIn.SetCaption("Lead In");
  fraLeadIn.Move(120, 1080, 4200, 1800);
  const char* inCaptions[] = {"&Line", "&Arc 90", "Arc 180"};
  for (int i = 0; i < 3; ++i) {
    // The buttons of a group share one control name, so the array position is also given to each
    // as its index.
    optLeadIn[static_cast<std::size_t>(i)]->SetIndex(i);
    optLeadIn[static_cast<std::size_t>(i)]->SetCaption(inCaptions[i]);
    optLeadIn[static_cast<std::size_t>(i)]->Move(120, 300 + i * 360, 1500, 255);
  }
  lblLeadInAngle.SetCaption("Angle");
  lblLeadInAngle.Move(1800, 300, 700, 255);
  txtLeadInAngle.Move(2520, 270, 900, 315);
  chkLeadInExtension.SetCaption("&Extension");
  chkLeadInExtension.Move(1800, 1020, 1800, 255);

  fraLeadOut.SetCaption("Lead Out");
  fraLeadOut.Move(4440, 1080, 4400, 2400);
  // None stands at position 2 and Arc 180 at 3, whereas Arc 180 is at 2 in the lead-in group. The
  // handlers and ShowProcess() follow these positions.
  const char* outCaptions[] = {"L&ine", "A&rc 90", "N&one", "Arc 180"};
  for (int i = 0; i < 4; ++i) {
    optLeadOut[static_cast<std::size_t>(i)]->SetIndex(i);
    optLeadOut[static_cast<std::size_t>(i)]->SetCaption(outCaptions[i]);
    optLeadOut[static_cast<std::size_t>(i)]->Move(120, 300 + i * 360, 1500, 255);
  }
  lblLeadOutAngle.SetCaption("Angle");
  lblLeadOutAngle.Move(1640, 300, 1560, 255);
  txtLeadOutAngle.Move(3240, 270, 1000, 315);
  lblLeadoutPercent.SetCaption("   % of Leadin");
  lblLeadoutPercent.Move(1640, 700, 1560, 255);
  txtLeadoutPercent.Move(3240, 670, 1000, 315);
  lblLeadoutOverrun.SetCaption("  O&verrun (mm)");
  lblLeadoutOverrun.Move(1640, 1100, 1560, 255);
  txtLeadoutOverrun.Move(3240, 1070, 1000, 315);
  chkLeadOutExtension.SetCaption("E&xtension");
  chkLeadOutExtension.Move(1800, 1620, 1800, 255);

  fraDefaults.SetCaption("Default Properties");
  fraDefaults.Move(120, 3600, 8720, 1680);
  frmMinorKerf.SetCaption("Open Minor Kerf ");
  frmMinorKerf.Move(120, 300, 2800, 1260);
  const char* kerfCaptions[] = {"L&eft", "Ce&ntre", "Ri&ght"};
  for (int i = 0; i < 3; ++i) {
    optOpenMinor[static_cast<std::size_t>(i)]->SetIndex(i);
    optOpenMinor[static_cast<std::size_t>(i)]->SetCaption(kerfCaptions[i]);
    optOpenMinor[static_cast<std::size_t>(i)]->Move(120, 300 + i * 320, 2000, 255);
  }
  fraMinorDirection.SetCaption("Minor Direction");
  fraMinorDirection.Move(3000, 300, 2800, 1260);
  fraMajorDirection.SetCaption("Major Direction");
  fraMajorDirection.Move(5880, 300, 2720, 1260);
  const char* minorCaptions[] = {"Anticlock&wise", "Cloc&kwise"};
  const char* majorCaptions[] = {"An&ticlockwise", "&Clockwise"};
  for (int i = 0; i < 2; ++i) {
    optMinorDirection[static_cast<std::size_t>(i)]->SetIndex(i);
    optMinorDirection[static_cast<std::size_t>(i)]->SetCaption(minorCaptions[i]);
    optMinorDirection[static_cast<std::size_t>(i)]->Move(120, 300 + i * 360, 2400, 255);
    optMajorDirection[static_cast<std::size_t>(i)]->SetIndex(i);
    optMajorDirection[static_cast<std::size_t>(i)]->SetCaption(majorCaptions[i]);
    optMajorDirection[static_cast<std::size_t>(i)]->Move(120, 300 + i * 360, 2400, 255);
  }
  cmdAddProcess.SetCaption("Add &Process");
  cmdAddProcess.Move(120, 5520, 1900, 375);
  cmdDeleteProcess.SetCaption("&Delete Process");
  cmdDeleteProcess.Move(2200, 5520, 1900, 375);
  cmdThicknessData.SetCaption("T&hickness Data");
  cmdThicknessData.Move(4280, 5520, 1900, 375);
  cmdClose.SetCaption("Close");
  cmdClose.Move(6900, 5520, 1900, 375);

  OnLoad = [this] { Start(); };
  // ProcessChosen() is reached only through this handler, so Start(), AddProcess() and
  // DeleteProcess() depend on SetListIndex() raising the click to get a record shown.
  cboProcess.OnClick = [this] { ProcessChosen(); };

  // Option buttons store their value; the Line buttons open their angle box.
  auto option = [this](OptionButton* button, auto store, TextBox* angleBox, bool enablesAngle) {
    // The record is looked up at click time, so one handler serves whichever process is shown and
    // does nothing when there is none. The captures are by value because the handler outlives this
    // constructor.
    button->OnClick = [this, store, angleBox, enablesAngle] {
      tables::ProcessRecord* p = Current();
      if (!p) return;
      store(*p);
      // The direction and kerf groups pass null here, as they have no angle box to open or lock.
      if (angleBox) angleBox->SetEnabled(enablesAngle);
      app_.ProcessTableChanged = true;
    };
  };
  option(&optLeadIn0, [](tables::ProcessRecord& p) { p.Leadin = "Line"; }, &txtLeadInAngle, true);
  // Lead codes are four characters wide, so this one carries a trailing blank, and no lead-out is
  // stored as four blanks. ShowProcess() recognises it as "Arc" after Cleaned().
  option(&optLeadIn1, [](tables::ProcessRecord& p) { p.Leadin = "Arc "; }, &txtLeadInAngle, false);
  option(&optLeadIn2, [](tables::ProcessRecord& p) { p.Leadin = "A180"; }, &txtLeadInAngle, false);
  option(&optLeadOut0, [](tables::ProcessRecord& p) { p.Leadout = "Line"; }, &txtLeadOutAngle, true);
  option(&optLeadOut1, [](tables::ProcessRecord& p) { p.Leadout = "Arc "; }, &txtLeadOutAngle, false);
  option(&optLeadOut2, [](tables::ProcessRecord& p) { p.Leadout = "    "; }, &txtLeadOutAngle, false);
  option(&optLeadOut3, [](tables::ProcessRecord& p) { p.Leadout = "A180"; }, &txtLeadOutAngle, false);
  option(&optMajorDirection0, [](tables::ProcessRecord& p) { p.MajorDir = 1; }, nullptr, false);
  option(&optMajorDirection1, [](tables::ProcessRecord& p) { p.MajorDir = -1; }, nullptr, false);
  option(&optMinorDirection0, [](tables::ProcessRecord& p) { p.MinorDir = 1; }, nullptr, false);
  option(&optMinorDirection1, [](tables::ProcessRecord& p) { p.MinorDir = -1; }, nullptr, false);
  // The button at position k stores 1 - k: Left 1, Centre 0, Right -1.
  option(&optOpenMinor0, [](tables::ProcessRecord& p) { p.MinorOpenKerf = 1; }, nullptr, false);
  option(&optOpenMinor1, [](tables::ProcessRecord& p) { p.MinorOpenKerf = 0; }, nullptr, false);
  option(&optOpenMinor2, [](tables::ProcessRecord& p) { p.MinorOpenKerf = -1; }, nullptr, false);

  // The field comes as a pointer to member, so one lambda serves the three boxes; a further field
  // must be an int16_t too. Any box value but 1 is stored as 0.
  auto check = [this](CheckBox* box, int16_t tables::ProcessRecord::*field) {
    box->OnClick = [this, box, field] {
      tables::ProcessRecord* p = Current();
      if (!p) return;
      p->*field = box->Value() == 1 ? 1 : 0;
      app_.ProcessTableChanged = true;
    };
  };
  check(&chkLeadInExtension, &tables::ProcessRecord::Extension);
  check(&chkLeadOutExtension, &tables::ProcessRecord::Leadoutextension);
  check(&chkAddKerf, &tables::ProcessRecord::AddKerf);

  for (TextBox* box : {&txtRapid, &txtLineMarkRate, &txtLeadInAngle, &txtLeadOutAngle, &txtLeadoutPercent,
                       &txtLeadoutOverrun}) {
    box->OnGotFocus = [box] { SelectAll(*box); };
    // Typed text reaches the record when the box loses the focus, not at each key, so half-typed
    // numbers are never stored.
    box->OnLostFocus = [this, box] { LeaveBox(*box); };
  }
  cmdAddProcess.OnClick = [this] { AddProcess(); };
  cmdDeleteProcess.OnClick = [this] { DeleteProcess(); };
  cmdThicknessData.OnClick = [this] { ThicknessData(); };
  cmdClose.OnClick = [this] { Close(); };
}

// CurrentProcess counts from 1 and 0 stands for none, so process 1 is element 0. The null result
// lets the handlers give up quietly when the table is empty. The pointer leads into the table
// itself: fetch it again after a record is added or erased.
tables::ProcessRecord* FrmProcessDefaults::Current() {
  const int p = app_.CurrentProcess;
  if (p < 1 || p > static_cast<int>(app_.processTable.size())) return nullptr;
  return &app_.processTable[static_cast<std::size_t>(p - 1)];
}

// With an empty table nothing is selected and CurrentProcess keeps the 0 that RunProcessEditor()
// gave it.
void FrmProcessDefaults::Start() {
  if (app_.processTable.empty()) {
    app_.ProcessTableChanged = false;
    return;
  }
  for (const tables::ProcessRecord& p : app_.processTable) cboProcess.AddItem(p.Name);
  cboProcess.SetListIndex(0);
  // Comes after the selection, so that showing the first process doesn't count as an edit.
  app_.ProcessTableChanged = false;
}

void FrmProcessDefaults::ProcessChosen() {
  if (app_.processTable.empty() || cboProcess.ListIndex() < 0) return;
  // Setting the buttons and boxes in ShowProcess() may run their click handlers, which raise the
  // flag. It is put back afterwards; otherwise merely looking at a process would bring up the save
  // question.
  const bool changed = app_.ProcessTableChanged;
  // Must precede ShowProcess(): a handler set off there writes to Current(), and with the old
  // number the new process's values would land in the record shown before.
  app_.CurrentProcess = cboProcess.ListIndex() + 1;
  SetCaption("Process Defaults " + Cleaned(Current()->Name));
  ShowProcess(app_.CurrentProcess);
  app_.ProcessTableChanged = changed;
}

void FrmProcessDefaults::ShowProcess(int index) {
  // A copy, not a reference: click handlers set off below may write to the live record, and the
  // values still to be shown must not change on the way.
  const tables::ProcessRecord p = app_.processTable[static_cast<std::size_t>(index - 1)];
  txtRapid.SetText(tables::ShortDecimal(p.Rapid));
  txtLineMarkRate.SetText(tables::ShortDecimal(p.LineMarkRate));
  txtLeadInAngle.SetText("");
  // The angle box starts empty and locked, and only a Line lead fills and opens it. The lead-out
  // part works the same way.
  txtLeadInAngle.SetEnabled(false);
  if (p.Leadin == "Line") {
    optLeadIn0.SetValue(true);
    txtLeadInAngle.SetText(std::to_string(p.Angle));
    txtLeadInAngle.SetEnabled(true);
  } else if (Cleaned(p.Leadin) == "Arc") {
    optLeadIn1.SetValue(true);
  } else if (p.Leadin == "A180") {
    optLeadIn2.SetValue(true);
  } else {
    // A lead-in code that matches none of the three leaves the whole group unset.
    for (OptionButton* b : optLeadIn) b->SetValue(false);
  }
  txtLeadOutAngle.SetEnabled(false);
  txtLeadOutAngle.SetText("");
  if (p.Leadout == "Line") {
    optLeadOut0.SetValue(true);
    txtLeadOutAngle.SetText(std::to_string(p.Leadoutangle));
    txtLeadOutAngle.SetEnabled(true);
  } else if (Cleaned(p.Leadout) == "Arc") {
    optLeadOut1.SetValue(true);
  } else if (Cleaned(p.Leadout) == "A180") {
    optLeadOut3.SetValue(true);
  } else {
    // Takes the four blanks of no lead-out and also any code not matched above, so an unknown
    // lead-out shows as None.
    optLeadOut2.SetValue(true);
  }
  txtLeadoutPercent.SetText(std::to_string(p.LeadoutPercent));
  txtLeadoutOverrun.SetText(std::to_string(p.LeadoutOverrun));
  // 1 sets the first button and -1 the second; any other value, such as 0, clears both.
  auto direction = [](const std::array<OptionButton*, 2>& buttons, int value) {
    if (value == 1) {
      buttons[0]->SetValue(true);
    } else if (value == -1) {
      buttons[1]->SetValue(true);
    } else {
      buttons[0]->SetValue(false);
      buttons[1]->SetValue(false);
    }
  };
  direction(optMajorDirection, p.MajorDir);
  direction(optMinorDirection, p.MinorDir);
  // The test guards the array index, which runs 0, 1, 2 for the values 1, 0, -1. A stored 2 would
  // give -1, which as a size_t lies far outside the array.
  if (p.MinorOpenKerf >= -1 && p.MinorOpenKerf <= 1) {
    optOpenMinor[static_cast<std::size_t>(1 - p.MinorOpenKerf)]->SetValue(true);
  } else {
    for (OptionButton* b : optOpenMinor) b->SetValue(false);
  }
  chkLeadInExtension.SetValue(p.Extension == 1 ? 1 : 0);
  chkLeadOutExtension.SetValue(p.Leadoutextension == 1 ? 1 : 0);
  chkAddKerf.SetValue(p.AddKerf == 1 ? 1 : 0);
}

// Finds the field by the identity of the box, stores the limited value and writes it back, so the
// user sees what was kept. Leaving a box raises the changed flag even when its text is the same as
// before.
void FrmProcessDefaults::LeaveBox(TextBox& box) {
  tables::ProcessRecord* p = Current();
  if (!p) return;
  app_.ProcessTableChanged = true;
  const std::string& text = box.Text();
  if (&box == &txtRapid || &box == &txtLineMarkRate) {
    auto value = static_cast<float>(tables::LeadingNumber(text));
    if (value < 0) value = 0;
    (&box == &txtRapid ? p->Rapid : p->LineMarkRate) = value;
    box.SetText(tables::ShortDecimal(value));
    return;
  }
  // WholeNumber() has already brought the value into 16 bits, so the cast at the end loses
  // nothing. The limits below come after it: an angle of 400 is cut to 360, but 40000 has become 0
  // before the clamp sees it.
  int value = WholeNumber(text);
  int16_t* field = nullptr;
  if (&box == &txtLeadInAngle || &box == &txtLeadOutAngle) {
    value = std::clamp(value, -360, 360);
    field = &box == &txtLeadInAngle ? &p->Angle : &p->Leadoutangle;
  } else if (&box == &txtLeadoutPercent) {
    value = std::max(value, 0);
    field = &p->LeadoutPercent;
  } else {
    // The overrun has no limit beyond 16 bits, so a negative one is kept, while a negative
    // percentage is raised to 0.
    field = &p->LeadoutOverrun;
  }
  *field = static_cast<int16_t>(value);
  box.SetText(std::to_string(value));
}

void FrmProcessDefaults::AddProcess() {
  if (app_.processTable.size() >= tables::kMaxProcesses) {
    MsgBox("No More Space to Add\r          another Process.", kMsgOkOnly | kMsgExclamation,
           "Error in Adding Process");
    // Stays off until DeleteProcess() makes room and turns it on again.
    cmdAddProcess.SetEnabled(false);
    return;
  }
  {
    // The dialog appends the record itself and calls ProcessAdded() while unloading, so the combo
    // box has the new row before the selection below is made.
    FrmAddProcess dialog(*this);
    dialog.Load();
    CentreForm(dialog);
    dialog.Show(kModal);
    if (dialog.Loaded()) dialog.Unload();
  }
  // New records are appended, so the last row is the added process. A cancelled dialog ends on the
  // last row as well.
  if (!app_.processTable.empty()) cboProcess.SetListIndex(static_cast<int>(app_.processTable.size()) - 1);
}

// Expects the new record at the back of the table already, and adds its name as the last row to
// keep list and table in step.
void FrmProcessDefaults::ProcessAdded() {
  cboProcess.AddItem(app_.processTable.back().Name);
  app_.ProcessTableChanged = true;
  // Both buttons were turned off if the last process had been deleted.
  cmdDeleteProcess.SetEnabled(true);
  cmdThicknessData.SetEnabled(true);
  if (app_.processTable.size() == 1) cboProcess.SetListIndex(0);
}

void FrmProcessDefaults::DeleteProcess() {
  const std::string name = cboProcess.Text();
  if (name.empty() || cboProcess.ListIndex() < 0) return;
  const std::string question = "             If you Delete this Process " + name +
                               "\r                     then any components or\r"
                               "nest that uses this process will become INVALID.\r"
                               "         Are you sure you want to continue ?";
  if (MsgBox(question, kMsgYesNo, "Delete Process") != kAnswerYes) return;
  app_.ProcessTableChanged = true;
  // Record and row go together from the same place: k counts from 1, so k = 3 erases element 2 and
  // row 2.
  const int k = cboProcess.ListIndex() + 1;
  app_.processTable.erase(app_.processTable.begin() + (k - 1));
  cboProcess.RemoveItem(k - 1);
  cmdAddProcess.SetEnabled(true);
  if (app_.processTable.empty()) {
    // Set before the controls are cleared, so that a handler set off by the clearing finds
    // Current() null and stores nothing.
    app_.CurrentProcess = 0;
    txtRapid.SetText("");
    txtLeadInAngle.SetText("");
    txtLeadOutAngle.SetText("");
    for (OptionButton* b : {&optLeadIn0, &optLeadIn1, &optLeadOut0, &optLeadOut1, &optMajorDirection0,
                            &optMajorDirection1, &optMinorDirection0, &optMinorDirection1}) {
      b->SetValue(false);
    }
    chkLeadInExtension.SetValue(0);
    chkLeadOutExtension.SetValue(0);
    chkAddKerf.SetValue(0);
    cmdDeleteProcess.SetEnabled(false);
    cmdThicknessData.SetEnabled(false);
    return;
  }
  // The first process is shown whichever one was deleted. The old number can't simply be kept:
  // after deleting the third of three, 3 would point past the end.
  cboProcess.SetListIndex(0);
  app_.CurrentProcess = 1;
}

// The thickness editor indexes the table with CurrentProcess unchecked, so this test has to come
// before it is created.
void FrmProcessDefaults::ThicknessData() {
  if (app_.processTable.empty() || !Current()) {
    MsgBox("There is no Process.", kMsgOkOnly | kMsgExclamation, "Error : No Process");
    return;
  }
  FrmThicknessData editor(app_);
  editor.Load();
  CentreForm(editor);
  editor.Show(kModal);
  if (editor.Loaded()) editor.Unload();
}

// The window closes after a No and after a failed save too. The edits in memory are not undone
// here; the next RunProcessEditor() clears the table and reads the file again.
void FrmProcessDefaults::Close() {
  if (app_.ProcessTableChanged &&
      MsgBox("             Save Changes ?", kMsgYesNo, "Closing Process Defaults") == kAnswerYes) {
    std::string error;
    const std::string file = ProcessFile(app_.settings);
    if (!SaveEditedTable(file, HostPath(file), tables::ProcessTableKind(), app_.processTableAsRead, app_.processTable,
                         &error)) {
      Beep();
      MsgBox("Error during Saving file " + ProcessFile(app_.settings) + "\r" + error, kMsgOkOnly | kMsgExclamation,
             "Error in Saving file");
    }
  }
  Unload();
}

FrmAddProcess::FrmAddProcess(FrmProcessDefaults& editor) : Form("frmAddProcess"), editor_(editor) {
  SetFixedBorder(true);
  SetCaption("Add Process");
  Move(0, 0, 5400, 2100);
  lblName.SetCaption("Process Name : ");
  lblName.Move(120, 180, 1500, 255);
  txtNewProcessName.Move(1680, 120, 3400, 315);
  lblCopy.SetCaption("Copy From      : ");
  lblCopy.Move(120, 660, 1500, 255);
  cboCopy.Style = 2;
  cboCopy.Move(1680, 600, 3400, 315);
  cmdOk.SetCaption("&Ok");
  cmdOk.Move(1200, 1140, 1215, 375);
  cmdCancel.SetCaption("&Cancel");
  cmdCancel.Move(2700, 1140, 1215, 375);
  OnLoad = [this] {
    txtNewProcessName.SetText("");
    for (const tables::ProcessRecord& p : editor_.app().processTable) cboCopy.AddItem(p.Name);
    // Comes after the processes, so its row number equals their count. Ok() recognises it by being
    // the last row.
    cboCopy.AddItem("None");
    cboCopy.SetListIndex(cboCopy.ListCount() - 1);
    added_ = false;
  };
  // The editor is told on unloading, whether Ok() or Cancel caused it; added_ tells the two apart.
  OnUnload = [this](int&) {
    if (added_) editor_.ProcessAdded();
  };
  txtNewProcessName.OnGotFocus = [this] { SelectAll(txtNewProcessName); };
  txtNewProcessName.OnKeyPress = [this](int& ascii) {
    if (ascii != kKeyEnter) return;
    // A key code of 0 swallows the Enter, so the text box does not handle it as well.
    ascii = 0;
    cmdOk.SetFocus();
    Ok();
  };
  cmdOk.OnClick = [this] { Ok(); };
  cmdCancel.OnClick = [this] { Unload(); };
}

// Every check runs before the table is touched, so a refused name leaves it unchanged and the
// dialog open for another try.
void FrmAddProcess::Ok() {
  const std::string name = TrimApiBuffer(txtNewProcessName.Text());
  tables::ProcessTable& table = editor_.app().processTable;
  // Returns nothing, which lets each check report and leave Ok() in a single return statement.
  auto refuse = [this](const std::string& text, bool beep) {
    if (beep) Beep();
    MsgBox(text, kMsgOkOnly | kMsgExclamation, "Error");
    txtNewProcessName.SetFocus();
  };
  if (name.size() > kMaxProcessNameLength) return refuse("Maximum size of Process name allow is 64", true);
  if (name.empty()) return refuse("No Process Name Entered", true);
  for (const tables::ProcessRecord& p : table) {
    // Sections are found without regard to case: two such names would be one.
    if (EqualsNoCase(Cleaned(p.Name), name)) return refuse("Process Name " + name + " already exist", false);
  }
  if (!tables::IsStorableName(name)) return refuse("The process name is invalid.", true);
  added_ = true;
  const int none = cboCopy.ListCount() - 1;
  const int chosen = cboCopy.ListIndex();
  tables::ProcessRecord record;
  record.Name = name;
  table.push_back(record);
  // Turns the combo row into a process number counted from 1, with 0 for None or no selection.
  // With three processes None is row 3: row 1 gives 2, row 3 gives 0. Appending the new record did
  // not shift these numbers.
  const int source = chosen < 0 || chosen >= none ? 0 : chosen + 1;
  // Target and source are passed as numbers in the table, so the new record must already be in it;
  // its number is the new size.
  tables::SetProcessRecord(table, static_cast<int>(table.size()), source);
  Unload();
}

}  // namespace korv
