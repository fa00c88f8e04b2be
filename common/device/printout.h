#pragma once
// A printout of either CAD program: the print dialog, the job on the
// printer with its Cancel box, the view mapped onto the page, the printing
// font, and the pens widened for paper. Every printout (the design's and
// the nest's hard copy, the full-size area, the drilling and the cutting
// post-processor's output, the cutting analysis) goes through these steps
// in the one order written here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/print.h"
#include "platform/win/win_types.h"

namespace korv {

// The sizes the printing system is told its records have.
inline constexpr std::uint32_t kPrintDialogSize = 66;
inline constexpr int kDocInfoSize = 20;

inline constexpr std::size_t kJobTitleLength = 31;
// What the user can do about a print that failed, after the sentence that
// says what failed.
inline constexpr const char* kPrintAgainText = "Choose a printer or a PDF file in the print dialog and print again.";

// What a printout asks the print dialog for: a device context, no page
// numbers, no selection, copies and collation left to the printer.
inline constexpr std::uint32_t kPrintoutDialogFlags =
    PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;

// A print dialog record of its size with the owner, the flags and one copy.
PRINTDLG PrintDialogRecord(HWND owner, std::uint32_t flags);

// "%s - %s" of the program title and the document name.
std::string PrintJobName(const std::string& programTitle, const std::string& documentName);
// The same cut to 31 characters.
std::string PrintJobTitle(const std::string& programTitle, const std::string& documentName);

// The PrinterFont face (bold with BoldPrinting), character width 55 and
// height 65, made 5 narrower until 80 characters fit the page's width, at
// most 10 tries; none when the setting is empty, no size fits or the first
// font cannot be made. The caller selects it and deletes it.
HFONT CreatePrinterFont(HDC printerDc);

// Fits the view (the part of the drawing the screen shows) to the whole
// printable page in the printer's pixels, with its ratio of vertical to
// horizontal dots per inch.
void FitViewToPrinterPage(HDC printer);

// Says what failed and what to do about it, in a box over `owner`; nothing
// for no failure.
void ReportPrintFailure(HWND owner, const char* caption, const PrintFailure& failure);

// A rule of `character`s as long as fits `width` pixels in the font
// selected into `printer`, measured as it is drawn; at most `most` of them.
std::string PrintedRule(HDC printer, char character, int width, std::size_t most = std::string::npos);

// Ends the page and starts the next one, with `font` (when there is one)
// and the hollow brush selected again, so the new page draws as the last
// one did.
void NextPrintedPage(HDC printer, HFONT font);

struct PrintoutSteps {
  std::string title;       // the job's name in the printing system
  std::string cancelText;  // what the Cancel box shows
  // When set, the view is saved and this maps it onto the page; the view
  // comes back when the printout ends.
  std::function<void(HDC printer)> mapView;
  bool printerFont = false;  // the PrinterFont setting's font, when it makes one
};

class Printout {
 public:
  Printout() = default;
  ~Printout();
  Printout(const Printout&) = delete;
  Printout& operator=(const Printout&) = delete;

  // The print dialog over `owner` with kPrintoutDialogFlags; false when the
  // user cancelled it or the printer chosen is not there (Failure then says
  // so). The dialog's printer settings are freed at once.
  bool Choose(HWND owner);
  // A printer device context a print dialog gave earlier; the printout
  // deletes it when it ends.
  void Take(HDC printer);

  // Starts on the chosen printer, in this order: the view saved and mapped
  // onto the page; the owner disabled, the abort flag cleared, the Cancel
  // box opened and the abort procedure installed; the document and its
  // first page started (the document abandoned when the page cannot
  // start); the hollow brush selected; the printing font made and
  // selected. True when the first page is open.
  bool Start(HWND owner, const PrintoutSteps& steps);
  // From Start to End.
  bool Running() const { return dc_ != nullptr && owner_ != nullptr; }
  HDC Dc() const { return dc_; }
  HFONT Font() const { return font_; }

  // Ends what Start began, in this order: the previous font selected back
  // and the printing font deleted; the page and the document ended; the
  // device context deleted; the view restored; unless the user cancelled
  // the job in the Cancel box (which then did it), the owner enabled and
  // the Cancel box closed. True when the printing system took the whole
  // job. A printout chosen but never started only deletes its device
  // context.
  bool End();
  // Ends what Start began as End does, but the document is abandoned: no
  // page of it reaches the printer or its file, and no failure is told.
  void Abandon();
  // Hides the Cancel box while a question of the run is asked beside it,
  // and shows it again.
  void ShowCancelBox(bool shown);
  // Why the printout did not reach its printer or file: the printer chosen
  // missing, the job not taken by the printer or its file not written.
  // None while it went through or the user cancelled it.
  const PrintFailure& Failure() const { return failure_; }

 private:
  bool Finish(bool abandon);

  HDC dc_ = nullptr;
  HWND owner_ = nullptr;
  HWND cancelBox_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
  bool viewSaved_ = false;
  bool started_ = false;  // the document and its first page
  PrintFailure failure_;
};

// The pens made wider for paper while this lives: the auxiliary pens (the
// thick ones) `auxWidth` wide and the element pens `elementWidth` wide,
// unless a width is kKeptWidth. The pens of the current pen triple follow
// to the pens made in their place, both now and when the widths come back.
class PrintPenWidths {
 public:
  static constexpr int kKeptWidth = -1;
  PrintPenWidths(int auxWidth, int elementWidth);
  ~PrintPenWidths();
  PrintPenWidths(const PrintPenWidths&) = delete;
  PrintPenWidths& operator=(const PrintPenWidths&) = delete;

  // The element pens' width before; kKeptWidth when they were not changed.
  int OldElementWidth() const { return oldElement_; }

 private:
  int oldAux_ = kKeptWidth;
  int oldElement_ = kKeptWidth;
};

// With BoldPrinting on, the auxiliary pens 4 and the element pens 2 wide;
// none otherwise.
std::unique_ptr<PrintPenWidths> BoldPrintPenWidths();

}  // namespace korv
