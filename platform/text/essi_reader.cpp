#include "platform/text/essi_reader.h"

#include <cmath>

#include "platform/text/tape_number.h"

namespace korv {

namespace {

enum class CodeEffect {
  RapidOn,
  RapidOff,
  CutOn,
  CutOff,
  MarkPoint,
  MarkOn,
  MarkOff,
  KerfLeft,
  KerfRight,
  KerfOff,
  Inch,
  Metric,
  Absolute,
  Incremental,
};

struct CodeRow {
  std::string_view code;
  CodeEffect effect;
};

// Every code a reader acts on. Absolute and incremental have two codes
// each: tapes in the field carry either pair.
constexpr CodeRow kCodes[] = {
    {kEssiRapidOn, CodeEffect::RapidOn},
    {kEssiRapidOff, CodeEffect::RapidOff},
    {kEssiCutOn, CodeEffect::CutOn},
    {kEssiPlasmaOn, CodeEffect::CutOn},
    {kEssiCutOff, CodeEffect::CutOff},
    {kEssiPlasmaOff, CodeEffect::CutOff},
    {kEssiPunch, CodeEffect::MarkPoint},
    {kEssiMarkerOn, CodeEffect::MarkOn},
    {kEssiMarkOn, CodeEffect::MarkOn},
    {kEssiPunchOff, CodeEffect::MarkOff},
    {kEssiMarkerOff, CodeEffect::MarkOff},
    {kEssiMarkOff, CodeEffect::MarkOff},
    {kEssiKerfLeft, CodeEffect::KerfLeft},
    {kEssiKerfRight, CodeEffect::KerfRight},
    {kEssiKerfOff, CodeEffect::KerfOff},
    {kEssiInch, CodeEffect::Inch},
    {kEssiMetric, CodeEffect::Metric},
    {kEssiAbsolute, CodeEffect::Absolute},
    {kEssiAbsoluteAlso, CodeEffect::Absolute},
    {kEssiIncremental, CodeEffect::Incremental},
    {kEssiIncrementalAlso, CodeEffect::Incremental},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How much farther from the centre one end of an arc lies than the other.
double EndsApart(const EssiPoint& centre, const EssiPoint& start, const EssiPoint& end) {
  return std::fabs(std::hypot(start.x - centre.x, start.y - centre.y) - std::hypot(end.x - centre.x, end.y - centre.y));
}

// The centre of the arc through both ends at the mean of their distances
// from the tape's centre (half the chord at the least), on the side of the
// chord that centre lies on; on the chord itself, the side that makes the
// shorter arc in the arc's direction.
EssiPoint CentreThroughEnds(const EssiPoint& start, const EssiPoint& end, const EssiPoint& given, bool clockwise) {
  const double radius =
      (std::hypot(start.x - given.x, start.y - given.y) + std::hypot(end.x - given.x, end.y - given.y)) / 2;
  const double chord = std::hypot(end.x - start.x, end.y - start.y);
  const EssiPoint middle{(start.x + end.x) / 2, (start.y + end.y) / 2};
  // Left of the way from the start to the end.
  const EssiPoint left{-(end.y - start.y) / chord, (end.x - start.x) / chord};
  const double side = (given.x - middle.x) * left.x + (given.y - middle.y) * left.y;
  const double sign = side > 0 ? 1 : side < 0 ? -1 : clockwise ? -1 : 1;
  const double height = std::sqrt(std::fmax(0.0, radius * radius - chord * chord / 4));
  return EssiPoint{middle.x + sign * height * left.x, middle.y + sign * height * left.y};
}

// A sign, digits and at most one decimal point.
bool IsSignedNumber(std::string_view text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  bool point = false;
  for (char c : text.substr(1)) {
    if (c == '.' && !point) {
      point = true;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

// A code and the signed values after it (39+425), or the end of the tape
// with whatever follows it.
bool IsCodeLine(std::string_view text) {
  if (!text.empty() && text[0] == kEssiTapeEnd[0]) return true;
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  if (digits == 0) return false;
  EssiNumbers values;
  return digits == text.size() || ScanEssiNumbers(text.substr(digits), values);
}

}  // namespace

std::size_t EssiNumberLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t next = text.find_first_of("+-", 1);
  return next == std::string_view::npos ? text.size() : next;
}

bool ScanEssiNumbers(std::string_view text, EssiNumbers& numbers) {
  numbers = EssiNumbers{};
  if (text.empty()) return false;
  while (!text.empty()) {
    const std::size_t length = EssiNumberLength(text);
    const std::string_view number = text.substr(0, length);
    if (!IsSignedNumber(number)) return false;
    if (numbers.count == kMaxEssiNumbers) {
      // More numbers than any move has: what they are no longer matters.
      ++numbers.count;
      return true;
    }
    numbers.values[numbers.count] = LeadingNumber(number);
    numbers.negative[numbers.count] = number[0] == '-';
    ++numbers.count;
    text.remove_prefix(length);
  }
  return true;
}

void EssiReader::TakeLine(std::string_view line) {
  text_.clear();
  for (char c : line) {
    if (c != ' ') text_ += c;
  }
  kind_ = lines_.Next(text_);
}

EssiLine EssiReader::Skip(std::string_view line) {
  TakeLine(line);
  return kind_;
}

EssiStep EssiReader::Next(std::string_view line) {
  TakeLine(line);
  EssiStep step = EssiStep::None;
  switch (kind_) {
    case EssiLine::Move:
      step = ReadMove();
      break;
    case EssiLine::Code:
      step = ReadCode();
      break;
    case EssiLine::Text:
      step = EssiStep::PassedOver;
      break;
    case EssiLine::Empty:
    case EssiLine::Comment:
    case EssiLine::Percent:
    case EssiLine::ProgramNumber:
    case EssiLine::ProgramText:
    case EssiLine::MarkedText:
      break;
  }
  // The footer of a framed tape is the machine's, after the program.
  return step == EssiStep::PassedOver && Part() == TapeFramePart::Footer ? EssiStep::None : step;
}

double EssiReader::Millimetres(double value) const {
  const double tenths = value / 10;
  return state_.inch ? tenths * 2.54 : tenths;
}

EssiStep EssiReader::ReadMove() {
  EssiNumbers numbers;
  if (!ScanEssiNumbers(text_, numbers) || numbers.count == 3 || numbers.count > kMaxEssiNumbers) {
    return EssiStep::PassedOver;
  }
  const double x = Millimetres(numbers.values[0]);
  const double y = Millimetres(numbers.values[1]);
  move_.start = position_;
  move_.end = state_.absolute ? EssiPoint{x, y} : EssiPoint{position_.x + x, position_.y + y};
  move_.arc = numbers.count >= 4;
  move_.centre = {};
  move_.clockwise = false;
  move_.uneven = false;
  if (move_.arc) {
    const double i = Millimetres(numbers.values[2]);
    const double j = Millimetres(numbers.values[3]);
    move_.centre = state_.absolute ? EssiPoint{i, j} : EssiPoint{position_.x + i, position_.y + j};
    move_.clockwise = numbers.count == 4 || numbers.negative[4];
    // An uneven arc has two ends: a full circle's one point lies at one
    // distance from any centre.
    move_.uneven = EndsApart(move_.centre, move_.start, move_.end) > Millimetres(kEssiArcEndsTolerance);
    if (move_.uneven) move_.centre = CentreThroughEnds(move_.start, move_.end, move_.centre, move_.clockwise);
  }
  position_ = move_.end;
  return EssiStep::Move;
}

EssiStep EssiReader::ReadCode() {
  for (const CodeRow& row : kCodes) {
    if (text_ != row.code) continue;
    EssiToolState& s = state_;
    switch (row.effect) {
      case CodeEffect::RapidOn:
        s.rapid = true;
        s.cut = false;
        break;
      case CodeEffect::RapidOff:
        s.rapid = false;
        s.cut = false;
        break;
      case CodeEffect::CutOn:
        s.rapid = false;
        s.cut = true;
        s.toolOn = true;
        return EssiStep::Pierce;
      case CodeEffect::CutOff:
        s.rapid = true;
        s.cut = false;
        s.toolOn = false;
        break;
      case CodeEffect::MarkPoint:
        s.toolOn = true;
        s.mark = true;
        return EssiStep::MarkPoint;
      case CodeEffect::MarkOn:
        s.toolOn = true;
        s.mark = true;
        break;
      case CodeEffect::MarkOff:
        s.toolOn = false;
        s.mark = false;
        break;
      case CodeEffect::KerfLeft:
        s.kerf = 1;
        break;
      case CodeEffect::KerfRight:
        s.kerf = 3;
        break;
      case CodeEffect::KerfOff:
        s.kerf = 2;
        break;
      case CodeEffect::Inch:
        s.inch = true;
        break;
      case CodeEffect::Metric:
        s.inch = false;
        break;
      case CodeEffect::Absolute:
        s.absolute = true;
        break;
      case CodeEffect::Incremental:
        s.absolute = false;
        break;
    }
    return EssiStep::None;
  }
  return IsCodeLine(text_) ? EssiStep::None : EssiStep::PassedOver;
}

}  // namespace korv
