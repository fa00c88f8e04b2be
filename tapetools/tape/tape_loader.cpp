#include "tapetools/tape/tape_loader.h"

#include <algorithm>

#include "platform/text/essi_lines.h"
#include "tapetools/tape/word_scanner.h"

namespace korv {
namespace {

bool IsWordAddressStart(char c) {
  switch (c) {
    case 'G': case 'I': case 'J': case 'M': case 'N': case 'X': case 'Y': case '(':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ReadTapeLine(TapeLoad& load, std::string& line) {
  while (load.tape.ReadLine(line)) {
    if (line.empty() || line[0] != '*') return true;
  }
  return false;
}

void DetectTapeDialect(TapeLoad& load) {
  std::size_t start = load.tape.Position();
  void (*parser)(TapeLoad&) = nullptr;
  const char* dialect = nullptr;
  std::string line;
  while (!parser && ReadTapeLine(load, line)) {
    RemoveBlanks(line);
    if (line.empty()) continue;
    char first = line[0];
    if (IsWordAddressStart(first)) {
      if (line.find("G29") != std::string::npos) {
        parser = ParseBystronicWordAddress;
        dialect = kDialectBystronic;
      } else if (line.find("G59") != std::string::npos) {
        parser = ParseFarleyWordAddress;
        dialect = kDialectFarley;
      } else if (line.find("G21") != std::string::npos || line.find("G71") != std::string::npos) {
        parser = ParseNumWordAddress;
        dialect = kDialectNum;
      }
    } else if (const EssiLine kind = ClassifyEssiLine(line);
               kind == EssiLine::Move || kind == EssiLine::ProgramNumber) {
      parser = ParseEssiTape;
      dialect = kDialectEssi;
    }
  }
  if (!parser) return;
  // The lines before the deciding one belong to the drawing too.
  load.tape.Seek(start);
  load.dialect = dialect;
  parser(load);
}

std::string LoadTapeText(std::string bytes, TapeEntityList& entities, TapeDisplaySwitches& switches,
                         TapeMessageHook showMessage) {
  switches.ShowDatum = switches.ShowPierce = switches.ShowKerf = true;
  // Room for about an entity a line, so a tape of millions of moves does
  // not move the list again and again as it grows.
  entities.reserve(entities.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  TapeLoad load;
  load.tape = TextLineReader(std::move(bytes));
  load.entities = &entities;
  load.showMessage = std::move(showMessage);

  std::string first;
  if (ReadTapeLine(load, first)) {
    // A first line beginning with "-" is a header and stays skipped.
    if (first.empty() || first[0] != '-') load.tape.Seek(0);
    DetectTapeDialect(load);
  }
  return load.dialect;
}

std::string LoadTapeFile(const std::string& path, TapeEntityList& entities, TapeDisplaySwitches& switches,
                         TapeMessageHook showMessage) {
  std::string bytes;
  if (!ReadTextFile(path, bytes)) {
    switches.ShowDatum = switches.ShowPierce = switches.ShowKerf = true;
    return kDialectUnknown;
  }
  return LoadTapeText(std::move(bytes), entities, switches, std::move(showMessage));
}

void AddTapeEntity(CAttribute& attribute, std::int32_t kerf, bool rapid, bool cut, bool toolOn,
                   bool alternate, bool mark) {
  attribute.AColour = Rgb(255, 0, 0);
  attribute.AWidth = 1;
  attribute.AStyle = kStyleDashDot;
  attribute.AKerf = kerf;
  if (rapid && !cut) {
    attribute.AStyle = kStyleDotted;
    attribute.AWidth = 1;
  } else if (cut && !rapid) {
    attribute.AStyle = kStyleSolid;
    attribute.AWidth = 2;
  }
  if (!toolOn && !alternate && !mark) {
    attribute.AColour = Rgb(0, 127, 0);
  } else if (toolOn && !alternate && !mark) {
    attribute.AColour = Rgb(0, 0, 0);
  } else if (toolOn && alternate && !mark) {
    attribute.AColour = Rgb(0, 0, 255);
  } else if (toolOn && !alternate && mark) {
    attribute.AColour = Rgb(191, 191, 191);
  }
}

}  // namespace korv
