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
inline constexpr short DMPAPER_A5 = 11;
// A paper of its own size (dmPaperWidth by dmPaperLength).
inline constexpr short DMPAPER_USER = 256;

// Margins of the page as it lies (turned with a landscape page), in
// millimetres from the paper's edges.
struct PageMargins {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The printer settings kept in PRINTDLG::hDevMode.
struct DEVMODE {
  char dmDeviceName[32] = {};
  short dmOrientation = DMORIENT_PORTRAIT;
  // A paper of the system's numbering (DMPAPER_...), or DMPAPER_USER for
  // one of the size below.
  short dmPaperSize = DMPAPER_A4;
  // The paper upright, in tenths of a millimetre; 0 when dmPaperSize alone
  // says it.
  short dmPaperLength = 0;
  short dmPaperWidth = 0;
  short dmCopies = 1;
  // The printer driver's own part of the record: the margins chosen in the
  // print dialog's page setup; without them the printer's own apply.
  bool marginsChosen = false;
  PageMargins margins;
};

// PRINTDLG::hDevNames: offsets (from the start of the block) of the
// driver, device and output names, NUL-terminated texts after the header.
struct DEVNAMES {
  std::uint16_t wDriverOffset = 0;
  std::uint16_t wDeviceOffset = 0;
  std::uint16_t wOutputOffset = 0;
  std::uint16_t wDefault = 0;
};

// A device-mode block holding `settings`, as the print dialog fills one.
// The caller frees it.
HGLOBAL MakeDevMode(const DEVMODE& settings);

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

// Shows the print dialog (owner disabled meanwhile), opened on the printer
// and settings of the record's device names and device mode when it holds
// them. Returns false when the user cancelled; otherwise the record's device
// names and device mode are new blocks of what the user chose (the ones it
// held are freed).
bool PrintDlg(PRINTDLG* settings);
// A printer device context for the device named (kPdfDevice writes the PDF
// file `output`, a host path as the print dialog gives it) with the settings
// of `mode` (none: portrait A4 with the printer's margins); none when there
// is no such printer.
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

// Why a print job did not reach its printer or file. A job the user
// cancelled through the abort procedure is no failure.
enum class PrintFault {
  kNone,
  kNoPrinter,        // no printer was there to take it
  kPrinterRefused,   // the printer would not start or finish it
  kFileNotWritten,   // its PDF file could not be written
};
struct PrintFailure {
  PrintFault fault = PrintFault::kNone;
  std::string printer;  // the printer named, if any
  std::string file;     // the PDF file, as the job named it
  bool failed() const { return fault != PrintFault::kNone; }
};
// The failure of the job on a printer device context: the first StartDoc,
// StartPage, EndPage or EndDoc that failed other than by a cancel; none
// while they all went through.
PrintFailure PrintFailureOf(HDC dc);
// The failure of a device context that could not be made for a device.
PrintFailure NoPrinterFailure(const std::string& device);
// The sentence that says what failed: "No printer was found.", "The printer
// %s was not found.", "The printer did not accept the print job." or "The
// file %s could not be written."; empty for no failure.
std::string PrintFailureText(const PrintFailure& failure);

}  // namespace korv
