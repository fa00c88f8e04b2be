#pragma once
// frmFilter: the small window the filter shows while it runs, with the
// filter's name, version, files and options, and a button that stops it.
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

struct FilterJob;

class FrmFilter : public Form {
 public:
  FrmFilter();

  // Writes the running filter's information into the labels.
  void ShowInfo(const FilterJob& job);
  // Runs after every line the filter reads: pending events run (a press on
  // Terminate among them); false once Terminate was pressed.
  bool LineRead();
  bool TerminatePressed() const { return terminatePressed_; }
  // Runs before the events of each line (tests press Terminate from it).
  std::function<void()> OnLine;

  Frame fraAbout{*this, "fraAbout"};
  Label lblFilterTypeCaption{*this, "Label1", &fraAbout};
  Label lblFilterType{*this, "lblFilterType", &fraAbout};
  Label lblVersionCaption{*this, "Label2", &fraAbout};
  Label lblFilterVersion{*this, "lblFilterVersion", &fraAbout};
  Frame fraParameters{*this, "fraParameters"};
  Label lblInputCaption{*this, "Label3", &fraParameters};
  Label lblInputFile{*this, "lblInputFile", &fraParameters};
  Label lblOutputCaption{*this, "Label4", &fraParameters};
  Label lblOutputFile{*this, "lblOutputFile", &fraParameters};
  Label lblOptionsCaption{*this, "Label5", &fraParameters};
  Label lblOptions{*this, "lblOptions", &fraParameters};
  CommandButton cmdTerminate{*this, "cmdTerminate"};

 private:
  bool terminatePressed_ = false;
};

// The filter program with its window: centred and shown, then the job runs
// with the window's hooks. Returns the program's exit code.
int RunFilterWithWindow(const std::vector<std::string>& args, FrmFilter& form);

}  // namespace korv
