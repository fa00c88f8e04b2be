// The machine's feed tables: drilling feeds by diameter ("Feedrate<k>")
// and tapping rows by thread size ("TapFeedrate<k>"), read from the
// machine's section, and the words that tell the user how to set a row the
// table lacks.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "common/model/tolerances.h"
#include "design/drill/drill_drivers.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// The rows "<key>1", "<key>2", ... up to the first one missing, each as
// written and split at its commas into numbers (a field that is no number
// reads 0).
struct TableRow {
  // The number in the row's key, counted from 1, kept so that CannotTap can name the exact row to
  // mend.
  int index = 0;
  std::string text;
  std::vector<double> fields;
};

// A gap in the numbering hides what follows: with rows 1, 2 and 4 only the first two are read. A
// key with an empty value ends the table just as a missing one does.
std::vector<TableRow> ReadTableRows(const DrillPostProcessor& pp, const char* key) {
  std::vector<TableRow> rows;
  for (int index = 1;; ++index) {
    const std::string text = pp.ReadSectionText(FormatC("%s%d", key, index), "");
    if (text.empty()) return rows;
    TableRow row{index, text, {}};
    // Each comma opens another field, even when nothing follows it: "6,5," gives three fields, the
    // last reading 0. TapRowForThread goes by this count to tell the two row forms apart.
    for (std::size_t at = 0;;) {
      const std::size_t comma = text.find(',', at);
      row.fields.push_back(StrToDoubleC(std::string_view(text).substr(at, comma == std::string::npos ? comma : comma - at)));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    rows.push_back(std::move(row));
  }
}

// A field the row lacks reads 0, the same as one written as 0.
double NumberAt(const TableRow& row, std::size_t index) { return index < row.fields.size() ? row.fields[index] : 0; }

}  // namespace

// Gives the feed of a row that matches within the tolerance, otherwise a straight line between the
// rows on either side. The rows must ascend in diameter, as the first larger one ends the search.
double FeedForDiameter(const DrillPostProcessor& pp, double d) {
  double previousDiameter = 0, previousFeed = 0;
  for (const TableRow& row : ReadTableRows(pp, "Feedrate")) {
    const double diameter = NumberAt(row, 0);
    const double feed = NumberAt(row, 1);
    if (std::fabs(diameter - d) < kCoincidenceTolerance) return feed;
    if (diameter > d) {
      // With rows 5,100 and 10,150 a diameter of 7 gives 100 + 50 * 2 / 5 = 120. Below the first
      // row the line starts from zero diameter and zero feed, so 2.5 gives 50.
      return previousFeed + (feed - previousFeed) * (d - previousDiameter) / (diameter - previousDiameter);
    }
    previousDiameter = diameter;
    previousFeed = feed;
  }
  // Past the last row, or with no rows at all, there is no feed; 0 stands for that.
  return 0;
}

// Takes the first row that names the thread size within the tolerance; unlike drilling feeds,
// nothing is interpolated, and a later row for the same size is ignored.
std::optional<TapRow> TapRowForThread(const DrillPostProcessor& pp, double thread) {
  for (const TableRow& row : ReadTableRows(pp, "TapFeedrate")) {
    if (!(std::fabs(NumberAt(row, 0) - thread) < kCoincidenceTolerance)) continue;
    TapRow tap;
    tap.index = row.index;
    tap.text = row.text;
    tap.thread = NumberAt(row, 0);
    // The rows of old gave a thread and its feed only.
    tap.hasTapDrill = row.fields.size() >= 3;
    // "6,5,300" gives a tap drill of 5 and a feed of 300; "6,300" gives a feed of 300 and no tap
    // drill.
    tap.tapDrill = tap.hasTapDrill ? NumberAt(row, 1) : 0;
    tap.feed = tap.hasTapDrill ? NumberAt(row, 2) : NumberAt(row, 1);
    return tap;
  }
  return std::nullopt;
}

// Returns 0 unless the row gives a drill above zero and below the thread size. The feed is not
// looked at here, so a drill can come back for a row that CannotTap still refuses for its feed.
double TapDrillForThread(const DrillPostProcessor& pp, double thread) {
  const std::optional<TapRow> row = TapRowForThread(pp, thread);
  return row && row->hasTapDrill && row->tapDrill > 0 && row->tapDrill < thread ? row->tapDrill : 0;
}

// Returns the reason as a phrase starting with "has", for the caller to put a subject before, or
// empty when the thread can be tapped. The first three checks refuse just the cases where
// TapDrillForThread returns 0, so keep the two in step.
std::string CannotTap(const DrillPostProcessor& pp, double thread) {
  const std::string where = pp.SettingsPlace();
  const std::optional<TapRow> row = TapRowForThread(pp, thread);
  if (!row) {
    return FormatC("has no tapping row for a %g mm thread: add TapFeedrate<k>=%g,<tap drill>,<tapping feed> to %s, "
                   "the thread size written as the hole gives it (a row serves only the thread size it names exactly)",
                   thread, thread, where.c_str());
  }
  const std::string written = FormatC("TapFeedrate%d=%s", row->index, row->text.c_str());
  if (!row->hasTapDrill) {
    return FormatC("has no tap drill for a %g mm thread: its tapping row %s gives a thread size and a feed only; "
                   "write it as TapFeedrate%d=%g,<tap drill>,<tapping feed> in %s",
                   thread, written.c_str(), row->index, thread, where.c_str());
  }
  // A drill equal to the thread is refused too: 6 for a 6 mm thread fails, 5 passes.
  if (!(row->tapDrill > 0) || !(row->tapDrill < thread)) {
    return FormatC("has no tap drill for a %g mm thread: its tapping row %s gives a tap drill of %g mm, and a tap "
                   "drill is smaller than its thread; mend the row (TapFeedrate<k>=<thread size>,<tap drill>,<tapping "
                   "feed>) in %s",
                   thread, written.c_str(), row->tapDrill, where.c_str());
  }
  if (!(row->feed > 0)) {
    return FormatC("has no tapping feed for a %g mm thread: its tapping row %s gives none; mend the row "
                   "(TapFeedrate<k>=<thread size>,<tap drill>,<tapping feed>) in %s",
                   thread, written.c_str(), where.c_str());
  }
  return {};
}

// The advice in the text describes how FeedForDiameter reads the table, so a change to its lookup
// needs a change here.
std::string NoFeedFor(const DrillPostProcessor& pp, const std::string& tool) {
  return FormatC("has no feed for %s in its feed table: give one as Feedrate<k>=<diameter>,<feed> in %s (the rows "
                 "in order of diameter, smallest first; a diameter between two rows takes the feed between theirs, "
                 "one past the last row none)",
                 tool.c_str(), pp.SettingsPlace().c_str());
}

}  // namespace korv
