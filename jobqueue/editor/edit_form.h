#pragma once
// The job entry editor: a modal form in which the user names one job of a
// queue (job name, drive, directory type, directory, tape). It validates
// and its caller reads the result from the form after it closes; an empty
// txtJobName means the user cancelled. The job queue manager and the DNC
// server both show it: the caller supplies the settings file that holds the
// ProgID and [Browser] keys, and the captions.
#include <filesystem>
#include <string>

#include "platform/forms/common_dialog.h"
#include "platform/forms/form.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"

namespace korv {

class JobQueueStore;

inline constexpr const char* kTapeViewerCommand = "c:\\Vendrake\\Jorrel.exe";

// What the editor shares with the program that shows it.
struct EditorContext {
  JobQueueStore* store = nullptr;
  // The file holding the ProgID keys (in the current queue's section) and [Browser].
  std::filesystem::path settingsFile;
  // Caption of the validation messages: the application title.
  std::string appTitle;
  bool dirListStale = true;
  bool tapeListStale = true;
  bool editing = false;
  std::string previousJobName;
  // The job holding the name OK last checked, as the job queue file held it
  // when the overwrite question was asked (empty: no job held the name).
  // The caller writes the job only while the file still holds it so.
  std::string askedJobValue;
  // The tape viewer as configured: looked up in the install folder.
  std::string viewerCommand = kTapeViewerCommand;
};

class FrmEdit : public Form {
 public:
  explicit FrmEdit(EditorContext& context);

  Label Label1{*this, "Label1"};
  TextBox txtJobName{*this, "txtJobName"};
  CommandButton cmdAutoAssign{*this, "cmdAutoAssign"};
  Label Label5{*this, "Label5"};
  TextBox txtNoTx{*this, "txtNoTx"};
  Label Label2{*this, "Label2"};
  DriveListBox drvList{*this, "drvList"};
  Label Label6{*this, "Label6"};
  OptionButton optNormal{*this, "optNormal"};
  OptionButton optAVL{*this, "optAVL"};
  OptionButton OptFree{*this, "OptFree"};
  Label Label3{*this, "Label3"};
  ComboBox cmbDirectory{*this, "cmbDirectory"};
  Label Label4{*this, "Label4"};
  ComboBox cmbTapeFile{*this, "cmbTapeFile"};
  CommandButton cmdBrowse{*this, "cmdBrowse"};
  Label lblAVLFile{*this, "lblAVLFile"};
  CommandButton cmdOK{*this, "cmdOK"};
  CommandButton cmdCancel{*this, "cmdCancel"};
  CommandButton cmdEditJorrel{*this, "cmdEditJorrel"};
  CommonDialog CMDialog{*this, "CMDialog"};

  // The tape's path found by the last successful validation.
  const std::string& TapePath() const { return tapePath_; }
  // Validates as OK does; true when every check passed.
  bool Validate();

 private:
  void TypeClicked(int16_t type);
  void FillDirectoryList();
  void Browse();
  bool Fail(const std::string& text, Control& focus);

  EditorContext& context_;
  std::string tapePath_;
};

// Starts the tape viewer `viewerCommand` on a tape path, not waited for;
// false when it could not be started, or was not: the path is no drive
// path, or names something there that is no regular file.
bool StartTapeViewer(const std::string& viewerCommand, const std::string& tapePath);

}  // namespace korv
