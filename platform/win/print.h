#pragma once
// Printing: the print dialog, printer device contexts and print jobs with
// an abort procedure. Output goes to a printer through the toolkit's print
// support, or to a PDF file (the device kPdfDevice with the file as output).
#include <cstdint>
#include <string>

#include "platform/win/global_memory.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char* kPdfDevice = "PDF";

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMPAPER_A3 = 8;

// The printer settings kept in PRINTDLG::hDevMode.
struct DEVMODE {
  char dmDeviceName[32] = {};
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = DMPAPER_A4;
  short dmCopies = 1;
};

// PRINTDLG::hDevNames: offsets (from the start of the block) of the
// driver, device and output names, NUL-terminated texts after the header.
struct DEVNAMES {
  std::uint16_t wDriverOffset = 0;
  std::uint16_t wDeviceOffset = 0;
  std::uint16_t wOutputOffset = 0;
  std::uint16_t wDefault = 0;
};

// A device-names block of the three names, as the print dialog fills one;
// none when they do not fit the header's 16-bit offsets. The caller frees it.
HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& output);

// The three names of a device-names block; all empty for no block.
struct DeviceNames {
  std::string driver;
  std::string device;
  std::string output;
};
DeviceNames ReadDevNames(HGLOBAL block);

inline constexpr std::uint32_t PD_ALLPAGES = 0x0;
inline constexpr std::uint32_t PD_SELECTION = 0x1;
inline constexpr std::uint32_t PD_PAGENUMS = 0x2;
inline constexpr std::uint32_t PD_NOSELECTION = 0x4;
inline constexpr std::uint32_t PD_NOPAGENUMS = 0x8;
inline constexpr std::uint32_t PD_PRINTSETUP = 0x40;
inline constexpr std::uint32_t PD_RETURNDC = 0x100;
inline constexpr std::uint32_t PD_RETURNDEFAULT = 0x400;
inline constexpr std::uint32_t PD_USEDEVMODECOPIESANDCOLLATE = 0x40000;

struct PRINTDLG {
  std::uint32_t lStructSize = 0;
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;   // filled by PrintDlg when empty; the caller frees it
  HGLOBAL hDevNames = nullptr;  // likewise
  HDC hDC = nullptr;            // with PD_RETURNDC; the caller deletes it
  std::uint32_t Flags = 0;      // on return PD_SELECTION tells the user chose "Selection"
  std::uint16_t nFromPage = 0, nToPage = 0, nMinPage = 0, nMaxPage = 0, nCopies = 1;
  HINSTANCE hInstance = nullptr;
};

// Shows the print dialog (owner disabled meanwhile). Returns false when
// the user cancelled.
bool PrintDlg(PRINTDLG* settings);
// A printer device context for the device named (kPdfDevice writes the PDF
// file `output`, a host path as the print dialog gives it) with the settings
// of `mode` (none: portrait A4).
HDC CreateDC(const char* driver, const char* device, const char* output, const DEVMODE* mode);

struct DOCINFO {
  int cbSize = sizeof(DOCINFO);
  const char* lpszDocName = nullptr;
  const char* lpszOutput = nullptr;  // a Windows-style path: the job goes to that PDF file
  const char* lpszDatatype = nullptr;
  std::uint32_t fwType = 0;
};

using ABORTPROC = int (*)(HDC, int);
inline constexpr int SP_ERROR = -1;

// The procedure is called while the job runs (between pages and every few
// drawing calls); when it answers 0 the job is abandoned and every later
// call of the job fails.
int SetAbortProc(HDC dc, ABORTPROC procedure);
int StartDoc(HDC dc, const DOCINFO* info);  // a job number above 0, or SP_ERROR
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

}  // namespace korv
