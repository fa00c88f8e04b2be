#include "platform/win/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/heap_in_use.h"
#include "platform/testing/memory_budget.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = PlainProc;
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      wc.lpszClassName = "TestCanvas";
      ASSERT_TRUE(RegisterClass(wc));
      registered = true;
    }
    window_ = CreateWindow("TestCanvas", "Canvas", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(window_, nullptr);
    PumpMessages();
    dc_ = GetDC(window_);
  }
  void TearDown() override {
    ReleaseDC(window_, dc_);
    DestroyWindow(window_);
  }
  std::vector<std::uint32_t> Pixels() { return BackingPixels(window_, nullptr, nullptr); }
  // Something that is not flat white, so inverting operations show.
  void PaintBackground() {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    RECT r{20, 20, 120, 90};
    FillRect(dc_, &r, blue);
    DeleteObject(blue);
    HPEN red = CreatePen(PS_SOLID, 3, RGB(220, 0, 0));
    HGDIOBJ old = SelectObject(dc_, red);
    MoveToEx(dc_, 0, 140, nullptr);
    LineTo(dc_, 199, 0);
    SelectObject(dc_, old);
    DeleteObject(red);
  }
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

TEST_F(GdiTest, InvertingShapesDrawnTwiceLeaveTheImageByteIdentical) {
  PaintBackground();
  const std::vector<std::uint32_t> before = Pixels();
  SetROP2(dc_, R2_NOT);
  SetBkMode(dc_, TRANSPARENT);
  SelectObject(dc_, GetStockObject(HOLLOW_BRUSH));
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(dc_, dotted);
  auto band = [&] {
    Rectangle(dc_, 10, 15, 150, 100);
    MoveToEx(dc_, 5, 5, nullptr);
    LineTo(dc_, 180, 130);
    Ellipse(dc_, 30, 30, 90, 80);
    Arc(dc_, 40, 10, 160, 130, 160, 70, 40, 70);
  };
  band();
  const std::vector<std::uint32_t> shown = Pixels();
  EXPECT_NE(shown, before);
  // Every pixel the shapes touched is the exact complement of what was there.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (shown[i] == before[i]) continue;
    ++changed;
    ASSERT_EQ(shown[i], 0xFF000000u | (~before[i] & 0xFFFFFFu)) << i;
  }
  EXPECT_GT(changed, 300u);
  band();
  EXPECT_EQ(Pixels(), before);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(dotted);
}

TEST_F(GdiTest, MetafileReplayedWithNotXorPenAndOffsetDrawsAndErases) {
  PaintBackground();
  const std::vector<std::uint32_t> before = Pixels();
  HDC record = CreateMetaFile(nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(GetDeviceCaps(record, TECHNOLOGY), DT_METAFILE);
  HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 160, 0));
  HGDIOBJ old = SelectObject(record, green);
  MoveToEx(record, 0, 0, nullptr);
  LineTo(record, 40, 0);
  LineTo(record, 40, 30);
  Ellipse(record, 0, 0, 20, 20);
  SelectObject(record, old);
  DeleteObject(green);  // the recording keeps its own copy
  HMETAFILE image = CloseMetaFile(record);
  ASSERT_NE(image, nullptr);

  SetROP2(dc_, R2_NOTXORPEN);
  SelectObject(dc_, GetStockObject(HOLLOW_BRUSH));
  POINT oldOrigin;
  SetWindowOrgEx(dc_, -50, -60, &oldOrigin);  // draw at (50, 60)
  PlayMetaFile(dc_, image);
  EXPECT_NE(Pixels(), before);
  // The line ran along y = 60 over the blue fill: not (blue xor green).
  EXPECT_EQ(GetPixel(dc_, 30, 0), RGB(255, 95, 55));
  EXPECT_EQ(GetPixel(dc_, 40, 10), RGB(255, 95, 55));
  EXPECT_EQ(GetROP2(dc_), R2_NOTXORPEN) << "playing restores the context's state";
  PlayMetaFile(dc_, image);
  EXPECT_EQ(Pixels(), before);
  SetWindowOrgEx(dc_, oldOrigin.x, oldOrigin.y, nullptr);
  DeleteMetaFile(image);
}

TEST_F(GdiTest, RecorderListsCallsAndCoordinatesSaturate) {
  HDC recorder = CreateRecorderDC(640, 480);
  EXPECT_EQ(GetDeviceCaps(recorder, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(recorder, HORZRES), 640);
  SetROP2(recorder, R2_NOT);
  MoveToEx(recorder, 1, 2, nullptr);
  LineTo(recorder, 3, 4);
  TextOut(recorder, 5, 6, "STOP", 4);
  std::vector<std::string> expected = {"SetROP2 6", "MoveToEx 1 2", "LineTo 3 4", "TextOut 5 6 \"STOP\""};
  EXPECT_EQ(RecordedCalls(recorder), expected);
  DeleteDC(recorder);

  // Far-away coordinates and origins neither overflow nor draw garbage.
  const std::vector<std::uint32_t> before = Pixels();
  SetViewportOrgEx(dc_, INT_MAX, INT_MAX, nullptr);
  OffsetViewportOrgEx(dc_, INT_MAX, INT_MAX, nullptr);
  LineTo(dc_, INT_MAX, INT_MIN);
  SetViewportOrgEx(dc_, 0, 0, nullptr);
  MoveToEx(dc_, INT_MIN, 75, nullptr);
  LineTo(dc_, INT_MAX, 75);
  EXPECT_EQ(GetPixel(dc_, 100, 75), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 100, 74), RGB(255, 255, 255));
}

TEST_F(GdiTest, TextMetricsDrawTextAndDeviceCaps) {
  HFONT font = CreateFont(-20, 0, 0, 0, FW_LIGHT, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                          PROOF_QUALITY, FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc_, font);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc_, &tm));
  EXPECT_GE(tm.tmHeight, 20);
  EXPECT_LE(tm.tmHeight, 30);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  SIZE one, two;
  GetTextExtentPoint32(dc_, "W", 1, &one);
  GetTextExtentPoint32(dc_, "WW", 2, &two);
  EXPECT_EQ(two.cx, 2 * one.cx);
  RECT calc{10, 10, 10, 10};
  int height = DrawText(dc_, "Line one\nLine two", -1, &calc, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(calc.bottom - calc.top, height);
  EXPECT_GE(height, 2 * tm.tmHeight);
  EXPECT_GT(calc.right, 10);
  // A tab stop every 40 pixels: "a\tb" reaches past the first stop.
  int stops[] = {40};
  std::uint32_t extent = GetTabbedTextExtent(dc_, "a\tb", 3, 1, stops);
  SIZE b;
  GetTextExtentPoint32(dc_, "b", 1, &b);
  EXPECT_EQ(static_cast<int>(extent & 0xFFFF), 40 + b.cx);
  // Drawing text changes pixels in the text colour.
  const std::vector<std::uint32_t> before = Pixels();
  SetTextColor(dc_, RGB(255, 0, 0));
  SetBkMode(dc_, TRANSPARENT);
  TextOut(dc_, 20, 20, "Korvaline", -1);
  EXPECT_NE(Pixels(), before);
  SelectObject(dc_, old);
  DeleteObject(font);
  EXPECT_EQ(GetDeviceCaps(dc_, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSX), 96);
}

// Text boxes at the ends of the coordinate range: every position DrawText
// works out saturates (the sanitizers stop the test on an overflow), the
// measured box stays inside the range and nothing lands in the window.
TEST_F(GdiTest, DrawTextAtTheEndsOfTheCoordinateRangeSaturates) {
  struct Case {
    const char* what;
    const char* text;
    RECT box;
    UINT format;
  };
  const Case cases[] = {
      {"lines past the bottom", "one\ntwo\nthree", {0, INT_MAX - 5, 100, INT_MAX}, DT_NOCLIP},
      {"clipped lines past the bottom", "one\ntwo", {0, INT_MAX - 5, 100, INT_MAX}, 0},
      {"centred over the whole range", "wide", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, DT_CENTER | DT_NOCLIP},
      {"right of the far left", "right", {INT_MIN, 0, INT_MIN + 2, 20}, DT_RIGHT | DT_NOCLIP},
      {"bottom line above the top", "low", {0, INT_MIN, 100, INT_MIN + 3}, DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP},
      {"centred line over the whole range", "mid", {0, INT_MIN, 100, INT_MAX}, DT_SINGLELINE | DT_VCENTER},
      {"tabs at the far right", "a\tb\tc", {INT_MAX - 3, 0, INT_MAX, 20}, DT_EXPANDTABS | DT_NOCLIP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint32_t> before = Pixels();
    RECT box = c.box;
    EXPECT_GT(DrawText(dc_, c.text, -1, &box, c.format), 0);
    // The middle of the whole range is (just) on the window: only those
    // boxes may draw.
    if (!(c.format & (DT_CENTER | DT_VCENTER))) {
      EXPECT_EQ(Pixels(), before);
    }
  }
  struct Measure {
    const char* what;
    RECT box;
    int right, bottom;  // right 0: not checked
  };
  const Measure measures[] = {
      {"at the far corner", {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
      {"many lines from the top end", {0, INT_MAX - 30, 0, 0}, 0, INT_MAX},
  };
  for (const Measure& m : measures) {
    SCOPED_TRACE(m.what);
    RECT box = m.box;
    EXPECT_GT(DrawText(dc_, "a\nb\nc\nd\ne\nf", -1, &box, DT_CALCRECT), 0);
    if (m.right != 0) {
      EXPECT_EQ(box.right, m.right);
    }
    EXPECT_EQ(box.bottom, m.bottom);
  }
}

TEST_F(GdiTest, PaintRectangleClipsAndEraseFlag) {
  InvalidateRect(window_, nullptr, true);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  // The class brush erased the background (DefWindowProc answered 1).
  EXPECT_EQ(paint.fErase, 0);
  RECT clip;
  GetClipBox(dc, &clip);
  EXPECT_EQ(clip.right, 200);
  EndPaint(window_, &paint);
  RECT part{10, 10, 30, 30};
  InvalidateRect(window_, &part, false);
  dc = BeginPaint(window_, &paint);
  EXPECT_EQ(paint.rcPaint.left, 10);
  EXPECT_EQ(paint.rcPaint.right, 30);
  // Drawing outside the paint rectangle does not reach the window.
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT everything{0, 0, 200, 150};
  FillRect(dc, &everything, black);
  EndPaint(window_, &paint);
  EXPECT_EQ(GetPixel(dc_, 15, 15), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 50, 50), RGB(255, 255, 255));
}

TEST_F(GdiTest, ArcsRunCounterClockwiseAndEscapementTurnsText) {
  auto blackAt = [&](int x, int y) { return GetPixel(dc_, x, y) == RGB(0, 0, 0); };
  auto anyBlackIn = [&](int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (blackAt(x, y)) return true;
      }
    }
    return false;
  };
  // From the east radial to the north radial: the upper right quarter.
  Arc(dc_, 0, 0, 101, 101, 100, 50, 50, 0);
  EXPECT_TRUE(anyBlackIn(80, 10, 95, 25));
  EXPECT_FALSE(anyBlackIn(5, 75, 20, 90)) << "not the lower left";
  EXPECT_FALSE(anyBlackIn(5, 10, 20, 25)) << "not the upper left";
  // Start and end radial the same: the whole ellipse.
  RECT clear{0, 0, 200, 150};
  FillRect(dc_, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Arc(dc_, 0, 0, 101, 101, 100, 50, 100, 50);
  EXPECT_TRUE(anyBlackIn(5, 75, 20, 90));

  // Text at 90 degrees runs upwards from its reference point.
  FillRect(dc_, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT up = CreateFont(-16, 0, 900, 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                        PROOF_QUALITY, FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc_, up);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(0, 0, 0));
  TextOut(dc_, 100, 140, "HHHHHH", -1);
  SelectObject(dc_, old);
  DeleteObject(up);
  EXPECT_TRUE(anyBlackIn(100, 80, 120, 139)) << "above and right of the point (the glyphs' tops face left)";
  EXPECT_FALSE(anyBlackIn(121, 100, 200, 150)) << "not along the x axis";
}

TEST_F(GdiTest, SavedStatesComeBackAndDeletedObjectsFallBackToStock) {
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ original = SelectObject(dc_, red);
  int first = SaveDC(dc_);
  SetROP2(dc_, R2_NOT);
  SelectObject(dc_, GetStockObject(WHITE_PEN));
  int second = SaveDC(dc_);
  SetROP2(dc_, R2_XORPEN);
  EXPECT_TRUE(RestoreDC(dc_, -1));
  EXPECT_EQ(GetROP2(dc_), R2_NOT);
  EXPECT_TRUE(RestoreDC(dc_, first));
  EXPECT_EQ(GetROP2(dc_), R2_COPYPEN);
  EXPECT_FALSE(RestoreDC(dc_, second)) << "restoring the first dropped the later one";
  EXPECT_FALSE(RestoreDC(dc_, -5));
  EXPECT_FALSE(RestoreDC(dc_, 0));
  // The red pen is back; deleting it while selected leaves the stock pen.
  MoveToEx(dc_, 0, 10, nullptr);
  LineTo(dc_, 50, 10);
  EXPECT_EQ(GetPixel(dc_, 20, 10), RGB(255, 0, 0));
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
  MoveToEx(dc_, 0, 20, nullptr);
  LineTo(dc_, 50, 20);
  EXPECT_EQ(GetPixel(dc_, 20, 20), RGB(0, 0, 0));
  SelectObject(dc_, original);
}

// A star drawn as one self-crossing polygon: the alternate rule leaves its
// centre empty, the winding rule fills it; SaveDC keeps the rule.
TEST_F(GdiTest, PolygonFillModesDecideTheStarsCentre) {
  const POINT star[] = {{100, 10}, {130, 130}, {30, 55}, {170, 55}, {70, 130}};
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc_, black);
  auto centre = [&] {
    std::vector<std::uint32_t> p = Pixels();
    return p[static_cast<std::size_t>(75 * 200 + 100)] & 0xFFFFFF;
  };
  EXPECT_EQ(GetPolyFillMode(dc_), ALTERNATE);
  Polygon(dc_, star, 5);
  EXPECT_EQ(centre(), 0xFFFFFFu) << "alternate: the centre is crossed twice";
  EXPECT_EQ(SetPolyFillMode(dc_, WINDING), ALTERNATE);
  int saved = SaveDC(dc_);
  EXPECT_EQ(SetPolyFillMode(dc_, 7), 0) << "no such rule";
  Polygon(dc_, star, 5);
  EXPECT_EQ(centre(), 0u) << "winding: every enclosed point";
  RestoreDC(dc_, saved);
  EXPECT_EQ(GetPolyFillMode(dc_), WINDING);
  EXPECT_EQ(SetMapMode(dc_, MM_TEXT), MM_TEXT);
  SelectObject(dc_, oldBrush);
  DeleteObject(black);
}

TEST_F(GdiTest, WindowGrabIsAPng) {
  PaintBackground();
  SetTextColor(dc_, RGB(0, 0, 0));
  SetBkMode(dc_, TRANSPARENT);
  TextOut(dc_, 10, 100, "grab", -1);
  korv::testing::TempDir dir;
  std::string path = (dir / "grab.png").string();
  ASSERT_TRUE(GrabWindowToPng(window_, path));
  std::string bytes = korv::testing::ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  if (const char* keep = std::getenv("KORV_KEEP_GRABS")) {
    korv::testing::WriteFileBytes(std::string(keep) + "/gdi_grab.png", bytes);
  }
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// Programs create a font for every text they draw; the toolkit font behind
// it is made once per distinct logical font, not once per text, and texts
// drawn with a font made earlier look the same.
TEST_F(GdiTest, ToolkitFontsAreMadeOncePerLogicalFont) {
  SetBkMode(dc_, TRANSPARENT);
  auto drawWith = [&](int height, int escapement, int weight, int x) {
    HFONT font = CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                            CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc_, font);
    TextOut(dc_, x, 40, "Hg", -1);
    SelectObject(dc_, old);
    DeleteObject(font);
  };
  // Heights no other test uses, and new ones each time the test runs in
  // the same process, so the first text makes its font here.
  static int runs = 0;
  const int height = -(60 + 4 * runs++);
  const unsigned before = FontsMadeCount();
  drawWith(height, 0, FW_NORMAL, 10);
  EXPECT_EQ(FontsMadeCount(), before + 1);
  const std::vector<std::uint32_t> first = Pixels();
  RECT clear{0, 0, 200, 150};
  for (int i = 0; i < 40; ++i) {
    FillRect(dc_, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    drawWith(height, 0, FW_NORMAL, 10);
  }
  EXPECT_EQ(FontsMadeCount(), before + 1);
  EXPECT_EQ(Pixels(), first);
  // Each of height, escapement and weight makes a font of its own, once.
  drawWith(height - 1, 0, FW_NORMAL, 10);
  drawWith(height, 900, FW_NORMAL, 100);
  drawWith(height, 0, FW_BOLD, 10);
  EXPECT_EQ(FontsMadeCount(), before + 4);
  drawWith(height - 1, 0, FW_NORMAL, 10);
  drawWith(height, 900, FW_NORMAL, 100);
  drawWith(height, 0, FW_BOLD, 10);
  EXPECT_EQ(FontsMadeCount(), before + 4);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A text drawn again is stamped from an earlier drawing of it: the stamp
// must put down the very pixels drawing it afresh does, wherever it lands
// (partly outside the window too), for every font, colour and alignment.
TEST_F(GdiTest, TextsDrawnAgainLookTheSameAsDrawnAfresh) {
  struct Case {
    int height;
    int weight;
    unsigned italic;
    const char* face;
    COLORREF colour;
    UINT align;
    const char* text;
  };
  const Case cases[] = {
      {-13, FW_NORMAL, 0, "Arial", RGB(0, 0, 0), TA_LEFT | TA_TOP, "12.50"},
      {-17, FW_BOLD, 0, "Arial", RGB(200, 30, 40), TA_CENTER | TA_BASELINE, "R 7.25 \xc5g"},
      {-11, FW_NORMAL, 1, "Times New Roman", RGB(0, 120, 0), TA_RIGHT | TA_BOTTOM, "Wj|fy"},
      {19, FW_NORMAL, 0, "Courier New", RGB(0, 0, 255), TA_LEFT | TA_BASELINE, "N120 G1 X5"},
      {-30, FW_BOLD, 1, "Arial", RGB(255, 255, 255), TA_CENTER | TA_TOP, "\xc9lan"},
  };
  // Where the texts are drawn at last: well inside, across each edge.
  const POINT places[] = {{100, 75}, {-6, 70}, {196, 75}, {100, -4}, {100, 148}};
  static int runs = 0;
  const int run = runs++;
  SetBkMode(dc_, TRANSPARENT);
  RECT whole{0, 0, 200, 150};
  auto draw = [&](const Case& c, POINT at) {
    HFONT font = CreateFont(c.height, 0, 0, 0, c.weight, c.italic, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                            CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_DONTCARE, c.face);
    HGDIOBJ old = SelectObject(dc_, font);
    SetTextColor(dc_, c.colour);
    SetTextAlign(dc_, c.align);
    FillRect(dc_, &whole, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    TextOut(dc_, at.x, at.y, c.text, -1);
    SelectObject(dc_, old);
    DeleteObject(font);
  };
  for (const Case& c : cases) {
    for (const POINT& at : places) {
      SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
      // A colour no other case, and no earlier run of this test in the same
      // process, uses, so the first drawing is a fresh one.
      Case fresh = c;
      fresh.colour = RGB(GetRValue(c.colour), GetGValue(c.colour),
                         (GetBValue(c.colour) + 1 + at.x + 7 * at.y + 37 * run) & 0xFF);
      draw(fresh, at);
      const std::vector<std::uint32_t> afresh = Pixels();
      const unsigned before = TextStampsMadeCount();
      draw(fresh, POINT{50, 50});
      draw(fresh, POINT{60, 40});
      EXPECT_EQ(TextStampsMadeCount(), before + 1);
      draw(fresh, at);
      EXPECT_EQ(Pixels(), afresh);
    }
  }
}

// Texts drawn a few times and then never again (a list row naming the
// program a port is sending, thousands a night), each stamped: what the
// stamps hold stays bounded however many there are. Over rounds of such
// texts their bound (a few megabytes) spreads thinner per text with every
// round, where stamps kept of every text (some kilobytes each) add as much
// in every round.
TEST_F(GdiTest, StampsOfTextsNeverDrawnAgainStayBounded) {
  HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                          PROOF_QUALITY, FF_DONTCARE, "Courier New");
  HGDIOBJ old = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(0, 0, 0));
  RECT whole{0, 0, 200, 150};
  static int runs = 0;
  const std::string run = std::to_string(runs++);
  int line = 0;
  auto drawLines = [&](int count) {
    for (int i = 0; i < count; ++i, ++line) {
      const std::string text = "N" + std::to_string(line) + " G01 X" + run + "." + std::to_string(line % 97) + " Y2";
      for (int twice = 0; twice < 2; ++twice) {
        FillRect(dc_, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOut(dc_, 4, 4, text.c_str(), -1);
      }
    }
  };
  const unsigned madeBefore = TextStampsMadeCount();
  drawLines(200);
  ASSERT_GT(TextStampsMadeCount(), madeBefore) << "the lines are stamped";
  constexpr double kKeptPerText = 2048;
  const testing::HeapGrowth growth = testing::HeapGrowthPerOperation(0, 1200, kKeptPerText, [&] { drawLines(1); });
  EXPECT_LT(growth.perOperation, kKeptPerText) << growth.Describe();
  SelectObject(dc_, old);
  DeleteObject(font);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A thick line drawn again is stamped from an earlier drawing of its run in
// its pen: the stamp must put down the very pixels stroking it afresh does,
// wherever it lands (partly outside the window too), for every width and
// direction.
TEST_F(GdiTest, ThickLinesDrawnAgainLookTheSameAsDrawnAfresh) {
  const int widths[] = {2, 3, 5};
  const POINT runs[] = {{0, 9}, {12, 0}, {7, 4}, {-5, 11}, {13, -13}, {1, 0}, {0, -1}, {-1, -1}, {40, 3}};
  // Where the lines are drawn at last: well inside, across each edge.
  const POINT places[] = {{100, 75}, {-3, 70}, {195, 75}, {100, -2}, {100, 147}};
  // A colour no earlier drawing of the same run used, in this run of the
  // test or an earlier one in the same process, so the first is a fresh one.
  static unsigned colours = 0;
  RECT whole{0, 0, 200, 150};
  auto draw = [&](int width, COLORREF colour, POINT from, POINT run) {
    FillRect(dc_, &whole, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, from.x, from.y, nullptr);
    LineTo(dc_, from.x + run.x, from.y + run.y);
    SelectObject(dc_, old);
    DeleteObject(pen);
  };
  for (int width : widths) {
    for (const POINT& run : runs) {
      for (const POINT& at : places) {
        SCOPED_TRACE("width " + std::to_string(width) + " run " + std::to_string(run.x) + "," +
                     std::to_string(run.y) + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
        const unsigned c = ++colours;
        const COLORREF colour = RGB(c & 0xFF, (c >> 8) & 0xFF, 90);
        draw(width, colour, at, run);
        const std::vector<std::uint32_t> afresh = Pixels();
        const unsigned before = ShapeStampsMadeCount();
        draw(width, colour, POINT{50, 50}, run);
        draw(width, colour, POINT{60, 40}, run);
        EXPECT_EQ(ShapeStampsMadeCount(), before + 1);
        draw(width, colour, at, run);
        EXPECT_EQ(Pixels(), afresh);
      }
    }
  }
}

// Ellipses and arcs in thin pens drawn again are stamped the same way:
// their curves are built and flattened once. Each size and pair of ends is
// a shape of its own; the stamp puts down what drawing it afresh does,
// wherever it lands. Thick curves are always drawn afresh.
TEST_F(GdiTest, EllipsesAndArcsDrawnAgainLookTheSameAsDrawnAfresh) {
  struct Case {
    bool arc;
    int width;                  // of the pen
    RECT box;                   // relative to the place it is drawn at
    POINT start, end;           // of an arc, relative to the place
  };
  const Case cases[] = {
      {false, 1, {0, 0, 1, 1}, {}, {}},
      {false, 1, {0, 0, 3, 3}, {}, {}},
      {false, 1, {-9, -6, 9, 7}, {}, {}},
      {false, 1, {-14, -14, 15, 15}, {}, {}},
      {false, 4, {-5, -20, 6, 21}, {}, {}},
      {true, 1, {-10, -10, 10, 10}, {10, 0}, {0, -10}},
      {true, 1, {-12, -7, 13, 8}, {-12, 3}, {11, 5}},
      {true, 1, {-8, -8, 9, 9}, {0, 8}, {1, 8}},
      {true, 1, {-30, -30, 31, 31}, {-30, -29}, {30, 31}},
      {true, 2, {-12, -7, 13, 8}, {-12, 3}, {11, 5}},
  };
  const POINT places[] = {{100, 75}, {-2, 70}, {197, 75}, {100, -3}, {100, 149}};
  static unsigned colours = 0;
  RECT whole{0, 0, 200, 150};
  auto draw = [&](const Case& c, COLORREF colour, POINT at) {
    FillRect(dc_, &whole, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    HPEN pen = CreatePen(PS_SOLID, c.width, colour);
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    const RECT& b = c.box;
    if (c.arc) {
      Arc(dc_, at.x + b.left, at.y + b.top, at.x + b.right, at.y + b.bottom, at.x + c.start.x, at.y + c.start.y,
          at.x + c.end.x, at.y + c.end.y);
    } else {
      Ellipse(dc_, at.x + b.left, at.y + b.top, at.x + b.right, at.y + b.bottom);
    }
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    DeleteObject(pen);
  };
  for (const Case& c : cases) {
    for (const POINT& at : places) {
      SCOPED_TRACE(std::string(c.arc ? "arc" : "ellipse") + " " + std::to_string(c.box.right - c.box.left) + " at " +
                   std::to_string(at.x) + "," + std::to_string(at.y));
      const unsigned n = ++colours;
      const COLORREF colour = RGB(n & 0xFF, 30, (n >> 8) & 0xFF);
      draw(c, colour, at);
      const std::vector<std::uint32_t> afresh = Pixels();
      const unsigned before = ShapeStampsMadeCount();
      draw(c, colour, POINT{60, 50});
      draw(c, colour, POINT{70, 60});
      EXPECT_EQ(ShapeStampsMadeCount(), before + (c.width == 1 ? 1 : 0));
      draw(c, colour, at);
      EXPECT_EQ(Pixels(), afresh);
    }
  }
}

// DrawText puts each run of a line where text drawn by TextOut at the
// measured spot lands: centred, right-aligned, and after each tab at the
// next stop of eight average characters.
TEST_F(GdiTest, DrawTextPlacesRunsAtTheirMeasuredSpots) {
  SetBkMode(dc_, TRANSPARENT);
  RECT whole{0, 0, 200, 150};
  auto clear = [&] { FillRect(dc_, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); };
  auto width = [&](const char* text) {
    SIZE size{};
    GetTextExtentPoint32(dc_, text, -1, &size);
    return static_cast<int>(size.cx);
  };
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(dc_, &tm));
  const int tab = 8 * std::max(static_cast<int>(tm.tmAveCharWidth), 1);
  struct Case {
    const char* name;
    const char* text;
    UINT format;
    std::vector<std::pair<int, const char*>> runs;  // x of each run, on the line at y 10
  };
  const Case cases[] = {
      {"centred", "Mid 12.5", DT_CENTER | DT_NOCLIP | DT_SINGLELINE, {{10 + (180 - width("Mid 12.5")) / 2, "Mid 12.5"}}},
      {"right", "Right", DT_RIGHT | DT_NOCLIP | DT_SINGLELINE, {{190 - width("Right"), "Right"}}},
      {"tabs",
       "ab\tWide run\tc",
       DT_LEFT | DT_NOCLIP | DT_EXPANDTABS | DT_NOPREFIX,
       {{10, "ab"},
        {10 + (width("ab") / tab + 1) * tab, "Wide run"},
        {10 + (((width("ab") / tab + 1) * tab + width("Wide run")) / tab + 1) * tab, "c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    for (const auto& [x, run] : c.runs) TextOut(dc_, x, 10, run, -1);
    const std::vector<std::uint32_t> expected = Pixels();
    clear();
    RECT box{10, 10, 190, 40};
    DrawText(dc_, c.text, -1, &box, c.format);
    EXPECT_EQ(Pixels(), expected);
  }
}

// Bounds accumulation holds every pixel a drawing set (what a caller draws
// again later must cover it), only while enabled, and in logical
// coordinates.
TEST_F(GdiTest, TheBoundsRectangleCoversWhatWasDrawnWhileEnabled) {
  auto setPixels = [&](const RECT& box) {
    const std::vector<std::uint32_t> pixels = Pixels();
    const std::uint32_t white = pixels[0];
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (pixels[static_cast<std::size_t>(y * 200 + x)] == white) continue;
        const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        (in ? inside : outside) += 1;
      }
    }
    return std::make_pair(inside, outside);
  };
  HPEN thick = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  SelectObject(dc_, thick);
  SelectObject(dc_, GetStockObject(HOLLOW_BRUSH));
  RECT box{};
  EXPECT_EQ(GetBoundsRect(dc_, &box, 0), DCB_RESET);
  EXPECT_EQ(SetBoundsRect(dc_, nullptr, DCB_RESET | DCB_ENABLE), DCB_RESET | DCB_DISABLE);
  MoveToEx(dc_, 30, 40, nullptr);
  LineTo(dc_, 90, 60);
  Ellipse(dc_, 100, 70, 140, 110);
  TextOut(dc_, 20, 100, "Erased", -1);
  EXPECT_EQ(GetBoundsRect(dc_, &box, DCB_RESET), DCB_SET);
  const auto [inside, outside] = setPixels(box);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0) << "pixels set outside the bounds " << box.left << "," << box.top << " " << box.right
                        << "," << box.bottom;
  EXPECT_EQ(GetBoundsRect(dc_, &box, 0), DCB_RESET) << "DCB_RESET empties it";

  // Disabled, nothing is added; a rectangle given is, in logical units.
  SetBoundsRect(dc_, nullptr, DCB_DISABLE);
  LineTo(dc_, 10, 10);
  EXPECT_EQ(GetBoundsRect(dc_, &box, 0), DCB_RESET);
  SetWindowOrgEx(dc_, 5, 5, nullptr);
  const RECT given{10, 20, 30, 40};
  SetBoundsRect(dc_, &given, DCB_ACCUMULATE);
  EXPECT_EQ(GetBoundsRect(dc_, &box, 0), DCB_SET);
  EXPECT_EQ(std::make_pair(box.left, box.top), std::make_pair(10, 20));
  EXPECT_EQ(std::make_pair(box.right, box.bottom), std::make_pair(30, 40));
  SetWindowOrgEx(dc_, 0, 0, nullptr);
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(thick);
}

// A drawing whose picture cannot be had throws std::bad_alloc from the
// drawing call, inside the window procedure whose command then ends with the
// program's box, rather than drawing through a null picture; it draws
// nothing, and with the memory the same drawing draws.
TEST_F(GdiTest, ADrawingThatRunsOutOfMemoryThrowsAndDrawsNothing) {
  const struct {
    const char* what;
    std::function<void(HDC)> draw;
  } cases[] = {
      {"an inverted rectangle",
       [](HDC dc) {
         SetROP2(dc, R2_NOT);
         Rectangle(dc, 10, 10, 190, 140);
       }},
      {"a not-exclusive-or line",
       [](HDC dc) {
         SetROP2(dc, R2_NOTXORPEN);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 199, 149);
       }},
  };
  PaintBackground();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint32_t> before = Pixels();
    {
      testing::ScopedMemoryBudget limit(16 << 10);
      EXPECT_THROW(c.draw(dc_), std::bad_alloc);
      EXPECT_GT(limit.Refused(), 0u);
    }
    SetROP2(dc_, R2_COPYPEN);
    EXPECT_EQ(Pixels(), before);
    c.draw(dc_);
    SetROP2(dc_, R2_COPYPEN);
    EXPECT_NE(Pixels(), before);
  }
}

// A window made bigger when there is no room for its bigger picture keeps
// the picture it had and is drawn on within it; the next change of size
// with the memory gives it the picture of its size.
TEST_F(GdiTest, AWindowMadeBiggerWithoutTheMemoryKeepsItsPicture) {
  int width = 0;
  int height = 0;
  {
    testing::ScopedMemoryBudget limit(16 << 10);
    MoveWindow(window_, 0, 0, 800, 600, true);
    EXPECT_GT(limit.Refused(), 0u);
  }
  BackingPixels(window_, &width, &height);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(200, 150));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
  RECT r{150, 100, 700, 500};
  EXPECT_EQ(FillRect(dc_, &r, blue), 1);
  const std::vector<std::uint32_t> pixels = Pixels();
  EXPECT_EQ(pixels.back(), 0xFF0000C8u) << "drawn as far as the picture goes";
  MoveWindow(window_, 0, 0, 800, 601, true);
  BackingPixels(window_, &width, &height);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(800, 601));
  EXPECT_EQ(FillRect(dc_, &r, blue), 1);
  DeleteObject(blue);
}

}  // namespace
}  // namespace korv
