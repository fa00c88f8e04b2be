#include "design/exchange/essi_importer.h"

#include <cmath>
#include <string>
#include <utility>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/sane_length.h"
#include "common/model/tolerances.h"
#include "platform/text/c_locale.h"
#include "platform/text/essi_lines.h"

namespace korv {

namespace {

// Tenths of a millimetre need no more than nine digits; a longer number
// makes its line unusable rather than overflow.
constexpr int kMaxEssiDigits = 9;

}  // namespace

EssiImporter::EssiImporter(TextFile* file, ImportProgress* progress) : Importer(file, progress) {}

int EssiImporter::Import(HWND owner, DesignDatabase& design) {
  design_ = &design;
  notEssi_ = LineList{};
  tooLong_ = LineList{};
  progress_->Open(owner, kImportingEssiText);
  // Lines that are no ESSI above the first "%" line are the header of a
  // framed tape when such a line follows, and foreign when none does.
  LineList headerText;
  EssiLineReader lines;
  char line[kEssiLineLength + 1];
  while (!progress_->Cancelled() && !stopped_) {
    progress_->Update(GetPercentDone(*file_));
    if (ReadLine(*file_, line, sizeof line) < 0) break;
    const long number = static_cast<long>(file_->lineCount);
    const EssiLine kind = lines.Next(line);
    // What was read of a longer line could be a move or a code of its
    // own, ending somewhere else: it is not used.
    if (file_->lastLineCut && (kind == EssiLine::Move || kind == EssiLine::Code)) {
      tooLong_.Add(number);
    } else if ((file_->lastLineCut || ParseEssiLine(line) == 0) && kind == EssiLine::Text) {
      // ESSI lines the import has no use for (a code with a value, a
      // program name, a frame line) are passed over without a word.
      if (lines.Part() == TapeFramePart::Header) headerText.Add(number);
      if (lines.Part() == TapeFramePart::Body) notEssi_.Add(number);
    }
  }
  if (!lines.Frame().Opened()) notEssi_ = headerText;
  progress_->Close();
  const std::string notImported = NotImportedText();
  if (!notImported.empty() && design_->program->messages != nullptr) {
    design_->program->messages->ShowMessageBox(notImported, kEssiCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  return 1;
}

std::string EssiImporter::NotImportedText() const {
  std::string items;
  if (!notEssi_.Empty()) items = notEssi_.Describe("that is not ESSI code", "that are not ESSI code") + ", passed over";
  if (!tooLong_.Empty()) {
    if (!items.empty()) items += "; ";
    const std::string longer = FormatC("longer than %d characters", kEssiLineLength);
    items += tooLong_.Describe(longer.c_str(), longer.c_str()) + ", left out with what it holds";
  }
  if (items.empty()) return items;
  std::string text = FormatC(kEssiNotImportedFormat, items.c_str());
  if (tooLong_.Empty()) return text + " " + kEssiEveryMoveText;
  return text + " " + FormatC(tooLong_.Count() == 1 ? kEssiShortenOneFormat : kEssiShortenManyFormat, kEssiLineLength);
}

bool ScanEssiLine(const char* line, EssiLineWords& words) {
  words = EssiLineWords{};
  int codeDigits = 0;
  long magnitude[kMaxEssiNumbers] = {};
  std::string text[kMaxEssiNumbers];  // digits and point of a number written with a point
  bool point[kMaxEssiNumbers] = {};
  int sign[kMaxEssiNumbers] = {};
  int digits = 0;
  int count = 0;
  for (const char* p = line; *p != 0; ++p) {
    const char c = *p;
    const bool kept = count > 0 && count <= kMaxEssiNumbers;
    if (c == '+' || c == '-') {
      if (count < kMaxEssiNumbers) sign[count] = c == '-' ? -1 : 1;
      ++count;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      const int d = c - '0';
      if (count == 0) {
        if (++codeDigits > kMaxEssiDigits) return false;
        words.code = words.code * 10 + d;
      } else if (kept && point[count - 1]) {
        text[count - 1] += c;
      } else {
        if (++digits > kMaxEssiDigits) return false;
        if (kept) {
          magnitude[count - 1] = magnitude[count - 1] * 10 + d;
          text[count - 1] += c;
        }
      }
    } else if (c == '.' && count > 0 && !(kept && point[count - 1])) {
      // Some programs write every coordinate with a decimal point, still in
      // tenths of a millimetre.
      if (kept) {
        point[count - 1] = true;
        text[count - 1] += c;
      }
    } else {
      return false;
    }
  }
  words.count = count;
  for (int i = 0; i < kMaxEssiNumbers; ++i) {
    words.numbers[i] = point[i] ? sign[i] * StrToDoubleC(text[i]) / 10.0
                                : static_cast<double>(sign[i] * magnitude[i]) / 10.0;
  }
  words.clockwise = sign[4] < 0;
  return true;
}

bool IsUsableEssiLine(const char* line) {
  EssiLineWords words;
  if (!ScanEssiLine(line, words)) return false;
  if (words.count == 2 || words.count == 5) return true;
  if (words.count != 0) return false;
  switch (words.code) {
    case 5: case 6: case 7: case 8: case 9: case 90: case 91: case 110: case 111:
      return true;
    default:
      return false;
  }
}

int EssiImporter::ParseEssiLine(const char* line) {
  EssiLineWords words;
  if (!ScanEssiLine(line, words)) return 0;
  numberCount_ = words.count;
  switch (words.count) {
    case 0:
      RunCode(words.code);
      break;
    case 2:
      StraightMove(words.numbers);
      break;
    case 5:
      ArcMove(words.numbers, words.clockwise);
      break;
    default:
      return 0;
  }
  current_ = end_;
  return 1;
}

void EssiImporter::ApplyEssiIncrement() {
  if (absolute_ == 0) {
    end_.x += current_.x;
    end_.y += current_.y;
  }
  // Arc centres are always given from the arc's start.
  if (numberCount_ == 5) {
    centre_.x += current_.x;
    centre_.y += current_.y;
  }
}

bool EssiImporter::MoveInRange() {
  if (SanePoint(end_) && (numberCount_ != 5 || SanePoint(centre_))) return true;
  if (!stopped_ && design_ != nullptr && design_->program->messages != nullptr) {
    const long line = file_ != nullptr ? static_cast<long>(file_->lineCount) : 0L;
    design_->program->messages->ShowMessageBox(FormatC(kLineProblemFormat, line, kEssiOutOfRange), kEssiCaption,
                                               MB_OK | MB_ICONEXCLAMATION);
  }
  stopped_ = true;
  return false;
}

void EssiImporter::RunCode(long code) {
  switch (code) {
    case 5:
    case 8:
    case 111:
      toolOn_ = 0;
      break;
    case 6:
    case 7:
    case 110:
      toolOn_ = 1;
      break;
    case 9:
      if (design_ != nullptr) CreatePoint(*design_, current_);
      break;
    case 90:
      absolute_ = 1;
      break;
    case 91:
      absolute_ = 0;
      break;
    default:
      break;
  }
}

void EssiImporter::StraightMove(const double* numbers) {
  end_ = {numbers[0], numbers[1]};
  ++coordinateLines_;
  if (coordinateLines_ == 1) {
    // Only places the start.
    if (!MoveInRange()) end_ = current_;
    return;
  }
  ApplyEssiIncrement();
  if (!MoveInRange()) {
    end_ = current_;
    return;
  }
  if (toolOn_ != 0 && design_ != nullptr) CreateLineTwoPoints(*design_, current_, end_, 1);
}

void EssiImporter::ArcMove(const double* numbers, bool clockwise) {
  end_ = {numbers[0], numbers[1]};
  centre_ = {numbers[2], numbers[3]};
  ApplyEssiIncrement();
  if (!MoveInRange()) {
    end_ = current_;
    return;
  }
  // A clockwise arc is made as the counter-clockwise arc from its end back
  // to its start.
  if (clockwise) std::swap(end_, current_);
  if (toolOn_ != 0 && design_ != nullptr) {
    const Point& s = current_;
    const Point& e = end_;
    const double rs = PointDistance(centre_, s);
    const double re = PointDistance(centre_, e);
    if (PointDistance(s, e) < kCoincidenceTolerance) {
      CreateCircle(*design_, centre_, rs);
    } else if (std::fabs(rs - re) < kCoincidenceTolerance) {
      CreateArcThreePoints(*design_, centre_, s, e, rs);
    } else {
      CreateCirclePointPointRadius(*design_, s, e, centre_, (rs + re) / 2.0, 1);
    }
  }
  if (clockwise) std::swap(end_, current_);
}

}  // namespace korv
