// Every form of the form programs, loaded as its program loads it on the
// demo installation: each label, button, check box, frame title, grid
// column header and caption must show its whole text at the font it is
// really drawn with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tables/process_file.h"
#include "dnc/program/yarlow_program.h"
#include "jobqueue/manager/conversion_form.h"
#include "jobqueue/manager/delete_form.h"
#include "jobqueue/manager/list_import_form.h"
#include "jobqueue/manager/main_form.h"
#include "jobqueue/manager/post_box_options_form.h"
#include "platform/clock/clock.h"
#include "platform/forms/app.h"
#include "platform/forms/form_types.h"
#include "platform/forms/grid.h"
#include "platform/testing/pseudo_terminal.h"
#include "platform/testing/test_files.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/text_fit.h"
#include "sysman/quennet/create_dir_form.h"
#include "sysman/quennet/main_form.h"
#include "sysman/quennet/material_list_form.h"
#include "sysman/quennet/material_types_form.h"
#include "sysman/quennet/print_form.h"
#include "sysman/quennet/process_form.h"
#include "tapetools/filter/filter_form.h"
#include "tapetools/viewer/about_form.h"
#include "tapetools/viewer/jorrel_frame.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

// Pixels a grid keeps between a cell's border and its text.
constexpr int kGridCellMargins = 5;

class FormTextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo installation: the forms load what a user's first start finds.
    fs::copy(fs::path(KORV_SOURCE_DIR) / "testdata" / "demo", demo_, fs::copy_options::recursive);
    testing::WriteFileBytes(demo_ / "windows" / "drives.map", "C:=" + (demo_ / "c").string() + "\r\n");
    setenv("KORVALINE_WINDIR", (demo_ / "windows").c_str(), 1);
    static char name[] = "text_fit_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "text_fit_test");
    // A form that has something to say at its load says it to nobody here.
    BeginUiScript();
  }
  void TearDown() override {
    EndUiScript();
    unsetenv("KORVALINE_WINDIR");
  }

  // Loads `form` (when not loaded yet) and reports what does not fit.
  void Measure(Form& form) {
    form.Load();
    ASSERT_TRUE(form.Loaded()) << form.Name();
    for (const UnfitText& unfit : TextsThatDoNotFit(form.Window())) {
      report_ += form.Name() + ": " + unfit.Describe() + "\n";
    }
  }
  // The fixed row's texts of a grid, drawn in the grid's own font.
  void MeasureHeaders(Form& form, Grid& grid) {
    HDC dc = GetDC(grid.Window());
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (int col = 0; col < grid.Cols(); ++col) {
      std::string text = grid.TextMatrix(0, col);
      SIZE size{};
      GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
      int available = static_cast<int>(grid.ColWidth(col)) / kTwipsPerPixel - kGridCellMargins;
      if (size.cx > available) {
        report_ += form.Name() + ": header \"" + text + "\" needs " + std::to_string(size.cx) + " px, has " +
                   std::to_string(available) + "\n";
      }
    }
    SelectObject(dc, old);
    ReleaseDC(grid.Window(), dc);
  }

  testing::TempDir tmp_;
  fs::path demo_ = tmp_.path() / "demo";
  std::string report_;
};

TEST_F(FormTextFitTest, JobQueueManagerForms) {
  JobQueueApp app;
  FrmJobQueue main(app);
  Measure(main);
  Measure(app.Editor());
  FrmDelete remove(app, main);
  Measure(remove);
  FrmPostBoxOptions postBox(app, main);
  Measure(postBox);
  FrmJobQConvert convert(app);
  Measure(convert);
  FrmConversion conversion;
  Measure(conversion);
  EXPECT_EQ(report_, "");
}

TEST_F(FormTextFitTest, SystemManagerForms) {
  SysManApp app;
  FrmSysMan main(app);
  Measure(main);
  // The process editor's table, read as the Process button reads it.
  ASSERT_EQ(tables::ReadProcessDat(demo_ / "c" / "nest" / "system" / "process.dat", app.processTable),
            tables::TableReadResult::Ok);
  FrmProcessDefaults process(app);
  Measure(process);
  FrmAddProcess addProcess(process);
  Measure(addProcess);
  // The thickness data belong to the process chosen in the process form.
  ASSERT_FALSE(app.processTable.empty());
  app.CurrentProcess = 1;
  FrmThicknessData thickness(app);
  Measure(thickness);
  MeasureHeaders(thickness, thickness.grdThicknessData);
  FrmAddThickness addThickness(thickness);
  Measure(addThickness);
  FrmEditMaterialTypes types(app);
  Measure(types);
  MeasureHeaders(types, types.grdMaterialTypes);
  FrmAddMaterialTypes addType(types);
  Measure(addType);
  FrmEditMaterialList list(app);
  Measure(list);
  MeasureHeaders(list, list.grdMaterialList);
  FrmEnterThickness enterThickness(app);
  Measure(enterThickness);
  FrmPrint print(main);
  Measure(print);
  FrmCreateDir createDir(main);
  Measure(createDir);
  EXPECT_EQ(report_, "");
}

TEST_F(FormTextFitTest, DncServerForms) {
  TestClock clock(LocalDateTime{2026, 12, 13, 9, 30, 15, 0}, TestClock::Pace::kRunning);
  // The demo's serial line is a pseudo-terminal of this test's own: the
  // machine's first serial port may be held by another program meanwhile
  // (another test's server), and then the server would not start.
  const testing::PtyPair line = testing::MapComPortToNewPty(demo_ / "windows", 1);
  ASSERT_GE(line.master, 0);
  YarlowProgram program;
  program.Start();
  Measure(program.main);
  Measure(program.status);
  Measure(program.configScrn);
  Measure(program.options);
  Measure(program.manualMode);
  Measure(program.about);
  Measure(program.jobQSend);
  Measure(program.sysChk);
  EXPECT_EQ(report_, "");
  close(line.master);
}

TEST_F(FormTextFitTest, TapeViewerAndFilterForms) {
  JorrelState state;
  FrmJorrel frame(state);
  Measure(frame);
  FrmAbout about;
  Measure(about);
  FrmFilter filter;
  Measure(filter);
  EXPECT_EQ(report_, "");
}

}  // namespace
}  // namespace korv
