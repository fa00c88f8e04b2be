// The word-address dialects of the viewer. Bystronic tapes collect words over
// any number of lines and carry a block out at the next N word; Farley and
// NUM / DigiSaf tapes carry every line out as one block at its end.
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/text/c_locale.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/tape/word_scanner.h"

namespace korv {
namespace {

inline constexpr const char* kUnknownGCode = "UnKnown G-Code:";

void AppendLine(TapeLoad& load, const CPoint& from, const CPoint& to, const CAttribute& attribute) {
  auto line = std::make_unique<CLine>();
  line->LStart = from;
  line->LEnd = to;
  line->LAttribute = attribute;
  load.entities->push_back(std::move(line));
}

void AppendArc(TapeLoad& load, const CPoint& from, const CPoint& to, const CPoint& centre,
               std::int32_t direction, const CAttribute& attribute) {
  auto arc = std::make_unique<CArc>();
  arc->ADirection = direction;
  arc->AStart = from;
  arc->AEnd = to;
  arc->ACentre = centre;
  arc->ArcUpdate();
  arc->AAttribute = attribute;
  load.entities->push_back(std::move(arc));
}

void AppendPierce(TapeLoad& load, const CPoint& at, const Colour* colour) {
  auto pierce = std::make_unique<CPierce>();
  pierce->PPoint = at;
  if (colour) pierce->PAttribute.AColour = *colour;
  load.entities->push_back(std::move(pierce));
}

// Whole number of a word value, for flags indexed by code.
long RoundedCode(double value) {
  double r = std::round(value);
  return r >= -1 && r <= 1000 ? static_cast<long>(r) : -1;
}

// ---- Bystronic ----

struct BystronicState {
  double g = 0, x = 0, y = 0, i = 0, j = 0;
  CPoint current;
  double xOffset = 0;
  double shift = 0;
  std::int32_t kerf = 0;
  bool rapid = false, cut = false, toolOn = false, mark = false, alternate = false;
  bool bluePierce = false, piercePending = false;
  // G91 makes the X, Y, I and J of each block increments from where the
  // tool stands, a word the block leaves out moving nothing; G90 places
  // them again.
  bool absolute = true;
  bool givenX = false, givenY = false, givenI = false, givenJ = false;
  std::array<bool, 21> m{};
};

void CarryOutBystronicBlock(TapeLoad& load, BystronicState& s) {
  if (s.m[4]) {
    s.toolOn = true;
    s.piercePending = true;
  }
  if (s.m[10] || s.m[16]) s.mark = true;
  if (s.m[12]) s.alternate = true;
  if (s.m[14]) s.bluePierce = true;

  if (s.piercePending) {
    const Colour blue = Rgb(0, 0, 255);
    AppendPierce(load, CPoint{s.current.X + s.xOffset, s.current.Y}, s.bluePierce ? &blue : nullptr);
    s.piercePending = false;
  }

  auto move = [&](bool arc, std::int32_t direction) {
    const CPoint end = s.absolute ? CPoint{s.x, s.y}
                                  : CPoint{s.current.X + (s.givenX ? s.x : 0), s.current.Y + (s.givenY ? s.y : 0)};
    const CPoint centre = s.absolute ? CPoint{s.i, s.j}
                                     : CPoint{s.current.X + (s.givenI ? s.i : 0), s.current.Y + (s.givenJ ? s.j : 0)};
    // A line to where the tool stands is no move; an arc back to its start
    // is a whole circle.
    if (!arc && end.X == s.current.X && end.Y == s.current.Y) return;
    CAttribute attribute;
    AddTapeEntity(attribute, s.kerf, s.rapid, s.cut, s.toolOn, s.alternate, s.mark);
    CPoint from{s.current.X + s.xOffset, s.current.Y};
    CPoint to{end.X + s.xOffset, end.Y};
    if (arc) {
      AppendArc(load, from, to, CPoint{centre.X + s.xOffset, centre.Y}, direction, attribute);
    } else {
      AppendLine(load, from, to, attribute);
    }
    s.current = end;
  };

  double g = std::floor(s.g);
  if (g == 0) {
    s.rapid = true;
    s.cut = false;
    move(false, 0);
  } else if (g == 1 || g == 2 || g == 3) {
    s.rapid = false;
    s.cut = true;
    move(g != 1, g == 2 ? 1 : 0);
  } else if (g == 4) {
    if (s.m[19]) {
      CAttribute shiftLine{Rgb(255, 0, 0), kStyleDotted, 1, 0};
      CPoint from{s.current.X + s.xOffset, s.current.Y};
      AppendLine(load, from, CPoint{from.X + s.shift, from.Y}, shiftLine);
      s.xOffset += s.shift;
    }
  } else if (g == 29) {
    s.shift = s.x;
  } else if (g == 40) {
    s.kerf = 2;
  } else if (g == 41) {
    s.kerf = 1;
  } else if (g == 42) {
    s.kerf = 3;
  } else if (g == 90 || g == 91) {
  } else if (g == 92) {
    s.current = CPoint{s.x, s.y};
  } else if (load.showMessage) {
    std::string value = FormatC("%.15g", s.g);
    load.showMessage(std::string(kUnknownGCode) + (s.g >= 0 ? " " : "") + value);
  }

  if (s.m[5]) {
    s.toolOn = false;
    s.mark = false;
  }
  if (s.m[11]) s.mark = false;
  if (s.m[13]) s.alternate = false;
  if (s.m[15]) s.bluePierce = false;
}

// ---- Farley and NUM / DigiSaf ----

enum class LineDialect { kFarley, kNum };

void ParseLineBlocks(TapeLoad& load, LineDialect dialect) {
  const long toolOnCode = dialect == LineDialect::kFarley ? 77 : 70;
  const long toolOffCode = dialect == LineDialect::kFarley ? 79 : 71;
  double x = 0, y = 0, i = 0, j = 0;
  CPoint current;
  bool absolute = true;
  std::int32_t kerf = 0;
  bool rapid = false, cut = false, toolOn = false, marking = false;
  std::array<bool, 101> g{};
  std::array<bool, 101> m{};

  std::string line;
  while (ReadTapeLine(load, line)) {
    RemoveBlanks(line);
    g.fill(false);
    m.fill(false);
    char letter;
    double value;
    std::optional<double> lineX, lineY;
    std::string_view words = line;
    while (GetNextAddressWord(words, letter, value)) {
      switch (letter) {
        case 'G':
        case 'M': {
          long code = RoundedCode(value);
          if (code >= 0 && code <= 100) (letter == 'G' ? g : m)[static_cast<size_t>(code)] = true;
          break;
        }
        case 'I': i = value; break;
        case 'J': j = value; break;
        case 'X': lineX = value; break;
        case 'Y': lineY = value; break;
        default: break;
      }
    }
    // The X of a dwell (G4 X1.0) is its time, not a place.
    if (!g[4]) {
      if (lineX) x = *lineX;
      if (lineY) y = *lineY;
    }

    if (g[40]) kerf = 2;
    if (g[41]) kerf = 1;
    if (g[42]) kerf = 3;
    if (g[90]) absolute = true;
    if (g[91]) absolute = false;
    // DigiSaf controls switch the torch off with M70 as well as on, so on
    // NUM / DigiSaf tapes an M70 while the tool is on ends the cut (at the
    // end of its block, like M71) and is no pierce. DigiSaf's line marking
    // is switched on by M71 and off by M70: an M71 while the tool is off
    // starts marking, and the M70 that ends it lights nothing.
    const bool toolOnWord = m[static_cast<size_t>(toolOnCode)];
    const bool toolOffWord = m[static_cast<size_t>(toolOffCode)];
    const bool num = dialect == LineDialect::kNum;
    const bool toggleOff = toolOnWord && num && toolOn;
    const bool markingOff = toolOnWord && num && !toolOn && marking;
    if (toolOnWord && !toggleOff && !markingOff) {
      toolOn = true;
      AppendPierce(load, current, nullptr);
    }

    CPoint end = absolute ? CPoint{x, y} : CPoint{current.X + x, current.Y + y};
    bool lineCode = g[0] || g[1];
    bool arcCode = g[2] || g[3];
    // NUM controls keep a straight move modal: a line with no motion code
    // moves again, as a rapid after G0 and as a cut after G1 or an arc.
    const bool modalMove = dialect == LineDialect::kNum && !lineCode && !arcCode && (rapid || cut);
    if (modalMove) lineCode = true;
    if (lineCode) {
      rapid = modalMove ? rapid : g[0];
      cut = !rapid;
      CAttribute attribute;
      AddTapeEntity(attribute, kerf, rapid, cut, toolOn, false, false);
      AppendLine(load, current, end, attribute);
      current = end;
    }
    if (arcCode) {
      rapid = false;
      cut = true;
      end = absolute ? CPoint{x, y} : CPoint{current.X + x, current.Y + y};
      CPoint centre = absolute ? CPoint{i, j} : CPoint{current.X + i, current.Y + j};
      CAttribute attribute;
      AddTapeEntity(attribute, kerf, rapid, cut, toolOn, false, false);
      AppendArc(load, current, end, centre, g[2] ? 1 : 0, attribute);
      current = end;
    }
    if (!absolute) x = y = i = j = 0;
    if (markingOff) marking = false;
    if (toolOffWord && num && !toolOn && !toggleOff) marking = true;
    if (toolOffWord || toggleOff) toolOn = false;
  }
}

}  // namespace

void ParseBystronicWordAddress(TapeLoad& load) {
  BystronicState s;
  std::string line;
  while (ReadTapeLine(load, line)) {
    RemoveBlanks(line);
    bool skip = false;
    char letter;
    double value;
    std::string_view words = line;
    while (GetNextAddressWord(words, letter, value)) {
      switch (letter) {
        case '%':
        case '&':
        case '/':
          skip = true;
          break;
        case 'G': {
          s.g = value;
          const long code = RoundedCode(value);
          // Back in absolute mode a word left out keeps where the tool is.
          if (code == 90 && !s.absolute) {
            if (!s.givenX) s.x = s.current.X;
            if (!s.givenY) s.y = s.current.Y;
          }
          if (code == 90 || code == 91) s.absolute = code == 90;
          break;
        }
        case 'I': s.i = value; s.givenI = true; break;
        case 'J': s.j = value; s.givenJ = true; break;
        case 'X': s.x = value; s.givenX = true; break;
        case 'Y': s.y = value; s.givenY = true; break;
        case 'M': {
          long code = RoundedCode(value);
          if (code >= 0 && code <= 20) s.m[static_cast<size_t>(code)] = true;
          break;
        }
        case 'N':
          if (!skip) CarryOutBystronicBlock(load, s);
          s.m.fill(false);
          s.givenX = s.givenY = s.givenI = s.givenJ = false;
          break;
        default:
          break;
      }
    }
  }
}

void ParseFarleyWordAddress(TapeLoad& load) { ParseLineBlocks(load, LineDialect::kFarley); }

void ParseNumWordAddress(TapeLoad& load) { ParseLineBlocks(load, LineDialect::kNum); }

}  // namespace korv
