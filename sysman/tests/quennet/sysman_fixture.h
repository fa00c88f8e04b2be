#pragma once
// A fixture installation for the system manager: a Windows directory with
// the configuration file and a drive map of two drives, C: holding the data
// tree under \vendrake with the system tables and user 1's settings, D: an
// empty drive; the forms runtime scripted. Helpers click grid cells as the
// mouse would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/forms/grid.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "formshared/text_procedures.h"
#include "platform/win/test_hooks.h"
#include "sysman/quennet/create_dir_form.h"
#include "sysman/quennet/main_form.h"
#include "sysman/quennet/material_list_form.h"
#include "sysman/quennet/material_types_form.h"
#include "sysman/quennet/print_form.h"
#include "sysman/quennet/process_form.h"

namespace korv::testing {

inline constexpr const char* kProcessFile =
    "[Processes]\r\nProcess1=Plasma\r\nProcess2=Oxy\r\n"
    "[Plasma]\r\nRapid=10000\r\nThickness1=5mm,1,2000,4\r\nThickness2=20mm,2,1000,6\r\n"
    "[Oxy]\r\nRapid=8000\r\nThickness1=10mm,3,500,8\r\nThickness2=100mm,9,100,12\r\n";
inline constexpr const char* kTypesFile =
    "[Materials]\r\nMat1=MS\r\nMat2=SS\r\n[MS]\r\nDescription=Mild Steel\r\nDensity=7.85\r\n"
    "[SS]\r\nDescription=Stainless\r\nDensity=8\r\n";
inline constexpr const char* kDefaultList =
    "[Mat1]\r\nType=MS\r\nThickness=mm\r\nProcess=Plasma\r\n[Mat2]\r\nType=SS\r\nThickness=mm\r\nProcess=Oxy\r\n";

class SysManFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(system_);
    std::filesystem::create_directories(user_);
    std::filesystem::create_directories(design_);
    std::filesystem::create_directories(prod_);
    WriteFileBytes(win_ / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
    WriteFileBytes(system_ / "process.dat", kProcessFile);
    WriteFileBytes(system_ / "mattypes.dat", kTypesFile);
    WriteFileBytes(system_ / "material.dat", kDefaultList);
    if (initForms_) {
      static char name[] = "quennet_test";
      static char* argv[] = {name, nullptr};
      InitForms(1, argv, "quennet_test");
    }
    driver_.Clock().SetLocal(LocalDateTime{2026, 12, 13, 9, 30, 15, 0});
  }
  void TearDown() override {
    EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
  }

  // Starts the program as its own start-up does: loading the main window.
  void Start() {
    form_ = std::make_unique<FrmSysMan>(app_);
    form_->Load();
  }
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < form_->lstDirectory.ListCount(); ++i) names.push_back(form_->lstDirectory.List(i));
    return names;
  }
  int IndexOf(const std::string& name) const {
    for (int i = 0; i < form_->lstDirectory.ListCount(); ++i) {
      if (form_->lstDirectory.List(i) == name) return i;
    }
    return -1;
  }

  // A click on a grid cell (its middle), as the mouse sends it.
  void ClickCell(Grid& grid, int row, int col) {
    double x, y, w, h;
    ASSERT_TRUE(grid.CellRect(row, col, &x, &y, &w, &h)) << row << "," << col;
    driver_.MouseDown(grid, x + w / 2, y + h / 2);
    driver_.MouseUp(grid, x + w / 2, y + h / 2);
  }
  void DoubleClickCell(Grid& grid, int row, int col) {
    double x, y, w, h;
    ASSERT_TRUE(grid.CellRect(row, col, &x, &y, &w, &h)) << row << "," << col;
    driver_.DoubleClick(grid, x + w / 2, y + h / 2);
  }
  static std::vector<std::string> Column(const Grid& grid, int col) {
    std::vector<std::string> cells;
    for (int r = 1; r < grid.Rows(); ++r) cells.push_back(grid.TextMatrix(r, col));
    return cells;
  }

  bool initForms_ = true;
  ScratchInstall tmp_{"CD"};
  std::filesystem::path win_ = tmp_.windowsDir();
  std::filesystem::path c_ = tmp_.Drive('c');
  std::filesystem::path d_ = tmp_.Drive('d');
  std::filesystem::path root_ = c_ / "vendrake";
  std::filesystem::path system_ = root_ / "system";
  std::filesystem::path user_ = root_ / "network" / "user1";
  std::filesystem::path design_ = root_ / "USER" / "DESIGN";
  std::filesystem::path prod_ = root_ / "USER" / "PROD";
  FormDriver driver_;
  SysManApp app_;
  std::unique_ptr<FrmSysMan> form_;
};

}  // namespace korv::testing
