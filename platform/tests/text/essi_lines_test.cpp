#include "platform/text/essi_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korv {
namespace {

const char* Name(EssiLine kind) {
  switch (kind) {
    case EssiLine::Empty: return "empty";
    case EssiLine::Comment: return "comment";
    case EssiLine::Move: return "move";
    case EssiLine::Code: return "code";
    case EssiLine::Percent: return "percent";
    case EssiLine::ProgramNumber: return "program number";
    case EssiLine::ProgramText: return "program text";
    case EssiLine::MarkedText: return "marked text";
    case EssiLine::Text: return "text";
  }
  return "?";
}

const char* Name(TapeFramePart part) {
  switch (part) {
    case TapeFramePart::Header: return "header";
    case TapeFramePart::Opening: return "opening";
    case TapeFramePart::Body: return "body";
    case TapeFramePart::Closing: return "closing";
    case TapeFramePart::Footer: return "footer";
  }
  return "?";
}

// Each line of a tape with its kind and the part of the frame it lies in.
std::vector<std::string> Read(const std::vector<std::string>& tape) {
  EssiLineReader reader;
  std::vector<std::string> out;
  for (const std::string& line : tape) {
    const EssiLine kind = reader.Next(line);
    out.push_back(line + ": " + Name(kind) + ", " + Name(reader.Part()));
  }
  return out;
}

TEST(EssiLinesTest, EachLineByItself) {
  struct Case {
    const char* line;
    EssiLine kind;
  };
  const Case cases[] = {
      {"", EssiLine::Empty},          {"   ", EssiLine::Empty},        {"*** 1000, 500, 1", EssiLine::Comment},
      {"+1000-500", EssiLine::Move},  {" - 10 + 5", EssiLine::Move},   {"-P1234 PLATE7 . RGT", EssiLine::Move},
      {"7", EssiLine::Code},          {"39+425", EssiLine::Code},      {"0", EssiLine::Code},
      {"/", EssiLine::Code},          {"%", EssiLine::Percent},        {" %  END", EssiLine::Percent},
      {"P00000002", EssiLine::ProgramNumber},
      // Letters decide nothing but a program number, and only a capital P.
      {"p12", EssiLine::Text},        {"C1_F1_M1", EssiLine::Text},    {"G01 X10", EssiLine::Text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_STREQ(Name(ClassifyEssiLine(c.line)), Name(c.kind));
  }
}

// A program number between codes 3 and 4 is read past whatever it holds;
// a text to mark between 224 and 4 is ESSI, the moves round it stay moves;
// a comment line ends neither.
TEST(EssiLinesTest, TheLinesAroundALineDecideProgramNumbersAndTextsToMark) {
  EXPECT_EQ(Read({"82", "39+425", "3", "C1_F1_M1", "* 4", "+100+0", " 4 ", "XY", "224", " AB", "+0+10", "CD", "4", "EF"}),
            (std::vector<std::string>{
                "82: code, header", "39+425: code, header", "3: code, header", "C1_F1_M1: program text, header",
                "* 4: comment, header", "+100+0: program text, header", " 4 : program text, header",
                "XY: text, header", "224: code, header", " AB: marked text, header", "+0+10: move, header",
                "CD: marked text, header", "4: code, header", "EF: text, header"}));
}

// The "%" lines frame the program: what stands above the first is the
// header, what follows the second the footer, a further "%" line included.
TEST(EssiLinesTest, PercentLinesFrameTheProgram) {
  EXPECT_EQ(Read({"O0042(PLATE12)", "%", "7", "M30", "%", "M30", "%END", "/"}),
            (std::vector<std::string>{"O0042(PLATE12): text, header", "%: percent, opening", "7: code, body",
                                      "M30: text, body", "%: percent, closing", "M30: text, footer",
                                      "%END: percent, footer", "/: code, footer"}));
  // A "%" line is one that begins with it; the tape tools that take
  // blanks for nothing trim them first.
  TapeFrame frame;
  EXPECT_EQ(frame.Next(" %"), TapeFramePart::Header);
  EXPECT_FALSE(frame.Opened());
  EXPECT_EQ(frame.Next("%"), TapeFramePart::Opening);
  EXPECT_TRUE(frame.Opened());
}

}  // namespace
}  // namespace korv
