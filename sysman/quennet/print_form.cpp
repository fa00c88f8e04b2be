/*
 * Builds a small dialog and turns its choices into one print job. Loading sets the section boxes
 * by the main window's design option. Print then reads the options back, resolves them to a range
 * of rows in the main window's directory list and sends the listing of each row to the printer
 * object. The job is ended once, after the last directory, and a failure is reported before the
 * dialog unloads.
 */
#include "sysman/quennet/print_form.h"

#include "platform/forms/app.h"
#include "platform/forms/printer.h"
#include "platform/forms/runtime/date_time.h"
#include "sysman/core/directory_listing.h"
#include "sysman/quennet/main_form.h"

namespace korv {

namespace {
constexpr const char* kPrintAgainInSetupText = "Choose a printer or a PDF file in Setup... and print again.";
}  // namespace

FrmPrint::FrmPrint(FrmSysMan& main) : Form("frmPrint"), main_(main) {
  SetFixedBorder(true);
  SetCaption("Print Directory Data");
  Move(0, 0, 4800, 3000);
  fraWhich.Move(120, 60, 2300, 1000);
  optSelDir.SetCaption("Selected Directory");
  optSelDir.Move(120, 270, 2000, 255);
  optAllDir.SetCaption("All Directories");
  optAllDir.Move(120, 600, 2000, 255);
  fraWhat.Move(2520, 60, 2100, 1500);
  const char* captions[] = {"Components", "Groups", "Nests", "Tapes"};
  CheckBox* boxes[] = {&chkComp, &chkGroups, &chkNest, &chkTape};
  for (int i = 0; i < 4; ++i) {
    boxes[i]->SetCaption(captions[i]);
    boxes[i]->Move(120, 270 + i * 300, 1800, 255);
  }
  cmdOk.SetCaption("Print");
  cmdOk.SetDefault(true);
  cmdOk.Move(240, 1920, 1215, 375);
  cmdSetup.SetCaption("Setup...");
  cmdSetup.Move(1680, 1920, 1215, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Cancel = true;
  cmdCancel.Move(3120, 1920, 1215, 375);
  OnLoad = [this] { Start(); };
  cmdSetup.OnClick = [this] {
    CMDialogPSetup.Flags = kPdPrintSetup;
    CMDialogPSetup.ShowPrinter();
  };
  cmdCancel.OnClick = [this] { Unload(); };
  cmdOk.OnClick = [this] { PrintListing(); };
}

// In design mode the four section boxes are cleared and locked, so PrintListing() later passes all
// four sections as false.
void FrmPrint::Start() {
  optSelDir.SetValue(true);
  const bool design = main_.optDesign.Value();
  for (CheckBox* box : {&chkComp, &chkGroups, &chkNest, &chkTape}) {
    box->SetEnabled(!design);
    box->SetValue(design ? 0 : 1);
  }
}

void FrmPrint::PrintListing() {
  SetScreenMousePointer(kPointerHourglass);
  const bool design = main_.optDesign.Value();
  int first = main_.lstDirectory.ListIndex();
  int last = first;
  if (optAllDir.Value()) {
    first = 0;
    last = main_.lstDirectory.ListCount() - 1;
  }
  ListingSections sections;
  sections.components = chkComp.Value() == 1;
  sections.groups = chkGroups.Value() == 1;
  sections.nests = chkNest.Value() == 1;
  sections.tapes = chkTape.Value() == 1;
  const LocalDateTime today = Now();
  PrinterObject& printer = Printer();
  // With nothing selected ListIndex is -1, so first and last are both -1 and the i >= 0 test skips
  // the body. All Directories on an empty list gives 0 to -1, which runs no pass either.
  for (int i = first; i <= last && i >= 0; ++i) {
    // The break comes before each directory but the first: three directories take two breaks, with
    // none after the last.
    if (i != first) printer.NewPage();
    for (const DirectoryListingLine& line : DirectoryListing(main_.Drive(), main_.app().settings.RootDir, design,
                                                             main_.lstDirectory.List(i), sections, today)) {
      PrintLine printed(line.text);
      if (line.file) printed.Tab(kListingSizeColumn).Text(line.size).Tab(kListingDateColumn).Text(line.date);
      printer.Print(printed);
    }
  }
  const int result = printer.EndDoc();
  SetScreenMousePointer(kPointerDefault);
  if (result != 0) {
    // What failed, and where the user chooses another printer or a file.
    const std::string text = PrintFailureText(printer.LastFailure()) + "\n" + kPrintAgainInSetupText;
    MsgBox(text, kMsgOkOnly | kMsgExclamation, kSysManTitle);
  }
  Unload();
}

}  // namespace korv
