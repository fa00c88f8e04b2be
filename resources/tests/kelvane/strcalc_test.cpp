#include "resources/kelvane/calc/strcalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/text/c_locale.h"

namespace korv {
namespace {

struct Case {
  const char* text;
  double value;  // checked only when error is 0
  int error;
  int position;  // checked only when error is not 0
};

void Check(const Case& c, int decimals = 6) {
  SCOPED_TRACE(std::string("expression: ") + c.text);
  CalcAnswer r = EvaluateExpression(c.text, decimals);
  ASSERT_EQ(r.error, c.error) << "position " << r.position;
  if (c.error == kCalcOk) {
    EXPECT_DOUBLE_EQ(r.value, c.value);
  } else {
    EXPECT_EQ(r.position, c.position);
  }
}

TEST(StrCalcTest, EvaluatesTheDocumentedEdgeCases) {
  const Case cases[] = {
      {"1 2", 12, 0, 0},
      {"sin 30", 0.5, 0, 0},
      {"(1+2]", 3, 0, 0},
      {")1+2(", 0, kCalcUnbalanced, 0},
      {"2^3^2", 64, 0, 0},
      {"-2^2", -4, 0, 0},
      {"2*-3", -6, 0, 0},
      {"--3", 3, 0, 0},
      {"2--3", 5, 0, 0},
      {"SIN-30", -0.5, 0, 0},
      {"INT-2.5", -3, 0, 0},
      {"2/3", 0.666667, 0, 0},
      {"-2/3", -0.666667, 0, 0},
      {"ASN1", 0, kCalcArcDomain, 2},
      {"ACS1", 0, kCalcArcDomain, 2},
      {"SQR0", 0, 0, 0},
      {"LN0", 0, kCalcLogDomain, 1},
      {"1/0", 0, kCalcDivideByZero, 1},
      {"2PI", 0, kCalcUnbalanced, 0},
      {"PI2", 0, kCalcUnbalanced, 0},
      {"2(3)", 0, kCalcSyntax, 1},
      {"2SIN30", 0, kCalcSyntax, 3},
      {"X+1", 0, kCalcUnknownName, 0},
      {"1.2.3", 0, kCalcUnknownName, 3},
      {"5*", 0, kCalcSyntax, 2},
      {"*5", 0, kCalcSyntax, 1},
      {"", 0, kCalcTooLong, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(StrCalcTest, PrecedenceFollowsTheTreeBuilder) {
  const Case cases[] = {
      {"2+3*4", 14, 0, 0},
      {"2*3+4", 10, 0, 0},
      {"10-4-3", 3, 0, 0},
      {"100/10/5", 2, 0, 0},
      {"2*3^2", 18, 0, 0},
      {"2^3*4", 32, 0, 0},
      {"-2*3", -6, 0, 0},
      {"2*(1+2)*3", 18, 0, 0},
      {"1-(2)*3", -5, 0, 0},
      {"{2+3}*[4-1]", 15, 0, 0},
      {"2^(1+1)", 4, 0, 0},
      {"2*SIN30*3", 3, 0, 0},
      {"SIN(30)+1", 1.5, 0, 0},
      {"-SIN30*2", -1, 0, 0},
      {"2^-1*4", 2, 0, 0},
      // Only the innermost implicit bracket closes when a number completes
      // both: the + lands inside the product's right operand.
      {"2*2^SIN30+1", 4.828427, 0, 0},
      {"SIN-COS60", -0.008727, 0, 0},
      {"2*PI*25", 157.079633, 0, 0},
      {"120/3+SIN30", 40.5, 0, 0},
      {".5+5.", 5.5, 0, 0},
      {".", 0, 0, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(StrCalcTest, FunctionsWorkInDegrees) {
  const Case cases[] = {
      {"COS60", 0.5, 0, 0},     {"TAN45", 1, 0, 0},      {"ATN1", 45, 0, 0},
      {"ASN0.5", 30, 0, 0},     {"ACS0.5", 60, 0, 0},    {"SQR2", 1.414214, 0, 0},
      {"ABS-3", 3, 0, 0},       {"EXP1", 2.718282, 0, 0}, {"LN1", 0, 0, 0},
      {"LOG1000", 3, 0, 0},     {"INT2.7", 2, 0, 0},     {"SGN-5", -1, 0, 0},
      {"SGN0", 0, 0, 0},        {"SGN0.1", 1, 0, 0},     {"SQR-4", 0, kCalcSqrtNegative, 2},
      {"LOG-1", 0, kCalcLogDomain, 2}, {"ASN-1", 0, kCalcArcDomain, 2},
      {"1+ACS(2)", 0, kCalcArcDomain, 4},
  };
  for (const Case& c : cases) Check(c);
}

TEST(StrCalcTest, SyntaxChecksReportTheFirstFault) {
  const Case cases[] = {
      {"(1+2", 0, kCalcUnbalanced, 0},
      {"1+2)", 0, kCalcUnbalanced, 0},
      {"(1+Q", 0, kCalcUnbalanced, 0},     // balance is checked before names
      {"1+FOO", 0, kCalcUnknownName, 4},
      {"1+#", 0, kCalcUnknownName, 2},
      {"1+\xE9", 0, kCalcUnknownName, 2},  // non-ASCII byte
      {"+5", 0, kCalcSyntax, 1},
      {"1+*2", 0, kCalcSyntax, 2},
      {"1 + * 2", 0, kCalcSyntax, 2},      // positions count without blanks
      {"2-", 0, kCalcSyntax, 2},
      {"SIN", 0, kCalcSyntax, 3},
      {"-*3", 0, kCalcSyntax, 1},
      {"4+-*3", 0, kCalcSyntax, 1},
      {"()", 0, kCalcSyntax, 1},
      {"(2+)", 0, kCalcSyntax, 3},
      {"SIN+30", 0, kCalcSyntax, 2},
      {"COS*2", 0, kCalcSyntax, 2},
      {"(2)3", 0, kCalcSyntax, 2},
      {"2+PI(1)", 0, kCalcSyntax, 4},     // PI is a number: no product with a bracket
      // No implied product after a closing bracket either, and no binary
      // operator straight after an opening one.
      {"(2)(3)", 0, kCalcSyntax, 3},
      {"(2)SIN30", 0, kCalcSyntax, 5},
      {"(*3)", 0, kCalcSyntax, 1},
      {"2+(/3)", 0, kCalcSyntax, 3},
      {"   ", 0, kCalcTooLong, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(StrCalcTest, ResultsThatAreNotFiniteAreErrors) {
  const Case cases[] = {
      {"10^400", 0, kCalcNotFinite, 2},
      {"EXP1000", 0, kCalcNotFinite, 2},
      {"(0-8)^0.5", 0, kCalcNotFinite, 5},
      {"1/10^400", 0, kCalcNotFinite, 4},
      {"10^300", 1e300, 0, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(StrCalcTest, RoundsHalfAwayFromZeroToTheGivenDecimals) {
  struct Rounding {
    const char* text;
    int decimals;
    double value;
  };
  const Rounding cases[] = {
      {"2.5", 0, 3},          {"-2.5", 0, -3},       {"1234.5678", 2, 1234.57},
      {"1234", -2, 1200},     {"1250", -2, 1300},    {"-1250", -2, -1300},
      {"1/3", 10, 0.3333333333}, {"0-0.0000001", 6, 0}, {"10^300", 6, 1e300},
      {"123", -400, 0},       {"1.5", 400, 1.5},
  };
  for (const Rounding& c : cases) {
    SCOPED_TRACE(c.text);
    CalcAnswer r = EvaluateExpression(c.text, c.decimals);
    ASSERT_EQ(r.error, kCalcOk);
    EXPECT_DOUBLE_EQ(r.value, c.value);
    EXPECT_FALSE(std::signbit(r.value) && r.value == 0.0) << "negative zero";
  }
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// "1+1+...+1" with `terms` ones.
std::string Sum(int terms) { return "1" + Repeat("+1", terms - 1); }

// Every table bound: the largest expression that fits is evaluated, one
// more gives error 5, and nothing is written past a table.
TEST(StrCalcTest, EveryTableBoundIsEnforced) {
  struct Bound {
    std::string fits;
    double value;
    std::string tooBig;
  };
  const Bound bounds[] = {
      // Text length: 80 characters accepted, 81 refused.
      {std::string(79, ' ') + "7", 7, std::string(80, ' ') + "7"},
      // Tokens: 64 accepted (31 numbers, 31 operators, 2 brackets), 65
      // refused. A number needs an operator beside it, so this bound is
      // met long before the 39 entries of the number table.
      {"-" + Sum(15) + "+(" + Sum(16) + ")", 29, "-" + Sum(15) + "+(" + Sum(17) + ")"},
      // Bracket depth: 9 accepted, 10 refused; ^ and functions count too.
      {Repeat("(", 9) + "5" + Repeat(")", 9), 5, Repeat("(", 10) + "5" + Repeat(")", 10)},
      {"2^" + Repeat("(", 8) + "3" + Repeat(")", 8), 8, "2^" + Repeat("(", 9) + "3" + Repeat(")", 9)},
      {Repeat("ABS-", 9) + "4", 4, Repeat("ABS-", 10) + "4"},
      // Tree depth: 29 nodes on a path accepted, 30 refused.
      {Repeat("-", 28) + "6", 6, Repeat("-", 29) + "6"},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.fits);
    CalcAnswer ok = EvaluateExpression(b.fits, 6);
    EXPECT_EQ(ok.error, kCalcOk);
    EXPECT_DOUBLE_EQ(ok.value, b.value);
    if (!b.tooBig.empty()) {
      SCOPED_TRACE(b.tooBig);
      CalcAnswer refused = EvaluateExpression(b.tooBig, 6);
      EXPECT_EQ(refused.error, kCalcTooLong);
      EXPECT_EQ(refused.position, 0);
    }
  }
}

TEST(StrCalcTest, OperatorAndStackBoundsAreEnforced) {
  // Operators: 59 accepted, 60 refused, with few enough numbers that the
  // token table still has room.
  const std::string group = Repeat("(", 9) + "-1" + Repeat(")", 9);
  const std::string fiftyNine = group + "+" + group + "+" + group;
  CalcAnswer ok = EvaluateExpression(fiftyNine, 6);
  EXPECT_EQ(ok.error, kCalcOk);
  EXPECT_DOUBLE_EQ(ok.value, -3);
  CalcAnswer refused = EvaluateExpression("-" + fiftyNine, 6);
  EXPECT_EQ(refused.error, kCalcTooLong);

  // Each "1+1*(" level keeps two values on the stack while its bracket is
  // evaluated: six levels need 13 entries, seven need 15.
  auto nested = [](int levels) { return Repeat("1+1*(", levels) + "1" + Repeat(")", levels); };
  CalcAnswer six = EvaluateExpression(nested(6), 6);
  EXPECT_EQ(six.error, kCalcOk);
  EXPECT_DOUBLE_EQ(six.value, 7);
  CalcAnswer seven = EvaluateExpression(nested(7), 6);
  EXPECT_EQ(seven.error, kCalcTooLong);
}

// Texts made of the calculator's own pieces, up to and past the length
// bound: whatever the text, the answer is a finite value or an error, and
// (under the sanitizers) no table is overrun.
TEST(StrCalcTest, RandomTextsGiveAValueOrAnError) {
  const char* const pieces[] = {"1", "23", ".", "4.5", "+", "-", "*", "/", "^", "(", ")", "[", "]", "{", "}",
                                "PI", "SIN", "COS", "TAN", "SQR", "ATN", "ASN", "ACS", "ABS", "EXP", "LN",
                                "INT", "SGN", "LOG", " ", "X", "0", "9"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const size_t target = 1 + next() % 90;
    while (text.size() < target) text += pieces[next() % std::size(pieces)];
    CalcAnswer answer = EvaluateExpression(text, static_cast<int>(next() % 12) - 2);
    if (answer.error == kCalcOk) {
      ASSERT_TRUE(std::isfinite(answer.value)) << text;
      ASSERT_LE(text.size(), 80u) << text;
    } else {
      ASSERT_GE(answer.position, 0) << text;
      ASSERT_LE(answer.position, 80) << text;
    }
  }
}

TEST(StrCalcTest, ResultFormatsWithPercentG) {
  // What the calculating field shows: %g in the C locale.
  EXPECT_EQ(FormatC("%g", EvaluateExpression("1234567", 6).value), "1.23457e+06");
  EXPECT_EQ(FormatC("%g", EvaluateExpression("10/4", 6).value), "2.5");
  EXPECT_EQ(FormatC("%g", EvaluateExpression("1/3", 6).value), "0.333333");
  EXPECT_EQ(FormatC("%g", EvaluateExpression("0.00001", 6).value), "1e-05");
}

}  // namespace
}  // namespace korv
