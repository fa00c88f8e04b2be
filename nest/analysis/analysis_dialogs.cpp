/*
 * Shows the figures of the current nest in two modal dialogs, prints them as a paged report and
 * writes them to an export file. The Run functions leave the document in shared program state
 * before the dialog opens, and the dialog procedures read it there to fill the controls or start a
 * print. Printing goes from the command through the printout object to a report printer, which
 * places text by row and breaks pages itself. Without a current nest the dialogs open with their
 * figures unfilled and the report draws nothing.
 */
#include "nest/analysis/analysis_dialogs.h"

#include <vector>

#include "common/device/printout.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "common/ui/ui_resources.h"
#include "nest/analysis/analysis_report.h"
#include "nest/analysis/cut_analysis.h"
#include "nest/model/nest_model.h"
#include "platform/fs/atomic_file.h"
#include "platform/text/c_locale.h"
#include "platform/win/center_window.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/local_time.h"
#include "platform/win/print.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// What the open dialog works on.
struct AnalysisDialogState {
  // Set only while one of the two dialogs runs and null otherwise, so the handlers test it before
  // use. Both dialogs share this one pointer: whichever closes first clears it.
  DesignDatabase* document = nullptr;
  // Set by the analysis dialog alone, for the name of its print job and the title of a failure
  // box. It keeps its value after the dialog closes.
  std::string programTitle;
};
AnalysisDialogState& State() { return ProgramMember<AnalysisDialogState>(); }

// Handed to the report and export builders as their way to look up texts by id.
std::string ResourceText(unsigned id) { return GetResString(id); }

void Put(HWND dialog, int id, const std::string& text) { SetDlgItemText(dialog, id, text.c_str()); }

// The list's tab stops in dialog units.
constexpr int kListTabs[6] = {36, 136, 160, 184, 216, 250};
// Tab stops of the report's first part, in character widths.
constexpr int kReportTabs[4] = {15, 20, 40, 60};
// Upper limit on the characters in a printed rule, however wide the page is.
constexpr std::size_t kMostRuleCharacters = 255;

// Centers the dialog first, so it is placed even when there is no nest to show; the controls then
// keep the template's texts.
void InitUsage(HWND dialog) {
  CenterWindow(dialog, 0);
  const Element* header = State().document != nullptr ? CurrentNestHeader(*State().document) : nullptr;
  if (header == nullptr) return;
  const NestData& n = header->nest;
  // %g drops trailing zeros: a plate of 3000.0 by 1500.5 reads "3000 mm x 1500.5 mm".
  Put(dialog, kUsagePlateSize, FormatC("%g mm x %g mm", n.size[0], n.size[1]));
  Put(dialog, kUsageThickness, FormatC("%g mm", n.size[2]));
  // The nest header's own drive and directory select the material tables; the type found there is
  // then the key for the description.
  const std::string type = GetMaterialType(header->drive, header->directory, n.materialNumber);
  Put(dialog, kUsageMaterial, FormatC("%s %s", type.c_str(), GetMaterialTypeDescription(type).c_str()));
  Put(dialog, kUsageProcess, GetMaterialProcess(header->drive, header->directory, n.materialNumber));
  Put(dialog, kUsagePartCount, FormatC("%d", NestPartCount(header)));
  Put(dialog, kUsagePartsWeight, FormatC("%.3f kg", NestPartsWeight(header)));
  const double usage = NestUsagePercent(header);
  Put(dialog, kUsagePercent, PercentText(usage) + " %");
  // The rest of the plate is derived from the same usage value, so 62.5 used leaves 37.5.
  Put(dialog, kUsageRemaining, PercentText(100.0 - usage) + " %");
}

void InitAnalysis(HWND dialog) {
  CenterWindow(dialog, 0);
  HWND list = GetDlgItem(dialog, kAnalysisList);
  // The tab stops are set before any line is added, since the component lines are laid out by
  // them.
  SendMessage(list, LB_SETTABSTOPS, 6, reinterpret_cast<LPARAM>(kListTabs));
  DesignDatabase* document = State().document;
  const Element* header = document != nullptr ? CurrentNestHeader(*document) : nullptr;
  if (header == nullptr) return;
  // One computation supplies the rates, lengths and times below, so they agree with each other.
  const AnalysisFigures f = ComputeAnalysisFigures(*document);
  const NestData& n = header->nest;
  Put(dialog, kAnalysisRapidRate, RateText(f.rates.rapidRate) + " mm/min");
  Put(dialog, kAnalysisMarkRate, RateText(f.rates.lineMarkRate) + " mm/min");
  Put(dialog, kAnalysisMarkLength, LengthText(f.totals.mark) + " mm");
  Put(dialog, kAnalysisMarkTime, FormatHms(f.markTime));
  Put(dialog, kAnalysisFeedRate, RateText(f.rates.feedRate) + " mm/min");
  Put(dialog, kAnalysisPierce, RateText(f.rates.pierceTime) + " secs");
  Put(dialog, kAnalysisNestName, header->name);
  Put(dialog, kAnalysisNestDirectory, FormatC("%s %s", header->drive.c_str(), header->directory.c_str()));
  Put(dialog, kAnalysisPlateSize, FormatC("%g mm x %g mm", n.size[0], n.size[1]));
  Put(dialog, kAnalysisPlateType, NestMaterialDescription(header));
  Put(dialog, kAnalysisPierces, FormatC("%d off", f.totals.pierces));
  Put(dialog, kAnalysisCutLength, LengthText(f.totals.cut) + " mm");
  Put(dialog, kAnalysisRapidLength, LengthText(f.totals.rapid) + " mm");
  Put(dialog, kAnalysisPartCount, FormatC("%d", NestPartCount(header)));
  Put(dialog, kAnalysisPartsWeight, FormatC("%.2f kg", NestPartsWeight(header)));
  Put(dialog, kAnalysisUtilisation, PercentText(NestUsagePercent(header)) + " %");
  Put(dialog, kAnalysisCutTime, FormatHms(f.cutTime));
  Put(dialog, kAnalysisRapidTime, FormatHms(f.rapidTime));
  Put(dialog, kAnalysisPierceTime, FormatHms(f.pierceTime));
  Put(dialog, kAnalysisCycleTime, FormatHms(f.cycleTime));
  Put(dialog, kAnalysisCycleTimeNote, CycleTimeNote(f));
  // Passes on the rates already shown above, which spares a second reading and keeps the list in
  // step with them.
  FillAnalysisList(*document, list, &f.rates);
  Put(dialog, kAnalysisTotalTime, FormatHms(f.cycleTime));
}

// ---------------------------------------------------------------------------
// The printed report's pages.

class ReportPrinter {
 public:
  // Measures the font selected in `dc` at this moment, so the report's font must be selected
  // beforehand; `font` itself is only kept for later pages.
  ReportPrinter(HDC dc, HFONT font) : dc_(dc), font_(font) {
    TEXTMETRIC metrics{};
    GetTextMetrics(dc_, &metrics);
    lineHeight_ = metrics.tmHeight + metrics.tmExternalLeading;
    // A height of zero would put every row at the top and never fill a page; a character width of
    // zero would make all tab stops useless.
    if (lineHeight_ <= 0) lineHeight_ = 1;
    charWidth_ = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 1;
    pageHeight_ = GetDeviceCaps(dc_, VERTRES);
    // The frame starts one row down and ends two rows above the page's end. With rows of 50 on a
    // page 3300 high, top is 50 and bottom 3200.
    text_ = {0, lineHeight_, GetDeviceCaps(dc_, HORZRES) - 2 * charWidth_, pageHeight_ - 2 * lineHeight_};
    equals_ = PrintedRule(dc_, '=', text_.right - text_.left, kMostRuleCharacters);
    dashes_ = PrintedRule(dc_, '-', text_.right - text_.left, kMostRuleCharacters);
    title_ = GetResString(kAnalysisTitleText);
    // Read once, so every page of a report carries the same stamp even if printing crosses a
    // second. The year keeps two digits: 2031 prints as 31.
    const LocalTime now = GetLocalTime();
    stamp_ = FormatC("%02d/%02d/%02d - %02d:%02d:%02d  ", now.day, now.month, now.year % 100, now.hour, now.minute,
                     now.second);
  }

  // Expects the printer's first page to be open already. Title and rule take rows 1 and 2, and the
  // body starts at row 6.
  void FirstHeading() {
    page_ = 1;
    Heading();
    line_ = 6;
  }

  // Breaks the page first if the row, `keepFree` rows after it and four more do not fit. On a page
  // of 66 rows with nothing to keep free, row 62 is still used and row 63 starts a new page; with
  // `keepFree` 3 the last usable row is 59. A null text draws nothing but still advances and can
  // break the page.
  void Line(const std::string* text, const int* tabs, int tabCount, int advance, int keepFree) {
    if ((line_ + keepFree + 4) * lineHeight_ > pageHeight_) NewPage();
    if (text != nullptr) Draw(*text, tabs, tabCount, line_ * lineHeight_);
    line_ += advance;
  }
  const std::string& Dashes() const { return dashes_; }

  // Stands on the bottom of the text frame, row 63 of a 66-row page, which the four rows reserved
  // by Line keep clear of body text.
  void Footer() {
    const std::string footer = FormatC("Page %d", page_);
    RECT box = text_;
    DrawText(dc_, footer.c_str(), static_cast<int>(footer.size()), &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  }

 private:
  void Heading() {
    TextOut(dc_, text_.left, text_.top, title_.c_str(), static_cast<int>(title_.size()));
    RECT line{text_.left, text_.top, text_.right, text_.top + lineHeight_};
    DrawText(dc_, stamp_.c_str(), static_cast<int>(stamp_.size()), &line, DT_RIGHT | DT_SINGLELINE);
    TextOut(dc_, 0, 2 * lineHeight_, equals_.c_str(), static_cast<int>(equals_.size()));
  }

  void NewPage() {
    // The footer must come before the count and the page change, as it belongs to the page being
    // closed and prints its number.
    Footer();
    ++page_;
    NextPrintedPage(dc_, font_);
    Heading();
    const auto headings = InventoryHeadings();
    // Drawn directly rather than through Line, so the headings cannot cause a page break
    // themselves. They fill rows 6 and 7, and the body goes on at row 9 after a blank one.
    Draw(headings[0], kInventoryTabs, 6, 6 * lineHeight_);
    Draw(headings[1], kInventoryTabs, 6, 7 * lineHeight_);
    line_ = 9;
  }

  // Text with tabs expanded to the stops (in character widths).
  void Draw(const std::string& text, const int* tabs, int tabCount, int y) {
    int x = 0;
    std::size_t from = 0;
    // Index of the next unused stop; it only moves forward, so a stop serves at most once per
    // text.
    int stop = 0;
    for (;;) {
      const std::size_t tab = text.find('\t', from);
      const std::string piece = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
      if (!piece.empty()) TextOut(dc_, x, y, piece.c_str(), static_cast<int>(piece.size()));
      if (tab == std::string::npos) return;
      SIZE size{};
      GetTextExtentPoint32(dc_, piece.c_str(), static_cast<int>(piece.size()), &size);
      // Stops the text has already reached are skipped. With stops at 15, 20, 40 and 60,
      // characters 10 wide and a first piece 160 wide, the stop at 150 is passed and the next
      // piece starts at 200. An empty piece has no width, so a second tab in a row moves on to
      // 400. Past the last stop, a gap of eight characters is used.
      const int end = x + size.cx;
      while (stop < tabCount && tabs[stop] * charWidth_ <= end) ++stop;
      x = stop < tabCount ? tabs[stop++] * charWidth_ : end + 8 * charWidth_;
      from = tab + 1;
    }
  }

  HDC dc_;
  HFONT font_;
  int lineHeight_ = 1;
  int charWidth_ = 1;
  int pageHeight_ = 0;
  RECT text_{};
  int line_ = 0;
  int page_ = 1;
  std::string title_, stamp_, equals_, dashes_;
};

// Turns the report's lines into printer rows. Once the inventory heading has been met, its tab
// stops stay in force to the end.
void PrintReport(HDC dc, HFONT font, DesignDatabase& document) {
  ReportPrinter printer(dc, font);
  printer.FirstHeading();
  const std::vector<ReportLine> lines = AnalysisReportLines(document, ResourceText);
  bool inventory = false;
  for (const ReportLine& line : lines) {
    // The inventory's heading switches to its own tab stops.
    if (!inventory && line.text.rfind("Name /", 0) == 0) inventory = true;
    const int* tabs = inventory ? kInventoryTabs : kReportTabs;
    const int count = inventory ? 6 : 4;
    if (line.rule) {
      printer.Line(&printer.Dashes(), tabs, count, line.advance, line.keepFree);
    } else if (line.text.empty()) {
      // Null instead of an empty string: only the row position moves.
      printer.Line(nullptr, tabs, count, line.advance, line.keepFree);
    } else {
      printer.Line(&line.text, tabs, count, line.advance, line.keepFree);
    }
  }
  // Page breaks write the footer of the page they close, so the last page needs its own.
  printer.Footer();
}

}  // namespace

// ---------------------------------------------------------------------------

int RunUsageDialog(HWND owner, DesignDatabase& document) {
  State().document = &document;
  const auto result = DialogBoxFromLibrary(kUsageTemplate, owner, UsageDlgProc, 0);
  State().document = nullptr;
  // Only a result of 1, set by OK, counts; cancel, close and any other result give 0.
  return result == 1 ? 1 : 0;
}

int RunAnalysisDialog(HWND owner, DesignDatabase& document, const std::string& programTitle) {
  State().document = &document;
  State().programTitle = programTitle;
  const auto result = DialogBoxFromLibrary(kAnalysisTemplate, owner, AnalysisDlgProc, 0);
  State().document = nullptr;
  return result == 1 ? 1 : 0;
}

LRESULT UsageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitUsage(dialog);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      // Reports every command as handled, including notifications that do nothing here.
      return 1;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

LRESULT AnalysisDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitAnalysis(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          EndDialog(dialog, 1);
          break;
        case IDCANCEL:
          EndDialog(dialog, 0);
          break;
        case kAnalysisPrint:
          // Printing leaves the dialog open, and the dialog owns the boxes shown meanwhile.
          if (State().document != nullptr) PrintAnalysisCommand(dialog, *State().document, State().programTitle);
          break;
        default:
          break;
      }
      return 1;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// Appends to what the list already holds, so filling the same list twice would show the components
// twice.
void FillAnalysisList(DesignDatabase& document, HWND list, const AnalysisRates* rates) {
  const AnalysisRates read = rates != nullptr ? *rates : ReadNestRates(CurrentNestHeader(document));
  for (const std::string& line : AnalysisListLines(document, read)) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

int PrintAnalysisCommand(HWND owner, DesignDatabase& document, const std::string& programTitle) {
  Printout printout;
  if (!printout.Choose(owner)) {
    ReportPrintFailure(owner, programTitle.c_str(), printout.Failure());
    return 0;
  }
  const Element* header = CurrentNestHeader(document);
  const PrintoutSteps steps{.title = PrintJobName(programTitle, header != nullptr ? header->name : std::string()),
                            .cancelText = kAnalysisPrintName,
                            .mapView = nullptr,  // a report: no drawing, the view stays
                            .printerFont = true};
  if (printout.Start(owner, steps)) PrintCuttingAnalysis(printout.Dc(), document, printout.Font());
  // Called whether or not Start succeeded, and before the failure is read below, so that the
  // report covers the whole job.
  const bool finished = printout.End();
  // A failed job is said so, never taken for a printed one.
  ReportPrintFailure(owner, programTitle.c_str(), printout.Failure());
  return finished ? 1 : 0;
}

void PrintCuttingAnalysis(HDC printer, DesignDatabase& document, HFONT font) {
  if (printer == nullptr || CurrentNestHeader(document) == nullptr) return;
  PrintReport(printer, font, document);
}

int ExportCuttingAnalysis(HWND owner, DesignDatabase& document) {
  const std::string path = AnalysisExportPath();
  // Built once before the loop, so each new attempt writes the same bytes.
  const std::string bytes = AnalysisExportText(document, ResourceText);
  for (;;) {
    std::string error;
    if (WriteFileAtomically(HostPathFor(path), bytes, &error)) return 1;
    const int answer = MessageBox(owner, FormatC(kExportOpenFailedText, path.c_str()).c_str(), kExportCaption,
                                  MB_ABORTRETRYIGNORE | MB_ICONERROR);
    // Abort is the only answer that gives up; Retry and Ignore both lead to another attempt.
    if (answer == IDABORT) return 0;
  }
}

}  // namespace korv
