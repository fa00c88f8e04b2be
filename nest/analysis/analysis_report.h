#pragma once
// The texts of the cutting analysis: times as hours, minutes and seconds,
// the figures the dialogs, the printed report and the export show, the
// lines of the analysis list, the printed report's lines and the bytes of
// the export file Analysis.dat. No window code: the string resources come
// in through a lookup.
#include <functional>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "nest/analysis/cut_analysis.h"

namespace korv {

// String resources of the reports, by id.
using ReportStrings = std::function<std::string(unsigned id)>;

inline constexpr unsigned kNestNameText = 30090;
inline constexpr unsigned kNestDirectoryText = 30100;
inline constexpr unsigned kPlateTypeText = 30110;
inline constexpr unsigned kUtilisationText = 30120;
inline constexpr unsigned kPierceText = 30130;
inline constexpr unsigned kFeedText = 30140;
inline constexpr unsigned kRapidText = 30150;
inline constexpr unsigned kCycleTimeText = 30160;
inline constexpr unsigned kAnalysisTitleText = 30170;
inline constexpr unsigned kInventoryText = 30190;

// "HH:MM:SS" of a time in minutes, rounded to the second; 100 hours or
// more take three digits.
std::string FormatHms(double minutes);

// The figures the analysis dialog, the printed report and the export show
// alike, so that paper and screen never differ: a rate (mm/min) or the
// pierce time (seconds) as the process table holds it, decimals and all,
// a length rounded to the millimetre and the plate's usage to the whole
// per cent.
std::string RateText(double rate);
std::string LengthText(double millimetres);
std::string PercentText(double percent);

// The nest's rates and the totals of a fresh analysis, with their times in
// minutes.
struct AnalysisFigures {
  AnalysisRates rates;
  AnalysisTotals totals;
  double cutTime = 0;
  double rapidTime = 0;
  double markTime = 0;
  double pierceTime = 0;  // all pierces
  double cycleTime = 0;
};
AnalysisFigures ComputeAnalysisFigures(DesignDatabase& document);

// What the post adds to the cycle time that the analysis cannot know, the
// post being chosen only when it runs: a dwell after every cut ("+ the
// post's 1140 dwells"); empty for a nest without cuts. The dialog shows it
// beside the cycle time, the printed report and the export on the line
// under it, so the figure is never taken for the whole time at the table.
std::string CycleTimeNote(const AnalysisFigures& figures);


// One line per component for the analysis dialog's list (tab separated),
// with the rates already read.
std::vector<std::string> AnalysisListLines(DesignDatabase& document, const AnalysisRates& rates);

// The material description of the nest (mode 0), empty when unknown.
std::string NestMaterialDescription(const Element* header);

// One line of the printed report: a rule of "-" when `rule` is set, else
// the text (tabs expand to the stops, in character widths); the report
// then moves down `advance` lines, and before it prints it wants
// `keepFree` more lines on the page.
struct ReportLine {
  std::string text;
  int advance = 2;
  int keepFree = 0;
  bool rule = false;
};
std::vector<ReportLine> AnalysisReportLines(DesignDatabase& document, const ReportStrings& strings);

// The column headings that continue the component inventory on a new page
// (two lines, tab separated) and their tab stops in character widths.
std::vector<std::string> InventoryHeadings();
inline constexpr int kInventoryTabs[6] = {11, 33, 39, 48, 58, 72};

// The bytes of Analysis.dat: comma-separated lines ending CR LF.
std::string AnalysisExportText(DesignDatabase& document, const ReportStrings& strings);

// The export file: "<home drive><root>\Analysis.dat" of the configuration.
std::string AnalysisExportPath();

}  // namespace korv
