/*
 * Turns the results of a cutting analysis into text for the dialog, the printed report and the
 * export. ComputeAnalysisFigures reads the process rates, runs one CutAnalysis and prices its
 * totals in minutes. The report and the export take those figures for their upper half, then hand
 * the same rates to ForEachComponent, which runs a second analysis for the inventory rows. Both
 * return empty when the document has no current nest header. The builders hold no state of their
 * own between calls and return their lines or bytes to the caller, who does the printing or
 * writing.
 */
#include "nest/analysis/analysis_report.h"

#include <cctype>

#include "common/resource_ids/message_ids.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "nest/model/nest_model.h"
#include "platform/fs/data_tree_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

// The export carries its own CR LF, so its bytes have to be written in binary mode; a Windows text
// stream would turn each ending into CR CR LF.
constexpr const char* kCrLf = "\r\n";

// Reads the header without a null test, so callers check it first. The blank between kerf and unit
// comes from the "%g " format.
std::string CompensatedLine(const Element* header, const ReportStrings& strings) {
  return strings(kStringCompensatedProgram) + " " + FormatC("%g ", header->nest.kerf) +
         strings(kStringCompensatedUnit);
}

// The four detail rows: label, rate, quantity or distance, time; the
// figures as the dialog shows them.
struct DetailRow {
  std::string label;
  std::string rate;
  std::string amount;
  std::string time;
};
// The order is a contract with both callers: row 0 is laid out with seconds and a count, rows 1 to
// 3 with mm/min and mm. A new row belongs after the pierces and has to be a rate and a length.
std::vector<DetailRow> DetailRows(const AnalysisFigures& f, const ReportStrings& strings) {
  return {{strings(kPierceText), RateText(f.rates.pierceTime), FormatC("%d", f.totals.pierces),
           FormatHms(f.pierceTime)},
          {strings(kFeedText), RateText(f.rates.feedRate), LengthText(f.totals.cut), FormatHms(f.cutTime)},
          {strings(kRapidText), RateText(f.rates.rapidRate), LengthText(f.totals.rapid), FormatHms(f.rapidTime)},
          {"Line Mark", RateText(f.rates.lineMarkRate), LengthText(f.totals.mark), FormatHms(f.markTime)}};
}

// Runs and consolidates a fresh analysis and calls `each` per component
// made at least once.
void ForEachComponent(DesignDatabase& document, const AnalysisRates& rates,
                      const std::function<void(CutAnalysis&)>& each) {
  // The three calls depend on their order: Run collects one record per part or text met,
  // ConsolidateRecords merges them by definition and turns times into minutes per part, and
  // NextRecord then steps through the result. The callback gets the analysis standing on its
  // record and should just read from it; calling NextRecord there would skip a component.
  CutAnalysis analysis(document, rates);
  analysis.Run();
  analysis.ConsolidateRecords();
  while (analysis.NextRecord()) {
    if (analysis.RecordQuantity() > 0) each(analysis);
  }
}

}  // namespace

std::string FormatHms(double minutes) {
  // Half a second (1/120 minute) is added up front so that the truncations below round to the
  // nearest second and carry properly: 1.995 minutes becomes 2.0033 and prints 00:02:00, not
  // 00:01:60.
  const double t = minutes + 1.0 / 120.0;
  const std::optional<int> hours = TruncatedIfFits<int>(t / 60.0);
  // A time of more hours than an int counts (a nest of parts a light year
  // apart) shows its hours whole; its minutes and seconds tell nothing then.
  if (!hours) return std::isfinite(t) ? TruncatedText(t / 60.0) + ":00:00" : TruncatedText(t);
  // Whole hours are taken off before the minutes and whole minutes before the seconds. For 61.5
  // minutes t is 61.508, which leaves 1 hour, 1 minute and 30.5 seconds, shown as 01:01:30.
  const int mins = static_cast<int>(t - 60.0 * *hours);
  const int secs = static_cast<int>((t - (mins + 60.0 * *hours)) * 60.0);
  return FormatC("%02d:%02d:%02d", *hours, mins, secs);
}

// %g keeps six significant digits and drops trailing zeros: 2500 prints as 2500 and 0.8 as 0.8,
// while seven-digit rates turn to exponent form.
std::string RateText(double rate) { return FormatC("%g", rate); }

std::string LengthText(double millimetres) { return FormatC("%.0f", millimetres); }

std::string PercentText(double percent) { return FormatC("%.0f", percent); }

// Without a nest header the rates keep their defaults and Run ends at its first step, so the
// totals and times come out as zero.
AnalysisFigures ComputeAnalysisFigures(DesignDatabase& document) {
  AnalysisFigures f;
  // The rates are read once (an unknown thickness warns once).
  f.rates = ReadNestRates(CurrentNestHeader(document));
  // The rates are handed in because the one-argument constructor would read the process table
  // again.
  CutAnalysis analysis(document, f.rates);
  analysis.Run();
  f.totals.cut = analysis.TotalCutLength();
  f.totals.rapid = analysis.TotalRapidLength();
  f.totals.mark = analysis.TotalMarkLength();
  f.totals.pierces = analysis.TotalPierces();
  // Each call prices one quantity and passes zero for the others, which splits the cycle time into
  // its parts: 12000 mm of cut at 3000 mm/min gives 4 minutes. A rate of zero gives zero minutes.
  f.cutTime = AnalysisMinutes(f.totals.cut, 0, 0, 0, f.rates);
  f.rapidTime = AnalysisMinutes(0, f.totals.rapid, 0, 0, f.rates);
  f.markTime = AnalysisMinutes(0, 0, f.totals.mark, 0, f.rates);
  f.pierceTime = AnalysisMinutes(0, 0, 0, f.totals.pierces, f.rates);
  // Built from the whole lengths, whereas the component records leave out steps too short to be
  // charged, so the inventory times may add up to slightly less than this.
  f.cycleTime = f.markTime + f.pierceTime + f.rapidTime + f.cutTime;
  return f;
}

std::string CycleTimeNote(const AnalysisFigures& figures) {
  // Every pierce starts a cut, and the post dwells after each cut ends.
  const int cuts = figures.totals.pierces;
  return cuts > 0 ? FormatC("+ the post's %d dwell%s", cuts, cuts == 1 ? "" : "s") : std::string();
}

// Unlike ForEachComponent, this lists a record whatever its quantity.
std::vector<std::string> AnalysisListLines(DesignDatabase& document, const AnalysisRates& rates) {
  std::vector<std::string> lines;
  CutAnalysis analysis(document, rates);
  analysis.Run();
  analysis.ConsolidateRecords();
  while (analysis.NextRecord()) {
    const std::string name =
        FormatC("%-8s %s", LowerAscii(analysis.RecordName()).c_str(), analysis.RecordDescription().c_str());
    // The precision in %-32.32s cuts as well as pads, so the first column is exactly 32 characters
    // however long the description is.
    lines.push_back(FormatC("%-32.32s\t%d\t%.2f\t%s\t%.2f\t%s", name.c_str(), analysis.RecordQuantity(),
                            analysis.RecordWeightPerPart(), FormatHms(analysis.RecordTimePerPart()).c_str(),
                            analysis.RecordTotalWeight(), FormatHms(analysis.RecordTotalTime()).c_str()));
  }
  return lines;
}

std::string NestMaterialDescription(const Element* header) {
  if (header == nullptr) return "";
  return FormatMaterialDescription(header->drive, header->directory, header->nest.materialNumber, 0).value_or("");
}

// Seven fields with six tabs, matching the six stops of kInventoryTabs. The empty fields in the
// second line keep the units under their own headings.
std::vector<std::string> InventoryHeadings() {
  return {FormatC("%s\t%s\t%s\t%s\t%s\t%s\t%s", "Name", "Description", "Qty", "Weight", "Time", " Total", "Total"),
          FormatC("%s\t%s\t%s\t%s\t%s\t%s\t%s", "", "", "", "(kg)", "(hms)", " Wt(kg)", "Time hms")};
}

std::vector<ReportLine> AnalysisReportLines(DesignDatabase& document, const ReportStrings& strings) {
  std::vector<ReportLine> out;
  const Element* header = CurrentNestHeader(document);
  if (header == nullptr) return out;
  const AnalysisFigures f = ComputeAnalysisFigures(document);
  const NestData& n = header->nest;
  // The default advance of 2 leaves a blank line after the text; rows that belong together pass 1.
  auto line = [&](std::string text, int advance = 2, int keepFree = 0) {
    out.push_back({std::move(text), advance, keepFree, false});
  };
  auto rule = [&] { out.push_back({"", 2, 0, true}); };
  line(FormatC("%-15s:    %s", "Program ID", std::string(NestProgramId(header)).c_str()));
  line(FormatC("%-15s:    %s", strings(kNestNameText).c_str(), header->name.c_str()));
  line(FormatC("%-15s:    %s %s", strings(kNestDirectoryText).c_str(), header->drive.c_str(),
               header->directory.c_str()));
  line(FormatC("%-15s:    %s mm x %s mm", strings(kStringPlateSize).c_str(), TruncatedText(n.size[0]).c_str(),
               TruncatedText(n.size[1]).c_str()));
  line(FormatC("%-15s:    %s", strings(kPlateTypeText).c_str(), NestMaterialDescription(header).c_str()));
  line(FormatC("%-15s:    %s %%", strings(kUtilisationText).c_str(), PercentText(NestUsagePercent(header)).c_str()));
  if (n.kerfProgrammed == 1) line(CompensatedLine(header, strings));
  rule();
  line(FormatC("%31s%23s%16s", "Time / Rate", "Qty / Distance", "Time (hms)"));
  const auto rows = DetailRows(f, strings);
  // The part behind the colon is 52 characters wide here, in the rows below and in the cycle time
  // line, so the times end in the same column (16 + 52 = 68) as long as labels stay within 15
  // characters. A change to one width has to be balanced in the others.
  line(FormatC("%-15s:%s", rows[0].label.c_str(),
               FormatC("%10s secs%16s off%17s", rows[0].rate.c_str(), rows[0].amount.c_str(), rows[0].time.c_str())
                   .c_str()));
  for (std::size_t k = 1; k < rows.size(); ++k) {
    line(FormatC("%-15s:%s", rows[k].label.c_str(),
                 FormatC("%10s mm/min%14s mm%18s", rows[k].rate.c_str(), rows[k].amount.c_str(), rows[k].time.c_str())
                     .c_str()));
  }
  // The note stands right under the cycle time, in the room the line
  // before the rule leaves.
  const std::string note = CycleTimeNote(f);
  line(FormatC("%-15s:%52s", strings(kCycleTimeText).c_str(), FormatHms(f.cycleTime).c_str()), note.empty() ? 2 : 1);
  if (!note.empty()) line(FormatC("%-15s %52s", "", note.c_str()), 1);
  rule();
  line(strings(kInventoryText));
  line(FormatC("%-32s %4s  %6s  %8s  %7s %9s", "Name /", "Qty", "Weight", "Time", "Total", "Total"), 1);
  line(FormatC(" %-31s %4s  %6s  %8s  %7s %9s", "Description", "", "(kg)", "(hms)", "Wt(kg)", "Time(hms)"));
  ForEachComponent(document, f.rates, [&](CutAnalysis& a) {
    // One or two further lines follow the name, so the request for three free lines keeps a
    // component from being split between pages.
    line(a.RecordName(), 1, 3);
    std::string description = a.RecordDescription();
    // A description of more than 31 characters would push the figures out of their columns; it
    // gets a line of its own and the figures follow under a blank field.
    if (description.size() > 31) {
      line(FormatC(" %s", description.c_str()), 1);
      description.clear();
    }
    line(FormatC(" %-31s %4d  %6.1f  %8s  %7.1f %9s", description.c_str(), a.RecordQuantity(),
                 a.RecordWeightPerPart(), FormatHms(a.RecordTimePerPart()).c_str(), a.RecordTotalWeight(),
                 FormatHms(a.RecordTotalTime()).c_str()),
         1);
  });
  const std::string separator = FormatC("%-32s %4s  %6s  %8s  %7s %9s", "", "----", "", "", "-------", " --------");
  line("", 1);
  // Keeps the totals and the closing separator on the same page as this line.
  line(separator, 1, 3);
  // Count and weight are taken from the nest itself, not summed from the inventory rows, and the
  // time is the cycle time shown above.
  line(FormatC("%-32s %4d  %6s  %8s  %7.1f %9s", "", NestPartCount(header), "", "", NestPartsWeight(header),
               FormatHms(f.cycleTime).c_str()),
       1);
  line(separator, 1);
  rule();
  return out;
}

// Follows the printed report's order, with commas set around figures and units so that a reader
// can split the lines into fields.
std::string AnalysisExportText(DesignDatabase& document, const ReportStrings& strings) {
  const Element* header = CurrentNestHeader(document);
  if (header == nullptr) return "";
  const AnalysisFigures f = ComputeAnalysisFigures(document);
  const NestData& n = header->nest;
  const SystemSettings& system = ProgramConfiguration().system;
  std::string out;
  out += FormatC("%-15s,    %s%s", "Program ID", std::string(NestProgramId(header)).c_str(), kCrLf);
  out += DataTreePath(header->drive, system.NestRootDir, TreeSpelling::Small)
             .Production()
             .Directory(header->directory)
             .Folder(DataFolder::Nest)
             .File(header->name)
             .AsWritten() +
         kCrLf;
  out += FormatC("%-15s,    %d ,mm x ,%d ,mm x ,%d ,mm%s", strings(kStringPlateSize).c_str(),
                 static_cast<int>(n.size[0]), static_cast<int>(n.size[1]), static_cast<int>(n.size[2]), kCrLf);
  out += FormatC("%-15s,    %s%s", strings(kPlateTypeText).c_str(), NestMaterialDescription(header).c_str(), kCrLf);
  out += FormatC("%-15s,    %s %s", strings(kUtilisationText).c_str(), PercentText(NestUsagePercent(header)).c_str(),
                 kCrLf);
  if (n.kerfProgrammed == 1) out += CompensatedLine(header, strings) + kCrLf;
  out += FormatC("%31s%23s%16s%s", "Time / Rate", "Qty / Distance", "Time (hms)", kCrLf);
  const auto rows = DetailRows(f, strings);
  // Each detail ends its own line, so its row's closing " ," stands alone.
  out += FormatC("%-15s ,%s ,%s", rows[0].label.c_str(),
                 FormatC("%10s ,secs,%16s ,off,%17s%s", rows[0].rate.c_str(), rows[0].amount.c_str(),
                         rows[0].time.c_str(), kCrLf)
                     .c_str(),
                 kCrLf);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    out += FormatC("%-15s ,%s ,%s", rows[k].label.c_str(),
                   FormatC("%10s ,mm/min,%14s ,mm,%18s%s", rows[k].rate.c_str(), rows[k].amount.c_str(),
                           rows[k].time.c_str(), kCrLf)
                       .c_str(),
                   kCrLf);
  }
  out += FormatC("%-15s ,%52s%s", strings(kCycleTimeText).c_str(), FormatHms(f.cycleTime).c_str(), kCrLf);
  if (const std::string note = CycleTimeNote(f); !note.empty()) out += FormatC("%-15s ,%52s%s", "", note.c_str(), kCrLf);
  out += strings(kInventoryText) + kCrLf;
  out += FormatC("%-32s %4s  %6s  %8s  %7s %9s%s", "Name /", "Qty", "Weight", "Time", "Total", "Total", kCrLf);
  out += FormatC(" %-31s %4s  %6s  %8s  %7s %9s%s", "Description", "", "(kg)", "(hms)", "Wt(kg)", "Time(hms)", kCrLf);
  ForEachComponent(document, f.rates, [&](CutAnalysis& a) {
    // The name has no line ending, so name, description and figures share one line. Names differ
    // in length, hence the commas and not the columns mark the fields after the description.
    out += a.RecordName();
    out += FormatC(" %-31s ,%4d  ,%6.1f  ,%8s  ,%7.1f ,%9s%s", a.RecordDescription().c_str(), a.RecordQuantity(),
                   a.RecordWeightPerPart(), FormatHms(a.RecordTimePerPart()).c_str(), a.RecordTotalWeight(),
                   FormatHms(a.RecordTotalTime()).c_str(), kCrLf);
  });
  out += FormatC(" %-32s %4s  %6s  %8s  %7s %9s%s", "", "----", "", "", "-------", " --------", kCrLf);
  out += FormatC("%-32s ,%4d  ,%6s  ,%8s  ,%7.1f ,%9s%s", "", NestPartCount(header), "", "", NestPartsWeight(header),
                 FormatHms(f.cycleTime).c_str(), kCrLf);
  out += FormatC("%-32s %4s  %6s  %8s  %7s %9s%s", "", "----", "", "", "-------", " --------", kCrLf);
  return out;
}

// Drive and root directory are joined as they stand, so any separator between them has to come
// from the settings; the backslash is added just before the file name.
std::string AnalysisExportPath() {
  const SystemSettings& s = ProgramConfiguration().system;
  return s.NestHomeDrive + s.NestRootDir + "\\Analysis.dat";
}

}  // namespace korv
