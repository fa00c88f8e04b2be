// The ESSI dialect: one item per line, either a coordinate line of signed
// numbers (tenths of a millimetre, or hundredths of an inch in inch mode) or
// a numeric function code.
#include <memory>

#include "platform/text/essi_lines.h"
#include "tapetools/tape/essi_parser.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/tape/word_scanner.h"

namespace korv {

bool IsEssiCodeLine(const std::string& line) { return ClassifyEssiLine(line) != EssiLine::Move; }

void GetNextSignedNumber(std::string& line, std::string& number) {
  number.clear();
  if (line.empty()) return;
  std::size_t end = line.find_first_of("+-", 1);
  if (end == std::string::npos) end = line.size();
  number.assign(line, 0, end);
  line.erase(0, end);
}

namespace {

struct EssiState {
  CPoint current;
  bool absolute = false;
  bool inch = false;
  bool rapid = false;
  bool cut = false;
  bool toolOn = false;
  bool mark = false;
  std::int32_t kerf = 0;
};

double TakeLength(std::string& line, const EssiState& state) {
  std::string number;
  GetNextSignedNumber(line, number);
  double v = LeadingNumber(number) / 10;
  return state.inch ? v * 2.54 : v;
}

void AddPierce(TapeLoad& load, const CPoint& at, bool black) {
  auto pierce = std::make_unique<CPierce>();
  pierce->PPoint = at;
  if (black) pierce->PAttribute.AColour = Rgb(0, 0, 0);
  load.entities->push_back(std::move(pierce));
}

void HandleCoordinateLine(TapeLoad& load, EssiState& s, std::string line) {
  double dx = TakeLength(line, s);
  double dy = TakeLength(line, s);
  CPoint end = s.absolute ? CPoint{dx, dy} : CPoint{s.current.X + dx, s.current.Y + dy};
  if (line.empty()) {
    auto move = std::make_unique<CLine>();
    move->LStart = s.current;
    move->LEnd = end;
    AddTapeEntity(move->LAttribute, s.kerf, s.rapid, s.cut, s.toolOn, false, s.mark);
    load.entities->push_back(std::move(move));
  } else {
    double i = TakeLength(line, s);
    double j = TakeLength(line, s);
    auto move = std::make_unique<CArc>();
    move->ADirection = line == "+" ? 0 : 1;
    move->AStart = s.current;
    move->AEnd = end;
    move->ACentre = s.absolute ? CPoint{i, j} : CPoint{s.current.X + i, s.current.Y + j};
    move->ArcUpdate();
    AddTapeEntity(move->AAttribute, s.kerf, s.rapid, s.cut, s.toolOn, false, s.mark);
    load.entities->push_back(std::move(move));
  }
  s.current = end;
}

}  // namespace

void ParseEssiTape(TapeLoad& load) {
  EssiState s;
  EssiLineReader lines;
  std::string line;
  while (ReadTapeLine(load, line)) {
    RemoveBlanks(line);
    const EssiLine kind = lines.Next(line);
    // A program number between 3 and 4 draws nothing, coordinates included.
    if (kind == EssiLine::ProgramText) continue;
    if (kind == EssiLine::Move) {
      HandleCoordinateLine(load, s, line);
      continue;
    }
    if (line == "5") {
      s.rapid = true;
      s.cut = false;
    } else if (line == "6") {
      s.rapid = false;
      s.cut = false;
    } else if (line == "7" || line == "53") {
      s.rapid = false;
      s.cut = true;
      s.toolOn = true;
      AddPierce(load, s.current, false);
    } else if (line == "8" || line == "54") {
      s.rapid = true;
      s.cut = false;
      s.toolOn = false;
    } else if (line == "9") {
      AddPierce(load, s.current, true);
      s.toolOn = true;
      s.mark = true;
    } else if (line == "13" || line == "110") {
      s.toolOn = true;
      s.mark = true;
    } else if (line == "10" || line == "14" || line == "111") {
      s.toolOn = false;
      s.mark = false;
    } else if (line == "29") {
      s.kerf = 1;
    } else if (line == "30") {
      s.kerf = 3;
    } else if (line == "38") {
      s.kerf = 2;
    } else if (line == "70") {
      s.inch = true;
    } else if (line == "71") {
      s.inch = false;
    } else if (line == "81") {
      s.absolute = true;
    } else if (line == "82") {
      s.absolute = false;
    }
  }
}

}  // namespace korv
