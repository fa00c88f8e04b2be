// Filter type WORDADDRESS2ESSI: translates a Burny word-address cutting
// program into ESSI, one function code or one coordinate line per line,
// each code by its name in the suite's table of ESSI codes
// (platform/text/essi_codes.h). An arc's I and J are from its start in
// either mode; after code 81 the arc's centre is written absolute, as every
// ESSI reader takes it there. A program is absolute until it says G91, as
// its words are read here, while ESSI without a mode code is read
// incremental: an absolute move before the tape has said its mode is
// written after an 81 that says so.
#include "tapetools/filter/essi_converter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "platform/text/essi_codes.h"
#include "tapetools/filter/filter_job.h"

namespace korv {
namespace {

// Longer program numbers than this are no program number; the limit keeps a
// mistyped option from asking for gigabytes of zeros.
constexpr double kMaxProgramDigits = 255;

// A whole number in plain digits; a rounded zero never carries a minus sign.
std::string WholeNumber(double value) {
  double r = std::round(value);
  if (r == 0) r = 0;
  if (std::fabs(r) < 1e18) {
    // The common case, without a trip through printf: tapes hold many of these.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(r));
    return std::string(digits, result.ptr);
  }
  return FormatC("%.0f", r);
}

// A value as the tape holds it: rounded to its tenth of a millimetre.
double TapeValue(double millimetres) { return std::round(millimetres * 10) / 10; }

struct EssiBlockState {
  double lastG = -1;
  double motionG = 0;
  double x = 0, y = 0, i = 0, j = 0;
  bool incremental = false;
  double f = 0;
  // How the tape reads the moves written: absolute after the 81 written
  // last, incremental before any and after 82. A block's mode word is
  // written after its move.
  bool tapeAbsolute = false;
  // Whether the tape has said its mode (81 or 82) yet.
  bool tapeModeSaid = false;
  // Where the last move written ended, as the tape reads it: an arc's
  // centre on an absolute tape is written as this start plus its I and J.
  double atX = 0, atY = 0;
};

void TranslateBlock(FilterJob& job, EssiBlockState& s, std::string_view block) {
  bool anyWord = false, pSeen = false, coordinateSeen = false, mSeen = false, otherGSeen = false;
  double p = 0, m = 0;
  if (s.incremental) s.x = s.y = s.i = s.j = 0;

  char letter;
  double value;
  while (GetNextFilterWord(block, letter, value)) {
    anyWord = true;
    switch (UpperAnsiChar(letter)) {
      case 'G':
        s.lastG = value;
        if (value >= 0 && value <= 3) {
          s.motionG = value;
        } else {
          otherGSeen = true;
        }
        if (value == 90) s.incremental = false;
        if (value == 91) s.incremental = true;
        break;
      case 'X': s.x = value; coordinateSeen = true; break;
      case 'Y': s.y = value; coordinateSeen = true; break;
      case 'I': s.i = value; coordinateSeen = true; break;
      case 'J': s.j = value; coordinateSeen = true; break;
      case 'M': m = value; mSeen = true; break;
      case 'F': s.f = value; break;
      case 'P': p = value; pSeen = true; break;
      default: break;
    }
  }
  if (!anyWord) return;

  if (pSeen) {
    WriteFilterLine(job, kEssiProgramStart);
    WriteFilterLine(job, FormatProgramNumber(p, job.options.Get('P')));
    WriteFilterLine(job, kEssiTextEnd);
  }
  if (mSeen) {
    if (m == 4 || m == 21) WriteFilterLine(job, kEssiCutOn);
    else if (m == 8 || m == 10) WriteFilterLine(job, kEssiMarkOn);
    else if (m == 71 || m == 73) WriteFilterLine(job, kEssiLineOffsetOn);
  }
  const bool motion = s.motionG == 0 || s.motionG == 1 || s.motionG == 2 || s.motionG == 3;
  if (coordinateSeen && motion && !s.tapeModeSaid && !s.incremental) {
    WriteFilterLine(job, kEssiAbsolute);
    s.tapeAbsolute = true;
    s.tapeModeSaid = true;
  }
  if (coordinateSeen) {
    std::string xy = FormatEssiValue(s.x) + FormatEssiValue(s.y);
    // I and J are from the arc's start in either mode; an absolute tape
    // gives the centre itself.
    std::string ij = s.tapeAbsolute ? FormatEssiValue(s.atX + s.i) + FormatEssiValue(s.atY + s.j)
                                    : FormatEssiValue(s.i) + FormatEssiValue(s.j);
    if (motion) {
      s.atX = s.tapeAbsolute ? TapeValue(s.x) : s.atX + TapeValue(s.x);
      s.atY = s.tapeAbsolute ? TapeValue(s.y) : s.atY + TapeValue(s.y);
    }
    if (s.motionG == 0) {
      WriteFilterLine(job, kEssiRapidOn);
      WriteFilterLine(job, xy);
      WriteFilterLine(job, kEssiRapidOff);
    } else if (s.motionG == 1) {
      WriteFilterLine(job, xy);
    } else if (s.motionG == 2) {
      WriteFilterLine(job, xy + ij + "-");
    } else if (s.motionG == 3) {
      WriteFilterLine(job, xy + ij + "+");
    }
  }
  if (otherGSeen) {
    double g = s.lastG;
    if (g == 4) WriteFilterLine(job, std::string(kEssiDwell) + "+" + WholeNumber(s.f));
    else if (g == 40) WriteFilterLine(job, kEssiKerfOff);
    else if (g == 41) WriteFilterLine(job, kEssiKerfLeft);
    else if (g == 42) WriteFilterLine(job, kEssiKerfRight);
    else if (g == 70) WriteFilterLine(job, kEssiInch);
    else if (g == 71) WriteFilterLine(job, kEssiMetric);
    else if (g == 90 || g == 91) {
      s.tapeAbsolute = g == 90;
      s.tapeModeSaid = true;
      WriteFilterLine(job, s.tapeAbsolute ? kEssiAbsolute : kEssiIncremental);
    }
    else if (g == 97) WriteFilterLine(job, kEssiLoopStart);
    else if (g == 98) WriteFilterLine(job, kEssiLoopEnd);
  }
  if (mSeen) {
    if (m == 0) WriteFilterLine(job, kEssiProgramStop);
    else if (m == 2) WriteFilterLine(job, kEssiProgramEnd);
    else if (m == 3 || m == 20) WriteFilterLine(job, kEssiCutOff);
    else if (m == 7 || m == 9) WriteFilterLine(job, kEssiMarkOff);
    else if (m == 70 || m == 72) WriteFilterLine(job, kEssiOffsetOff);
  }
}

}  // namespace

std::string FormatEssiValue(double millimetres) {
  std::string digits = WholeNumber(millimetres * 10);
  return digits[0] == '-' ? digits : "+" + digits;
}

std::string FormatProgramNumber(double p, const std::string& digitsOption) {
  if (digitsOption.empty()) return WholeNumber(p);
  double n = std::round(LeadingNumber(digitsOption));
  if (n == 0) return FormatC("%.15g", p);
  // A negative digit count asks for no padding.
  if (n < 0) return WholeNumber(p);
  std::string number = WholeNumber(p);
  bool negative = number[0] == '-';
  if (negative) number.erase(0, 1);
  size_t width = static_cast<size_t>(std::min(n, kMaxProgramDigits));
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return negative ? "-" + number : number;
}

bool ReadFilterLine(TextLineReader& input, std::string& line) {
  while (input.ReadLine(line)) {
    if (line.empty() || line[0] != '*') return true;
  }
  return false;
}

void ConvertWordAddressToEssi(FilterJob& job) {
  job.title = "Burny Word Address to ESSI Convertor";
  job.version = "1.00 14-August-2000";
  ShowFilterInfo(job);
  EssiBlockState state;
  TapeFrame frame;
  std::string line;
  while (ReadFilterLine(job.input, line) && FilterLineRead(job)) {
    RemoveFilterBlanks(line);
    if (HandleFilterFrameLine(job, frame, line)) continue;
    TranslateBlock(job, state, line);
  }
  if (job.terminated) return;
  WriteFilterLine(job, kEssiTapeEnd);
}

}  // namespace korv
