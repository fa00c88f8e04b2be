/*
 * Checks how a text element ends up on the tape, either as control text codes or as strokes drawn
 * from a font file. Ready gives a post with an open tape, Text adds an element to the design, and
 * MarkText turns that element into output. Results are read in two ways: Lines returns what
 * reached the tape, and Take returns the calls the post recorded since the previous Take. The
 * tests that compare calls therefore empty the record with one Take before marking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "common/model/containers.h"
#include "nest/tests/postproc/line_mark_font_fixture.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;
using Calls = std::vector<std::string>;


class TextMarkingTest : public PostTest {
 protected:
  // The tape path is built from the nest name and the header's folder, so both the name and the
  // tape flag are set before it, and the tape is opened last. The "#" written at the end is a
  // known first line that Lines strips again.
  std::unique_ptr<RecordingPost> Ready(const std::string& section = "") {
    auto pp = Post(section);
    pp->outsideWindow = 0;
    pp->tool.outputMode = kModeTraverse;
    pp->output.tapeFile = 1;
    pp->nestName = "plate7";
    pp->BuildTapePath(header->drive, header->directory);
    pp->OpenTapeOutput();
    pp->WriteTapeLine("#", 1);
    return pp;
  }
  Element* Text(const std::string& text, const Point& at, double degrees, double height) {
    Element* t = AllocateElement(design, kTextKind);
    AppendToContainer(design, t);
    t->text = text;
    t->textData.position = at;
    t->textData.angle = degrees * std::numbers::pi / 180;
    t->textData.height = height;
    return t;
  }
  // The tape lines written so far, the held one flushed.
  Calls Lines(RecordingPost& pp) {
    // The post holds back its latest line, so this "#" pushes the real last line out. It is then
    // the held one itself and shows up only in a later call's result.
    pp.WriteTapeLine("#", 1);
    const std::string& text = pp.TapeBytes();
    Calls lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    // Drops the "#" that Ready wrote.
    return Calls(lines.begin() + 1, lines.end());
  }
  void InstallFont() {
    std::filesystem::create_directories(install.driveC() / "nest" / "Fonts");
    testing::WriteFileBytes(install.driveC() / "nest" / "Fonts" / "LineMark.fnt", testing::SmallFontBytes());
  }
};

TEST_F(TextMarkingTest, TheControlWritesTheTextBetweenItsCodes) {
  auto pp = Ready();
  pp->MarkText(Text("!AB", {100, 200}, 0, 10), 0, 0);
  // At angle 0 the start lies five sixths of the height below the position: 200 - 10 * 5 / 6 =
  // 191.667. The leading "!" reaches the tape as a blank.
  EXPECT_EQ(Lines(*pp), (Calls{"L100,191.667", "225+6", "226+0", "224", " AB", "4"}));
}

TEST_F(TextMarkingTest, AReclampedPlateGetsEachControlTextOnceInThePassThatHoldsIt) {
  // A plate of 3000 cut in two passes of 2000: the text near the start in
  // the first pass, the text beyond 2000 in the second, each once.
  struct Case {
    Point at;
    int pass;
  };
  const Case cases[] = {{{100, 200}, 0}, {{2100, 200}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    auto pp = Ready("PlateClampIncX=2000\r\n");
    Element* text = Text("!AB", c.at, 0, 10);
    std::vector<int> written;
    for (int pass = 0; pass < 2; ++pass) {
      pp->MarkText(text, 0, 0);
      const Calls lines = Lines(*pp);
      // The tape keeps growing over both passes, so the second count includes the first: 1 then 1
      // for the text at 100, 0 then 1 for the one at 2100.
      written.push_back(static_cast<int>(std::count(lines.begin(), lines.end(), " AB")));
      if (pass == 0) {
        ASSERT_EQ(pp->Reclamp(), 1);
      }
    }
    const int before = written[0];
    const int total = written[1];
    EXPECT_EQ(before, c.pass == 0 ? 1 : 0);
    EXPECT_EQ(total, 1);
  }
}

TEST_F(TextMarkingTest, OffsetsFollowTheAngleAndTheLineCount) {
  struct Case {
    const char* text;
    double degrees;
    Calls moves;
  };
  // At 89 degrees the offset is 10 * sin 89 = 9.998 in X and 10 * cos 89 = 0.175 down in Y. With
  // two lines the start drops by 8.333 and the second line by another 10, X staying at 100 despite
  // the 30 degrees.
  const Case cases[] = {
      {"!A", 90, {"LineTo 108.333 200"}},            // square angle: five sixths of the height
      {"!A", 89, {"LineTo 109.998 199.825"}},        // any other: the whole height
      {"!A\r\nB", 30, {"LineTo 100 191.667", "LineTo 100 181.667"}},  // two lines: unrotated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    auto pp = Ready();
    pp->Take();
    pp->MarkText(Text(c.text, {100, 200}, c.degrees, 10), 0, 0);
    Calls moves;
    for (const std::string& call : pp->Take()) {
      if (call.rfind("LineTo", 0) == 0) moves.push_back(call);
    }
    EXPECT_EQ(moves, c.moves);
  }
  auto pp = Ready();
  pp->MarkText(Text("!A\r\nB", {100, 200}, 30, 10), 0, 0);
  const Calls lines = Lines(*pp);
  // 30 degrees turned into radians and back lands a hair below 30, so truncation gives 2999 and
  // not 3000.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "226+2999"), 2) << "each line carries the angle (hundredths, truncated)";
  EXPECT_NE(std::find(lines.begin(), lines.end(), " A"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "B"), lines.end());
}

TEST_F(TextMarkingTest, TheStrokeFontMarksJoinedStrokesWithoutLifting) {
  InstallFont();
  auto pp = Ready("VectorTextMarking=1\r\n");
  pp->Take();
  // Height 12 on a cell of 12: scale 1; the base line lies 3 below.
  pp->MarkText(Text("!CA", {100, 200}, 0, 12), 0, 0);
  const Calls calls = pp->Take();
  Calls moves;
  for (const std::string& call : calls) {
    if (call.rfind("LineTo", 0) == 0) moves.push_back(call);
  }
  // "C" only advances the pen by 2; "A" draws from there; the pen placed
  // at the bar's start is not lifted again for the bar.
  EXPECT_EQ(moves, (Calls{"LineTo 102 197", "LineTo 105 206", "LineTo 108 197", "LineTo 103 201",
                          "LineTo 107 201"}));
  auto at = [&calls](const std::string& call) { return std::find(calls.begin(), calls.end(), call); };
  // A search that returns the end of its range found nothing, so equality here means no "LineOff"
  // between the two moves; the next check expects the opposite.
  EXPECT_EQ(std::find(at("LineTo 105 206"), at("LineTo 108 197"), "LineOff"), at("LineTo 108 197"))
      << "joined strokes are marked without lifting";
  EXPECT_NE(std::find(at("LineTo 108 197"), at("LineTo 103 201"), "LineOff"), at("LineTo 103 201"))
      << "the marker lifts for the bar";
  const Calls lines = Lines(*pp);
  // "224" precedes the text in the control's own marking, so its absence shows that the strokes
  // replaced the codes.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "224"), lines.end()) << "no text codes";
}

TEST_F(TextMarkingTest, WithoutTheFontFileNothingIsMarked) {
  auto pp = Ready("VectorTextMarking=1\r\n");
  pp->Take();
  pp->MarkText(Text("!AB", {100, 200}, 0, 12), 0, 0);
  EXPECT_TRUE(pp->Take().empty());
  EXPECT_EQ(pp->LoadLineMarkFont(), 0);
}

}  // namespace
}  // namespace korv
