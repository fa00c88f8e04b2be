/*
 * Holds the table of statement forms and searches it row by row for two answers: whether the
 * argument codes read so far can still grow into a form, and which form they make when complete.
 * Both answers rest on one prefix comparison, to which the exact lookup adds a test of equal
 * length. The table is built on the first call and is constant afterwards, so callers may keep
 * pointers to its rows.
 */
#include "design/macro/macro_grammar.h"

#include <algorithm>

#include "design/macro/gtl_macro.h"

namespace korv {

namespace {

constexpr int P = kTokPoint, L = kTokLine, LX = kTokAxisX, LY = kTokAxisY, C = kTokCircle, D = kTokDistance,
              A = kTokAngle, R = kTokRadius, O = kTokOrigin, X = kTokX, Y = kTokY, M = kTokMagnitude;

// The size test must come first, because std::equal reads as many codes from the form as args
// holds. Empty args match every form of the name.
bool Begins(const MacroFormSpec& spec, int name, std::span<const int> args) {
  return spec.name == name && args.size() <= spec.args.size() &&
         std::equal(args.begin(), args.end(), spec.args.begin());
}

}  // namespace

// No two rows share both name and arguments, so row order does not affect the lookup. A duplicate
// added lower down would never be found.
const std::vector<MacroFormSpec>& MacroForms() {
  static const std::vector<MacroFormSpec> forms = {
      {kPointXY, P, {X, Y}, false},
      {kPointXYO, P, {X, Y, O}, false},
      {kPointMA, P, {M, A}, false},
      {kPointMAP, P, {M, A, P}, false},
      {kPointLL, P, {L, L}, false},
      {kPointLC, P, {L, C}, true},
      {kPointC, P, {C}, false},
      {kPointCC, P, {C, C}, true},
      {kLinePP, L, {P, P}, false},
      {kLineXYXY, L, {X, Y, X, Y}, false},
      {kLineLXY, L, {LX, Y}, false},
      {kLineLYX, L, {LY, X}, false},
      {kLineLD, L, {L, D}, false},
      {kLinePA, L, {P, A}, false},
      {kLinePAL, L, {P, A, L}, false},
      {kLineXYA, L, {X, Y, A}, false},
      {kLineXYAO, L, {X, Y, A, O}, false},
      {kLinePC, L, {P, C}, false},
      {kLineCP, L, {C, P}, false},
      {kLineCC, L, {C, C}, false},
      {kLineCA, L, {C, A}, false},
      {kLineCAL, L, {C, A, L}, false},
      {kLineXYRA, L, {X, Y, R, A}, false},
      {kLineXYRAO, L, {X, Y, R, A, O}, false},
      {kCircleXYR, C, {X, Y, R}, false},
      {kCircleXYRO, C, {X, Y, R, O}, false},
      {kCircleMAR, C, {M, A, R}, false},
      {kCircleMARO, C, {M, A, R, O}, false},
      {kCirclePR, C, {P, R}, false},
      {kCirclePC, C, {P, C}, true},
      {kCircleCD, C, {C, D}, false},
      {kCirclePPP, C, {P, P, P}, false},
      {kCirclePPR, C, {P, P, R}, false},
      {kCircleLLR, C, {L, L, R}, false},
      {kCirclePLR, C, {P, L, R}, false},
      {kCircleLPR, C, {L, P, R}, false},
      {kCirclePCR, C, {P, C, R}, false},
      {kCircleCPR, C, {C, P, R}, false},
      {kCircleLCR, C, {L, C, R}, false},
      {kCircleCLR, C, {C, L, R}, false},
      {kCircleCCR, C, {C, C, R}, false},
      {kOriginXYA, O, {X, Y, A}, false},
  };
  return forms;
}

// A match does not mean the statement is over: for a line, P, A is a form and also the start of P,
// A, L. For a circle, X, Y is only a prefix and gives null here.
const MacroFormSpec* FindMacroForm(int name, std::span<const int> args) {
  for (const MacroFormSpec& spec : MacroForms()) {
    if (Begins(spec, name, args) && spec.args.size() == args.size()) return &spec;
  }
  return nullptr;
}

bool MacroFormPrefix(int name, std::span<const int> args) {
  return std::any_of(MacroForms().begin(), MacroForms().end(),
                     [&](const MacroFormSpec& spec) { return Begins(spec, name, args); });
}

}  // namespace korv
