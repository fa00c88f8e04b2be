#include "tapetools/tape/tape_loader.h"

#include <algorithm>

#include "platform/text/tape_dialect.h"
#include "tapetools/tape/word_scanner.h"

namespace korv {

bool ReadTapeLine(TapeLoad& load, std::string& line) {
  while (load.tape.ReadLine(line)) {
    if (!IsTapeCommentLine(line)) return true;
  }
  return false;
}

namespace {

// The parser and the name of each dialect a line can decide.
struct DialectParser {
  TapeDialectKind kind;
  void (*parser)(TapeLoad&);
  const char* name;
};

constexpr DialectParser kDialectParsers[] = {
    {TapeDialectKind::Essi, ParseEssiTape, kDialectEssi},
    {TapeDialectKind::BystronicWordAddress, ParseBystronicWordAddress, kDialectBystronic},
    {TapeDialectKind::FarleyWordAddress, ParseFarleyWordAddress, kDialectFarley},
    {TapeDialectKind::NumWordAddress, ParseNumWordAddress, kDialectNum},
};

}  // namespace

void DetectTapeDialect(TapeLoad& load) {
  std::size_t start = load.tape.Position();
  void (*parser)(TapeLoad&) = nullptr;
  const char* dialect = nullptr;
  std::string line;
  while (!parser && ReadTapeLine(load, line)) {
    RemoveBlanks(line);
    const TapeDialectKind kind = TapeDialectOf(line);
    for (const DialectParser& p : kDialectParsers) {
      if (p.kind != kind) continue;
      parser = p.parser;
      dialect = p.name;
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
    if (!IsTapeHeaderLine(first)) load.tape.Seek(0);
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
