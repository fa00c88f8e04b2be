// A form program with one of every control, for the start-up test: it
// starts from its own main, shows its form, and ends itself from its timer
// once the form is up, writing what it showed to the file $SHOWCASE_OUT.
#include <cstdlib>
#include <fstream>

#include "platform/forms/app.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/form.h"
#include "platform/forms/form_menu.h"
#include "platform/forms/form_timer.h"
#include "platform/forms/grid.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"
#include "platform/forms/status_bar.h"

namespace {

using namespace korv;

class Showcase : public Form {
 public:
  Showcase() : Form("frmShowcase") {
    SetCaption("Showcase");
    Move(600, 600, 9000, 6000);
    label.SetCaption("Label");
    label.Move(120, 120, 1200, 255);
    text.Move(1440, 120, 2400, 315);
    button.SetCaption("&Button");
    button.Move(4000, 120, 1200, 375);
    check.SetCaption("Check");
    check.Move(120, 600, 1500, 300);
    frame.SetCaption("Frame");
    frame.Move(120, 1000, 2400, 1000);
    option1.SetCaption("One");
    option1.Move(120, 240, 1000, 300);
    option2.SetCaption("Two");
    option2.Move(120, 600, 1000, 300);
    list.Move(2700, 1000, 1800, 1000);
    list.AddItem("b");
    list.AddItem("a");
    combo.Move(4600, 1000, 1800, 315);
    combo.AddItem("Burny");
    drives.Move(4600, 1500, 1800, 315);
    grid.Move(120, 2100, 4500, 1800);
    grid.SetRows(3);
    grid.SetCols(3);
    spin.Move(4800, 2100, 255, 400);
    status.AddPanel(3000);
    status.AddPanel(3000);
    timer.SetInterval(100);
    timer.OnTimer = [this] {
      if (const char* out = std::getenv("SHOWCASE_OUT")) {
        std::ofstream file(out);
        file << Caption() << " " << Controls().size() << " " << (Visible() ? "visible" : "hidden") << "\n";
      }
      End();
    };
  }
  Label label{*this, "lblLabel"};
  TextBox text{*this, "txtText"};
  CommandButton button{*this, "cmdButton"};
  CheckBox check{*this, "chkCheck"};
  Frame frame{*this, "fraFrame"};
  OptionButton option1{*this, "optOption", &frame};
  OptionButton option2{*this, "optOption", &frame};
  ListBox list{*this, "lstList"};
  ComboBox combo{*this, "cboCombo"};
  DriveListBox drives{*this, "drvList"};
  Grid grid{*this, "grdGrid"};
  SpinButton spin{*this, "spnSpin"};
  StatusBar status{*this, "StatusBar1"};
  FormTimer timer{*this, "tmrEnd"};
  CommonDialog dialog{*this, "CMDialog"};
  MenuItem file{*this, "mnuFile", "&File"};
  MenuItem exit{*this, "mnuExit", "E&xit", &file};
};

}  // namespace

int main(int argc, char** argv) {
  korv::InitForms(argc, argv, "forms_showcase");
  Showcase form;
  form.Show();
  return korv::RunForms();
}
