#pragma once
// Inside the drawing code: hooks the window code needs.
#include "platform/win/gdi.h"

class QPaintDevice;
class QPrinter;

namespace korv {

bool SolidBrushColour(HBRUSH brush, COLORREF* colour);
// Device contexts of a window that is going away stop drawing.
void ForgetWindowDcs(HWND window);
// A device context over a printer page (the printing code makes these).
HDC CreatePrinterDC(QPrinter* printer);
QPrinter* PrinterOfDC(HDC dc);
// Starts and ends painting on the printer (StartDoc/EndDoc).
bool BeginPrinterPainting(HDC dc);
void NewPrinterPage(HDC dc);
void EndPrinterPainting(HDC dc);

}  // namespace korv
