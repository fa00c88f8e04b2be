// The drilling printout on a recording printer device context, and the
// preview's drawing calls.
#include "common/resource_ids/message_ids.h"
#include "design/drill/drill_printout.h"

#include <gtest/gtest.h>

#include "common/component/component.h"
#include "common/tests/frame/window_fixture.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/path_preview.h"
#include "design/tests/drill/drill_fixtures.h"
#include "platform/clock/clock.h"

namespace korv::testing {
namespace {

// The texts a recording device context was given, with their line numbers;
// a line above the one before starts a new page.
struct Printed {
  int page = 1;
  int line = 0;
  int x = 0;
  std::string text;
};

std::vector<Printed> PrintedTexts(HDC dc, int lineHeight) {
  std::vector<Printed> out;
  int page = 1;
  int lastLine = 0;
  for (const std::string& call : RecordedCalls(dc)) {
    if (call.rfind("TextOut ", 0) != 0) continue;
    int x = 0, y = 0;
    std::sscanf(call.c_str(), "TextOut %d %d", &x, &y);
    const std::size_t quote = call.find('"');
    const int line = y / lineHeight;
    if (line < lastLine) ++page;
    lastLine = line;
    out.push_back({page, line, x, call.substr(quote + 1, call.size() - quote - 2)});
  }
  return out;
}

const Printed* Find(const std::vector<Printed>& texts, const std::string& text) {
  for (const Printed& p : texts) {
    if (p.text == text) return &p;
  }
  return nullptr;
}

TEST(DrillPrintoutTextTest, DatesToolsAndPoints) {
  EXPECT_EQ(SwapDayAndMonth("12/31/10"), "31/12/10");
  EXPECT_EQ(SwapDayAndMonth("12/31/2010"), "12/31/2010");
  EXPECT_EQ(ToolPointsText(4, 4), "4 (1-4)");
  EXPECT_EQ(ToolPointsText(1, 5), "1 (5)");
  EXPECT_EQ(ToolPointsText(2, 7), "2 (6-7)");
  struct Case {
    DrillTool tool;
    const char* type;
    const char* size;
  } cases[] = {
      {{.type = kMarkTool}, "Mark", "-"},
      {{.type = kHoleTool, .size1 = 10}, "Hole", "10.0 Dia"},
      // A blind hole and a thread say their depth, a thread that it is one.
      {{.type = kHoleTool, .size1 = 20, .size2 = 8}, "Hole", "20.0 Dia D8.0"},
      {{.type = kTapTool, .size1 = 17.5}, "Tap", "17.5 Dia Thread"},
      {{.type = kTapTool, .size1 = 17.5, .size2 = 6}, "Tap", "17.5 Dia Thread D6.0"},
      {{.type = kCSinkTool, .size1 = 20, .size2 = 4}, "C/Sink", "20.0 Dia D4.0"},
      {{.type = kSlotTool, .size1 = 30, .size2 = 14, .angle = 45}, "Slot", "CD30.0 x W14.0 45.0 Deg"},
      {{.type = kFRectTool, .size1 = 30, .size2 = 20, .angle = 0, .corner = 5}, "F/Rect",
       "L30.0 x H20.0 R5.0 0.0 Deg"},
      {{.type = 12}, "????", "????"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToolTypeText(c.tool.type), c.type);
    EXPECT_EQ(ToolSizeText(c.tool), c.size);
  }
}

class DrillPrintoutTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    ProgramConfiguration() = Configuration{};
    ProgramConfiguration().configurationFile = tree.Config();
    WriteFileBytes(tree.Config(), "[DrillPostProcessors]\r\nDrillPP1=Anilam,8\r\n");
    component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
    component->cmp.lowerLeft = {0, 0};
    component->cmp.upperRight = {250.04, 120};
  }
  void TearDown() override {
    DestroyDesign(design);
    FrameWindowTest::TearDown();
  }
  DrillTree tree;
  ScriptedUi ui;
  Element* component = nullptr;
};

TEST_F(DrillPrintoutTest, TheHeaderNamesTheComponentMachineAndProgram) {
  TestClock clock(LocalDateTime{2010, 12, 31, 23, 59, 1, 0});
  HDC dc = CreateRecorderDC(2400, 3200);
  const PageMetrics m = MeasurePage(dc);
  PrintDrillPageHeader(dc, kStringHardcopyHeading, component, DrillHeaderInfo{"Shop drill", "00001234"});
  const std::vector<Printed> texts = PrintedTexts(dc, m.lineHeight);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "H A R B I S O L   H A R D C O P Y"}, {1, "31/12/10 - 23:59:01  "},
      {3, "Component File: c:PROD1\\PLATE"},    {4, "Description: "},
      {5, "Boundary: X250.0 mm x Y120.0 mm"},  {6, "Post Processor: Shop drill"},
      {7, "Program ID: 00001234"}};
  for (const auto& [line, text] : expected) {
    const Printed* p = Find(texts, text);
    ASSERT_NE(p, nullptr) << text;
    EXPECT_EQ(p->line, line) << text;
  }
  const Printed* rule = nullptr;
  for (const Printed& p : texts) {
    if (!p.text.empty() && p.text[0] == '=') rule = &p;
  }
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->line, 2);
  // As many as fit the usable width as the rule is drawn: in a proportional
  // font "=" is wider than the average character.
  SIZE drawn{}, longer{};
  const std::string more = rule->text + "=";
  GetTextExtentPoint32(dc, rule->text.c_str(), static_cast<int>(rule->text.size()), &drawn);
  GetTextExtentPoint32(dc, more.c_str(), static_cast<int>(more.size()), &longer);
  EXPECT_LE(drawn.cx, m.usableWidth);
  EXPECT_GT(longer.cx, m.usableWidth);
  DeleteDC(dc);
}

// Tools of 4, 1 and 2 holes, then 12 more of one hole: the page of 60 lines
// holds the table from line 48 and the 12th row goes to a new page.
TEST_F(DrillPrintoutTest, TheToolTableNumbersPointsOnAndBreaksThePage) {
  auto pp = std::make_unique<AnilamDrillPP>(tree.Environment(&ui));
  DrillJob job;
  const int counts[] = {4, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  DrillTool* previous = nullptr;
  int number = 0;
  for (int n : counts) {
    DrillTool* t = CreateDrillTool(job, kHoleTool, 10 + number, 0, 0, 0);
    t->number = ++number;
    t->station = number;
    t->holeCount = n;
    t->pathLength = 10.25 * n;
    (previous != nullptr ? previous->orderedNext : job.firstOrdered) = t;
    previous = t;
  }
  HDC probe = CreateRecorderDC(2400, 100);
  const int lineHeight = MeasurePage(probe).lineHeight;
  DeleteDC(probe);
  HDC dc = CreateRecorderDC(2400, lineHeight * 60 + lineHeight / 2);
  const PageMetrics m = MeasurePage(dc);
  ASSERT_EQ(m.linesPerPage, 60);
  PrintToolTable(dc, *pp, job);
  const std::vector<Printed> texts = PrintedTexts(dc, m.lineHeight);
  EXPECT_EQ(Find(texts, "Tool")->line, 48);
  EXPECT_EQ(Find(texts, "Path Len")->x, m.charWidth + 70 * m.unit);
  EXPECT_EQ(Find(texts, "4 (1-4)")->line, 49);
  EXPECT_EQ(Find(texts, "1 (5)")->line, 50);
  EXPECT_EQ(Find(texts, "2 (6-7)")->line, 51);
  EXPECT_EQ(Find(texts, "Cam3")->x, m.charWidth + 6 * m.unit);
  const Printed* eleventh = Find(texts, "1 (15)");
  ASSERT_NE(eleventh, nullptr);
  EXPECT_EQ(eleventh->line, 59);
  EXPECT_EQ(eleventh->page, 1);
  const Printed* twelfth = Find(texts, "1 (16)");
  ASSERT_NE(twelfth, nullptr);
  EXPECT_EQ(twelfth->page, 2);
  EXPECT_EQ(twelfth->line, 1);
  const Printed* total = Find(texts, "17");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->line, 3);
  EXPECT_NE(Find(texts, "174.2"), nullptr) << "the total path length";
  EXPECT_EQ(Find(texts, "Hole")->x, m.charWidth + 12 * m.unit);
  EXPECT_NE(Find(texts, "10.0 Dia"), nullptr);
  DeleteDC(dc);
}

TEST_F(DrillPrintoutTest, TheListingStartsAPageAndPlacesEveryWordInItsColumn) {
  auto pp = std::make_unique<AnilamDrillPP>(tree.Environment(&ui));
  pp->SetComponent(component);
  pp->ReadSettings(1);
  pp->SetProgID("5");
  ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
  pp->StartProgram();
  pp->SelectTool(1, kHoleTool, 10, 0, 0, 0);
  pp->DrillAt(12.5, 7, 1);
  pp->DrillAt(30, 7, 1);
  HDC dc = CreateRecorderDC(2400, 3200);
  const PageMetrics m = MeasurePage(dc);
  PrintTapeListing(dc, *pp);
  const std::vector<Printed> texts = PrintedTexts(dc, m.lineHeight);
  const Printed* x = Find(texts, "X12.50 ");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->line, 2);
  EXPECT_EQ(x->x, m.charWidth + 11 * m.unit);
  EXPECT_EQ(Find(texts, "X30.00 ")->line, 3);
  EXPECT_EQ(Find(texts, "AUX101 ")->x, m.charWidth + 37 * m.unit);
  DeleteDC(dc);
}

class RecordingPreview : public PathPreviewSink {
 public:
  void Line(PreviewPen pen, const Point& a, const Point& b) override {
    calls.push_back(FormatC("line %d %g,%g %g,%g", static_cast<int>(pen), a.x, a.y, b.x, b.y));
  }
  void Arc(PreviewPen pen, const Point& c, const Point& s, const Point& e, double r) override {
    calls.push_back(FormatC("arc %d %.3f,%.3f %g,%g %g,%g %g", static_cast<int>(pen), c.x, c.y, s.x, s.y, e.x, e.y, r));
  }
  std::vector<std::string> calls;
};

TEST_F(DrillPrintoutTest, ThePreviewDrawsClampLinesMovesAndSixtyDegreeArcs) {
  DrillJob job;
  SetDatum(job, {10, 20});
  DrillTool* tool = CreateDrillTool(job, kHoleTool, 10, 0, 0, 0);
  ClampRegion* base = CreateClampRegion(job, 0, 1000, 1);
  ClampRegion* second = CreateClampRegion(job, 1000, 2000, 1);
  RegionTool* rt = AddRegionTool(base, tool);
  JobHole* lead = AddJobHole(job, rt, {100, 50});
  JobHole* partner = AddJobHole(job, rt, {160, 50});
  partner->slave = 1;
  lead->nextInHit = partner;
  AddJobHole(job, AddRegionTool(second, tool), {1200, 80});
  RecordingPreview sink;
  DrawPathPreview(sink, job, component);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{
                            "line 0 1010,120 1010,0",
                            "line 1 10,20 100,50",
                            "arc 2 130.000,-1.962 160,50 100,50 60",
                            "line 1 100,50 1200,80",
                        }));

  // Without clamping (one region at the datum) no clamping line.
  DrillJob single;
  SetDatum(single, {0, 0});
  DrillTool* only = CreateDrillTool(single, kHoleTool, 10, 0, 0, 0);
  AddJobHole(single, AddRegionTool(CreateClampRegion(single, 0, 0, 0), only), {5, 5});
  RecordingPreview plain;
  DrawPathPreview(plain, single, component);
  EXPECT_EQ(plain.calls, std::vector<std::string>{"line 1 0,0 5,5"});
}

}  // namespace
}  // namespace korv::testing
