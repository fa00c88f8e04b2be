/*
 * Reads process.dat whole into a table of records, lets one entry be copied onto another, and
 * writes the table back as one complete text. ReadProcessDat follows the list of names and, for
 * each, its section's keys and numbered rows. On the way out WriteProcessDat takes the file's lock
 * and calls ReplaceProcessDat, which checks the records, has FormatProcessFile build the bytes and
 * replaces the file atomically. Because a write replaces everything, comments and keys that
 * ProcessRecord has no field for do not survive it. ReadProcessList is a lighter pass that keeps
 * just names and thickness ranges.
 */
#include "tables/process_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/text/blanks.h"
#include "tables/process_section.h"
#include "tables/table_defaults.h"
#include "tables/table_text.h"

namespace korv::tables {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kCrLine = "\r\r\n";

// Whole-number fields take the value rounded to the nearest, a half to the
// even neighbour, held within their 16 bits.
int16_t WholeNumber(double value) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The NaN test and the clamp must come
  // before the cast, which is undefined for a value int16_t cannot hold: 40000 ends as 32767.
  double r = std::nearbyint(value);
  if (std::isnan(r)) return 0;
  r = std::clamp(r, double(std::numeric_limits<int16_t>::min()), double(std::numeric_limits<int16_t>::max()));
  return static_cast<int16_t>(r);
}

std::string TypeField(const std::string& value) { return FixedWidth(value, 4); }

bool IsLeadType(const std::string& field) { return field == "Line" || field == "Arc " || field == "A180"; }

}  // namespace

void SetProcessRecord(ProcessTable& table, int dest, int source) {
  if (dest < 1 || static_cast<size_t>(dest) > table.size()) return;
  ProcessRecord& d = table[static_cast<size_t>(dest) - 1];
  std::string name = d.Name;
  auto rows = d.Rows;  // rows above the count keep whatever they held
  if (source < 1) {
    // This wipes name and rows, which is why both were copied first. The count falls to 0, so the
    // rows put back are out of use.
    d = ProcessRecord{};
    d.Name = name;
    d.Rows = rows;
    d.Leadin = "Line";
    d.MajorDir = -1;
    d.MinorDir = -1;
    d.MinorOpenKerf = 1;
    return;
  }
  if (static_cast<size_t>(source) > table.size() || source == dest) return;
  const ProcessRecord& s = table[static_cast<size_t>(source) - 1];
  d = s;
  d.Name = name;
  d.Rows = rows;
  // With 2 rows in the source and 5 in the destination, rows 1 and 2 are overwritten and 3 to 5
  // stay, but the copied count of 2 hides them. The source's count must not exceed the array's
  // 100.
  for (int r = 0; r < s.ThicknessCount; ++r) d.Rows[static_cast<size_t>(r)] = s.Rows[static_cast<size_t>(r)];
}

// Changes its argument too: the text up to and including the comma is dropped from it.
// ReadProcessDat feeds each result back in, so "6mm,0.5,2000" gives "0.5,2000", then "2000", then
// an empty text, and from that "0".
std::string NextNumberField(std::string& text) {
  if (text.empty()) return "0";
  size_t comma = text.find(',');
  if (comma == std::string::npos) return "";
  text = text.substr(comma + 1);
  size_t start = text.find_first_of("0123456789.");
  if (start == std::string::npos) return "";
  return text.substr(start);
}

TableReadResult ReadProcessDat(const std::filesystem::path& file, ProcessTable& table) {
  table.clear();
  // Only a plain file reached beneath its drive is read.
  if (!IsRegularFileNow(file)) return TableReadResult::NotFound;
  TableReadResult result = TableReadResult::Ok;
  for (size_t n = 1;; ++n) {
    std::string name = ReadListedProcessName(file, n);
    if (name.empty()) break;
    if (table.size() == kMaxProcesses) {
      result = TableReadResult::TooBig;
      break;
    }
    if (!IsStorableName(name)) {
      table.clear();
      return TableReadResult::BadName;
    }
    ProcessRecord p;
    // Cut to its width, a name ends without blanks as its section's does.
    p.Name = std::string(TrimTrailingBlanks(name.substr(0, std::min(name.size(), kProcessNameWidth))));
    const ProcessKeyTexts t = ReadProcessKeyTexts(file, p.Name, kSystemManagerDefaults.process);
    auto whole = [](const std::string& text) { return WholeNumber(LeadingNumber(text)); };
    p.Rapid = static_cast<float>(LeadingNumber(t.Rapid));
    p.LineMarkRate = static_cast<float>(LeadingNumber(t.LineMarkRate));
    p.Leadin = TypeField(t.Leadin);
    // The angle is read for a straight lead-in only; for other types it stays 0, and
    // FormatProcessFile leaves the key out in the same case.
    if (p.Leadin == "Line") p.Angle = whole(t.Angle);
    p.Leadout = TypeField(t.Leadout);
    if (p.Leadout == "Line") p.Leadoutangle = whole(t.Leadoutangle);
    p.LeadoutPercent = whole(t.LeadoutPercent);
    p.LeadoutOverrun = whole(t.LeadoutOverrun);
    p.MajorDir = whole(t.MajorDir);
    p.MinorDir = whole(t.MinorDir);
    p.MinorOpenKerf = whole(t.MinorOpenKerf);
    p.Extension = whole(t.Extension);
    p.Leadoutextension = whole(t.Leadoutextension);
    p.AddKerf = LeadingNumber(t.AddKerf) != 0 ? 1 : 0;
    for (size_t k = 1;; ++k) {
      std::string row = ReadThicknessRow(file, p.Name, k);
      if (row.empty()) break;
      // Row 101 ends this process's rows, not the read: the process is kept with 100 rows, the
      // next one follows, and the result stays TooBig.
      if (k > kMaxThicknessRows) {
        result = TableReadResult::TooBig;
        break;
      }
      ThicknessRow& r = p.Rows[k - 1];
      r.Thickness = static_cast<float>(LeadingNumber(row));
      for (float* field : {&r.PierceTime, &r.FeedRate, &r.LeadinLength, &r.NozzleSize}) {
        row = NextNumberField(row);
        *field = static_cast<float>(LeadingNumber(row));
      }
      p.ThicknessCount = static_cast<int16_t>(k);
    }
    table.push_back(std::move(p));
  }
  return result;
}

std::string FormatProcessFile(ProcessTable& table) {
  std::string out;
  auto line = [&out](const std::string& text) {
    out += text;
    out += kLineEnd;
  };
  line("; PROCESS.DAT");
  line("; Holds times etc for different processes");
  out += kCrLine;
  if (table.empty()) return out;
  line("[Processes]");
  line("; This is a List of valid processes on the system");
  for (size_t i = 0; i < table.size(); ++i) {
    line(ProcessListKey(i + 1) + "=" + FixedWidth(table[i].Name, kProcessNameWidth));
  }
  for (ProcessRecord& p : table) {
    out += kCrLine;
    std::string cleaned = CleanInputText(FixedWidth(p.Name, kProcessNameWidth));
    // Stored back so that the caller's table holds the name the section is written under; the
    // table cannot be const for this reason.
    p.Name = cleaned;
    line("[" + cleaned + "]");
    line("; Rapid Traverse rate (mm/min)");
    line("Rapid=" + ShortDecimal(p.Rapid));
    line("LineMarkRate=" + ShortDecimal(p.LineMarkRate));
    const std::string leadin = TypeField(p.Leadin);
    if (IsLeadType(leadin)) {
      line("; Default leadin type etc");
      line("Leadin=" + leadin);
      if (leadin == "Line") {
        line("; Default leadin angle - zero if missing");
        line("Angle=" + std::to_string(p.Angle));
      }
    }
    line("; default Percent of Leadin Length and leadout Overrun distance");
    line("LeadoutPercent=" + std::to_string(p.LeadoutPercent));
    line("LeadoutOverrun=" + std::to_string(p.LeadoutOverrun));
    // 0 means not set and is left out: the system manager reads the missing key as 0 again, while
    // the CAD programs take 1.
    if (p.MajorDir == -1 || p.MajorDir == 1) line("MajorDir=" + std::to_string(p.MajorDir));
    if (p.MinorDir == -1 || p.MinorDir == 1) line("MinorDir=" + std::to_string(p.MinorDir));
    if (p.MinorOpenKerf >= -1 && p.MinorOpenKerf <= 1) line("MinorOpenKerf=" + std::to_string(p.MinorOpenKerf));
    // Written off as well as on: the CAD programs take a missing key as on.
    line("Extension=" + std::to_string(p.Extension));
    line("AddKerf=" + std::to_string(p.AddKerf));
    line("; List of valid thicknesses for this process");
    line("; Thickness, Pierce time(secs), Feedrate(mm/min), Default Leadin(mm), optional Nozzle size");
    // The count is a plain field that a caller can set, so it is held to the array's size before
    // it limits the index into Rows.
    const int rows = std::clamp<int>(p.ThicknessCount, 0, static_cast<int>(kMaxThicknessRows));
    for (int r = 0; r < rows; ++r) {
      const ThicknessRow& row = p.Rows[static_cast<size_t>(r)];
      // "mm," follows the number without a blank because ScanThicknessRow takes exactly that
      // literal and would otherwise leave the other values at 0.
      line(ThicknessKey(static_cast<size_t>(r) + 1) + "=" + ShortDecimal(row.Thickness) + "mm," +
           ShortDecimalRaw(row.PierceTime) + "," + ShortDecimalRaw(row.FeedRate) + "," +
           ShortDecimalRaw(row.LeadinLength) + "," + ShortDecimalRaw(row.NozzleSize));
    }
    const std::string leadout = TypeField(p.Leadout);
    if (IsLeadType(leadout)) {
      line("Leadout=" + leadout);
      if (leadout == "Line") line("Leadoutangle=" + std::to_string(p.Leadoutangle));
    }
    if (p.Leadoutextension > 0) line("Leadoutextension=" + std::to_string(p.Leadoutextension));
  }
  return out;
}

bool ReplaceProcessDat(const std::filesystem::path& file, ProcessTable& table, std::string* error) {
  if (table.size() > kMaxProcesses) {
    if (error) *error = "more than 20 processes";
    return false;
  }
  // These checks run before FormatProcessFile, which changes names in the table, so a refused
  // table stays as it was and the file is untouched.
  for (const ProcessRecord& p : table) {
    for (const std::string* text : {&p.Name, &p.Leadin, &p.Leadout}) {
      // The length 3 is given because the view would otherwise end at the NUL and not search for
      // it.
      if (text->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        if (error) *error = "line breaks or NUL in process " + CleanInputText(p.Name);
        return false;
      }
    }
    if (!IsStorableName(p.Name)) {
      if (error) *error = "control characters or \"]\" in process " + CleanInputText(p.Name);
      return false;
    }
  }
  std::string bytes = FormatProcessFile(table);
  return WriteFileAtomically(file, bytes, error).Confirmed();
}

bool WriteProcessDat(const std::filesystem::path& file, ProcessTable& table, std::string* error) {
  FileLock lock;
  if (lock.AcquireWithin(file, kSharedFileLockWaitMs, {}, error) != LockState::kAcquired) return false;
  return ReplaceProcessDat(file, table, error);
}

TableReadResult ReadProcessList(const std::filesystem::path& file, std::vector<ProcessSummary>& processes) {
  processes.clear();
  // Only a plain file reached beneath its drive is read.
  if (!IsRegularFileNow(file)) return TableReadResult::NotFound;
  for (size_t n = 1;; ++n) {
    std::string name = ReadListedProcessName(file, n);
    if (name.empty()) return TableReadResult::Ok;
    if (processes.size() == kMaxProcesses) return TableReadResult::TooBig;
    ProcessSummary p;
    p.Name = name;
    for (size_t k = 1;; ++k) {
      std::string row = ReadThicknessRow(file, name, k);
      if (row.empty()) break;
      auto t = static_cast<float>(LeadingNumber(row));
      // The first row sets both ends; starting from the record's 0 would pin the minimum there.
      // Rows may stand in any order: 6, 3, 10 gives 3 to 10.
      p.MinThickness = k == 1 ? t : std::min(p.MinThickness, t);
      p.MaxThickness = k == 1 ? t : std::max(p.MaxThickness, t);
    }
    processes.push_back(std::move(p));
  }
}

}  // namespace korv::tables
