#pragma once
// The expression calculator behind every numeric field and the geometry
// macro language: numbers, + - * / ^, brackets of three kinds, PI and
// thirteen functions with angles in degrees, rounded to a number of decimals.
//
// Precedence is that of a tree built by operator precedence, quirks included
// (2^3^2 is 64, -2^2 is -4, -2*3 is (-2)*3, and a + or - after a function
// inside a power's operand binds inside the power's enclosing product):
// stored macro files depend on it.
#include <string_view>

namespace korv {

// Error codes of the calculator.
enum CalcError : int {
  kCalcOk = 0,
  kCalcUnknownName = 1,     // position: last character of the name
  kCalcUnbalanced = 2,      // brackets, or a number directly after a number
  kCalcSyntax = 3,
  kCalcTooLong = 5,         // empty, over 80 characters, or over a table bound
  kCalcDivideByZero = 10,   // position: the "/"
  kCalcArcDomain = 11,      // ASN/ACS of |x| >= 1
  kCalcSqrtNegative = 12,
  kCalcLogDomain = 13,      // LN/LOG of x <= 0
  kCalcNotFinite = 14,      // a step gave an infinite or undefined value
};

struct CalcAnswer {
  double value = 0.0;  // meaningful only when error is kCalcOk
  int error = kCalcOk;
  int position = 0;    // character position, blanks removed, from 0
};

// Longest text the calculator accepts.
inline constexpr int kCalcMaxText = 80;

// Evaluates `text` and rounds half away from zero to `decimals` places
// (negative values round to tens, hundreds, ...).
CalcAnswer EvaluateExpression(std::string_view text, int decimals);

}  // namespace korv
