#pragma once
// The faces of the cutting analysis in the nesting program: the plate
// usage dialog (USAGE), the cutting analysis dialog (ANALYSIS) with its
// component list and Print button, the printed report and the export of
// Analysis.dat. The figures come from the analysis and its report texts.
#include <string>

#include "common/model/design_database.h"
#include "nest/analysis/cut_analysis.h"
#include "platform/win/win_types.h"

namespace korv {

// Controls of the two dialogs.
inline constexpr int kUsagePlateSize = 134;
inline constexpr int kUsageThickness = 155;
inline constexpr int kUsageMaterial = 156;
inline constexpr int kUsageProcess = 161;
inline constexpr int kUsagePartCount = 177;
inline constexpr int kUsagePartsWeight = 169;
inline constexpr int kUsagePercent = 150;
inline constexpr int kUsageRemaining = 154;

inline constexpr int kAnalysisRapidRate = 226;
inline constexpr int kAnalysisMarkRate = 1108;
inline constexpr int kAnalysisMarkLength = 1105;
inline constexpr int kAnalysisMarkTime = 1109;
inline constexpr int kAnalysisFeedRate = 225;
inline constexpr int kAnalysisPierce = 224;
inline constexpr int kAnalysisNestName = 140;
inline constexpr int kAnalysisNestDirectory = 151;
inline constexpr int kAnalysisPlateSize = 134;
inline constexpr int kAnalysisPlateType = 188;
inline constexpr int kAnalysisPierces = 234;
inline constexpr int kAnalysisCutLength = 235;
inline constexpr int kAnalysisRapidLength = 236;
inline constexpr int kAnalysisPartCount = 177;
inline constexpr int kAnalysisPartsWeight = 169;
inline constexpr int kAnalysisUtilisation = 150;
inline constexpr int kAnalysisCutTime = 208;
inline constexpr int kAnalysisRapidTime = 239;
inline constexpr int kAnalysisPierceTime = 209;
inline constexpr int kAnalysisCycleTime = 240;
inline constexpr int kAnalysisCycleTimeNote = 241;  // beside the cycle time: what the post adds
inline constexpr int kAnalysisList = 137;
inline constexpr int kAnalysisTotalTime = 252;
inline constexpr int kAnalysisPrint = 174;

inline constexpr const char* kUsageTemplate = "USAGE";
inline constexpr const char* kAnalysisTemplate = "ANALYSIS";
inline constexpr const char* kAnalysisPrintName = "Cutting Analysis";
inline constexpr const char* kExportOpenFailedText = "Can't open (create) Export file\n%s";
inline constexpr const char* kExportCaption = "Create Analysis ExportFile";

// Commands 1500 and 15450: the dialogs over `owner`, modal; 1 for OK.
// `programTitle` names the print job of the analysis dialog's Print.
int RunUsageDialog(HWND owner, DesignDatabase& document);
int RunAnalysisDialog(HWND owner, DesignDatabase& document, const std::string& programTitle);

LRESULT UsageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT AnalysisDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the list box with one line per component of a fresh analysis; the
// nest's rates are read unless given.
void FillAnalysisList(DesignDatabase& document, HWND list, const AnalysisRates* rates = nullptr);

// The print dialog, then the report as one print job; 1 when printed.
int PrintAnalysisCommand(HWND owner, DesignDatabase& document, const std::string& programTitle);
// Prints the report on the printer's open page and the pages it needs;
// `font`, the one selected, is selected again on every new page.
void PrintCuttingAnalysis(HDC printer, DesignDatabase& document, HFONT font = nullptr);

// Writes Analysis.dat; on failure the Abort, Retry, Ignore box: Abort
// leaves the old file as it was. 1 when written.
int ExportCuttingAnalysis(HWND owner, DesignDatabase& document);

}  // namespace korv
