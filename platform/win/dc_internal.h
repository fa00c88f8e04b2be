#pragma once
// Inside the drawing code: hooks the window code needs.
#include <string>

#include "platform/win/gdi.h"
#include "platform/win/print.h"

class QImage;
class QPaintDevice;
class QPrinter;

namespace korv {

bool SolidBrushColour(HBRUSH brush, COLORREF* colour);
// Ends drawing on a window's backing image: called before its pixels are
// read or written directly, and before it is replaced or freed.
void FinishDrawingOn(const QImage* image);
// Device contexts of a window that is going away stop drawing.
void ForgetWindowDcs(HWND window);
// A device context over a printer page (the printing code makes these);
// it owns the printer and deletes it with itself.
HDC CreatePrinterDC(QPrinter* printer);

// The print job of a printer device context.
struct PrintJob {
  int (*abortProc)(HDC, int) = nullptr;
  bool started = false;
  bool pageOpen = false;
  bool aborted = false;
  int pagesEnded = 0;
  int drawCalls = 0;
  std::string namedFile;  // the output file StartDoc was given, as given
  PrintFailure failure;
};
PrintJob* PrintJobOf(HDC dc);
// Gives the abort procedure its chance while a job draws; false when the
// job is (now) abandoned.
bool PollAbort(HDC dc);
// Ends the job without output.
void AbandonPrintJob(HDC dc);
QPrinter* PrinterOfDC(HDC dc);
// Starts and ends painting on the printer (StartDoc/EndDoc); false when
// the printer or its file would not take it. Drawing is clipped to the
// printable area, as a printer cannot print beyond it.
bool BeginPrinterPainting(HDC dc);
void NewPrinterPage(HDC dc);
bool EndPrinterPainting(HDC dc);

}  // namespace korv
