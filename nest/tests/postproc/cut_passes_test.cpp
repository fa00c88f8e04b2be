/*
 * Checks the work a run does across the whole nest before its parts are cut one by one, and the
 * looping check that may move a part. The pass tests build a nest, make a recording post-processor
 * with Ready, run a pass and compare the call names that Take hands over. Flags in the post's
 * options decide whether a pass does its work, and the per-instance calls after it must leave out
 * or change what the pass has already done. The looping check needs no post-processor: it puts its
 * questions to a scripted user interface.
 */
#include <gtest/gtest.h>

#include "common/model/containers.h"
#include "common/model/hole_sets.h"
#include "nest/postproc/loop_check.h"
#include "nest/postproc/post_walk_state.h"
#include "nest/tests/postproc/cut_fixture.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;
using Calls = std::vector<std::string>;

// A recorder that writes its punches and reports a looping machine.
class PunchingPost : public RecordingPost {
 public:
  using RecordingPost::RecordingPost;
  void Punch() override { Record("Punch"); }
  void PunchOff() override { Record("PunchOff"); }
  int IsLoopActive() override { return options.looping; }
};

class CutPassesTest : public PostTest {
 protected:
  std::unique_ptr<PunchingPost> Ready(const std::string& section = "") {
    // The section is written first because LoadSettings reads the post's keys from it.
    WriteSection(section);
    auto pp = std::make_unique<PunchingPost>(&ui);
    pp->LoadSettings(0);
    pp->SetNest(header);
    pp->outsideWindow = 0;
    pp->tool.outputMode = kModeTraverse;
    // The walk state does not belong to the post-processor object, so it is cleared here;
    // otherwise the second post of a test would start with what the first one left.
    PostWalk().Clear();
    return pp;
  }
  // The part with a set of two round marking holes.
  Element* PunchedPart() {
    // The holes lie at (10, 10) and (90, 10) in the part, so an instance placed at (500, 500) is
    // punched at 510 510 and 590 510.
    Element* part = testing::SquareWithHole(design, "punched.cmp");
    HoleSetParameterBlock block{};
    block.params.holeKind = kRoundHole;
    block.params.hole.round.diameter = 4;
    block.params.hole.round.markOnly = 1;
    Element* set = CreateHoleSetEntity(design, block);
    CreateHoleElement(design, set, 10, 10);
    CreateHoleElement(design, set, 90, 10);
    CreateComponentElement(design, part, set, kRoleHoleSet, nullptr, nullptr);
    return part;
  }
  // Compares whole strings, so counting "Punch" does not pick up "PunchOff".
  static long Count(const Calls& calls, const std::string& call) {
    return std::count(calls.begin(), calls.end(), call);
  }
};

TEST_F(CutPassesTest, PunchingFirstHasItsOwnPassAndIsNotRepeated) {
  Element* part = PunchedPart();
  Element* a = testing::Place(design, part, {500, 500});
  testing::Place(design, part, {700, 500});
  auto pp = Ready("PunchEnabled=1\r\nPunchOffsetOnCode=PON\r\nPunchOffsetOffCode=POFF\r\n");
  pp->SetNest(header);
  pp->options.punchPlateFirst = 1;
  pp->PunchFirstPass(header);
  const Calls pass = pp->Take();
  // Two instances with two holes each make four punches; 790 510 below is the second instance's
  // (700, 500) plus the hole at (90, 10).
  EXPECT_EQ(Count(pass, "Punch"), 4);
  EXPECT_EQ(Count(pass, "LineTo 510 510"), 1);
  EXPECT_EQ(Count(pass, "LineTo 790 510"), 1);
  // Take has emptied the recording, so a punch counted here can only come from this call.
  pp->PunchAndMarkInstance(a, 0, 0);
  EXPECT_EQ(Count(pp->Take(), "Punch"), 0) << "punched in the pass only";

  auto inline_ = Ready("PunchEnabled=1\r\n");
  // This post leaves punchPlateFirst unset, so the pass records nothing and the two holes of the
  // instance are punched by PunchAndMarkInstance instead.
  inline_->PunchFirstPass(header);
  EXPECT_TRUE(inline_->Take().empty()) << "no pass without Punch Plate First";
  inline_->PunchAndMarkInstance(a, 0, 0);
  const Calls calls = inline_->Take();
  EXPECT_EQ(Count(calls, "Punch"), 2);
  EXPECT_LT(std::find(calls.begin(), calls.end(), "Punch") - calls.begin(),
            std::find(calls.begin(), calls.end(), "LineTo 550 525") - calls.begin())
      << "punching before the hole is cut";
}

TEST_F(CutPassesTest, PrePiercingAtFullPowerMakesEveryLaterPierceLowPower) {
  // Switched on before the pass, so that the zero count of low-power pierces below is the pass's
  // own choice and not a missing setting.
  ProgramConfiguration().system.LowPowerPiercing = true;
  Element* part = testing::SquareWithHole(design, "part.cmp");
  Element* a = testing::Place(design, part, {500, 500});
  auto pp = Ready("PrePierceRadius=1\r\n");
  pp->options.prePiercePlate = 1;
  pp->PrePiercePass(header, nullptr);
  const Calls pass = pp->Take();
  EXPECT_EQ(Count(pass, "LowPowerPierce"), 0) << "the pre-pierces are at full power";
  EXPECT_EQ(Count(pass, "ProcessOn"), 2) << "the hole and the outline";
  EXPECT_EQ(pass.back(), "ProgramStop");
  // The option is still set after the pass, and the cutting calls below run with it set.
  EXPECT_EQ(pp->options.prePiercePlate, 1);
  pp->PunchAndMarkInstance(a, 0, 0);
  pp->CutInstance(a, 0, 0);
  const Calls cut = pp->Take();
  EXPECT_EQ(Count(cut, "LowPowerPierce"), Count(cut, "ProcessOn")) << "each later pierce is low-power";
}

TEST_F(CutPassesTest, MarkingFirstMarksTextsOnceBeforeTheParts) {
  Element* text = AllocateElement(design, kTextKind);
  text->text = "!A";
  text->textData.height = 6;
  text->textData.position = {100, 100};
  AppendToContainer(design, text);
  auto pp = Ready();
  pp->options.markPlateFirst = 1;
  pp->output.tapeFile = 1;
  pp->MarkFirstPass(header);
  const Calls pass = pp->Take();
  EXPECT_EQ(Count(pass, "LineTo 100 95"), 1) << pass.size();
}

// The windows' side of the looping check, scripted.
class ScriptedLoopUi : public LoopCheckUi {
 public:
  void Warn(const std::string& text) override { log.push_back("warn " + text); }
  int AskNormalise(double dx, double dy) override {
    // Logs the pitch between the two parts, so a case checks both that the question was asked and
    // the numbers it was asked with.
    log.push_back(FormatC("ask %g %g", dx, dy));
    return answer;
  }
  void Erase(Element*) override { log.push_back("erase"); }
  void Moved(Element*) override { log.push_back("moved"); }
  int answer = kLoopAccepted;
  Calls log;
};

TEST_F(CutPassesTest, TheLoopingCheck) {
  struct Case {
    const char* name;
    Point second;
    bool samePart;
    int answer;
    int result;
    Calls log;
    Point moved;
  };
  // The first part stands at (500, 500). With the second at (700, 520) the pitch is 200 by 20; a
  // yes removes the smaller one, so y becomes 500 and x stays. A pitch that is already zero in one
  // direction raises no question, and a refusal or a cancel leaves the part where it was.
  const Case cases[] = {
      {"different parts", {700, 600}, false, kLoopAccepted, kLoopImpossible, {std::string("warn ") + kLoopNotPossibleText},
       {700, 600}},
      {"same x: no question", {500, 900}, true, kLoopAccepted, kLoopAccepted, {}, {500, 900}},
      {"yes lines the smaller pitch up", {700, 520}, true, kLoopAccepted, kLoopAccepted,
       {"ask 200 20", "erase", "moved"}, {700, 500}},
      {"no", {520, 700}, true, kLoopRefused, kLoopRefused, {"ask 20 200"}, {520, 700}},
      {"cancel", {520, 700}, true, kLoopImpossible, kLoopImpossible, {"ask 20 200"}, {520, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An accepted case moves a part and each case adds its own, so the design and the nest header
    // are built anew before each one.
    DestroyDesign(design);
    ConstructDesign(design);
    header = CreateNestHeader(design);
    header->nest.size[0] = 3000;
    header->nest.size[1] = 1500;
    BuildPlateOutline(design);
    Element* part = testing::SquareWithHole(design, "part.cmp");
    Element* other = testing::SquareWithHole(design, "other.cmp");
    testing::Place(design, part, {500, 500});
    Element* last = testing::Place(design, c.samePart ? part : other, c.second);
    ScriptedLoopUi loopUi;
    loopUi.answer = c.answer;
    int chain = -1;
    EXPECT_EQ(LoopCheck(header, loopUi, &chain), c.result);
    EXPECT_EQ(loopUi.log, c.log);
    EXPECT_EQ(last->nestElem.position.x, c.moved.x);
    EXPECT_EQ(last->nestElem.position.y, c.moved.y);
  }
}

}  // namespace
}  // namespace korv
