#include "common/tables/material_combo.h"

#include <gtest/gtest.h>

#include <string>

#include "common/model/element.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "common/tests/settings/test_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/window.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\n";
}

namespace korv {
namespace {

using korv::testing::WriteFileBytes;

std::string ComboItem(HWND combo, int i) {
  std::string text(static_cast<size_t>(SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, '\0');
  text.resize(static_cast<size_t>(SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

TEST(MaterialCombo, ListsTheMaterialsUpToTheFirstGap) {
  korv::testing::TestInstall install;
  ProgramConfiguration() = Configuration{};
  const auto prod = install.driveC() / "nest" / "user" / "prod";
  std::filesystem::create_directories(prod / "root");
  std::filesystem::create_directories(prod / "job7");
  WriteFileBytes(install.driveC() / "nest" / "system" / "mattypes.dat", "[MS]\r\nDescription=Mild steel\r\n");
  WriteFileBytes(prod / "root" / "material.dat",
                 "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=Plasma\r\n"
                 "[Mat2]\r\nType=MS\r\nThickness=20mm\r\nProcess=Gas\r\n"
                 "[Mat4]\r\nType=MS\r\nThickness=30mm\r\nProcess=Gas\r\n");
  WriteFileBytes(prod / "job7" / "material.dat", "[Mat1]\r\nType=MS\r\nThickness=6mm\r\nProcess=Laser\r\n");

  HWND combo = CreateWindow("COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(combo, nullptr);
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("old"));
  FillMaterialCombo(combo, nullptr);  // the current production directory, root
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(ComboItem(combo, 0), "MS Mild steel, 10mm, Plasma");
  EXPECT_EQ(ComboItem(combo, 1), "MS Mild steel, 20mm, Gas");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);

  Element component;
  component.kind = 6;
  component.drive = "c:";
  component.directory = "job7";
  FillMaterialCombo(combo, &component);
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(ComboItem(combo, 0), "MS Mild steel, 6mm, Laser");
  DestroyWindow(combo);
  FreeMaterialDescriptionCache();
}

}  // namespace
}  // namespace korv
