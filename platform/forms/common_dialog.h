#pragma once
// The common dialog control: the open-file and save-file dialogs (filter
// pairs "description|pattern|...", the filter index, the folder it opens
// in, the flags) and the printer setup, whose choice the Printer object
// then prints on. Paths are Windows-style, on the configured drives.
#include <string>

namespace korv {

class Form;

// Flags with the values of the file dialogs and the print dialog.
enum CommonDialogFlags : unsigned {
  kOfnReadOnly = 0x1,
  kOfnOverwritePrompt = 0x2,
  kOfnHideReadOnly = 0x4,
  kOfnPathMustExist = 0x800,
  kOfnFileMustExist = 0x1000,
  // A file only read may lie outside the configured drives: FileName is
  // then its host path (OFN_OUTSIDEDRIVES).
  kOfnOutsideDrives = 0x40000000,
  kPdPrintSetup = 0x40,
};

class CommonDialog {
 public:
  CommonDialog(Form& form, std::string name);

  const std::string& Name() const { return name_; }
  std::string DialogTitle;
  std::string Filter;
  int FilterIndex = 1;
  std::string InitDir;
  std::string FileName;
  std::string FileTitle;
  std::string DefaultExt;
  unsigned Flags = 0;
  // With CancelError set, Cancel gives error 32755; otherwise 0 and
  // FileName stays as it was.
  bool CancelError = false;

  // 0 when the user chose a file (FileName, FileTitle and FilterIndex then
  // hold the choice), else 32755 with CancelError, or 0 for a quiet Cancel.
  int ShowOpen();
  // The printer setup (Flags kPdPrintSetup) or the print dialog.
  int ShowPrinter();

 private:
  int ShowFile(bool save);
  Form& form_;
  std::string name_;
};

}  // namespace korv
