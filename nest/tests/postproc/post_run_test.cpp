#include "nest/postproc/post_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include "common/model/containers.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/post_factory.h"
#include "nest/tests/postproc/posts_at_once.h"
#include "nest/postproc/post_walk_state.h"
#include "nest/tests/postproc/cut_fixture.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;
using Calls = std::vector<std::string>;
using testing::WriteFileBytes;

// The run's window services recorded; the verify pump cancels on a chosen
// step.
class RunUi : public testing::ScriptedPostUi {
 public:
  int SelectPostProcessor() override {
    ++selects;
    return selectAnswer;
  }
  void RefreshView() override { log.push_back("refresh"); }
  void ShowWarning(const std::string& text) override { log.push_back("warning " + text); }
  int PumpVerify(NestPostProcessor&) override { return ++pumps == cancelAtPump ? 0 : 1; }
  void DrawNestEntity(Element* e, int pen, const Point&) override {
    if (pen == kPenNormal) drawnKinds.push_back(e->kind);
  }
  int selects = 0;
  int selectAnswer = 0;
  int pumps = 0;
  int cancelAtPump = -1;
  Calls log;
  std::vector<int> drawnKinds;
};

// A machine that loops when asked and reclamps when its settings say so.
class LoopingPost : public RecordingPost {
 public:
  using RecordingPost::RecordingPost;
  int IsLoopActive() override { return options.looping; }
  void BeginLoop() override {
    RecordingPost::BeginLoop();
    WriteTapeLine("LOOP", 1);
  }
  void EndLoop() override {
    RecordingPost::EndLoop();
    WriteTapeLine("ENDLOOP", 1);
  }
  void ProcessOn() override {
    RecordingPost::ProcessOn();
    WriteTapeLine("ON", 1);
  }
  void ProcessOff() override {
    RecordingPost::ProcessOff();
    WriteTapeLine("OFF", 1);
  }
  void ProgramStop() override {
    RecordingPost::ProgramStop();
    WriteTapeLine("STOP", 1);
  }
};

class PostRunTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    PostWalk().Clear();
    PostFactory() = PostFactoryState{};
    PostFactory().make = [this](int kind, NestPostUi* ui, int cutMode) -> std::unique_ptr<NestPostProcessor> {
      // It makes nothing of a kind the dialect table has no row of.
      const std::span<const DialectRow> dialects = Dialects();
      if (std::none_of(dialects.begin(), dialects.end(), [&](const DialectRow& row) { return row.kind == kind; })) {
        return nullptr;
      }
      made.push_back(FormatC("%d/%d", kind, cutMode));
      return std::make_unique<LoopingPost>(ui);
    };
    run.options = [this](NestPostProcessor& pp) {
      pp.output.tapeFile = 1;
      pp.output.toJobQueue = toQueue;
      pp.options.looping = looping;
      pp.BuildTapePath(header->drive, header->directory);
      return 1;
    };
    part = testing::SquareWithHole(design, "part.cmp");
  }
  void Configure(const std::string& entries, const std::string& section = "NoTapeHeader=1\r\nStartCode=START\r\nEndCode=END\r\n") {
    WriteFileBytes(Config(), "[PostProcessors]\r\n" + entries + "[PostProc1]\r\n" + section + "[PostProc2]\r\n" +
                                 section);
  }
  Element* Move(const Point& from, const Point& to, bool feed = false) {
    Element* m = AllocateElement(design, kIcmKind);
    m->icm.start = from;
    m->icm.end = to;
    m->icm.feed = feed ? 1 : 0;
    AppendToContainer(design, m);
    return m;
  }
  Element* Marker(int kind, const Point& at) {
    Element* m = AllocateElement(design, kind);
    m->marker.position = at;
    AppendToContainer(design, m);
    return m;
  }
  // The tape's lines between the header and the end code.
  Calls TapeLines() {
    const std::string text = Tape();
    Calls lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  int Run() { return PostProcessNest(header, run); }

  RunUi run;
  Element* part = nullptr;
  Calls made;
  int toQueue = 0;
  int looping = 0;
};

TEST_F(PostRunTest, MovesAndMarkersAloneMakeATape) {
  Configure("PostProc1=Burny,1\r\n");
  Move({0, 1500}, {100, 100});
  Marker(kStopKind, {100, 100});
  Move({100, 100}, {200, 300});
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(made, (Calls{"1/0"}));
  EXPECT_EQ(TapeLines(), (Calls{"START", "L100,100", "L100,100", "STOP", "L200,300", "END"}));
  EXPECT_EQ(ProgramConfiguration().user.PostProcess.LastPP, 0);
}

TEST_F(PostRunTest, AChainHoldsBackItsOutlinesAndCutsThemInOneReplay) {
  Configure("PostProc1=Burny,1\r\n");
  Element* a = testing::Place(design, part, {500, 500});
  Move({0, 0}, {0, 0}, true);
  Element* b = testing::Place(design, part, {700, 500});
  Move({0, 0}, {0, 0}, true);
  Element* c = testing::Place(design, part, {900, 500});
  a->nestElem.chain = 1;
  b->nestElem.chain = 1;
  (void)c;
  ASSERT_EQ(Run(), 1);
  const Calls lines = TapeLines();
  auto at = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  // The holes first, in list order, then the three outlines.
  EXPECT_LT(at("L550,525"), at("L750,525"));
  EXPECT_LT(at("L750,525"), at("L950,525"));
  EXPECT_LT(at("L950,525"), at("L490,525"));
  EXPECT_LT(at("L490,525"), at("L690,525"));
  EXPECT_LT(at("L690,525"), at("L890,525"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "L490,525"), 1) << "each outline once";
}

TEST_F(PostRunTest, AStopMarkerFlushesAnOpenChainBeforeIt) {
  Configure("PostProc1=Burny,1\r\n");
  Element* a = testing::Place(design, part, {500, 500});
  Move({0, 0}, {0, 0}, true);
  Element* b = testing::Place(design, part, {700, 500});
  a->nestElem.chain = 1;
  b->nestElem.chain = 1;
  Move({0, 0}, {1000, 1000});
  Marker(kStopKind, {1000, 1000});
  ASSERT_EQ(Run(), 1);
  const Calls lines = TapeLines();
  auto at = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  ASSERT_LT(at("STOP"), static_cast<long>(lines.size()));
  EXPECT_LT(at("L490,525"), at("STOP")) << "no outline is left uncut";
  EXPECT_LT(at("L690,525"), at("STOP"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "L550,525"), 1) << "no hole is cut twice";
}

TEST_F(PostRunTest, LoopingEndsAtTheLastPartWithoutAHomeMove) {
  Configure("PostProc1=Burny,1\r\n", "NoTapeHeader=1\r\nStartCode=START\r\nEndCode=END\r\nDisableMoveHome=0\r\n");
  looping = 1;
  testing::Place(design, part, {500, 500});
  Move({0, 0}, {0, 0});
  testing::Place(design, part, {700, 500});
  Element* text = AllocateElement(design, kTextKind);
  text->text = "plain";
  AppendToContainer(design, text);
  ASSERT_EQ(Run(), 1);
  const Calls lines = TapeLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "L550,525");
  EXPECT_EQ(lines[2], "LOOP") << "the loop opens at the first pierce";
  EXPECT_EQ(lines[lines.size() - 3], "L750,525") << "it closes at the first pierce moved to the last part";
  EXPECT_EQ(lines[lines.size() - 2], "ENDLOOP") << "nothing after the loop, no home move";
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "L690,525"), lines.end()) << "the last part is not cut";
}

TEST_F(PostRunTest, AGroupWithItsOwnPathIsCutOnceAlongIt) {
  Configure("PostProc1=Burny,1\r\n");
  Element* group = CreateGroupDefinition(design, "c:", "job1", "g.grp", "", 0);
  Element* member = AllocateElement(design, kNestElemKind);
  member->nestElem.definition = part;
  member->nestElem.position = {0, 0};
  member->nestElem.mirror = 1;
  AppendGroupMember(group, member);
  Element* seg = CreateGroupPathSegment(design, group);
  seg->groupPath.segmentType = 2;
  seg->groupPath.start = {-10, 25};
  seg->groupPath.end = {0, 25};
  seg->groupPath.flag1 = 1;
  testing::Place(design, group, {300, 300});
  ASSERT_EQ(Run(), 1);
  const Calls lines = TapeLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "L290,325"), lines.end()) << "the path at the group's place";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "L300,325"), lines.end());
  const auto start = std::find(lines.begin(), lines.end(), "L290,325");
  ASSERT_NE(start, lines.end());
  EXPECT_EQ(*(start + 1), "ON") << "cut from its start";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "L490,525") + std::count(lines.begin(), lines.end(), "L290,325"),
            1)
      << "the member's outline is the path, cut once";
}

TEST_F(PostRunTest, CancelInterruptsTheRunWithoutQueueOrCopy) {
  Configure("PostProc1=Burny,1\r\n", "NoTapeHeader=1\r\nStartCode=START\r\nEndCode=END\r\nAuxFilePath=c:\\aux\\\r\n");
  toQueue = 1;
  testing::Place(design, part, {500, 500});
  run.cancelAtPump = 1;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(run.log, (Calls{"refresh", "warning Post processing interrupted."}));
  EXPECT_FALSE(std::filesystem::exists(TapeFolder() / "PLATE7.TAP"));
  EXPECT_TRUE(std::filesystem::is_empty(install.driveC() / "aux"));
  EXPECT_FALSE(std::filesystem::exists(QueueFile()));
  EXPECT_EQ(run.released, 1);
}

// No to replacing a tape another machine's job names opens the options
// dialog again offering the declined name, so another is typed and the
// post goes on under it; Cancel there ends the run with nothing written.
TEST_F(PostRunTest, NoToReplacingAQueuedTapeOpensTheOptionsAgainOnItsName) {
  Configure("PostProc1=Burny,1\r\n", "StartCode=START\r\nEndCode=END\r\nJobQName=BURNY\r\n");
  toQueue = 1;
  Move({0, 1500}, {100, 100});
  const std::string folder = "c:\\nest\\USER\\PROD\\job1\\TAPE\\";
  const std::string queue = "[System]\r\nFileVersion=0\r\n[PLASMA]\r\n7=" + folder + "PLATE7.TAP, 0\r\n";
  for (const bool typeAnother : {true, false}) {
    SCOPED_TRACE(typeAnother ? "another name" : "Cancel");
    WriteFileBytes(QueueFile(), queue);
    WriteFileBytes(TapeFolder() / "PLATE7.TAP", "-P7 PLATE7\r\n");
    std::filesystem::remove(TapeFolder() / "PLATE8.TAP");
    run.ForgetTold();
    run.messages.answers = {IDNO};
    std::vector<std::string> offered;
    run.options = [&](NestPostProcessor& pp) {
      offered.push_back(pp.offeredTapeName);
      if (!pp.offeredTapeName.empty()) {
        if (!typeAnother) return 0;
        pp.nestName = "plate8";  // typed over the name offered
      }
      pp.output.tapeFile = 1;
      pp.output.toJobQueue = toQueue;
      pp.BuildTapePath(header->drive, header->directory);
      return 1;
    };
    EXPECT_EQ(Run(), typeAnother ? 1 : 0);
    EXPECT_EQ(offered, (std::vector<std::string>{"", "PLATE7"}));
    ASSERT_EQ(run.messages.Texts().size(), 1u);
    EXPECT_EQ(run.messages.Texts()[0],
              "PLATE7.TAP is queued as job 7 for PLASMA.\nReplace it and remove that job from its queue?");
    EXPECT_EQ(testing::ReadFileBytes(TapeFolder() / "PLATE7.TAP"), "-P7 PLATE7\r\n");
    if (typeAnother) {
      EXPECT_EQ(testing::TapeProgramId(testing::ReadFileBytes(TapeFolder() / "PLATE8.TAP")), "1234");
      EXPECT_EQ(testing::ReadFileBytes(QueueFile()), queue + "\r\n[BURNY]\r\n1234=" + folder + "PLATE8.TAP, 0\r\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(TapeFolder() / "PLATE8.TAP"));
      EXPECT_EQ(testing::ReadFileBytes(QueueFile()), queue);
    }
  }
}

TEST_F(PostRunTest, TheMachineIsChosenFromTheConfiguration) {
  struct Case {
    const char* name;
    std::string entries;
    int lastPP;
    int selectAnswer;
    int expectSelects;
    Calls made;
    Calls log;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"no section: the Burny class", "", 3, 0, 0, {"1/0"}, {}, {}},
      {"one entry: no dialog, LastPP 0", "PostProc1=Laser,5,2\r\n", 3, 0, 0, {"5/2"}, {}, {}},
      {"several: the dialog's choice (the cut mode kept from before)", "PostProc1=A,1\r\nPostProc2=B,6\r\n", 1,
       6, 1, {"6/2"}, {}, {}},
      {"several, cancelled", "PostProc1=A,1\r\nPostProc2=B,6\r\n", 1, 0, 1, {}, {}, {}},
      {"no comma: nothing to do", "PostProc1=Burny\r\n", 3, 0, 0, {}, {}, {}},
      {"a kind past the dialect table", FormatC("PostProc1=Odd,%zu\r\n", Dialects().size() + 1), 3, 0, 0, {},
       {"refresh", "warning Post processing interrupted."}, {"string 50530"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(Config(), (c.entries.empty() ? "" : "[PostProcessors]\r\n" + c.entries) +
                                 "[PostProc1]\r\nStartCode=START\r\n[PostProc2]\r\nStartCode=START2\r\n");
    ProgramConfiguration().user.PostProcess.LastPP = c.lastPP;
    made.clear();
    run.log.clear();
    run.ForgetTold();
    run.selects = 0;
    run.selectAnswer = c.selectAnswer;
    Run();
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(run.selects, c.expectSelects);
    EXPECT_EQ(run.log, c.log);
    EXPECT_EQ(run.Told(), c.boxes);
    if (c.made.size() == 1 && c.expectSelects == 0) {
      EXPECT_EQ(ProgramConfiguration().user.PostProcess.LastPP, 0);
    }
  }
  // The cut mode stays with the program while an entry without one is
  // chosen later.
  WriteFileBytes(Config(), "[PostProcessors]\r\nPostProc1=Laser,5\r\n");
  made.clear();
  Run();
  EXPECT_EQ(made, (Calls{"5/2"}));
}

TEST_F(PostRunTest, AReclampingMachineWalksOncePerClampPositionDrawingOnce) {
  Configure("PostProc1=Burny,1\r\n", "NoTapeHeader=1\r\nStartCode=START\r\nEndCode=END\r\nPlateClampIncX=1000\r\n");
  Move({0, 0}, {100, 100});
  Marker(kStopKind, {100, 100});
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(run.shifts.size(), 2u) << "3000 mm of plate in steps of 1000";
  EXPECT_EQ(run.pumps, 6) << "the move and the marker on each of three passes";
  EXPECT_EQ(std::count(run.drawnKinds.begin(), run.drawnKinds.end(), kPlateKind), 1);
}

}  // namespace
}  // namespace korv
