/*
 * Turns the texts of one process section into typed options plus the four values for a plate
 * thickness, and stores edited lead values back. ReadPlateProcess fetches the keys through
 * ReadKeys, then walks the rows from Thickness1 until one is missing, ending in an exact match, an
 * interpolation or one of two out-of-range results. WritePlateLeadValues scans rows with the same
 * ScanThicknessRow, so both agree on which row a thickness names.
 */
#include "tables/plate_process.h"

#include <vector>

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"
#include "platform/text/c_locale.h"
#include "tables/process_section.h"
#include "tables/table_defaults.h"

namespace korv::tables {
namespace {

// The CAD programs read each key into a buffer of 80 characters.
constexpr size_t kKeyTextWidth = 79;

// One of the 80 characters is the closing NUL. The cut comes before the parsing, so a lead type
// that starts beyond it is not found.
std::string Cut(std::string text) {
  if (text.size() > kKeyTextWidth) text.resize(kKeyTextWidth);
  return text;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The tests are case-sensitive: "arc" is no arc.
LeadInKind LeadInOf(std::string_view text) {
  // Arc wins when a text holds both names: "A180 Arc" is an arc. Line is the fallback and needs no
  // test.
  if (Contains(text, "Arc")) return LeadInKind::Arc;
  if (Contains(text, "A180")) return LeadInKind::A180;
  return LeadInKind::Line;
}

LeadOutKind LeadOutOf(std::string_view text) {
  if (Contains(text, "Arc")) return LeadOutKind::Arc;
  if (Contains(text, "A180")) return LeadOutKind::A180;
  // An unknown text means no lead-out, so unlike in LeadInOf this name must be found.
  if (Contains(text, "Line")) return LeadOutKind::Line;
  return LeadOutKind::None;
}

PlateProcessKeys ReadKeys(const std::filesystem::path& file, std::string_view process) {
  const ProcessKeyTexts t = ReadProcessKeyTexts(file, process, kCadProgramDefaults.process);
  auto number = [](const std::string& text) { return StrToDoubleC(Cut(text)); };
  auto whole = [](const std::string& text) { return AtoiC(Cut(text)); };
  PlateProcessKeys k;
  k.Rapid = number(t.Rapid);
  // The default "10" covers only a missing key; a stored "0", or a text without a number, is
  // replaced here.
  if (k.Rapid == 0) k.Rapid = 10.0;
  k.LineMarkRate = number(t.LineMarkRate);
  if (k.LineMarkRate == 0) k.LineMarkRate = 10.0;
  k.Leadin = LeadInOf(Cut(t.Leadin));
  k.Angle = number(t.Angle);
  k.Extension = whole(t.Extension);
  k.Leadout = LeadOutOf(Cut(t.Leadout));
  k.Leadoutangle = number(t.Leadoutangle);
  k.Leadoutextension = whole(t.Leadoutextension);
  k.LeadoutPercent = number(t.LeadoutPercent);
  // Written as a negation so that a NaN becomes 0 too; a test for <= 0 would let it through.
  if (!(k.LeadoutPercent > 0)) k.LeadoutPercent = 0;
  k.LeadoutOverrun = number(t.LeadoutOverrun);
  k.MajorDir = whole(t.MajorDir);
  k.MinorDir = whole(t.MinorDir);
  const long kerf = whole(t.MinorOpenKerf);
  // A value out of range does not move to the nearest bound: -5 becomes 1, not -1.
  k.MinorOpenKerf = kerf >= -1 && kerf <= 1 ? kerf : 1;
  k.AddKerf = whole(t.AddKerf) != 0 ? 1 : 0;
  return k;
}

// One thickness row as the C library scans "%lfmm, %lf, %lf, %lf, %lf": the
// values after one that does not scan keep 0.
struct ScannedRow {
  double thickness = 0;
  ThicknessValues values;
};

// "6mm, 0.5, 2000" gives thickness 6, pierce time 0.5 and feed rate 2000; the next comma is
// missing, so lead-in length and nozzle size stay 0.
ScannedRow ScanThicknessRow(std::string_view text) {
  ScannedRow row;
  size_t pos = 0;
  auto number = [&](double& out) {
    size_t used = 0;
    out = StrToDoubleC(text.substr(pos), &used);
    if (used == 0) return false;
    pos += used;
    return true;
  };
  auto literal = [&](std::string_view expected) {
    if (text.substr(pos, expected.size()) != expected) return false;
    pos += expected.size();
    return true;
  };
  // Each number after the first follows "mm," or ",", then any blanks, which
  // the number scan skips itself; scanf skips white space before a literal
  // only when the format has it, and this one has none.
  if (!number(row.thickness) || !literal("mm,")) return row;
  double* const fields[] = {&row.values.PierceTime, &row.values.FeedRate, &row.values.LeadinLength,
                            &row.values.NozzleSize};
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0 && !literal(",")) return row;
    if (!number(*fields[i])) return row;
  }
  return row;
}

ThicknessValues Between(const ThicknessValues& a, const ThicknessValues& b, double f) {
  // f runs from 0 at a to 1 at b: 0.5 and 1.0 at f = 0.25 give 0.625.
  auto mix = [f](double x, double y) { return x + (y - x) * f; };
  return {mix(a.PierceTime, b.PierceTime), mix(a.FeedRate, b.FeedRate), mix(a.LeadinLength, b.LeadinLength),
          mix(a.NozzleSize, b.NozzleSize)};
}

}  // namespace

PlateProcess ReadPlateProcess(const std::filesystem::path& file, std::string_view process, double thickness) {
  PlateProcess result;
  result.keys = ReadKeys(file, process);
  ScannedRow previous;
  previous.thickness = 9999.0;
  double lastThickness = 0;
  for (size_t k = 1;; ++k) {
    const std::string text = ReadThicknessRow(file, process, k);
    if (text.empty()) break;
    const ScannedRow row = ScanThicknessRow(text);
    const double t = row.thickness;
    lastThickness = t;
    // With rows 3, 6 and 10, a plate of 7 passes the first two and meets 10 with f = (7 - 6) / (10
    // - 6) = 0.25. A plate of 2 stops at row 3 as below the minimum; one of 12 runs out of rows.
    if (thickness == t) {
      result.match = ThicknessMatch::Matched;
      result.row = row.values;
      return result;
    }
    if (thickness > previous.thickness && thickness < t) {
      result.match = ThicknessMatch::Matched;
      result.row = Between(previous.values, row.values, (thickness - previous.thickness) / (t - previous.thickness));
      return result;
    }
    if (thickness <= previous.thickness && thickness < t) {
      result.match = ThicknessMatch::BelowMinimum;
      result.definedThickness = t;
      result.row = {1.0, 1.0, 1.0, 1.0};
      return result;
    }
    previous = row;
  }
  result.match = ThicknessMatch::AboveMaximum;
  result.definedThickness = lastThickness;
  result.row = {1.0, 1.0, 1.0, 1.0};
  return result;
}

bool WritePlateLeadValues(const std::filesystem::path& file, std::string_view process, double thickness,
                          const PlateProcessKeys& keys, double leadinLength, std::string* error) {
  const char* leadin = keys.Leadin == LeadInKind::Arc ? "Arc" : keys.Leadin == LeadInKind::A180 ? "A180" : "Line";
  const char* leadout = keys.Leadout == LeadOutKind::None  ? ""
                        : keys.Leadout == LeadOutKind::Arc  ? "Arc"
                        : keys.Leadout == LeadOutKind::A180 ? "A180"
                                                            : "Line";
  // The thickness row is found, and its other values taken, in the file as
  // it is under the lock, so a row the system manager saves at the same
  // moment keeps its pierce time, feed rate and nozzle.
  return UpdatePrivateProfile(
      file,
      [&](const ProfileFile& now) {
        std::vector<ProfileKeyValue> writes;
        const auto put = [&](std::string_view key, std::string value) {
          writes.push_back({std::string(process), std::string(key), std::move(value)});
        };
        put("Leadin", leadin);
        put("Angle", FormatC("%g", keys.Angle));
        put("Extension", FormatC("%ld", keys.Extension));
        put("Leadout", leadout);
        put("Leadoutangle", FormatC("%g", keys.Leadoutangle));
        put("Leadoutextension", FormatC("%ld", keys.Leadoutextension));
        put("Leadoutoverrun", FormatC("%g", keys.LeadoutOverrun));
        put("MajorDir", FormatC("%ld", keys.MajorDir));
        put("MinorDir", FormatC("%ld", keys.MinorDir));
        put("MinorOpenKerf", FormatC("%ld", keys.MinorOpenKerf));
        put("AddKerf", keys.AddKerf ? "1" : "0");
        for (size_t k = 1;; ++k) {
          const std::string text = ReadThicknessRow(now, process, k);
          if (text.empty()) break;
          const ScannedRow row = ScanThicknessRow(text);
          // The scanned number must equal the thickness exactly. A plate between two rows changes
          // no row, while the keys above are still stored.
          if (row.thickness != thickness) continue;
          const ThicknessValues& v = row.values;
          // Only the lead-in length is new: "6mm, 0.5, 2000, 4, 1.2" with leadinLength 5 becomes
          // "6mm, 0.5, 2000, 5, 1.2". Values the old row lacked are written as 0.
          put(ThicknessKey(k),
              FormatC("%gmm, %g, %g, %g, %g", row.thickness, v.PierceTime, v.FeedRate, leadinLength, v.NozzleSize));
          break;
        }
        return writes;
      },
      error);
}

}  // namespace korv::tables
