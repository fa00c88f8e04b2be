/*
 * Checks the text that code templates and marking, punching and plasma calls put on the tape.
 * Ready opens a tape and leaves a "#" line held back; Lines runs one call, pushes its last line
 * out with another "#" and returns what was added. The first returned line is therefore the one
 * held before the call, and the tests erase it before comparing.
 */
#include <gtest/gtest.h>

#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;

class TemplateCodesTest : public PostTest {
 protected:
  // The lines a code writes (each line held back is flushed here).
  std::vector<std::string> Lines(RecordingPost& pp, const std::function<void()>& write) {
    pp.output.tapeFile = 1;
    const std::size_t before = pp.TapeBytes().size();
    write();
    pp.WriteTapeLine("#", 1);
    std::string text = pp.TapeBytes().substr(before);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      // Relies on each tape line ending with CRLF, and steps over both characters to reach the
      // next line.
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  std::unique_ptr<RecordingPost> Ready(const std::string& section = "") {
    auto pp = Post(section);
    pp->nestName = "plate7";
    pp->output.tapeFile = 1;
    pp->BuildTapePath(header->drive, header->directory);
    pp->OpenTapeOutput();
    pp->WriteTapeLine("#", 1);  // the first line only becomes the held one
    return pp;
  }
};

TEST_F(TemplateCodesTest, CodesSplitAtCommasAndTokensTakeTheNestsValues) {
  struct Case {
    const char* code;
    std::vector<std::string> lines;
  };
  const std::string longLine = "X" + std::string(90, 'Y');
  // NONE suppresses output only as the whole code; in a list it is an ordinary line. Unknown
  // tokens and a lone @ stay as typed. Every comma splits, so "A,,B," gives four lines, the last
  // one empty. BlockNo moves on with each use, even within one code.
  const Case cases[] = {
      {"NONE", {}},
      {"none", {}},
      {"NONE,G90", {"NONE", "G90"}},
      {"P@ProgID@,71", {"P1234", "71"}},
      {"F@feedrate@", {"F350."}},
      {"@Other@ A@B", {"@Other@ A@B"}},
      {"@PlateX@x@PlateY@ T@Thickness@", {"3000x1500 T10"}},
      {"N@BlockNo@,N@BlockNo@", {"N10", "N11"}},
      {"C@PlateClampIncX@", {"C3000"}},
      {"", {""}},
      {"A,,B,", {"A", "", "B", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A fresh recorder for each case, so that block numbers start at 10 again.
    auto pp = Ready();
    std::vector<std::string> lines = Lines(*pp, [&] { pp->EmitCode(c.code); });
    lines.erase(lines.begin());  // the line held before
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(TemplateCodesTest, AnExpandedLineIsCutAt79Characters) {
  auto pp = Ready();
  // The full text would be 70 + 12 = 82 characters; the cut at 79 leaves only the 3 of the last
  // 3000. The length is thus measured after the tokens are replaced.
  EXPECT_EQ(pp->ExpandTemplateText(std::string(70, 'A') + "@PlateX@@PlateY@@PlateX@"), std::string(70, 'A') + "300015003");
  EXPECT_EQ(pp->ExpandTemplateText("@" + std::string(100, 'B')), "@" + std::string(78, 'B'));
}

TEST_F(TemplateCodesTest, TheClampIncrementTokenIsTheIncrementWhileItIsShorterThanThePlate) {
  auto pp = Ready("PlateClampIncX=500.7\r\n");
  // The fraction is dropped, not rounded: 500.7 gives 500.
  EXPECT_EQ(pp->ExpandTemplateText("@PlateClampIncX@"), "500");
  pp->settings.plateClampIncX = 3000;
  EXPECT_EQ(pp->ExpandTemplateText("@PlateClampIncX@"), "3000");
}

TEST_F(TemplateCodesTest, CodeLinesOfTextMarkingAndPunching) {
  auto pp = Ready("PunchOffsetOnCode=\r\nPunchOffsetOffCode=P1,P2\r\nTextMarkOffsetOnCode=T@X@\r\n");
  struct Case {
    const char* name;
    std::function<void()> write;
    std::vector<std::string> lines;
  };
  // The cases share one recorder and run in order, so the punch offset ends switched off, as
  // checked after the loop. Size and angle lose their fraction: 25.9 gives 25. A quarter turn in
  // radians comes out as 8999 hundredths of a degree, and its negative as -8999, cut towards zero.
  const Case cases[] = {
      {"punch offset on", [&] { pp->SetPunchOffset(1); }, {""}},
      {"punch offset off", [&] { pp->SetPunchOffset(0); }, {"P1", "P2"}},
      {"text offset on", [&] { pp->SetTextMarkOffset(1); }, {"T@X@"}},
      {"text offset off", [&] { pp->SetTextMarkOffset(0); }, {"12"}},
      {"size", [&] { pp->WriteTextMarkSize(25.9); }, {"225+25"}},
      {"angle", [&] { pp->WriteTextMarkAngle(1.5707963267948966); }, {"226+8999"}},
      {"negative angle", [&] { pp->WriteTextMarkAngle(-1.5707963267948966); }, {"226+-8999"}},
      {"bracket start", [&] { pp->WriteTextMarkBracket(1); }, {"224"}},
      {"bracket end", [&] { pp->WriteTextMarkBracket(0); }, {"4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = Lines(*pp, c.write);
    lines.erase(lines.begin());
    EXPECT_EQ(lines, c.lines);
  }
  EXPECT_EQ(pp->tool.punchOffset, 0);
}

TEST_F(TemplateCodesTest, ThePlasmaHoldIsWrittenOnlyWhileCuttingPlasmaOnAClassThatCutsPlasmaByTheMaterial) {
  auto pp = Ready();
  pp->plasmaByMaterial = true;
  pp->plasmaProcess = 1;
  // Returns only what SetPlasmaHold wrote; an empty result means that the call was ignored.
  auto hold = [&](int on) {
    std::vector<std::string> lines = Lines(*pp, [&] { pp->SetPlasmaHold(on); });
    lines.erase(lines.begin());
    return lines;
  };
  EXPECT_EQ(hold(1), std::vector<std::string>{}) << "not cutting";
  pp->tool.outputMode = kModeCutting;
  EXPECT_EQ(hold(1), std::vector<std::string>{"48"});
  EXPECT_EQ(hold(1), std::vector<std::string>{}) << "already held";
  EXPECT_EQ(hold(0), std::vector<std::string>{"47"});
  EXPECT_EQ(hold(0), std::vector<std::string>{});
  pp->SetPlasmaHold(1);
  // The hold is cleared here without a call to SetPlasmaHold(0).
  pp->ProcessOn();
  EXPECT_EQ(pp->tool.plasmaHold, 0) << "the process coming on ends the hold";
  pp->plasmaProcess = 0;
  // The hold is already off at this point, so the empty result can't come from the "already held"
  // rule.
  EXPECT_EQ(hold(1), std::vector<std::string>{});
}

}  // namespace
}  // namespace korv
