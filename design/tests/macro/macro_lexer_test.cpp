// The macro lexer: lines into tokens (upper-casing, blanks, comments,
// continuation, separators inside and outside brackets, the bracket test,
// keywords and the "I" and "S" errors), and the arguments' evaluation with
// template variables.
#include <gtest/gtest.h>

#include <string>

#include "design/macro/macro_argument.h"
#include "design/macro/macro_lexer.h"
#include "design/tests/macro/macro_fixture.h"

namespace korv::testing {
namespace {

// The tokens of a macro's first statement line(s), as "code(text)" with a
// trailing "-" when reversed, up to the end of the line or an error.
std::string TokensOf(const std::string& statements) {
  MacroRun run;
  GtlMacro& macro = run.Open("FILE=T\r\n" + statements);
  // The header has to be read first, so that NextToken starts at the first statement line.
  EXPECT_EQ(macro.ReadMacroHeader(nullptr), 1);
  std::string out;
  // The cap ends the loop if the lexer should fail to reach the end, so a fault shows as a
  // mismatch and not as a hang.
  for (int guard = 0; guard < 50; ++guard) {
    const int ok = macro.NextToken();
    const MacroStatement& t = macro.CurrentToken();
    if (!out.empty()) out += " ";
    out += std::to_string(t.code);
    // Errors are negative and the two ends, 102 for the line and 101 for the file, have no text,
    // so these print as bare numbers.
    if (t.code > 0 && t.code != kTokEndOfLine && t.code != kTokEndOfFile) {
      out += "(" + t.text + ")";
      if (t.reversed != 0) out += "-";
    }
    // The test comes after the code is added, so an error such as -1 is the last entry of the
    // output.
    if (ok == 0 || t.code == kTokEndOfLine || t.code == kTokEndOfFile) break;
  }
  return out;
}

struct LexCase {
  const char* name;
  std::string input;
  std::string tokens;
};

// A line is joined and measured before its first token is handed out, so a statement that is too
// long or runs into the end gives -13 or -14 alone. An unknown word is met later: "P1=IX" yields
// the P token first and then -1.
TEST(MacroLexer, TokenisesLines) {
  // A comment line after "$" ends the statement, so the Y20 below it is not part of the point. A
  // minus before the letter sets reversed, while one after it stays in the text: "-X10" gives
  // 11(10)- and "X-10" gives 11(-10).
  const LexCase cases[] = {
      {"upper-cased, blanks removed", "p1 = x 10 , y 20\r\n", "1(1) 11(10) 12(20) 102"},
      {"tabs removed", "P1\t=\tX\t1\r\n", "1(1) 11(1) 102"},
      {"comment cut off", "P1=X10,Y20 'corner, X5\r\n", "1(1) 11(10) 12(20) 102"},
      {"continuation joins lines", "P1=X10,$\r\nY20\r\n", "1(1) 11(10) 12(20) 102"},
      {"continuation with a comment line between", "P1=X10,$\r\n' note\r\nY20\r\n", "1(1) 11(10) 102"},
      {"blank and comment lines skipped", "\r\n' only a comment\r\n   \t\r\nP1\r\n", "1(1) 102"},
      {"slash outside brackets separates", "X10/2\r\n", "11(10) 113(2) 102"},
      {"slash inside brackets divides", "X(10/2)\r\n", "11((10/2)) 102"},
      {"separators inside any bracket", "X[1,2]=Y{3/4}\r\n", "11([1,2]) 12({3/4}) 102"},
      {"leading minus reverses", "-X10\r\n", "11(10)- 102"},
      {"minus inside the expression", "X-10\r\n", "11(-10) 102"},
      {"name numbers", "L2.7,-C3,P(#1+1)\r\n", "2(2.7) 5(3)- 1((#1+1)) 102"},
      {"profile name", "PF3=P1\r\n", "6(3) 1(1) 102"},
      {"keywords carry no text", "PLOT,LX,-LY,LOOP,CLS,ON,OFF,AXES,INCH,I2,SHI\r\n",
       "112() 3() 4()- 114() 103() 110() 111() 109() 104() 105() 107() 102"},
      {"INC and SCA keep their rest", "INC5,SCA2\r\n", "106(NC5) 108(CA2) 102"},
      {"distance, magnitude, radius, angle", "D1,M2,R-3,A45\r\n", "7(1) 14(2) 9(-3) 8(45) 102"},
      {"variable and bare tokens", "#1,7,\r\n", "13(#1) 113(7) 102"},
      {"empty token between separators", "P1=,X1\r\n", "1(1) 113() 11(1) 102"},
      {"S followed by anything else", "SET\r\n", "-1"},
      {"I followed by anything else", "P1=IX\r\n", "1(1) -1"},
      {"one bracket group", "X(1+2)*3\r\n", "11((1+2)*3) 102"},
      {"two bracket groups", "X(1+2)*(3+4)\r\n", "-2"},
      {"nested groups", "X((1+2)*(3+4))\r\n", "11(((1+2)*(3+4))) 102"},
      {"unclosed bracket", "X(1\r\n", "-2"},
      {"closing first", "X1)\r\n", "-2"},
      {"any closing bracket closes", "X(1]\r\n", "11((1]) 102"},
      {"only ASCII is upper-cased", "p\xe9\r\n", "1(\xe9) 102"},
      // Neither is run as far as it was read: it is not the statement written.
      {"continuation into the end", "P1=X1,$\r\nY2,$", "-14"},
      {"a line longer than the reader takes", "P1=X1,Y2" + std::string(250, '0') + "\r\n", "-13"},
      {"end of file", "", "101"},
  };
  for (const LexCase& c : cases) {
    EXPECT_EQ(TokensOf(c.input), c.tokens) << c.name;
  }
}

TEST(MacroLexer, StripsSplitsAndTestsBrackets) {
  std::string line = "  P 1 =\t\tX 1  ' X 2";
  // The apostrophe cuts the rest off, and blanks and tabs go even from inside a token.
  StripMacroLine(line);
  EXPECT_EQ(line, "P1=X1");
  // The comma at index 3 is inside the brackets and is passed over; the one at index 6 is the
  // separator.
  EXPECT_EQ(FindSeparator("X(1,2),Y"), 6);
  EXPECT_EQ(FindSeparator("X(1,2)"), -1);
  EXPECT_EQ(FindSeparator("=X"), 0);
  EXPECT_TRUE(BracketsSound(""));
  // One opening and one closing bracket are not enough; the order counts as well.
  EXPECT_FALSE(BracketsSound(")("));
}

// Reading must not nest with the number of continuations, since one call inside another for each
// "$" would go 5000 deep here.
TEST(MacroLexer, ThousandsOfContinuationLinesReadAsOneStatement) {
  std::string text = "P1=X1,";
  for (int i = 0; i < 5000; ++i) text += "$\r\n";
  text += "Y2\r\n";
  EXPECT_EQ(TokensOf(text), "1(1) 11(1) 12(2) 102");
}

// Values enter an expression as text, so an exponent must not appear: 2500000 is written out in
// full. Ten decimals are kept and trailing zeros dropped, which turns 1e-11 and -0.0 into "0".
TEST(MacroArguments, TemplateValuesEnterInPlainDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1234.5678, "1234.5678"}, {2500000.0, "2500000"}, {-0.25, "-0.25"},   {7.0, "7"},
               {0.0, "0"},               {-0.0, "0"},             {1e-11, "0"},       {1.0 / 3.0, "0.3333333333"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTemplateValue(c.value), c.text) << c.value;
}

TEST(MacroArguments, EvaluatesExpressionsWithVariables) {
  MacroRun run;
  GtlMacro& macro = run.Open("FILE=T\r\n");
  macro.Tables().variables.Store(1, {1.5});
  macro.Tables().variables.Store(2, {2.0});
  macro.Tables().variables.Store(3, {7.25});
  macro.Tables().variables.Store(4, {2500000.0});
  macro.Tables().variables.Store(5, {1234.5678});
  // Reversed negates the result, so "10" gives -10, while an empty text is 0 either way. By hand,
  // (#1+#2)*2 is (1.5 + 2) * 2 = 7. A variable that was not stored is undefined, but a result too
  // large for a double, such as 10^400, counts as a syntax error.
  const struct {
    const char* text;
    int reversed;
    int ok;
    double value;
    int code;  // the code a failure leaves
  } cases[] = {
      {"#3", 0, 1, 7.25, 0},
      {"(#1+#2)*2", 0, 1, 7.0, 0},
      {"#4/1000", 0, 1, 2500.0, 0},
      {"#5*10000", 0, 1, 12345678.0, 0},
      {"10", 1, 1, -10.0, 0},
      {"-10", 0, 1, -10.0, 0},
      {"", 0, 1, 0.0, 0},
      {"", 1, 1, 0.0, 0},
      {"#9", 0, 0, 0.0, kMacroUndefined},
      {"#", 0, 0, 0.0, kMacroUndefined},
      {"#1234567", 0, 0, 0.0, kMacroUndefined},
      {"1+*2", 0, 0, 0.0, kMacroSyntax},
      {"10^300", 0, 1, 1e300, 0},
      {"10^400", 0, 0, 0.0, kMacroSyntax},
      {"1/0", 0, 0, 0.0, kMacroSyntax},
  };
  for (const auto& c : cases) {
    MacroStatement token;
    token.text = c.text;
    token.reversed = c.reversed;
    // A start value that no case expects shows that a success really writes the result, even where
    // that is 0.
    double value = -99.0;
    EXPECT_EQ(macro.EvaluateArgument(token, value), c.ok) << c.text;
    if (c.ok != 0) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    } else {
      // After a failure the code is what counts; the value is not looked at.
      EXPECT_EQ(macro.CurrentCode(), c.code) << c.text;
    }
  }
}

TEST(MacroArguments, AnExpressionBeyondTheCalculatorsLengthIsASyntaxError) {
  MacroRun run;
  GtlMacro& macro = run.Open("FILE=T\r\n");
  macro.Tables().variables.Store(1, {1234.5678901234});
  MacroStatement token;
  // The text alone is over the limit, with no variable in it.
  token.text = std::string(254, '1');
  double value = 0.0;
  EXPECT_EQ(macro.EvaluateArgument(token, value), 0);
  EXPECT_EQ(macro.CurrentCode(), kMacroSyntax);
  // Short as written, too long once the values are in.
  token.text = "#1+#1+#1+#1+#1+#1";
  // As written this is 17 characters. With 15 characters for each value it grows to 6 * 15 + 5 =
  // 95, so the length has to be tested after the values are put in.
  EXPECT_EQ(macro.EvaluateArgument(token, value), 0);
  EXPECT_EQ(macro.CurrentCode(), kMacroSyntax);
}

}  // namespace
}  // namespace korv::testing
