#include "tapetools/tape/tape_loader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/processor_time.h"
#include "platform/testing/test_files.h"
#include "tapetools/tape/recording_surface.h"
#include "tapetools/tape/view_port.h"
#include "tapetools/tests/tape/tape_test_helpers.h"

namespace korv {
namespace {

using testing::Describe;
using testing::Loaded;
using testing::LoadTape;
using testing::Tape;

TEST(TapeLoaderTest, DecidesTheDialectFromTheFirstDecidingLine) {
  struct Case {
    std::vector<std::string> lines;
    const char* dialect;
  } cases[] = {
      {{"%", "+1000+0"}, kDialectEssi},
      {{"P12"}, kDialectEssi},
      {{"3", "-100"}, kDialectEssi},
      {{"(G29 TEST)"}, kDialectBystronic},
      {{"G 2 9"}, kDialectBystronic},         // blanks go before the codes are looked for
      {{"N10 G59 X0"}, kDialectFarley},
      {{"G1X10", "N5G71"}, kDialectNum},
      {{"X0 G21"}, kDialectNum},
      {{"N1 G29 G59"}, kDialectBystronic},     // G29 is looked for first
      {{"g29", "n5g71"}, kDialectUnknown},     // lower case decides nothing
      {{"%", "O1000", "T12", ""}, kDialectUnknown},
      {{"*+1000+0", "%"}, kDialectUnknown},    // comments are never seen
      {{}, kDialectUnknown},
      {{"G1X10", "+100"}, kDialectEssi},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadTape(Tape(c.lines)).dialect, c.dialect) << ::testing::PrintToString(c.lines);
  }
}

TEST(TapeLoaderTest, HugeNumbersNeverMakeAnInfiniteCoordinate) {
  // A number beyond a double's range, and incremental moves that would add
  // up beyond it, in ESSI and in word address; the view still fits them.
  const std::string huge = std::string(400, '9');
  std::vector<std::string> essi = {"%", "+" + huge + "+0"};
  for (int i = 0; i < 50; ++i) essi.push_back("+" + huge + "+" + huge);
  std::vector<std::string> word = {"G1X10", "N5G71", "G91", "G1X1e400Y-1e400"};
  for (int i = 0; i < 50; ++i) word.push_back("G1X9e307Y9e307");
  for (const auto& lines : {essi, word}) {
    Loaded loaded = LoadTape(Tape(lines));
    ASSERT_GT(loaded.entities.size(), 50u) << loaded.dialect;
    RecordingSurface surface(800, 600);
    CViewPort view;
    view.SetDevice(&surface);
    CPoint low{0, 0}, high{0, 0};
    for (const auto& entity : loaded.entities) {
      CPoint a, b;
      entity->GetExtents(a, b);
      ASSERT_TRUE(std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(b.X) && std::isfinite(b.Y))
          << loaded.dialect << ": " << Describe(*entity);
      low = {std::min(low.X, a.X), std::min(low.Y, a.Y)};
      high = {std::max(high.X, b.X), std::max(high.Y, b.Y)};
    }
    view.SetExtents(low, high);
    EXPECT_TRUE(std::isfinite(view.VScale) && view.VScale > 0) << loaded.dialect;
  }
}

// A tape line of any length: one line of many words costs no more processor
// time than the same words over many short lines, in every dialect; a
// scanner that went back over the rest of the line for every word took
// minutes for a line of a few megabytes, and a shop's tape of one 100 MB
// line never finished.
TEST(TapeLoaderTest, ALineOfManyWordsLoadsInTimeGrowingWithItsLength) {
  constexpr int kWords = 400000;
  constexpr int kWordsALine = 10;
  struct Case {
    const char* dialect;
    const char* start;  // the text before the words
    const char* word;
    std::size_t oneLineEntities;
  } cases[] = {
      {kDialectNum, "G21\r\nG01", " X1", 1},
      {kDialectBystronic, "G29\r\n", " G1 N1 X1", 1},
      // More numbers than any move has: the line is passed over.
      {kDialectEssi, "+10+0\r\n", "+1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialect);
    std::string oneLine = c.start;
    std::string manyLines = oneLine;
    for (int i = 0; i < kWords; ++i) {
      oneLine += c.word;
      manyLines += c.word;
      if (i % kWordsALine == kWordsALine - 1) manyLines += "\r\n";
    }
    oneLine += "\r\n";
    const double start = testing::ProcessorSeconds();
    Loaded many = LoadTape(manyLines);
    const double middle = testing::ProcessorSeconds();
    Loaded one = LoadTape(oneLine);
    const double end = testing::ProcessorSeconds();
    EXPECT_EQ(many.dialect, c.dialect);
    EXPECT_EQ(one.dialect, c.dialect);
    EXPECT_EQ(one.entities.size(), c.oneLineEntities);
    EXPECT_LT(end - middle, 4 * (middle - start) + 0.2)
        << "one line " << end - middle << " s, many lines " << middle - start << " s";
  }
}

TEST(TapeLoaderTest, ParsesFromTheStartAndSkipsAHeaderLine) {
  // The deciding line is the second one, yet the first line is drawn too.
  auto num = LoadTape(Tape({"G1X10", "N5G71", "G1X20"}));
  ASSERT_EQ(num.dialect, kDialectNum);
  ASSERT_EQ(num.entities.size(), 3u);
  EXPECT_EQ(testing::Describe(*num.entities[0]), "line (0,0)-(10,0) rgb 0,127,0 style 0 width 2 kerf 0");

  // A first line starting with "-" is a header: not drawn, detection starts after it.
  auto essi = LoadTape(Tape({"*comment", "-100+200", "+100+0"}));
  ASSERT_EQ(essi.dialect, kDialectEssi);
  ASSERT_EQ(essi.entities.size(), 1u);
  EXPECT_EQ(testing::Describe(*essi.entities[0]), "line (0,0)-(10,0) rgb 0,127,0 style 3 width 1 kerf 0");

  // The last line counts even without a line end.
  auto last = LoadTape("5\r\n+100+0");
  EXPECT_EQ(last.entities.size(), 1u);
}

// A UTF-8 byte-order mark at the start is no part of the first line, of
// any dialect: the tape loads as the same tape without it, its header line
// too.
TEST(TapeLoaderTest, AByteOrderMarkIsNoPartOfTheTape) {
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::string& tape : {Tape({"7", "+1000+0", "8"}), Tape({"-P12 HEADER", "+100+0"}),
                                  Tape({"G1X10", "N5G71", "G1X20"})}) {
    SCOPED_TRACE(tape);
    const auto plain = LoadTape(tape);
    const auto marked = LoadTape(mark + tape);
    EXPECT_EQ(marked.dialect, plain.dialect);
    EXPECT_EQ(Describe(marked.entities), Describe(plain.entities));
    EXPECT_FALSE(plain.entities.empty());
  }
}

TEST(TapeLoaderTest, UnreadableTapeIsUnknownAndTurnsTheDisplaySwitchesOn) {
  TapeDisplaySwitches switches;
  TapeEntityList list;
  testing::TempDir dir;
  EXPECT_EQ(LoadTapeFile((dir / "missing.tap").string(), list, switches), kDialectUnknown);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(switches.ShowDatum && switches.ShowPierce && switches.ShowKerf);

  testing::WriteFileBytes(dir / "p1.tap", "7\r\n+100+0\r\n");
  EXPECT_EQ(LoadTapeFile((dir / "p1.tap").string(), list, switches), kDialectEssi);
  EXPECT_EQ(list.size(), 2u);
}

TEST(TapeLoaderTest, AttributesFollowTheToolState) {
  struct Case {
    bool rapid, cut, toolOn, alternate, mark;
    Colour colour;
    int style, width;
  } cases[] = {
      {true, false, false, false, false, Rgb(0, 127, 0), kStyleDotted, 1},
      {false, true, true, false, false, Rgb(0, 0, 0), kStyleSolid, 2},
      {false, false, true, true, false, Rgb(0, 0, 255), kStyleDashDot, 1},
      {true, true, true, false, true, Rgb(191, 191, 191), kStyleDashDot, 1},
      {false, true, false, false, true, Rgb(255, 0, 0), kStyleSolid, 2},   // mark without tool
      {false, true, true, true, true, Rgb(255, 0, 0), kStyleSolid, 2},
      {false, true, false, true, false, Rgb(255, 0, 0), kStyleSolid, 2},
  };
  for (const Case& c : cases) {
    CAttribute a;
    AddTapeEntity(a, 3, c.rapid, c.cut, c.toolOn, c.alternate, c.mark);
    EXPECT_EQ(a.AColour, c.colour);
    EXPECT_EQ(a.AStyle, c.style);
    EXPECT_EQ(a.AWidth, c.width);
    EXPECT_EQ(a.AKerf, 3);
  }
}

}  // namespace
}  // namespace korv
