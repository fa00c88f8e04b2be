#include <cmath>
#include <string>

#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "resources/kelvane/calc/strcalc.h"

namespace korv::fuzz {

// The first byte picks the number of decimals (-8 .. 8), the rest is the text.
void FuzzCalculator(std::string_view bytes) {
  if (bytes.empty()) return;
  const int decimals = static_cast<int>(static_cast<unsigned char>(bytes[0]) % 17) - 8;
  const CalcAnswer answer = EvaluateExpression(bytes.substr(1), decimals);
  if (answer.error == kCalcOk) FuzzCheck(std::isfinite(answer.value), "a calculated value is finite");
  FuzzCheck(answer.position >= 0, "an error position is never negative");
}

}  // namespace korv::fuzz
