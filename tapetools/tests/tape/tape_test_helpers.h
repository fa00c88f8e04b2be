#pragma once
// Loading tape text for the parser tests and describing what came out.
#include <string>
#include <vector>

#include "platform/text/c_locale.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::testing {

struct Loaded {
  std::string dialect;
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  std::vector<std::string> messages;
};

inline Loaded LoadTape(const std::string& text) {
  Loaded out;
  out.dialect = LoadTapeText(text, out.entities, out.switches, [&](const std::string& m) { out.messages.push_back(m); });
  return out;
}

// Tape lines joined with CR LF, as tapes are written.
inline std::string Tape(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

inline std::string Colour6(Colour c) { return FormatC("%d,%d,%d", c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// One entity in a line of text: kind, points, direction and attribute.
inline std::string Describe(const TapeEntity& e) {
  if (auto* l = dynamic_cast<const CLine*>(&e)) {
    const CAttribute& a = l->LAttribute;
    return FormatC("line (%g,%g)-(%g,%g) rgb %s style %d width %d kerf %d", l->LStart.X, l->LStart.Y,
                   l->LEnd.X, l->LEnd.Y, Colour6(a.AColour).c_str(), a.AStyle, a.AWidth, a.AKerf);
  }
  if (auto* c = dynamic_cast<const CArc*>(&e)) {
    const CAttribute& a = c->AAttribute;
    return FormatC("arc (%g,%g)-(%g,%g) c (%g,%g) dir %d rgb %s style %d width %d kerf %d", c->AStart.X,
                   c->AStart.Y, c->AEnd.X, c->AEnd.Y, c->ACentre.X, c->ACentre.Y, c->ADirection,
                   Colour6(a.AColour).c_str(), a.AStyle, a.AWidth, a.AKerf);
  }
  if (auto* p = dynamic_cast<const CPierce*>(&e)) {
    return FormatC("pierce (%g,%g) rgb %s", p->PPoint.X, p->PPoint.Y, Colour6(p->PAttribute.AColour).c_str());
  }
  return "datum";
}

inline std::vector<std::string> Describe(const TapeEntityList& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(Describe(*e));
  return out;
}

}  // namespace korv::testing
