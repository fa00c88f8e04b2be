// The ESSI dialect drawn: each move the tape's one reader gives
// (platform/text/essi_reader.h) becomes a line or an arc in the look of the
// tool state it was made in, and the tool's pierces and marked points
// become pierce symbols. Arcs that are no true arcs are drawn through both
// ends and named in one message after the tape.
#include <memory>
#include <string>

#include "platform/text/c_locale.h"

#include "platform/text/essi_reader.h"
#include "tapetools/tape/essi_parser.h"
#include "tapetools/tape/tape_loader.h"

namespace korv {

bool IsEssiCodeLine(const std::string& line) { return ClassifyEssiLine(line) != EssiLine::Move; }

void GetNextSignedNumber(std::string& line, std::string& number) {
  const std::size_t length = EssiNumberLength(line);
  number.assign(line, 0, length);
  line.erase(0, length);
}

namespace {

CPoint PointOf(const EssiPoint& p) { return CPoint{p.x, p.y}; }

void AddPierce(TapeLoad& load, const EssiPoint& at, bool black) {
  auto pierce = std::make_unique<CPierce>();
  pierce->PPoint = PointOf(at);
  if (black) pierce->PAttribute.AColour = Rgb(0, 0, 0);
  load.entities->push_back(std::move(pierce));
}

void AddMove(TapeLoad& load, const EssiMove& m, const EssiToolState& s) {
  if (!m.arc) {
    auto line = std::make_unique<CLine>();
    line->LStart = PointOf(m.start);
    line->LEnd = PointOf(m.end);
    AddTapeEntity(line->LAttribute, s.kerf, s.rapid, s.cut, s.toolOn, false, s.mark);
    load.entities->push_back(std::move(line));
    return;
  }
  auto arc = std::make_unique<CArc>();
  arc->ADirection = m.clockwise ? 1 : 0;
  arc->AStart = PointOf(m.start);
  arc->AEnd = PointOf(m.end);
  arc->ACentre = PointOf(m.centre);
  arc->ArcUpdate();
  AddTapeEntity(arc->AAttribute, s.kerf, s.rapid, s.cut, s.toolOn, false, s.mark);
  load.entities->push_back(std::move(arc));
}

}  // namespace

std::string UnevenEssiArcsText(std::int64_t count, std::size_t firstLine) {
  const double apart = kEssiArcEndsTolerance / 10;
  return count == 1 ? FormatC(kEssiArcDrawnThroughEndsFormat, apart, firstLine)
                    : FormatC(kEssiArcsDrawnThroughEndsFormat, static_cast<long long>(count), apart, firstLine);
}

void ParseEssiTape(TapeLoad& load) {
  EssiReader reader;
  std::int64_t uneven = 0;
  std::size_t firstUneven = 0;
  std::string line;
  while (ReadTapeLine(load, line)) {
    switch (reader.Next(line)) {
      case EssiStep::Move:
        AddMove(load, reader.Move(), reader.State());
        if (reader.Move().uneven && uneven++ == 0) firstUneven = load.tape.LineNumber();
        break;
      case EssiStep::Pierce:
        AddPierce(load, reader.Position(), false);
        break;
      case EssiStep::MarkPoint:
        AddPierce(load, reader.Position(), true);
        break;
      case EssiStep::None:
      case EssiStep::PassedOver:
        break;
    }
  }
  if (uneven > 0 && load.showMessage) load.showMessage(UnevenEssiArcsText(uneven, firstUneven));
}

}  // namespace korv
