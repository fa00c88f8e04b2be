#pragma once
// The statement forms of the macro language: for each statement kind (the
// name token's code) the argument sequences it accepts, by token code, and
// whether the form may end in I2 (the other intersection).
#include <span>
#include <vector>

namespace korv {

enum MacroForm : int {
  // Points.
  kPointXY, kPointXYO, kPointMA, kPointMAP, kPointLL, kPointLC, kPointC, kPointCC,
  // Lines.
  kLinePP, kLineXYXY, kLineLXY, kLineLYX, kLineLD, kLinePA, kLinePAL, kLineXYA, kLineXYAO,
  kLinePC, kLineCP, kLineCC, kLineCA, kLineCAL, kLineXYRA, kLineXYRAO,
  // Circles.
  kCircleXYR, kCircleXYRO, kCircleMAR, kCircleMARO, kCirclePR, kCirclePC, kCircleCD, kCirclePPP,
  kCirclePPR, kCircleLLR, kCirclePLR, kCircleLPR, kCirclePCR, kCircleCPR, kCircleLCR, kCircleCLR,
  kCircleCCR,
  // Origins.
  kOriginXYA,
};

struct MacroFormSpec {
  MacroForm form;
  int name;                 // the name token's code
  std::vector<int> args;    // the argument codes in order
  bool secondAllowed;       // may end in I2
};

const std::vector<MacroFormSpec>& MacroForms();

// The form whose name and arguments are exactly these codes, or null.
const MacroFormSpec* FindMacroForm(int name, std::span<const int> args);
// True when some form of the name begins with these argument codes.
bool MacroFormPrefix(int name, std::span<const int> args);

}  // namespace korv
