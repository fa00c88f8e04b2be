/*
 * Runs the drilling post for one component and checks what comes out: the order of the driver's
 * calls, the tape's bytes, the job queue file, the paper and the boxes shown. RunTest builds a
 * design with the component PLATE in a temporary folder tree, and FakeServices plays the dialogs,
 * printer and preview. A test writes the machine's settings, adds hole sets, scripts the answers,
 * calls Run and then compares the services' log and the files with what it expects. Scripted
 * answers are used up in order and the logs grow from run to run, so a test with several runs
 * fills and clears them in between. One test skips the run and hands a job built by hand straight
 * to WriteDrillOutput.
 */
#include "design/drill/drill_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

#include "common/model/active_set.h"
#include "common/settings/own_ini.h"
#include "design/drill/tool_stations.h"
#include "design/tests/drill/drill_fixtures.h"
#include "jobqueue/tests/store/queued_job.h"
#include "platform/clock/calendar.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using testing::DrillTree;
using testing::RecordingDriver;

// The options dialog, printout and preview of the run, answered from a
// script of choices and recorded.
class FakeServices : public DrillRunServices {
 public:
  // Every box is answered `boxAnswer` unless scripted; boxes and warnings
  // go into the log in the order of the run's other steps.
  explicit FakeServices(DrillTree& tree) : tree_(tree) {
    // The hook captures this, so the object has to stay where it was built. It copies each box
    // into the same log as the dialog, print and preview steps, which lets one comparison check
    // boxes and steps in their order.
    messages.onShow = [this] {
      const testing::SinkBox& box = messages.boxes.back();
      log.push_back("box " + box.caption + ": " + box.text);
    };
  }
  // One pass through the options dialog. The defaults describe a plain successful post on machine
  // 1 as program 42, queued and without paper, so {1} is enough for that and {0} cancels.
  struct Answer {
    int ppNumber = 1;  // 0: Cancel; -1: the machine cannot be made
    std::string progID = "42";
    int level = 1;
    bool toPrinter = false;
    bool printStarts = true;
    bool toJobqueue = true;
  };
  // Uses up one answer for each call. A run that fails comes back here, so a test of a failure
  // scripts a second answer of {0} to let the run end.
  DrillRunChoice RunOptionsDialog(HWND, Element* component) override {
    log.push_back("dialog");
    DrillRunChoice choice;
    // With the script used up, the choice goes back without a post-processor, just as for a
    // scripted 0, so a run that returns here once too often ends as cancelled and does not loop.
    if (answers.empty()) return choice;
    Answer a = answers.front();
    answers.erase(answers.begin());
    // An interruption is kept apart from Cancel: both return no post-processor, but the run
    // refreshes the display and warns only for this one.
    if (a.ppNumber < 0) {
      choice.interrupted = true;
      return choice;
    }
    if (a.ppNumber == 0) return choice;
    // The dialog itself records the machine on the component, and only after the two early
    // returns, so a cancelled or interrupted dialog leaves the last machine as it was.
    SetLastDrillPP(component, a.ppNumber);
    // The run keeps this function after the dialog has returned, so the component and the machine
    // number are captured by value. It calls it when the tape gets another name and a fresh
    // post-processor is needed for the same machine.
    choice.remake = [this, component, n = a.ppNumber]() -> std::unique_ptr<DrillPostProcessor> {
      log.push_back("remade");
      DrillPostEnvironment env = tree_.Environment(this);
      auto pp = std::make_unique<RecordingDriver>(env);
      pp->failWith = failOutput;
      pp->SetComponent(component);
      pp->ReadSettings(n);
      driver = pp.get();
      return pp;
    };
    choice.pp = choice.remake();
    // Takes off the "remade" that the dialog's own call has just logged. What stays in the log
    // under that name is then a remake the run asked for.
    log.pop_back();
    choice.progID = a.progID;
    choice.level = a.level;
    choice.toPrinter = a.toPrinter;
    choice.toJobqueue = a.toJobqueue;
    // StartDrillPrintJob is not given the choice, so its scripted result waits in this member
    // until the run gets that far.
    printStarts = a.printStarts;
    return choice;
  }
  // Logs whether the component was out of the active set when printing began; both its own index
  // and the design's count must say so for the "(deselected)" form.
  bool StartDrillPrintJob(HWND, DesignDatabase& design, Element* component, DrillPostProcessor&) override {
    log.push_back(component->activeIndex == -1 && GetActiveCount(design) == 0 ? "print (deselected)" : "print");
    // Called before the result is returned, so a test can look at the files as they are at the
    // moment paper would start.
    if (onPrint) onPrint();
    return printStarts;
  }
  // The driver belongs to the run and is gone when the test checks it, so its calls are copied
  // here while it still exists. The window preview comes last in a successful run, after all
  // output; a run that fails before it leaves calls unchanged.
  void DrawPathPreview(bool onPrinter, DrillJob& job, DrillPostProcessor& pp) override {
    log.push_back(onPrinter ? "preview printer" : "preview window");
    if (!onPrinter) calls = static_cast<RecordingDriver&>(pp).calls;
    (void)job;
  }
  void PrintToolTable(DrillJob&, DrillPostProcessor&) override { log.push_back("tool table"); }
  void PrintTapeListing(DrillPostProcessor&) override { log.push_back("listing"); }
  void EndDrillPrintJob(HWND) override { log.push_back("end print"); }
  // The names of `tapeNames` in turn, then Cancel.
  bool AskTapeName(HWND, DrillPostProcessor& pp) override {
    log.push_back("tape name");
    if (tapeNames.empty()) return false;
    const std::string name = tapeNames.front();
    tapeNames.erase(tapeNames.begin());
    // The driver decides whether the name will do, and its verdict is handed back as the dialog's
    // result.
    return pp.NameTape(name);
  }
  void RefreshDisplay(HWND) override { log.push_back("refresh"); }
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return messages.ShowMessageBox(text, caption, style);
  }
  // A warning is logged here under its own prefix and does not also appear as a "box" line, so the
  // two kinds of message can be told apart in the log.
  void ShowWarning(const std::string& text) override {
    log.push_back("warning " + text);
    messages.ShowWarning(text);
  }
  void ShowStatusText(const std::string& text) override { status.push_back(text); }

  std::vector<Answer> answers;
  std::vector<std::string> tapeNames;
  // Called as the print job starts.
  std::function<void()> onPrint;
  // Steps, boxes and warnings in the order they happened. Nothing empties it between runs, so a
  // test that checks it after a later run clears it first.
  std::vector<std::string> log;
  std::vector<std::string> status;
  // The driver's calls as they stood at the last window preview.
  std::vector<std::string> calls;
  RecordingDriver* driver = nullptr;
  bool printStarts = true;
  std::string failOutput;
  testing::ScriptedMessageSink messages;

 private:
  DrillTree& tree_;
};

// Holds one design with one component whose lower-left corner (100, 200) is the datum. Hole sets
// are placed in design coordinates and the tape is relative to that corner, so a set at (110, 210)
// is expected as X10Y10.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConstructDesign(design);
    component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
    component->cmp.lowerLeft = {100, 200};
    component->cmp.upperRight = {1400, 500};
    // The component starts selected, so a test can see that the run takes it out of the active set
    // for printing and puts it back.
    AddToActiveSet(nullptr, design, component, false);
  }
  void TearDown() override { DestroyDesign(design); }
  // Makes a hole set at a design position and records it on the current component. Tests that
  // replace the component must do so before calling this, as the set goes to whichever one the
  // member points to.
  Element* AddSet(const HoleSetParams& p, Point origin) {
    Element* set = testing::MakeSet(design, p, origin);
    AddDrillProfileRecord(design, component, set);
    // The component's extents stand as its major profile would make them.
    component->cmp.lowerLeft = {100, 200};
    component->cmp.upperRight = {1400, 500};
    return set;
  }
  int Run() { return PostProcessComponent(nullptr, design, component, services); }
  std::string Tape() { return testing::ReadFileBytes(tree.TapeFolder() / "PLATE.TAP"); }

  DrillTree tree;
  // Keeps a reference to the tree, so it is declared after it and destroyed before it.
  FakeServices services{tree};
  DesignDatabase design;
  Element* component = nullptr;
};

TEST_F(RunTest, TheDriverIsCalledInItsFixedOrder) {
  // The settings give two stations, clamping steps of 1000 and three spindles that may stand 50 to
  // 100 apart. The expected calls put the 8 mm tool in station 7 and the 12 mm tool in station 9,
  // and the 60 between the two small holes lies within the spindle limits.
  tree.WriteConfig(
      "ToolStations=2\r\nToolStation1=7,0,0,2,8,0,0,0\r\nToolStation2=9,0,2,0,0,0,0,0\r\nPlateClampIncX=1000\r\n"
      "Spindles=3\r\nMinSpindleSep=50\r\nMaxSpindleSep=100\r\n");
  testing::WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n");
  // Two 8 mm holes 60 apart (one hit of spindles 1 and 2) and a 12 mm hole
  // in the second clamping region (spindle 3).
  AddSet(testing::LinearRound(2, 60, 8), {110, 300});
  // 1300 - 100 = 1200 in X, past the first region's 1000, and 250 - 200 = 50 in Y. That is why
  // this hole is drilled at 1200 50 after the second StartClampRegion.
  AddSet(testing::LinearRound(1, 10, 12), {1300, 250});
  services.answers = {{1, "42", 1, true, true}};
  // Building the design may have set the flag, so it is cleared here and the check at the end sees
  // only what the run did.
  design.modified = 0;
  EXPECT_EQ(Run(), 1);
  // The datum is the component's lower-left corner.
  EXPECT_EQ(services.calls, (std::vector<std::string>{
                                "StartProgram",
                                "StartBody",
                                "SetupTool 7 2 8 0 0 0",
                                "SetupTool 9 2 12 0 0 0",
                                "StartClampRegion 0 1000",
                                "SelectTool 7 2",
                                "StartHoleGroup 7",
                                "DrillAt 10 100 1",
                                "DrillAt 70 100 2",
                                "EndHoleGroup 7",
                                "ToolChange 7 2",
                                "EndClampRegion",
                                "StartClampRegion 1000 1000",
                                "SelectTool 9 2",
                                "StartHoleGroup 9",
                                "DrillAt 1200 50 3",
                                "EndHoleGroup 9",
                                "ToolChange 9 2",
                                "EndClampRegion",
                                "EndHoles",
                                "EndProgram",
                            }));
  // The print job is opened, filled and ended before the preview is drawn in the window.
  EXPECT_EQ(services.log, (std::vector<std::string>{"dialog", "print (deselected)", "preview printer", "tool table",
                                                    "end print", "preview window"}));
  EXPECT_EQ(component->activeIndex != -1, true) << "selected again after printing";
  // The first line carries the program number and the tape's name; the hits follow in the order of
  // the DrillAt calls.
  EXPECT_EQ(Tape(), "-P42 PLATE.TAP\r\nX10Y100\r\nX70Y100\r\nX1200Y50\r\n");
  // The queue entry is keyed by the program number under the machine's section, and names the tape
  // by its path on the user's C: drive, not by its place in the temporary tree.
  EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()),
            "[System]\r\nFileVersion=0\r\n\r\n[TESTMC]\r\n42=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\PLATE.TAP, 0\r\n");
  EXPECT_EQ(services.status, (std::vector<std::string>{
                                 "Optimising Tooling...", "Allocating Clamping Regions...",
                                 "Optimising Multiple Spindles, Please Wait...", "Optimising Tool Paths, Please Wait...",
                                 "Generating Output...", "Post processed component to "
                                                         "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\PLATE.TAP"}));
  EXPECT_EQ(design.modified, 1) << "the machine differs from the last one (none)";
}

// Builds a job with one region that has no tools and one whose only tool has no holes, and expects
// neither to appear in the calls. Both tools are still set up at the start, since SetupTool goes
// through the job's tools and not through its hits.
TEST_F(RunTest, RegionsAndRegionToolsWithoutHitsGetNoCalls) {
  tree.WriteConfig("");
  RecordingDriver pp(tree.Environment(&services));
  pp.SetComponent(component);
  pp.ReadSettings(1);
  // This test does not go through Run, so it has to open the tape itself before any output is
  // written.
  ASSERT_EQ(pp.OpenTapeFile(nullptr), 1);
  DrillJob job;
  SetDatum(job, {0, 0});
  DrillTool* a = CreateDrillTool(job, kHoleTool, 8, 0, 0, 0);
  DrillTool* b = CreateDrillTool(job, kSlotTool, 20, 10, 45, 0);
  ClampRegion* first = CreateClampRegion(job, 0, 1000, 1);
  // The slot tool comes first in this region, so the test also shows that a tool without holes is
  // passed over and the next one is still selected.
  AddRegionTool(first, b);  // no holes
  AddJobHole(job, AddRegionTool(first, a), {5, 6});
  CreateClampRegion(job, 1000, 2000, 1);  // no region tools
  ClampRegion* third = CreateClampRegion(job, 2000, 3000, 1);
  AddRegionTool(third, b);
  WriteDrillOutput(job, pp);
  EXPECT_EQ(pp.calls, (std::vector<std::string>{"StartProgram", "StartBody", "SetupTool 1 2 8 0 0 0",
                                                "SetupTool 2 5 20 10 45 0", "StartClampRegion 0 0", "SelectTool 1 2",
                                                "StartHoleGroup 1", "DrillAt 5 6 1", "EndHoleGroup 1",
                                                "ToolChange 1 2", "EndClampRegion", "EndHoles", "EndProgram"}));
}

// Lets the driver refuse while the output is being made. The first answer asks for paper and
// queueing, yet neither may happen, and the run must show the driver's text and return to the
// dialog.
TEST_F(RunTest, OutputTheDriverCannotMakeIsDiscardedAndTheDialogComesBack) {
  tree.WriteConfig("ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n");
  // An older tape of the same name is put in place to show that refused output never reaches it.
  testing::WriteFileBytes(tree.TapeFolder() / "PLATE.TAP", "OLD\r\n");
  testing::WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n");
  AddSet(testing::LinearRound(1, 10, 8), {110, 300});
  services.answers = {{1, "42", 1, true, true}, {0}};
  services.failOutput = "The machine cannot reclamp to 700.0 mm in steps of 500.0 mm.";
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(services.log,
            (std::vector<std::string>{"dialog",
                                      "box Post Processing: The machine cannot reclamp to 700.0 mm in steps of 500.0 mm.",
                                      "dialog"}))
      << "no paper for a tape not written";
  EXPECT_EQ(services.status.back(), "Post Process Failure!");
  EXPECT_EQ(Tape(), "OLD\r\n");
  EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()), "[System]\r\nFileVersion=0\r\n");
}

// Each case makes the run fail for another reason and expects the same course: the dialog, one box
// with the reason, the dialog again and then the scripted Cancel, with the older tape left alone.
TEST_F(RunTest, FailuresGoBackToTheDialog) {
  struct Case {
    const char* name;
    std::string section;
    std::vector<HoleSetParams> sets;
    std::string message;
    Point origin{110, 200};
  };
  // A set of point holes alone leaves the job without a clamping region to start from, which is
  // the failure the first case expects.
  HoleSetParams points = testing::LinearRound(2, 10, 8);
  points.holeKind = kPointHoles;
  HoleSetParams thread = testing::LinearRound(1, 10, 10);
  thread.hole.round.tapped = 1;
  // The limits case puts its hole at X 110.001, which is 10.001 from the datum and just over
  // MaxXLimit=10; a hole at exactly 10 passes in a later test. The thread case has two sets at one
  // origin, and its message names only the threaded hole, in design coordinates (X 110 Y 200).
  const Case cases[] = {
      {"points only", "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n", {points},
       "Invalid base clamping region. Contact Orvane."},
      {"no stations", "", {testing::LinearRound(1, 10, 8)}, NoToolStationsText(1, tree.Config())},
      {"limits", "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\nMaxXLimit=10\r\nClampSize=500\r\n",
       {testing::LinearRound(1, 10, 8)}, "Machine Limits Exceeded!", {110.001, 210}},
      {"a hole size no station takes", "ToolStations=1\r\nToolStation1=1,0,0,2,10,0,0,0\r\n",
       {testing::LinearRound(1, 10, 8)},
       "Tool optimisation has failed because 1 out of the 1 tools required could not be placed.\n"
       "No tool station takes Hole 8 mm.\n"
       "Give it a tool station in the drilling machine's settings, or leave its hole set out of the component."},
      {"a thread the machine cannot cut", "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n",
       {testing::LinearRound(1, 10, 8), thread},
       std::string(kHolesRefused) +
           "\nthreaded hole 10 mm, through at X 110 Y 200: the machine cannot cut a thread: it has no tapping cycle."},
  };
  // The tree, the design and the services are shared by all cases, so the tape, the settings, the
  // component and the logs are renewed on each pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(tree.TapeFolder() / "PLATE.TAP", "OLD\r\n");
    tree.WriteConfig(c.section);
    // A fresh component of the same name for each case.
    component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
    component->cmp.lowerLeft = {100, 200};
    component->cmp.upperRight = {1400, 500};
    for (const HoleSetParams& p : c.sets) AddSet(p, c.origin);
    services.log.clear();
    services.status.clear();
    // The second answer is Cancel. It is needed because a failure returns to the dialog.
    services.answers = {{1}, {0}};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(services.log, (std::vector<std::string>{"dialog", "box Post Processing: " + c.message, "dialog"}));
    EXPECT_EQ(services.status.back(), "Post Process Failure!");
    EXPECT_EQ(Tape(), "OLD\r\n") << "the older tape stays";
  }
}

// The drilling depths follow the component's plate type: a design that
// knows the plate it was drawn for asks before a tape is written for
// another thickness, naming both; No goes back to the dialog.
TEST_F(RunTest, APlateTypeOfAnotherThicknessThanTheDesignsPlateIsAskedAbout) {
  tree.WriteConfig("ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n");
  // The component's plate type counts from 0 into these sections: 0 is the 10 mm plate and 1 the
  // 15 mm plate.
  testing::WriteFileBytes(tree.Drive() / "nest" / "user" / "prod" / "PROD1" / "material.dat",
                          "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n"
                          "[Mat2]\r\nType=MS\r\nThickness=15mm\r\nProcess=OXY\r\n");
  testing::WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n");
  AddSet(testing::LinearRound(1, 10, 8), {110, 210});
  // The design's plate is 15 mm while the component still has the 10 mm type, so the run has to
  // ask.
  design.plateThickness = 15;
  const std::string question =
      "box Post Processing: PLATE is drilled for a 10 mm plate (its plate type), but the design's plate is 15 mm "
      "thick.\nPost it all the same?";
  services.messages.answers = {IDNO};
  services.answers = {{1}, {0}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(services.log, (std::vector<std::string>{"dialog", question, "dialog"}));
  EXPECT_EQ(services.messages.Styles(), std::vector<unsigned>{MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2})
      << "No is the default";
  // The question comes before anything is written, so after No there is neither a tape nor a queue
  // entry.
  EXPECT_FALSE(std::filesystem::exists(tree.TapeFolder() / "PLATE.TAP"));
  EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()), "[System]\r\nFileVersion=0\r\n");

  services.log.clear();
  // The earlier No is not remembered: the same question comes again, and Yes lets the run finish.
  services.messages.answers = {IDYES};
  services.answers = {{1}};
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(services.log, (std::vector<std::string>{"dialog", question, "preview window"}));

  component->cmp.plateType = 1;  // the 15 mm plate asks nothing
  services.log.clear();
  services.answers = {{1}};
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(services.log, (std::vector<std::string>{"dialog", "preview window"}));
}

// The hole lies at 110 - 100 = 10, exactly on MaxXLimit=10, so the limit itself is allowed. The
// clamp message is only a caution: it is shown and the run goes on to write its tape.
TEST_F(RunTest, AHoleOnTheLimitPassesAndClampWarningsDoNotStopTheRun) {
  tree.WriteConfig("ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\nMaxXLimit=10\r\nClampSize=50\r\n");
  AddSet(testing::LinearRound(1, 10, 8), {110, 210});  // 10 from the datum both ways
  services.answers = {{1}};
  EXPECT_EQ(Run(), 1);
  // Stops the test here if the log is too short, since the next line reads its second entry.
  ASSERT_GE(services.log.size(), 2u);
  EXPECT_EQ(services.log[1], "box Post Processing: CAUTION:\n\nPossible clamp interference!");
  EXPECT_EQ(Tape(), "-P42 PLATE.TAP\r\nX10Y10\r\n");
}

// To Jobqueue decides whether the tape's job is queued: cleared, the tape
// is written and the queue file stays as it was.
TEST_F(RunTest, ToJobqueueDecidesWhetherTheTapeIsQueued) {
  tree.WriteConfig("ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n");
  AddSet(testing::LinearRound(1, 10, 8), {110, 210});
  // The queue file's contents before the post come from stored test data, and the expected
  // contents afterwards from a second stored file.
  const std::string before = testing::ReadFileBytes(testing::TestDataPath("design/drill/jobqueue_v0.dat"));
  for (const bool toJobqueue : {false, true}) {
    SCOPED_TRACE(toJobqueue);
    testing::WriteFileBytes(tree.QueueFile(), before);
    // The tape of the previous pass would satisfy the check below, so it is removed and only one
    // written by this run can pass.
    std::filesystem::remove(tree.TapeFolder() / "PLATE.TAP");
    FakeServices::Answer answer;
    answer.progID = "77";
    answer.toJobqueue = toJobqueue;
    services.answers = {answer};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Tape(), "-P77 PLATE.TAP\r\nX10Y10\r\n");
    std::string expected = before;
    if (toJobqueue) {
      expected = testing::ReadFileBytes(testing::TestDataPath("design/drill/jobqueue_v0_after.dat"));
      // The stored result names its tape BRACKET.TAP, while this component's is PLATE.TAP. 11 is
      // the length of the name taken out; the rest must match byte for byte.
      expected.replace(expected.find("BRACKET.TAP"), 11, "PLATE.TAP");
    }
    EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()), expected);
  }
}

// The drilling post asks before it replaces a tape that jobs other than
// its own name, in its own queue too. No asks for another name, offering
// the tape's; the post goes on under the name given with the machine's
// post-processor made anew, and is asked about again when that name is
// queued too; Cancel goes back to the options dialog with nothing written.
// Yes takes the named jobs off their queues with the tape.
TEST_F(RunTest, EveryAnswerToTheReplaceQuestionLeavesEachJobWithItsOwnProgram) {
  // Job 102 for one machine names PLATE.TAP and job 7 for another names PLATE2.TAP. The run posts
  // as job 103, so both tapes belong to other jobs.
  tree.WriteConfig("ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n");
  AddSet(testing::LinearRound(1, 10, 8), {110, 210});
  const std::string folder = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\";
  const std::string queue = "[System]\r\nFileVersion=0\r\n[TESTMC]\r\n102=" + folder + "PLATE.TAP, 0\r\n[TNC]\r\n7=" +
                            folder + "PLATE2.TAP, 0\r\n";
  const std::string question = "PLATE.TAP is queued as job 102 for TESTMC.\nReplace it and remove that job from its queue?";
  // Every job naming a tape names one whose first line carries its number.
  const auto eachJobHasItsProgram = [&] {
    // The System section holds the file version and no job, so it is skipped.
    for (const IniKeyLine& job : ReadIniKeyLines(testing::ReadFileBytes(tree.QueueFile()))) {
      if (job.section == "System") continue;
      // A value looks like "C:\...\PLATE2.TAP, 0". The part before the comma is the path, and what
      // follows its last backslash is the file name to look for in the temporary tape folder.
      const std::string path = job.value.substr(0, job.value.find(','));
      const std::string tape = testing::ReadFileBytes(tree.TapeFolder() / path.substr(path.rfind('\\') + 1));
      // The space after the number is part of the match, so job 7 is not satisfied by a tape that
      // starts with -P70.
      EXPECT_EQ(tape.rfind("-P" + job.key + " ", 0), 0u) << job.section << "/" << job.key << ": " << tape;
    }
  };
  // The box answers and the tape names are used up in step with the questions. The third case
  // types "plate2" in small letters and still has to be asked about PLATE2.TAP; the last gives no
  // name, which the fake turns into Cancel.
  struct Case {
    const char* what;
    std::vector<int> boxAnswers;
    std::vector<std::string> names;
    int result;
    std::vector<std::string> questions;
    std::string tapeQueued;  // the tape job 103 names; empty: none
  } cases[] = {
      {"Yes", {IDYES}, {}, 1, {question}, "PLATE.TAP"},
      {"No, then a name nothing names", {IDNO}, {"PLATE3"}, 1, {question}, "PLATE3.TAP"},
      {"No, then a name another job names, then Yes",
       {IDNO, IDYES},
       {"plate2"},
       1,
       {question, "PLATE2.TAP is queued as job 7 for TNC.\nReplace it and remove that job from its queue?"},
       "PLATE2.TAP"},
      {"No, then Cancel", {IDNO}, {}, 0, {question}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both tapes and the queue go back to a state where each job has its own program, and
    // PLATE3.TAP is removed so that its name is free.
    testing::WriteFileBytes(tree.QueueFile(), queue);
    testing::WriteFileBytes(tree.TapeFolder() / "PLATE.TAP", "-P102 PLATE.TAP\r\n");
    testing::WriteFileBytes(tree.TapeFolder() / "PLATE2.TAP", "-P7 PLATE2.TAP\r\n");
    std::filesystem::remove(tree.TapeFolder() / "PLATE3.TAP");
    services.messages.boxes.clear();
    services.messages.answers.assign(c.boxAnswers.begin(), c.boxAnswers.end());
    services.tapeNames = c.names;
    FakeServices::Answer answer;
    answer.progID = "103";
    // Only the case that cancels the name dialog gets as far as the second answer; for the others
    // it stays unused and is overwritten on the next pass.
    services.answers = {answer, FakeServices::Answer{.ppNumber = 0}};
    EXPECT_EQ(Run(), c.result);
    EXPECT_EQ(services.messages.Texts(), c.questions);
    for (const testing::SinkBox& box : services.messages.boxes) {
      EXPECT_EQ(box.style, static_cast<unsigned>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)) << "No is the default";
    }
    const std::string after = testing::ReadFileBytes(tree.QueueFile());
    if (c.tapeQueued.empty()) {
      EXPECT_EQ(after, queue) << "nothing is written";
      EXPECT_EQ(testing::ReadFileBytes(tree.TapeFolder() / "PLATE.TAP"), "-P102 PLATE.TAP\r\n");
    } else {
      EXPECT_NE(after.find("103=" + folder + c.tapeQueued + ", 0\r\n"), std::string::npos) << after;
      EXPECT_EQ(testing::ReadFileBytes(tree.TapeFolder() / c.tapeQueued).rfind("-P103 " + c.tapeQueued + "\r\n", 0), 0u);
    }
    // Catches an entry left behind after its tape was replaced: if job 102 stayed queued after
    // Yes, its PLATE.TAP would now start with -P103 and fail here.
    eachJobHasItsProgram();
  }
}

// Paper belongs to a tape that was written: the print job starts once the
// tape and its job are in place, after every question of the run, and a
// run that writes no tape prints nothing.
TEST_F(RunTest, ARunPrintsOnlyOnceItsTapeIsInPlace) {
  // The queue file of the second case, in which another job already names the tape this run wants
  // to write.
  const std::string folder = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\";
  const std::string queued = "[System]\r\nFileVersion=0\r\n[TNC]\r\n102=" + folder + "PLATE.TAP, 0\r\n";
  HoleSetParams thread = testing::LinearRound(1, 10, 10);
  thread.hole.round.tapped = 1;
  // The component's plate is 10 mm, so a design plate of 20 brings up the thickness question and 0
  // does not.
  testing::WriteFileBytes(tree.Drive() / "nest" / "user" / "prod" / "PROD1" / "material.dat",
                          "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n");
  struct Case {
    const char* what;
    std::string queueFile;
    std::vector<int> boxAnswers;
    HoleSetParams set;
    double designPlate;  // 0: the design knows no plate
    bool printed;
  } cases[] = {
      {"written", "[System]\r\nFileVersion=0\r\n", {}, testing::LinearRound(1, 10, 8), 0, true},
      {"another job's tape not replaced", queued, {IDNO}, testing::LinearRound(1, 10, 8), 0, false},
      {"the other plate's depths not taken", "[System]\r\nFileVersion=0\r\n", {IDNO},
       testing::LinearRound(1, 10, 8), 20, false},
      {"a hole the machine cannot make", "[System]\r\nFileVersion=0\r\n", {IDOK}, thread, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.WriteConfig("ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n");
    testing::WriteFileBytes(tree.QueueFile(), c.queueFile);
    testing::WriteFileBytes(tree.TapeFolder() / "PLATE.TAP", "-P102 PLATE.TAP\r\n");
    // AddSet gives the new component its extents, so the datum is (100, 200) again and the set at
    // (110, 210) is posted as X10Y10.
    component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
    AddSet(c.set, {110, 210});
    design.plateThickness = c.designPlate;
    services.log.clear();
    services.messages.boxes.clear();
    services.messages.answers.assign(c.boxAnswers.begin(), c.boxAnswers.end());
    std::string tapeWhenPrinted;
    // Reads the tape at the moment printing starts. The hook refers to this pass's string, so it
    // is set again on every pass.
    services.onPrint = [&] { tapeWhenPrinted = Tape(); };
    FakeServices::Answer answer;
    answer.progID = "103";
    answer.toPrinter = true;
    services.answers = {answer, FakeServices::Answer{.ppNumber = 0}};
    EXPECT_EQ(Run(), c.printed ? 1 : 0);
    // Matches "print" with or without "(deselected)". The lines "preview printer" and "end print"
    // do not begin with that word and are not counted.
    const bool printed = std::any_of(services.log.begin(), services.log.end(),
                                     [](const std::string& step) { return step.rfind("print", 0) == 0; });
    EXPECT_EQ(printed, c.printed);
    if (c.printed) {
      EXPECT_EQ(tapeWhenPrinted, "-P103 PLATE.TAP\r\nX10Y10\r\n") << "the tape was in place";
      EXPECT_EQ(services.log.back(), "preview window");
      EXPECT_EQ(services.messages.boxes.size(), 0u);
    } else {
      // The run was stopped by a question or a refusal, so the tape still carries the other job's
      // number.
      EXPECT_EQ(Tape(), "-P102 PLATE.TAP\r\n");
    }
  }
}

// Takes one component through Cancel, an interrupted dialog, a print dialog that was cancelled and
// a repeated post, checking after three of them whether the design counts as modified.
TEST_F(RunTest, CancelInterruptionAndACancelledPrintDialog) {
  const std::string stations = "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n";
  // The second section gives machine 3 a station of its own, because the later runs choose that
  // machine.
  tree.WriteConfig(stations + "[DrillPP3]\r\n" + stations);
  AddSet(testing::LinearRound(1, 10, 8), {110, 210});
  design.modified = 0;
  services.answers = {{0}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(design.modified, 0);
  EXPECT_FALSE(std::filesystem::exists(tree.TapeFolder() / "PLATE.TAP"));

  // -1 makes the dialog report an interruption, which the run answers with a refresh and a warning
  // instead of a second dialog.
  services.answers = {{-1}};
  services.log.clear();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(services.log, (std::vector<std::string>{"dialog", "refresh", "warning Post processing interrupted."}));

  // The last value makes the print job fail to start. The run still succeeds, because the tape is
  // already written; it only leaves out the printer preview, the tool table and the end of the
  // print job.
  services.answers = {{3, "42", 0, true, false}};
  services.log.clear();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(services.log, (std::vector<std::string>{"dialog", "print (deselected)", "preview window"}));
  EXPECT_TRUE(std::filesystem::exists(tree.TapeFolder() / "PLATE.TAP"));
  EXPECT_EQ(GetLastDrillPP(component), 3);
  EXPECT_EQ(design.modified, 1);

  // The previous run set the flag because machine 3 differed from the last one. Cleared here, it
  // must stay clear when machine 3 is chosen again.
  design.modified = 0;
  services.answers = {{3}};
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(design.modified, 0) << "the same machine again changes nothing";
}

// A run under write faults: the tape, its auxiliary copy and its job queue
// entry (as the job queue manager reads it) are each the old or the new one
// afterwards, and a failed write was told in a box.
TEST_F(RunTest, TheTapeItsCopyAndItsQueueEntryAreEachTheOldOrTheNewOneAfterAWriteFault) {
  AddSet(testing::LinearRound(2, 60, 8), {110, 300});
  // KEEP is another job of the same machine. It is read back with the run's own entry, so a fault
  // that damaged the rest of the queue file would show too.
  testing::WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=1\r\n[TESTMC]\r\nKEEP=c:\\x.tap, 0\r\n");
  // Boxes raised by failed writes are not scripted one by one; each gets this answer.
  services.messages.answer = kAnswerAbort;
  // The versions start with another code and are queued at another time.
  auto run = [&](bool newer) {
    // The start code makes the tapes of the two versions differ in their bytes, so an old file can
    // be told from a new one. The auxiliary path makes the run write a second copy.
    tree.WriteConfig(std::string("ToolStations=1\r\nToolStation1=7,0,0,2,8,0,0,0\r\nStartCode=") +
                     (newer ? "G91" : "G90") + "\r\nAuxFilePath=c:\\aux\r\n");
    // The two times are 946782245 - 946695845 = 86400 seconds apart, one day, so the queue entries
    // of the two versions differ as well.
    tree.Clock().SetLocal(LocalFromEpoch(newer ? 946782245 : 946695845));
    services.answers = {{1, "42", 1, false, true}};
    services.log.clear();
    const int result = Run();
    const bool told = std::any_of(services.log.begin(), services.log.end(),
                                  [](const std::string& line) { return line.rfind("box ", 0) == 0; });
    // A run counts as clean only if it succeeded and showed no box. One that wrote its files but
    // had an error to report therefore returns false.
    return result == 1 && !told;
  };
  auto bytes = [](const std::filesystem::path& file) -> std::optional<std::string> {
    // A missing file gives no value while an empty one gives an empty string, so the two are not
    // taken for each other when outputs are compared.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return testing::ReadFileBytes(file);
  };
  // The tape and its copy as the machine control reads them, and the queue
  // entry as the job queue manager reads it, beside the entry it keeps.
  auto output = [&] {
    // The three results are kept as separate elements because a fault may leave some old and
    // others new; what matters is that none is a mixture. The auxiliary copy is named after the
    // program number, not after the component.
    return std::vector{bytes(tree.TapeFolder() / "PLATE.TAP"), bytes(tree.Drive() / "aux" / "42.TAP"),
                       testing::QueuedJobView("TESTMC", "42", "KEEP")};
  };
  auto writer = testing::VersionedFilesWriter(
      "drilling tape, its auxiliary copy and its job queue entry",
      {tree.TapeFolder(), tree.Drive() / "aux", tree.QueueFile().parent_path()}, run, output);
  // The tape or its copy marked read-only is refused with the box of a file
  // that cannot be opened or created.
  writer.expectToldCannotOpen = [&](const std::filesystem::path& file) {
    // Takes the first box of the run, since the refusal to open or create a file is what the user
    // must be told first.
    const auto box = std::find_if(services.log.begin(), services.log.end(),
                                  [](const std::string& line) { return line.rfind("box ", 0) == 0; });
    const std::string told = box == services.log.end() ? std::string() : *box;
    if (file.filename() == "PLATE.TAP") {
      EXPECT_EQ(told.rfind("box Open Tape File: Can't open file\n", 0), 0u) << told;
    } else if (file.filename() == "42.TAP") {
      EXPECT_EQ(told, "box Create Auxiliary Tape: Can't create file\nC:\\AUX\\42.TAP");
    } else {
      // For the queue file it is enough that some box was shown; its wording is not checked here.
      EXPECT_NE(told, "") << file;
    }
  };
  const testing::WriteFaultFigures figures = testing::SweepWriteFaults(writer);
  EXPECT_EQ(figures.steps, 18) << "the tape, its copy and the queue file, six steps each";
  EXPECT_EQ(figures.readOnlyRuns, 3);
  EXPECT_EQ(figures.faults, 0);

  // A file put in place before the drive reported an error (its close, its
  // folder's flush) is written: the run ends as one that wrote the tape, its
  // copy and its job, once each, and one box names the file, as the user
  // knows it, with what the drive reported. Nothing says the job was not
  // queued.
  ASSERT_TRUE(run(true));
  // The output of a run without faults, taken as the reference for the faulted runs below.
  const auto written = output();
  bool ranClean = false;
  // The old version is written before each fault, so output equal to the reference afterwards
  // proves that the faulted run itself replaced all three files.
  const int runs = testing::ForEachFailureAfterRename(
      [&] { ASSERT_TRUE(run(false)); }, [&] { ranClean = run(true); },
      [&](const std::string& fault) {
        SCOPED_TRACE(fault);
        EXPECT_FALSE(ranClean);
        EXPECT_EQ(output(), written);
        std::vector<std::string> boxes;
        for (const std::string& line : services.log) {
          if (line.rfind("box ", 0) == 0) boxes.push_back(line);
        }
        // Stops here if there is no box, as the checks below read the first one; more than one
        // would mean the same error was told twice.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(" was written, but the drive reported an error after it: "), std::string::npos)
            << boxes[0];
        // The user knows the file by its C: path, so the temporary folder that stands for the
        // drive must not show in the text.
        EXPECT_EQ(boxes[0].find(tree.Drive().string()), std::string::npos) << boxes[0];
      });
  EXPECT_EQ(runs, 12) << "the tape's, its copy's and the queue file's close and folder flush";
}

}  // namespace
}  // namespace korv
