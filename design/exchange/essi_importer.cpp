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
#include "platform/text/tape_dialect.h"

namespace korv {

namespace {

Point PointOf(const EssiPoint& p) { return Point{p.x, p.y}; }

}  // namespace

EssiImporter::EssiImporter(TextFile* file, ImportProgress* progress) : Importer(file, progress) {}

int EssiImporter::Import(HWND owner, DesignDatabase& design) {
  design_ = &design;
  reader_ = EssiReader{};
  stopped_ = false;
  headerNotEssi_ = headerUnreadable_ = notEssi_ = unreadable_ = tooLong_ = unevenArcs_ = LineList{};
  progress_->Open(owner, kImportingEssiText);
  bool firstLine = true;
  char line[kEssiLineLength + 1];
  while (!progress_->Cancelled() && !stopped_) {
    progress_->Update(GetPercentDone(*file_));
    if (ReadLine(*file_, line, sizeof line) < 0) break;
    const long number = static_cast<long>(file_->lineCount);
    if (firstLine && !IsTapeCommentLine(line)) {
      firstLine = false;
      if (IsTapeHeaderLine(line)) continue;
    }
    if (file_->lastLineCut) {
      PassOverCutLine(line, number);
    } else if (ParseEssiLine(line) == 0) {
      NamePassedOver(number);
    }
  }
  // A tape without "%" lines is all header: what it passed over is named.
  if (!reader_.Frame().Opened()) {
    notEssi_ = headerNotEssi_;
    unreadable_ = headerUnreadable_;
  }
  progress_->Close();
  const std::string notImported = NotImportedText();
  const std::string uneven = DoubtfulArcsText();
  const std::string summary = notImported + (notImported.empty() || uneven.empty() ? "" : " ") + uneven;
  if (!summary.empty() && design_->program->messages != nullptr) {
    design_->program->messages->ShowMessageBox(summary, kEssiCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  return 1;
}

void EssiImporter::NamePassedOver(long number) {
  const bool text = reader_.Kind() == EssiLine::Text;
  if (reader_.Part() == TapeFramePart::Header) {
    (text ? headerNotEssi_ : headerUnreadable_).Add(number);
  } else {
    (text ? notEssi_ : unreadable_).Add(number);
  }
}

void EssiImporter::PassOverCutLine(const char* line, long number) {
  // What was read of a longer line could be a move or a code of its own,
  // ending somewhere else: it is not used.
  const EssiLine kind = reader_.Skip(line);
  if (kind == EssiLine::Move || kind == EssiLine::Code) {
    tooLong_.Add(number);
  } else if (kind == EssiLine::Text && reader_.Part() == TapeFramePart::Header) {
    headerNotEssi_.Add(number);
  } else if (kind == EssiLine::Text && reader_.Part() == TapeFramePart::Body) {
    notEssi_.Add(number);
  }
}

std::string EssiImporter::NotImportedText() const {
  std::string items;
  auto add = [&items](const std::string& item) { items += (items.empty() ? "" : "; ") + item; };
  if (!notEssi_.Empty()) add(notEssi_.Describe("that is not ESSI code", "that are not ESSI code") + ", passed over");
  if (!unreadable_.Empty()) {
    add(unreadable_.Describe("that cannot be read as a move or code", "that cannot be read as moves or codes") +
        ", passed over");
  }
  if (!tooLong_.Empty()) {
    const std::string longer = FormatC("longer than %d characters", kEssiLineLength);
    add(tooLong_.Describe(longer.c_str(), longer.c_str()) + ", left out with what it holds");
  }
  if (items.empty()) return items;
  std::string text = FormatC(kEssiNotImportedFormat, items.c_str());
  if (tooLong_.Empty() && unreadable_.Empty()) return text + " " + kEssiEveryMoveText;
  if (!unreadable_.Empty()) {
    text += std::string(" ") + (unreadable_.Count() == 1 ? kEssiCorrectOneText : kEssiCorrectManyText);
  }
  if (!tooLong_.Empty()) {
    text += " " + FormatC(tooLong_.Count() == 1 ? kEssiShortenOneFormat : kEssiShortenManyFormat, kEssiLineLength);
  }
  return text;
}

std::string EssiImporter::DoubtfulArcsText() const {
  if (unevenArcs_.Empty()) return {};
  const std::string one = FormatC("with an arc whose ends lie more than %g mm apart in their distance from its centre",
                                  kEssiArcEndsTolerance / 10);
  const std::string many = FormatC("with arcs whose ends lie more than %g mm apart in their distance from the centre",
                                   kEssiArcEndsTolerance / 10);
  return FormatC(kEssiUnevenArcsFormat, unevenArcs_.Describe(one.c_str(), many.c_str()).c_str()) + " " +
         (unevenArcs_.Count() == 1 ? kEssiUnevenOneText : kEssiUnevenManyText);
}

int EssiImporter::ParseEssiLine(const char* line) {
  switch (reader_.Next(line)) {
    case EssiStep::Move:
      TakeMove(reader_.Move());
      break;
    case EssiStep::MarkPoint:
      if (design_ != nullptr) CreatePoint(*design_, PointOf(reader_.Position()));
      break;
    case EssiStep::PassedOver:
      return 0;
    case EssiStep::None:
    case EssiStep::Pierce:
      break;
  }
  return 1;
}

bool EssiImporter::ToolMakesMoves() const {
  const EssiToolState& s = reader_.State();
  return s.toolOn && !s.rapid;
}

bool EssiImporter::MoveInRange(const EssiMove& move) {
  if (SanePoint(PointOf(move.end)) && (!move.arc || SanePoint(PointOf(move.centre)))) return true;
  if (!stopped_ && design_ != nullptr && design_->program->messages != nullptr) {
    const long line = file_ != nullptr ? static_cast<long>(file_->lineCount) : 0L;
    design_->program->messages->ShowMessageBox(FormatC(kLineProblemFormat, line, kEssiOutOfRange), kEssiCaption,
                                               MB_OK | MB_ICONEXCLAMATION);
  }
  stopped_ = true;
  return false;
}

void EssiImporter::TakeMove(const EssiMove& move) {
  if (!MoveInRange(move)) return;
  if (!ToolMakesMoves()) return;
  if (!move.arc) {
    StraightMove(PointOf(move.start), PointOf(move.end));
    return;
  }
  const long line = file_ != nullptr ? static_cast<long>(file_->lineCount) : 0L;
  if (move.uneven) unevenArcs_.Add(line);
  ArcMove(PointOf(move.start), PointOf(move.end), PointOf(move.centre), move.clockwise);
}

void EssiImporter::StraightMove(const Point& start, const Point& end) {
  if (design_ != nullptr) CreateLineTwoPoints(*design_, start, end, 1);
}

void EssiImporter::ArcMove(Point start, Point end, const Point& centre, bool clockwise) {
  if (design_ == nullptr) return;
  // A clockwise arc is made as the counter-clockwise arc from its end back
  // to its start.
  if (clockwise) std::swap(start, end);
  const double rs = PointDistance(centre, start);
  const double re = PointDistance(centre, end);
  if (PointDistance(start, end) < kCoincidenceTolerance) {
    CreateCircle(*design_, centre, rs);
  } else if (std::fabs(rs - re) < kCoincidenceTolerance) {
    CreateArcThreePoints(*design_, centre, start, end, rs);
  } else {
    CreateCirclePointPointRadius(*design_, start, end, centre, (rs + re) / 2.0, 1);
  }
}

}  // namespace korv
