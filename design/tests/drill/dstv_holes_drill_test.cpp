// DSTV holes from the file to the drilling tape: every kind of hole the BO
// block gives, written as the detailing programs write their lines, is
// imported and posted to the conversational (TNC) and peck-cycle (NUM)
// dialects; each is drilled as its line says or the tape is refused with a
// box naming it. And every tool call of a conversational tape drills with
// the tool the tape defined last for its number, whatever the stations.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/holes/hole_set.h"
#include "design/drill/clamping.h"
#include "design/drill/drill_factory.h"
#include "design/drill/drill_job.h"
#include "design/drill/drill_run.h"
#include "design/drill/spindles.h"
#include "design/drill/tool_paths.h"
#include "design/drill/tool_stations.h"
#include "design/tests/drill/conversational_tape.h"
#include "design/tests/drill/drill_fixtures.h"
#include "design/tests/exchange/file_import.h"

namespace korv {
namespace {

using testing::DrillTree;

// One hole line of a BO block, its fields apart: view, x with the
// reference, y with the hole type, and the rest.
struct HoleLine {
  const char* name;
  const char* x;     // "100.00s"
  const char* y;     // "50.00" or "240.00s" (countersink) or "50.00g" (thread)
  const char* rest;  // diameter, depth and the slot's fields
};

const HoleLine kHoles[] = {
    {"through", "100.00s", "50.00", "20.00 0.00"},
    {"blind", "200.00s", "50.00", "20.00 8.00"},
    {"countersunk", "250.00o", "240.00s", "24.00 6.00"},
    {"thread", "400.00s", "50.00g", "17.50 0.00"},
    {"slot", "500.00s", "50.00", "18.00 0.00l 22.00 0.00 0.00"},
};

// The ways detailing programs write the same file.
enum class Form { CrLf, Lf, Tabs, FlushHeader, Continuation };
const Form kForms[] = {Form::CrLf, Form::Lf, Form::Tabs, Form::FlushHeader, Form::Continuation};

const char* FormName(Form f) {
  switch (f) {
    case Form::CrLf: return "CR LF";
    case Form::Lf: return "LF";
    case Form::Tabs: return "tabs";
    case Form::FlushHeader: return "header and hole flush left, blank lines after blocks";
    default: return "continuation line without a view letter";
  }
}

// A plate 1000 x 500 x 20 with the hole, and the file line it is on.
std::string DstvFile(Form form, const HoleLine& hole, int* holeLine) {
  const char* header[] = {"ORDER1", "DRAW12", "P1", "POS7", "S355", "1", "PL20", "B", "1000.00", "500.00",
                          "0.00", "0.00", "20.00", "0.00", "78.50", "1.00", "0.00", "0.00", "0.00", "0.00",
                          "", "", "", ""};
  std::vector<std::string> lines = {"ST"};
  for (const char* field : header) lines.push_back(form == Form::FlushHeader ? field : std::string("  ") + field);
  const bool blankAfterBlocks = form == Form::FlushHeader;
  if (blankAfterBlocks) lines.push_back("");
  lines.push_back(form == Form::FlushHeader ? " BO" : "BO");
  if (form == Form::Continuation) {
    // A hole line before it gives the view; the hole's own line has none.
    lines.push_back("  v   900.00s   450.00   10.00");
  }
  std::string line;
  if (form == Form::Tabs) {
    line = std::string("\tv\t") + hole.x + "\t" + hole.y + "\t" + hole.rest;
  } else {
    const char* lead = form == Form::Continuation ? "     " : form == Form::FlushHeader ? "v   " : "  v   ";
    line = std::string(lead) + hole.x + "   " + hole.y + "   " + hole.rest;
  }
  lines.push_back(line);
  *holeLine = static_cast<int>(lines.size());
  if (blankAfterBlocks) lines.push_back("");
  lines.push_back("EN");
  if (blankAfterBlocks) lines.push_back("");
  const char* end = form == Form::Lf || form == Form::Tabs ? "\n" : "\r\n";
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

// What a dialect makes of each hole: the refusal's words, or what the tape
// holds.
struct Expected {
  const char* refusal;                // empty: a tape is written
  std::vector<std::string> tapeHolds;
};

Expected Expect(int typeCode, const std::string& hole) {
  const bool tnc = typeCode == 5;
  if (hole == "through") {
    return {"", tnc ? std::vector<std::string>{"TOOL DEF 1 L+0 R+10", "CYCL DEF 1.0 PECKING", "CYCL DEF 1.5 F200"}
                    : std::vector<std::string>{"G87 ERL1 ZL2 P15.00 Q5.00 F200.00"}};
  }
  if (hole == "blind") {
    if (tnc) return {"", {"TOOL DEF 1 L+0 R+10", "CYCL DEF 1.2 DEPTH -8", "CYCL DEF 1.3 PECKG -8"}};
    return {"hole 20 mm, 8 mm deep at X 200 Y 50 (DSTV line %d): the machine cannot drill to a depth: its tape gives "
            "no depth",
            {}};
  }
  if (hole == "countersunk") {
    // A bore of 24 through, a 90 degree cone 6 deep: 36 at its mouth.
    if (tnc) return {"", {"R+12", "R+18", "CYCL DEF 1.2 DEPTH -6", "CYCL DEF 1.5 F240", "CYCL DEF 1.5 F360"}};
    return {"", {"G87 ERL1 ZL2 P15.00 Q5.00 F240.00", "G82 ERL1 ZL3 F360.00"}};
  }
  if (hole == "thread") {
    // Bored at the machine's 15.5 mm tap drill, tapped at the thread's size.
    if (tnc) return {"", {"TOOL DEF 1 L+0 R+7.8", "CYCL DEF 1.5 F155", "TOOL DEF 1 L+0 R+8.8", "CYCL DEF 2.0 TAPPING",
                          "CYCL DEF 2.2 DEPTH -20", "CYCL DEF 2.4 F250"}};
    return {"threaded hole 17.5 mm, through at X 400 Y 50 (DSTV line %d): the machine cannot cut a thread", {}};
  }
  return {"slot 18 mm wide, 40 mm long, at 0 deg at X 511 Y 50 (DSTV line %d): the machine cannot mill a slot", {}};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DstvHolesDrillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dstvFile = tree.Drive() / "plate.nc1";
    // The components' plate type: the 20 mm plate the files are drawn for.
    testing::WriteFileBytes(tree.Drive() / "nest" / "user" / "prod" / "PROD1" / "material.dat",
                            "[Mat1]\r\nType=MS\r\nThickness=20mm\r\nProcess=OXY\r\n");
  }

  // The machine: one shared station, the feed table from 10 to 40 mm and
  // one tapping feed.
  void WriteMachine(int typeCode) {
    testing::WriteFileBytes(
        tree.Config(),
        FormatC("[DrillPostProcessors]\r\nDrillPP1=Machine,%d\r\n[DrillPP1]\r\n", typeCode) +
            "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\nFeedrate1=10,100\r\nFeedrate2=40,400\r\n"
            "TapFeedrate1=17.5,15.5,250\r\n");
  }

  std::filesystem::path dstvFile;
  DrillTree tree;
  testing::ScriptedUi ui;
};

// The holes of the component drilled on machine 1: the refusal, or the tape.
struct Posted {
  std::string refusal;
  std::string tape;
};

Posted PostComponent(DrillTree& tree, DrillPostUi& ui, Element* component) {
  Posted posted;
  auto pp = CreateDrillPostProcessor(1, tree.Environment(&ui), component);
  EXPECT_NE(pp, nullptr);
  if (pp == nullptr) return posted;
  DrillJob job;
  InitDrillJob(job);
  SetDatum(job, {0, 0});
  CollectComponentHoles(job, component, pp.get());
  posted.refusal = HolesMachineCannotMake(job, *pp);
  if (posted.refusal.empty()) {
    EXPECT_EQ(OrderTools(job), 1);
    EXPECT_EQ(AssignToolStations(job, ReadToolStations(tree.Config(), "DrillPP1"), pp->TypeCode(), 1, tree.Config()), 1)
        << job.message;
    EXPECT_EQ(AllocateClampingRegions(job, pp->plateClampIncX, pp->plateClampIncY, pp->proportionalClamping), 1);
    SetupSpindles(job, pp->spindles, pp->minSpindleSep, pp->maxSpindleSep);
    OptimiseToolPaths(job, 1);
    pp->SetProgID("1234");
    EXPECT_EQ(pp->OpenTapeFile(nullptr), 1);
    WriteDrillOutput(job, *pp);
    EXPECT_EQ(pp->OutputFailure(), "");
    EXPECT_EQ(pp->EndPostProcess(), 1);
    posted.tape = testing::ReadFileBytes(tree.TapeFolder() / "PLATE.TAP");
  }
  FreeDrillJob(job);
  return posted;
}

// No tool of size 0 and no feed of 0, on either dialect's tape.
void ExpectNoZeroToolOrFeed(const std::string& tape, const std::string& context) {
  std::istringstream in(tape);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_FALSE(std::regex_search(line, std::regex(R"(TOOL DEF \d+ L\+0 R[+-]0$)"))) << context << ": " << line;
    EXPECT_FALSE(std::regex_search(line, std::regex(R"(CYCL DEF \d\.\d F0$)"))) << context << ": " << line;
    EXPECT_FALSE(std::regex_search(line, std::regex(R"(\bF0\.00\b)"))) << context << ": " << line;
  }
}

TEST_F(DstvHolesDrillTest, EveryHoleKindInEveryLineFormIsDrilledAsItsLineSaysOrRefusedByName) {
  for (const int typeCode : {5, 7}) {
    WriteMachine(typeCode);
    for (const HoleLine& hole : kHoles) {
      for (const Form form : kForms) {
        const std::string context =
            FormatC("%s, %s hole, %s", typeCode == 5 ? "TNC" : "NUM", hole.name, FormName(form));
        int holeLine = 0;
        testing::WriteFileBytes(dstvFile, DstvFile(form, hole, &holeLine));
        testing::DesignAnsweringOk d;
        ASSERT_EQ(testing::ImportAsFileImportDoes(dstvFile, d.design), 1) << context;
        // Blank lines and forms alike import without a word.
        EXPECT_TRUE(d.boxes.boxes.empty()) << context << ": " << d.boxes.boxes.front().text;
        Element* component = CreateComponent(d.design, "c:", "PROD1", "PLATE", "", 0);
        component->cmp.lowerLeft = {0, 0};
        component->cmp.upperRight = {1000, 500};
        for (Element* e = d.design.first; e != nullptr; e = e->next) {
          // The continuation form's first hole, 10 mm at (900, 450), only
          // gives the view: it is left out of the component.
          const bool viewGiver = e->kind == kSetKind && e->set.params.holeKind == kRoundHole &&
                                 e->set.params.hole.round.diameter == 10;
          if (e->kind == kSetKind && !viewGiver) AddDrillProfileRecord(d.design, component, e);
        }
        const Posted posted = PostComponent(tree, ui, component);
        const Expected expected = Expect(typeCode, hole.name);
        if (*expected.refusal != '\0') {
          EXPECT_TRUE(Contains(posted.refusal, FormatC(expected.refusal, holeLine)))
              << context << ":\n" << posted.refusal;
          EXPECT_TRUE(posted.tape.empty()) << context;
          continue;
        }
        EXPECT_EQ(posted.refusal, "") << context;
        for (const std::string& part : expected.tapeHolds) {
          EXPECT_TRUE(Contains(posted.tape, part)) << context << ": no " << part << " in\n" << posted.tape;
        }
        ExpectNoZeroToolOrFeed(posted.tape, context);
      }
    }
  }
}

TEST_F(DstvHolesDrillTest, AHoleMachineHasNoFeedForIsRefusedAndAnOldCountersinkOfNoBoreToo) {
  // An 18 mm hole past the feed table's end; a countersink as older
  // imports stored it, its bore of size 0.
  WriteMachine(5);
  testing::WriteFileBytes(tree.Config(), testing::ReadFileBytes(tree.Config()) + "Feedrate3=15,150\r\n");
  DesignDatabase design;
  ConstructDesign(design);
  Element* component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
  HoleSetParams big = testing::LinearRound(1, 10, 50);
  AddDrillProfileRecord(design, component, testing::MakeSet(design, big, {10, 10}));
  HoleSetParams old = testing::LinearRound(1, 10, 0);
  old.hole.round.countersink = 1;
  old.hole.round.countersinkDiameter = 24;
  old.hole.round.countersinkDepth = 6;
  AddDrillProfileRecord(design, component, testing::MakeSet(design, old, {100, 10}));
  const Posted posted = PostComponent(tree, ui, component);
  EXPECT_TRUE(Contains(posted.refusal,
                       "hole 50 mm, through at X 10 Y 10: the machine has no feed for a 50 mm drill in its feed table: "
                       "give one as Feedrate<k>=<diameter>,<feed> in section [DrillPP1] of " + tree.Config().string()))
      << posted.refusal;
  EXPECT_TRUE(Contains(posted.refusal, "countersunk hole 0 mm, through, countersink 24 mm x 6 mm deep at X 100 Y 10: "
                                       "the machine cannot drill a hole of no diameter"))
      << posted.refusal;
  EXPECT_TRUE(posted.tape.empty());
  DestroyDesign(design);
}

using testing::CalledTool;
using testing::ReadCallsKeepingLastDefinition;

TEST_F(DstvHolesDrillTest, EveryToolCallDrillsWithTheToolTheTapeDefinedLastForItsNumberWhateverTheStations) {
  struct Layout {
    const char* name;
    const char* stations;
  } layouts[] = {
      // Free stations hold a tool of their own that no job here needs.
      {"one shared station", "ToolStations=1\r\nToolStation1=1,0,2,6,1,1,0,0\r\n"},
      {"a free station per tool",
       "ToolStations=3\r\nToolStation1=1,0,1,6,1,1,0,0\r\nToolStation2=2,0,1,6,1,1,0,0\r\n"
       "ToolStation3=3,0,1,6,1,1,0,0\r\n"},
      {"each tool its own station",
       "ToolStations=3\r\nToolStation1=4,0,0,0,0,0,0,0\r\nToolStation2=5,0,0,2,14,0,0,0\r\n"
       "ToolStation3=6,0,0,2,18,0,0,0\r\n"},
      {"an own station and a shared one",
       "ToolStations=2\r\nToolStation1=3,0,0,2,18,0,0,0\r\nToolStation2=1,0,2,6,1,1,0,0\r\n"},
      {"stations by place in the tool order, the first and last sharing one",
       "ToolStations=3\r\nToolStation1=1,1,1,6,1,1,0,0\r\nToolStation2=2,2,1,6,1,1,0,0\r\n"
       "ToolStation3=1,3,1,6,1,1,0,0\r\n"},
  };
  for (const Layout& layout : layouts) {
    testing::WriteFileBytes(tree.Config(),
                            std::string("[DrillPostProcessors]\r\nDrillPP1=Machine,5\r\n[DrillPP1]\r\n") +
                                layout.stations + "Feedrate1=10,100\r\nFeedrate2=40,400\r\n");
    DesignDatabase design;
    ConstructDesign(design);
    Element* component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
    AddDrillProfileRecord(design, component, testing::MakeSet(design, testing::LinearRound(2, 50, 14), {100, 20}));
    AddDrillProfileRecord(design, component, testing::MakeSet(design, testing::LinearRound(1, 10, 18), {300, 20}));
    HoleSetParams mark = testing::LinearRound(1, 10, 0);
    mark.hole.round.markOnly = 1;
    AddDrillProfileRecord(design, component, testing::MakeSet(design, mark, {500, 20}));
    const Posted posted = PostComponent(tree, ui, component);
    EXPECT_EQ(posted.refusal, "") << layout.name;
    // The mark first with its marking drill, then the holes smallest first.
    const std::vector<CalledTool> calls = ReadCallsKeepingLastDefinition(posted.tape);
    ASSERT_EQ(calls.size(), 3u) << layout.name << "\n" << posted.tape;
    EXPECT_EQ(calls[0].radius, 11) << layout.name;
    EXPECT_EQ(calls[0].xs, std::vector<double>{500}) << layout.name;
    EXPECT_EQ(calls[1].radius, 7) << layout.name;
    EXPECT_EQ(calls[1].xs.size(), 2u) << layout.name;
    for (double x : calls[1].xs) EXPECT_TRUE(x == 100 || x == 150) << layout.name << " " << x;
    EXPECT_EQ(calls[2].radius, 9) << layout.name;
    EXPECT_EQ(calls[2].xs, std::vector<double>{300}) << layout.name;
    DestroyDesign(design);
  }
}

// A DSTV thread over the drilling dialects and the machine's tapping
// table: a dialect with a tapping cycle bores it at the tap drill of its
// table's row for that thread size and taps it at the thread's size, as its
// tape read back says; a thread without a row, a row of the older form
// (no tap drill) or one whose tap drill is not smaller than the thread is
// refused by name before any tape is written, the box naming the row's form,
// its section and its file; a dialect without a tapping cycle refuses
// every thread.
TEST_F(DstvHolesDrillTest, AThreadIsBoredAtItsTapDrillAndTappedAtItsSizeOrRefusedByName) {
  const std::string place = "section [DrillPP1] of " + tree.Config().string();
  struct Thread {
    double size;
    double tapDrill;  // 0: refused by a dialect that taps
    double feed;
    std::string refusal;
  };
  const Thread threads[] = {
      {12, 10.2, 175, ""},
      {16, 14, 200, ""},
      {20, 0, 0,
       "the machine has no tap drill for a 20 mm thread: its tapping row TapFeedrate3=20,250 gives a thread size and a "
       "feed only; write it as TapFeedrate3=20,<tap drill>,<tapping feed> in " + place + "."},
      {24, 0, 0,
       "the machine has no tap drill for a 24 mm thread: its tapping row TapFeedrate4=24,26,300 gives a tap drill of "
       "26 mm, and a tap drill is smaller than its thread; mend the row (TapFeedrate<k>=<thread size>,<tap "
       "drill>,<tapping feed>) in " + place + "."},
      {10, 0, 0,
       "the machine has no tapping row for a 10 mm thread: add TapFeedrate<k>=10,<tap drill>,<tapping feed> to " +
           place + ", the thread size written as the hole gives it (a row serves only the thread size it names "
           "exactly)."},
  };
  for (int typeCode = 1; typeCode <= 9; ++typeCode) {
    const bool taps = typeCode == 5 || typeCode == 6;
    testing::WriteFileBytes(
        tree.Config(),
        FormatC("[DrillPostProcessors]\r\nDrillPP1=Machine,%d\r\n[DrillPP1]\r\n", typeCode) +
            "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\nFeedrate1=5,50\r\nFeedrate2=40,400\r\n"
            "TapFeedrate1=12,10.2,175\r\nTapFeedrate2=16,14,200\r\nTapFeedrate3=20,250\r\nTapFeedrate4=24,26,300\r\n");
    for (const Thread& thread : threads) {
      const std::string context = FormatC("type %d, %g mm thread", typeCode, thread.size);
      const std::string rest = FormatC("%.2f 0.00", thread.size);
      const HoleLine line{"thread", "400.00s", "50.00g", rest.c_str()};
      int holeLine = 0;
      testing::WriteFileBytes(dstvFile, DstvFile(Form::CrLf, line, &holeLine));
      testing::DesignAnsweringOk d;
      ASSERT_EQ(testing::ImportAsFileImportDoes(dstvFile, d.design), 1) << context;
      Element* component = CreateComponent(d.design, "c:", "PROD1", "PLATE", "", 0);
      component->cmp.lowerLeft = {0, 0};
      component->cmp.upperRight = {1000, 500};
      for (Element* e = d.design.first; e != nullptr; e = e->next) {
        if (e->kind == kSetKind) AddDrillProfileRecord(d.design, component, e);
      }
      std::filesystem::remove(tree.TapeFolder() / "PLATE.TAP");
      const Posted posted = PostComponent(tree, ui, component);
      const std::string named = FormatC("threaded hole %g mm, through at X 400 Y 50 (DSTV line %d): ", thread.size,
                                        holeLine);
      if (!taps || thread.tapDrill == 0) {
        const std::string why = taps ? thread.refusal : "the machine cannot cut a thread: it has no tapping cycle.";
        EXPECT_TRUE(Contains(posted.refusal, named + why)) << context << ":\n" << posted.refusal;
        EXPECT_TRUE(posted.tape.empty()) << context;
        EXPECT_FALSE(std::filesystem::exists(tree.TapeFolder() / "PLATE.TAP")) << context;
        continue;
      }
      EXPECT_EQ(posted.refusal, "") << context;
      const std::vector<CalledTool> calls = ReadCallsKeepingLastDefinition(posted.tape);
      ASSERT_EQ(calls.size(), 2u) << context << "\n" << posted.tape;
      // The bore, at the tap drill and its feed from the feed table.
      EXPECT_EQ(calls[0].cycle, "PECKING") << context;
      EXPECT_DOUBLE_EQ(calls[0].radius * 2, thread.tapDrill) << context;
      EXPECT_LT(calls[0].radius * 2, thread.size) << context;
      EXPECT_DOUBLE_EQ(calls[0].feed, 50 + 350 * (thread.tapDrill - 5) / 35) << context;
      // The thread, at its size and its tapping feed, in the same place.
      EXPECT_EQ(calls[1].cycle, "TAPPING") << context;
      EXPECT_DOUBLE_EQ(calls[1].radius * 2, thread.size) << context;
      EXPECT_DOUBLE_EQ(calls[1].feed, thread.feed) << context;
      EXPECT_EQ(calls[0].xs, std::vector<double>{400}) << context;
      EXPECT_EQ(calls[1].xs, std::vector<double>{400}) << context;
    }
  }
}

}  // namespace
}  // namespace korv
