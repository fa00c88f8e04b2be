/*
 * Turns a token's text into a number for the constructions: each "#n" is replaced by its
 * variable's value in plain decimals, and the finished text goes to the calculator. A failure
 * leaves its reason in current_.code and returns 0.
 */
#include "design/macro/macro_argument.h"

#include <cmath>
#include <cstdio>

#include "design/macro/gtl_macro.h"
#include "resources/kelvane/calc/strcalc.h"

namespace korv {

namespace {

constexpr int kMacroDecimals = 10;
// Enough for the widest double in fixed notation with ten decimals.
constexpr int kFixedBufferSize = 400;
// More digits than any variable number can have.
constexpr int kMaxVariableDigits = 6;

}  // namespace

std::string FormatTemplateValue(double value) {
  char buffer[kFixedBufferSize];
  std::snprintf(buffer, sizeof buffer, "%.*f", kMacroDecimals, value);
  std::string text(buffer);
  const std::size_t point = text.find('.');
  // 2.5 is printed as "2.5000000000" and cut to "2.5"; 3 loses the point as well and becomes "3".
  if (point != std::string::npos) {
    std::size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    if (end == point + 1) end = point;
    text.resize(end);
  }
  // A tiny negative value such as -1e-12 prints as "-0.0000000000" and is cut to "-0".
  if (text == "-0") text = "0";
  return text;
}

int GtlMacro::EvaluateArgument(const MacroStatement& token, double& value) {
  value = 0.0;
  const std::string& text = token.text;
  std::string expression;
  bool tooLong = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '#') {
      if (!tooLong) expression.push_back(text[i]);
    } else {
      std::size_t j = i + 1;
      long number = 0;
      int digits = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        // digits counts on past the limit while number stops growing, so a long row of digits
        // cannot overflow and is refused below.
        if (++digits <= kMaxVariableDigits) number = number * 10 + (text[j] - '0');
        ++j;
      }
      const MacroVariable* variable =
          digits <= kMaxVariableDigits && number <= kMaxMacroName ? tables_.variables.Find(static_cast<int>(number))
                                                                 : nullptr;
      if (variable == nullptr) {
        current_.code = kMacroUndefined;
        return 0;
      }
      // The brackets keep a negative value whole: "5-#1" with -3 becomes "5-(-3)".
      if (!tooLong) expression += "(" + FormatTemplateValue(variable->value) + ")";
      i = j - 1;
    }
    // The calculator refuses anything longer; no need to build more.
    if (expression.size() > static_cast<std::size_t>(kCalcMaxText)) tooLong = true;
  }
  if (tooLong) {
    current_.code = kMacroSyntax;
    return 0;
  }
  // An empty text is no failure: the value stays 0.
  if (!expression.empty()) {
    const CalcAnswer answer = EvaluateExpression(expression, kMacroDecimals);
    if (answer.error != kCalcOk || !std::isfinite(answer.value)) {
      current_.code = kMacroSyntax;
      return 0;
    }
    value = answer.value;
  }
  if (token.reversed != 0) value = -value;
  return 1;
}

}  // namespace korv
