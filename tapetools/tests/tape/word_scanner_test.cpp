#include "tapetools/tape/word_scanner.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tapetools/tape/text_lines.h"

namespace korv {
namespace {

TEST(WordScannerTest, SplitsALineIntoWords) {
  struct Case {
    std::string line;
    std::vector<std::pair<char, double>> words;
  } cases[] = {
      {"N10G01X12.5Y-3", {{'N', 10}, {'G', 1}, {'X', 12.5}, {'Y', -3}}},
      {"GX5", {{'G', 0}, {'X', 5}}},               // a letter after a letter has value 0
      {"X1.2.3Y+.5", {{'X', 1.2}, {'Y', 0.5}}},    // the run's leading number counts
      {"X--5", {{'X', 0}}},                        // a run that is no number gives 0
      {"g1x5", {{'g', 1}, {'x', 5}}},              // case is kept
      {"(PARTA)", {{'(', 0}, {'P', 0}, {'A', 0}, {'R', 0}, {'T', 0}, {'A', 0}, {')', 0}}},
      {"100X5", {}},                               // a numeric start ends the words
      {"", {}},
      {"M3\t", {{'M', 3}, {'\t', 0}}},
  };
  for (const Case& c : cases) {
    std::string_view line = c.line;
    std::vector<std::pair<char, double>> got;
    char letter;
    double value;
    while (GetNextAddressWord(line, letter, value)) got.emplace_back(letter, value);
    EXPECT_EQ(got, c.words) << c.line;
  }
}

TEST(WordScannerTest, NumericCharsAndLeadingNumbers) {
  for (const char* yes : {"0", "9", "+", "-", "."}) EXPECT_TRUE(IsNumericChar(std::string_view(yes))) << yes;
  for (const char* no : {"", "12", "a", " ", "e"}) EXPECT_FALSE(IsNumericChar(std::string_view(no))) << no;

  struct Case {
    const char* text;
    double value;
  } cases[] = {{"+100", 100}, {"-12.5+3", -12.5}, {"+.5", 0.5}, {".", 0}, {"", 0}, {"+inf", 0},
               {"0x1A", 0},   {"1e3", 1000},      {"+1000X", 1000}, {"P12", 0}, {"-", 0},
               // Numbers too large for a double, or for a tape, stop at the limit.
               {"1e400", kLargestTapeNumber}, {"-1e13", -kLargestTapeNumber}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
  EXPECT_DOUBLE_EQ(LeadingNumber("+" + std::string(400, '9')), kLargestTapeNumber);

  std::string line = " G 2 9\tX ";
  RemoveBlanks(line);
  EXPECT_EQ(line, "G29\tX");
}

TEST(TextLineReaderTest, AcceptsEveryLineEndAndKeepsEmptyLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\nB\rC\r\n", {"A", "B", "C"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    TextLineReader reader(c.text);
    std::vector<std::string> got;
    std::string line;
    while (reader.ReadLine(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines);
  }
  TextLineReader reader("one\r\ntwo\r\n");
  std::string line;
  reader.ReadLine(line);
  size_t mark = reader.Position();
  reader.ReadLine(line);
  EXPECT_FALSE(reader.ReadLine(line));
  reader.Seek(mark);
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "two");
}

}  // namespace
}  // namespace korv
