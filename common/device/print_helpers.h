#pragma once
// Helpers the printouts of both CAD programs share: the printing font made
// from the PrinterFont setting, and the end of a print job.
#include "platform/win/print.h"
#include "platform/win/win_types.h"

namespace korv {

// A print job: the print dialog's record (printer device context, device
// settings and names) and the Cancel box shown while it prints.
struct PrintJobRecord {
  PRINTDLG record;
  HWND cancelBox = nullptr;
};

// The PrinterFont face (bold with BoldPrinting), character width 55 and
// height 65, made 5 narrower until 80 characters fit the page's width, at
// most 10 tries; none when the setting is empty, no size fits or the first
// font cannot be made. The caller selects it and deletes it.
HFONT CreatePrinterFont(HDC printerDc);

// Ends the page and the document, gives the owner back its input, closes
// the Cancel box, frees the job and restores the view; the main window is
// enabled in every case. The result is no job.
PrintJobRecord* EndPrintJob(HWND owner, PrintJobRecord* job);

}  // namespace korv
