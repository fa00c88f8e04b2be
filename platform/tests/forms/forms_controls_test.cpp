// The grid, the status bar, the spin buttons, the common dialog, the
// printer, the MDI frame, the tray icon and drawing on a form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "forms_test_form.h"
#include "platform/forms/app.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/form_driver.h"
#include "platform/forms/grid.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/printer.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/status_bar.h"
#include "platform/forms/tray_icon.h"
#include "platform/testing/test_files.h"
#include "platform/win/print.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class GridForm : public Form {
 public:
  GridForm() : Form("frmGrid") {
    Move(0, 0, 9000, 6000);
    grid.Move(120, 120, 6000, 2400);  // room for 9 rows of 240 twips under the header
    grid.TabBehavior = 1;
    txtEdit.Move(6300, 120, 1500, 315);
    status.AddPanel(3000);
    status.AddPanel(3000);
  }
  Grid grid{*this, "grdList"};
  TextBox txtEdit{*this, "txtEdit"};
  SpinButton spin{*this, "spinButton"};
  StatusBar status{*this, "StatusBar1"};
};

class FormsControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
    static char name[] = "forms_controls_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_controls_test");
  }
  testing::TempDir dir_;
  FormDriver driver_;
};

// Fills the grid as the table editors do: header, rows from TAB texts at
// their index, then the spare row removed.
void Fill(Grid& grid, int rows) {
  grid.SetRows(2);
  grid.SetCols(4);
  grid.SetFixedRows(1);
  grid.SetFixedCols(1);
  grid.SetColWidth(0, 750);
  grid.SetTextMatrix(0, 1, "Material Type Code");
  for (int i = 1; i <= rows; ++i) grid.AddItem(std::to_string(i) + "\tMS" + std::to_string(i) + "\tOxy\t" + std::to_string(i * 5), i);
  if (rows > 0) grid.RemoveItem(rows + 1);
}

TEST_F(FormsControlsTest, GridRowsCellsAndRefusals) {
  GridForm f;
  f.Show();
  Grid& g = f.grid;
  Fill(g, 3);
  EXPECT_EQ(g.Rows(), 4);
  EXPECT_EQ(g.TextMatrix(2, 1), "MS2");
  EXPECT_EQ(g.TextMatrix(3, 3), "15");
  EXPECT_EQ(g.ColWidth(0), 750);
  // A row inserted between others.
  g.AddItem("x\tNEW", 2);
  EXPECT_EQ(g.TextMatrix(2, 1), "NEW");
  EXPECT_EQ(g.TextMatrix(3, 1), "MS2");
  EXPECT_EQ(g.RemoveItem(2), 0);
  // The last row below the header cannot go; a fixed row neither.
  EXPECT_EQ(g.RemoveItem(3), 0);
  EXPECT_EQ(g.RemoveItem(2), 0);
  EXPECT_EQ(g.RemoveItem(1), 30015);
  EXPECT_EQ(g.RemoveItem(0), 30009);
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.SetRow(5), 30009);
}

TEST_F(FormsControlsTest, GridCurrentCellRangeAndFirstVisibleRow) {
  GridForm f;
  f.Show();
  Grid& g = f.grid;
  Fill(g, 20);
  int changes = 0;
  g.OnRowColChange = [&] { ++changes; };
  g.SetRow(3);
  g.SetCol(2);
  EXPECT_EQ(changes, 2);
  g.SetRowSel(3);
  g.SetColSel(3);
  EXPECT_EQ(g.Text(), "Oxy");
  g.SetText("Plasma");
  EXPECT_EQ(g.TextMatrix(3, 2), "Plasma");
  // Scrolling: the grid shows 9 data rows, so 12 is the furthest top row.
  EXPECT_EQ(g.SetTopRow(12), 0);
  EXPECT_EQ(g.TopRow(), 12);
  EXPECT_EQ(g.SetTopRow(13), 30009);
  EXPECT_EQ(g.SetTopRow(0), 30009);
  EXPECT_EQ(g.TopRow(), 12);
  // A routine that steps back until the grid accepts a top row.
  int wanted = 18, k = 0;
  while (g.SetTopRow(wanted - k) != 0) ++k;
  EXPECT_EQ(k, 6);
}

TEST_F(FormsControlsTest, GridArrowsMoveTheCellUnlessTheKeyHandlerCancels) {
  GridForm f;
  f.Show();
  Grid& g = f.grid;
  Fill(g, 5);
  std::vector<int> keys;
  g.OnKeyDown = [&](int& key, int shift) {
    keys.push_back(key * 10 + shift);
    if (key == VK_UP) key = 0;  // the editor keeps Up for itself
  };
  std::string typed;
  g.OnKeyPress = [&](int& ascii) { typed += static_cast<char>(ascii); };
  driver_.Focus(g);
  g.SetRow(2);
  g.SetCol(1);
  driver_.PressKey(VK_DOWN);
  EXPECT_EQ(g.Row(), 3);
  driver_.PressKey(VK_RIGHT);
  EXPECT_EQ(g.Col(), 2);
  driver_.PressKey(VK_UP);
  EXPECT_EQ(g.Row(), 3);
  driver_.PressKey(VK_TAB, kShiftKey);  // Tab reaches the grid's events
  EXPECT_TRUE(g.HasFocus());
  EXPECT_EQ(keys.back(), VK_TAB * 10 + kShiftKey);
  driver_.Type("5.");
  EXPECT_EQ(typed, "\t5.");  // Tab reaches KeyPress too
  // Clicks and double clicks on cells.
  double x, y, w, h;
  ASSERT_TRUE(g.CellRect(4, 3, &x, &y, &w, &h));
  int clicks = 0, doubles = 0;
  g.OnClick = [&] { ++clicks; };
  g.OnDblClick = [&] { ++doubles; };
  driver_.DoubleClick(g, x + w / 2, y + h / 2);
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.Col(), 3);
  EXPECT_GE(clicks, 1);
  EXPECT_EQ(doubles, 1);
  // A click on the header moves nothing.
  ASSERT_TRUE(g.CellRect(0, 1, &x, &y, &w, &h));
  driver_.MouseDown(g, x + 5, y + 5);
  driver_.MouseUp(g, x + 5, y + 5);
  EXPECT_EQ(g.Row(), 4);
}

TEST_F(FormsControlsTest, StatusBarPanelsAndSpinButtons) {
  GridForm f;
  int ups = 0, downs = 0;
  f.spin.OnSpinUp = [&] { ++ups; };
  f.spin.OnSpinDown = [&] { ++downs; };
  f.spin.Move(7900, 120, 255, 400);
  f.Show();
  f.status.SetPanelText(2, "X120.50, Y-3.25 (mm)");
  EXPECT_EQ(f.status.PanelText(2), "X120.50, Y-3.25 (mm)");
  EXPECT_EQ(f.status.PanelText(3), "");
  // Docked along the bottom of the form, full width.
  EXPECT_NEAR(f.status.Top() + f.status.Height(), f.ScaleHeight(), 15);
  EXPECT_NEAR(f.status.Width(), f.ScaleWidth(), 15);
  driver_.MouseDown(f.spin, 100, 50);
  driver_.MouseUp(f.spin, 100, 50);
  driver_.MouseDown(f.spin, 100, 350);
  driver_.MouseUp(f.spin, 100, 350);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 1);
}

TEST_F(FormsControlsTest, CommonDialogOpenAndPrinterSetup) {
  TestForm f;
  f.Show();
  CommonDialog dialog(f, "CMDialog");
  dialog.DialogTitle = "Browse";
  dialog.Filter = "Tape Files(*.tap)|*.tap|Uploaded Tapes(*.udl)|*.udl|All Files(*.*)|*.*";
  dialog.FilterIndex = 2;
  dialog.InitDir = "c:\\tapes";
  dialog.Flags = kOfnHideReadOnly | kOfnPathMustExist | kOfnFileMustExist;
  testing::WriteFileBytes(dir_ / "drives.map", "C:=" + (dir_ / "c").string() + "\r\n");
  std::filesystem::create_directories(dir_ / "c" / "tapes");
  testing::WriteFileBytes(dir_ / "c" / "tapes" / "p1.udl", "%\r\n");
  ScriptFileDialog(true, "C:\\TAPES\\P1.UDL");
  EXPECT_EQ(dialog.ShowOpen(), 0);
  EXPECT_EQ(dialog.FileName, "C:\\TAPES\\P1.UDL");
  EXPECT_EQ(dialog.FilterIndex, 2);
  EXPECT_EQ(dialog.FileTitle, "P1.UDL");
  ScriptFileDialog(false, "");
  dialog.FileName = "";
  EXPECT_EQ(dialog.ShowOpen(), 0);
  EXPECT_EQ(dialog.FileName, "");
  dialog.CancelError = true;
  ScriptFileDialog(false, "");
  EXPECT_EQ(dialog.ShowOpen(), 32755);

  // The printer setup gives the Printer object the printer and the page the
  // user set up, and opens on them the next time.
  std::string pdf = (dir_ / "listing.pdf").string();
  ScriptPrintDialog(true, 0, pdf, SetUpPage(DMPAPER_A3, DMORIENT_LANDSCAPE, {10, 20, 10, 10}));
  dialog.Flags = kPdPrintSetup;
  EXPECT_EQ(dialog.ShowPrinter(), 0);
  EXPECT_EQ(Printer().DeviceName(), kPdfDevice);
  EXPECT_EQ(Printer().Output(), pdf);
  for (int setup = 0; setup < 2; ++setup) {
    ASSERT_TRUE(Printer().Settings().has_value());
    EXPECT_EQ(Printer().Settings()->dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(Printer().Settings()->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_NEAR(Printer().Settings()->margins.top, 20, 0.01);
    ScriptPrintDialog(true, 0, pdf);
    EXPECT_EQ(dialog.ShowPrinter(), 0);
  }
  // Cancel keeps what was chosen.
  ScriptPrintDialog(false, 0, "");
  EXPECT_EQ(dialog.ShowPrinter(), 32755) << "with CancelError set";
  EXPECT_EQ(Printer().Output(), pdf);
  ASSERT_TRUE(Printer().Settings().has_value());
  EXPECT_EQ(Printer().Settings()->dmOrientation, DMORIENT_LANDSCAPE);
  for (const std::string& failure : driver_.Failures()) ADD_FAILURE() << failure;
}

TEST_F(FormsControlsTest, PrinterColumnsPagesAndEndOfDocument) {
  std::string pdf = (dir_ / "print.pdf").string();
  Printer().UseDevice(kPdfDevice, pdf);
  Printer().Print("Korvaline for Windows by Orvane.");
  Printer().Print(PrintLine("A.CMP").Tab(51).Text("  1234").Tab(60).Text("17/08/2010 18:00:57"));
  Printer().Print(PrintLine(std::string(52, 'N')).Tab(51).Text("123456"));
  Printer().NewPage();
  Printer().Print("<No files>");
  std::vector<std::vector<std::string>> pages = Printer().Pages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 4u);
  EXPECT_EQ(pages[0][1], "A.CMP" + std::string(45, ' ') + "  1234" + "   " + "17/08/2010 18:00:57");
  // Past the column: the size goes on at column 51 of the next line.
  EXPECT_EQ(pages[0][2], std::string(52, 'N'));
  EXPECT_EQ(pages[0][3], std::string(50, ' ') + "123456");
  EXPECT_EQ(pages[1][0], "<No files>");
  EXPECT_EQ(Printer().EndDoc(), 0);
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
}

TEST_F(FormsControlsTest, MdiFrameActiveChildAndArrangements) {
  MdiForm frame("frmJorrel");
  frame.Move(0, 0, 9000, 7500);
  StatusBar status(frame, "StatusBar1");
  status.AddPanel(4000);
  frame.Show();
  Form a("frmView"), b("frmView"), c("frmView");
  for (Form* f : {&a, &b, &c}) {
    f->SetMdiFrame(&frame);
    f->Show();
  }
  EXPECT_EQ(frame.ActiveChild(), &c);
  a.Activate();
  EXPECT_EQ(frame.ActiveChild(), &a);
  frame.Arrange(kMdiTileHorizontal);
  EXPECT_LT(a.Top(), b.Top());
  EXPECT_LT(b.Top(), c.Top());
  EXPECT_EQ(a.Left(), b.Left());
  frame.Arrange(kMdiTileVertical);
  EXPECT_LT(a.Left(), b.Left());
  EXPECT_EQ(a.Top(), b.Top());
  frame.Arrange(kMdiCascade);
  EXPECT_LT(a.Left(), b.Left());
  EXPECT_LT(a.Top(), b.Top());
  b.SetWindowState(kStateMinimized);
  frame.Arrange(kMdiArrangeIcons);
  EXPECT_GT(b.Top(), a.Top());
  // Unloading the active child leaves another one active; closing the
  // frame takes the children with it.
  a.Unload();
  EXPECT_NE(frame.ActiveChild(), &a);
  EXPECT_TRUE(frame.Unload());
  EXPECT_FALSE(b.Loaded());
  EXPECT_FALSE(c.Loaded());
}

// Where a child lies in the frame's client area, in pixels.
RECT ChildPlace(const MdiForm& frame, const Form& child) {
  RECT r;
  GetWindowRect(child.Window(), &r);
  POINT topLeft{r.left, r.top};
  ScreenToClient(frame.ClientWindowForChildren(), &topLeft);
  return RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

TEST_F(FormsControlsTest, MdiChildrenOpenApartAndTheFrameScrollsToOnesBeyondItsEdge) {
  MdiForm frame("frmJorrel");
  frame.Move(0, 0, 9000, 7500);
  frame.Show();
  RECT area;
  GetClientRect(frame.ClientWindowForChildren(), &area);
  // Each new child opens below and right of the one before, every one
  // inside the client area, however many there are.
  std::vector<std::unique_ptr<Form>> children;
  for (int i = 0; i < 12; ++i) {
    children.push_back(std::make_unique<Form>("frmView"));
    children.back()->Move(0, 0, 4800, 3600);
    children.back()->SetMdiFrame(&frame);
    children.back()->Show();
  }
  RECT first = ChildPlace(frame, *children[0]), second = ChildPlace(frame, *children[1]);
  EXPECT_GT(second.left, first.left);
  EXPECT_GT(second.top, first.top);
  for (const auto& child : children) {
    RECT r = ChildPlace(frame, *child);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, area.right);
    EXPECT_LE(r.bottom, area.bottom);
  }
  EXPECT_FALSE(IsWindowVisible(frame.HorizontalScrollBar()));
  EXPECT_FALSE(IsWindowVisible(frame.VerticalScrollBar()));

  // Cascaded in a frame too small for twelve steps, they still stay inside.
  frame.Move(0, 0, 6000, 4500);
  frame.Arrange(kMdiCascade);
  GetClientRect(frame.ClientWindowForChildren(), &area);
  for (const auto& child : children) {
    RECT r = ChildPlace(frame, *child);
    EXPECT_LE(r.right, area.right);
    EXPECT_LE(r.bottom, area.bottom);
  }
  EXPECT_FALSE(IsWindowVisible(frame.HorizontalScrollBar()));

  // A child moved past the right edge brings the horizontal bar; scrolling
  // to its end brings the child into view, and back again.
  Form& moved = *children[0];
  moved.Move(moved.Left() + 4000, moved.Top(), moved.Width(), moved.Height());
  ASSERT_TRUE(IsWindowVisible(frame.HorizontalScrollBar()));
  EXPECT_FALSE(IsWindowVisible(frame.VerticalScrollBar()));
  const RECT beyond = ChildPlace(frame, moved);
  GetClientRect(frame.ClientWindowForChildren(), &area);
  ASSERT_GT(beyond.right, area.right);
  SendMessage(frame.Window(), WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0),
              reinterpret_cast<LPARAM>(frame.HorizontalScrollBar()));
  EXPECT_EQ(ChildPlace(frame, moved).right, area.right);
  SendMessage(frame.Window(), WM_HSCROLL, MAKEWPARAM(SB_TOP, 0),
              reinterpret_cast<LPARAM>(frame.HorizontalScrollBar()));
  EXPECT_EQ(ChildPlace(frame, moved).left, beyond.left);
  // Back inside, the bar goes.
  moved.Move(0, 0, moved.Width(), moved.Height());
  EXPECT_FALSE(IsWindowVisible(frame.HorizontalScrollBar()));
  EXPECT_TRUE(frame.Unload());
}

TEST_F(FormsControlsTest, XorDrawingTwiceRestoresThePixels) {
  TestForm f;
  f.Move(0, 0, 6000, 4500);
  f.Show();
  f.BackColor = 0xFFFFFF;
  f.Cls();
  f.ForeColor = 0x0000FF;
  f.Line(150, 150, 3000, 2000);
  f.Circle(2000, 1500, 600, 0xFF0000, 0, 3.14159265 / 2);
  int w = 0, h = 0;
  std::vector<std::uint32_t> before = BackingPixels(f.Window(), &w, &h);
  ASSERT_GT(w, 0);
  f.DrawMode = kDrawXorPen;
  for (int style = kDrawSolid; style <= kDrawDashDot; ++style) {
    f.DrawStyle = style;
    f.DrawWidth = style == kDrawSolid ? 3 : 1;
    f.Line(300, 1200, 4000, 300, 0x00FF00);
    f.Circle(1500, 1500, 450, 0x808080, 0.5, 2.5);
  }
  std::vector<std::uint32_t> during = BackingPixels(f.Window(), &w, &h);
  EXPECT_NE(during, before);
  for (int style = kDrawSolid; style <= kDrawDashDot; ++style) {
    f.DrawStyle = style;
    f.DrawWidth = style == kDrawSolid ? 3 : 1;
    f.Line(300, 1200, 4000, 300, 0x00FF00);
    f.Circle(1500, 1500, 450, 0x808080, 0.5, 2.5);
  }
  EXPECT_EQ(BackingPixels(f.Window(), &w, &h), before);
  EXPECT_TRUE(driver_.GrabToPng(f, (dir_ / "form.png").string()));
}

// A batch draws exactly what the same calls draw one by one, pen changes
// and XOR included, and the drawing is there once the batch closes.
TEST_F(FormsControlsTest, ABatchDrawsWhatSingleCallsDraw) {
  TestForm f;
  f.Move(0, 0, 6000, 4500);
  f.Show();
  auto draw = [&] {
    f.BackColor = 0xFFFFFF;
    f.Cls();
    for (int style = kDrawSolid; style <= kDrawDashDot; ++style) {
      f.DrawMode = style == kDrawDot ? kDrawXorPen : kDrawCopyPen;
      f.DrawStyle = style;
      f.DrawWidth = style == kDrawSolid ? 3 : 1;
      f.Line(150 + style * 300, 150, 3000, 2000 + style * 200, 0x0000FF + style * 0x2000);
      f.Circle(2000, 1500, 300 + style * 150, 0xFF0000, 0, 3.14159265 / 2);
      f.Circle(1000, 1000, 200 + style * 100, 0x808080);
    }
    f.DrawMode = kDrawCopyPen;
  };
  int w = 0, h = 0;
  draw();
  const std::vector<std::uint32_t> single = BackingPixels(f.Window(), &w, &h);
  {
    Form::DrawingBatch batch(f);
    {
      Form::DrawingBatch inner(f);
      draw();
    }
  }
  EXPECT_EQ(BackingPixels(f.Window(), &w, &h), single);
  // XOR drawn twice inside one batch gives the pixels back.
  {
    Form::DrawingBatch batch(f);
    f.DrawMode = kDrawXorPen;
    f.Line(300, 1200, 4000, 300, 0x00FF00);
    f.Line(300, 1200, 4000, 300, 0x00FF00);
    f.DrawMode = kDrawCopyPen;
  }
  EXPECT_EQ(BackingPixels(f.Window(), &w, &h), single);
}

// Closing a batch keeps what it drew without raising the form's Paint
// event: a program that redraws everything on Paint (as the tape viewer
// does) would otherwise draw it all a second time after every batch.
TEST_F(FormsControlsTest, ABatchShowsItsDrawingWithoutAPaintEvent) {
  TestForm f;
  f.Move(0, 0, 6000, 4500);
  f.Show();
  driver_.Pump();
  int w = 0, h = 0;
  const std::vector<std::uint32_t> before = BackingPixels(f.Window(), &w, &h);
  int paints = 0;
  f.OnPaint = [&] { ++paints; };
  {
    Form::DrawingBatch batch(f);
    f.BackColor = 0xF0F0F0;
    f.Cls();
    f.DrawWidth = 2;
    f.Line(150, 150, 3000, 2000, 0x0000FF);
    f.Circle(2000, 1500, 450, 0xFF0000);
  }
  driver_.Pump();
  EXPECT_EQ(paints, 0);
  EXPECT_NE(BackingPixels(f.Window(), &w, &h), before);
}

// A list in a fixed-pitch font gives every character the same width, so
// rows of narrow and wide letters end at the same place; the ordinary font
// does not.
TEST_F(FormsControlsTest, AFixedPitchListLinesItsColumnsUp) {
  TestForm f;
  f.lstJobs.Sorted = false;
  f.Show();
  auto inkEnds = [&](bool fixedPitch) {
    f.lstJobs.FixedPitchFont = fixedPitch;
    f.lstJobs.Clear();
    f.lstJobs.AddItem("iiiiiiii");
    f.lstJobs.AddItem("MMMMMMMM");
    driver_.Pump();
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = BackingPixels(f.lstJobs.Window(), &w, &h);
    std::vector<int> ends;
    for (int row = 0; row < 2; ++row) {
      int end = -1;
      for (int y = row * 16; y < (row + 1) * 16 && y < h; ++y) {
        for (int x = 0; x < w - 20; ++x) {  // the scroll bar's strip is left out
          if ((pixels[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF) == 0) end = std::max(end, x);
        }
      }
      ends.push_back(end);
    }
    return ends;
  };
  const std::vector<int> fixed = inkEnds(true);
  ASSERT_GT(fixed[0], 0);
  EXPECT_LE(std::abs(fixed[1] - fixed[0]), 3) << fixed[0] << " " << fixed[1];
  const std::vector<int> proportional = inkEnds(false);
  EXPECT_GT(proportional[1] - proportional[0], 20) << proportional[0] << " " << proportional[1];
}

TEST_F(FormsControlsTest, TrayIconMessagesArriveAsMouseMovesInTwips) {
  TestForm f;
  std::vector<int> messages;
  f.OnMouseMove = [&](int, int, double x, double) { messages.push_back(static_cast<int>(x / kTwipsPerPixel)); };
  f.Show();
  TrayIcon tray(f);
  tray.Show(nullptr, "icoInactive", "DNC Server");
  EXPECT_EQ(tray.Tip(), "DNC Server");
  driver_.ClickTray(tray, kTrayLeftUp);
  driver_.ClickTray(tray, kTrayRightUp);
  tray.SetIcon(nullptr, "icoActive");
  EXPECT_EQ(tray.IconName(), "icoActive");
  EXPECT_EQ(messages, (std::vector<int>{514, 517}));
  tray.Remove();
  driver_.ClickTray(tray, kTrayLeftUp);
  EXPECT_EQ(driver_.Failures().size(), 1u);
}

TEST_F(FormsControlsTest, PointersWindowStateAndScreen) {
  TestForm f;
  f.Show();
  SetScreenMousePointer(kPointerHourglass);
  EXPECT_EQ(ScreenMousePointer(), kPointerHourglass);
  SetScreenMousePointer(kPointerDefault);
  f.SetMousePointer(kPointerCustom);
  EXPECT_EQ(f.MousePointer(), kPointerCustom);
  EXPECT_GT(ScreenWidth(), 0);
  EXPECT_EQ(std::fmod(ScreenWidth(), kTwipsPerPixel), 0);
  f.SetWindowState(kStateMaximized);
  EXPECT_EQ(f.WindowState(), kStateMaximized);
  f.SetWindowState(kStateNormal);
  f.Move(1500, 1200, 6000, 4500);
  EXPECT_EQ(f.Left(), 1500);
  EXPECT_EQ(f.Width(), 6000);
  EXPECT_GT(f.ScaleWidth(), 0);
  EXPECT_LT(f.ScaleWidth(), f.Width());
}

}  // namespace
}  // namespace korv
