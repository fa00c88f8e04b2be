/*
 * The controls are members constructed from the form and a name, and the constructor body then
 * gives them captions, places and modes. Members are initialised before that body runs, so it can
 * set up all of them. Only the option buttons get a handler here, and it notes their clicks in a
 * list a test can read.
 */
#pragma once
// A form with one of every standard control, as a form program declares
// them: the tests of the runtime drive it like a user.
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/form_menu.h"
#include "platform/forms/form_timer.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class TestForm : public Form {
 public:
  explicit TestForm(std::string name = "frmTest") : Form(std::move(name)) {
    SetCaption("Test Form");
    Move(0, 0, 9000, 7000);
    lblName.SetCaption("Name:");
    lblName.Move(120, 120, 1200, 255);
    txtName.Move(1440, 120, 2400, 315);
    txtCount.Move(1440, 540, 1200, 315);
    cmdOK.SetCaption("OK");
    cmdOK.Move(6000, 120, 1200, 375);
    cmdOK.SetDefault(true);
    cmdCancel.SetCaption("Cancel");
    cmdCancel.Move(6000, 600, 1200, 375);
    cmdCancel.Cancel = true;
    chkLog.SetCaption("Log");
    chkLog.Move(120, 1000, 2000, 300);
    fraType.SetCaption("Type");
    fraType.Move(120, 1400, 3000, 1400);
    for (int i = 0; i < 3; ++i) {
      static const char* captions[] = {"Normal", "AVL", "Free"};
      optType[i].SetIndex(i);
      optType[i].SetCaption(captions[i]);
      optType[i].Move(120, 240 + i * 360, 2000, 300);
      // The index is captured by value, so the second button appends "optType(1)"; the form is
      // captured by address and must stay where it is while the handler can run.
      optType[i].OnClick = [this, i] { clicks.push_back("optType(" + std::to_string(i) + ")"); };
    }
    lstJobs.Move(3600, 1400, 2400, 1800);
    lstJobs.Sorted = true;
    lstJobs.MultiSelect = 2;
    cboQueue.Move(3600, 3400, 2400, 315);
    cboQueue.Style = 2;
    cboDir.Move(3600, 3900, 2400, 315);
    drvList.Move(120, 3000, 2000, 315);
    tmrTick.SetInterval(1000);
    tmrTick.SetEnabled(false);
  }

  Label lblName{*this, "lblName"};
  TextBox txtName{*this, "txtName"};
  TextBox txtCount{*this, "txtCount"};
  CommandButton cmdOK{*this, "cmdOK"};
  CommandButton cmdCancel{*this, "cmdCancel"};
  CheckBox chkLog{*this, "chkLog"};
  Frame fraType{*this, "fraType"};
  // All three share one name and are told apart by the index set in the constructor. The frame is
  // declared above them, so it exists when its address is passed.
  OptionButton optType[3] = {{*this, "optType", &fraType}, {*this, "optType", &fraType}, {*this, "optType", &fraType}};
  ListBox lstJobs{*this, "lstJobs"};
  ComboBox cboQueue{*this, "cboQueue"};
  ComboBox cboDir{*this, "cboDir"};
  DriveListBox drvList{*this, "drvList"};
  FormTimer tmrTick{*this, "tmrTick"};
  MenuItem mnuFile{*this, "mnuFile", "&File"};
  MenuItem mnuOpen{*this, "mnuOpen", "&Open", &mnuFile};
  MenuItem mnuBar{*this, "mnuBar", "-", &mnuFile};
  MenuItem mnuExit{*this, "mnuExit", "E&xit", &mnuFile};

  // Not emptied here, so a test that compares the whole list also sees earlier clicks.
  std::vector<std::string> clicks;
};

}  // namespace korv
