/*
 * Moves a form of known size with CentreForm and compares its corner with values worked out from
 * the screen's size, first centred, then with offsets, then larger than the screen.
 */
#include "formshared/centre_form.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

TEST(CentreForm, CentresOrPlacesTheCornerByTheOffsets) {
  testing::ScratchInstall install("");
  static char name[] = "centre_form_test";
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "centre_form_test");
  FormDriver driver;
  double sw = ScreenWidth(), sh = ScreenHeight();
  Form form("frmEdit");
  form.Move(0, 0, 6000, 4500);
  CentreForm(form);
  EXPECT_EQ(form.Left(), (sw - 6000) / 2);
  EXPECT_EQ(form.Top(), (sh - 4500) / 2);
  // The top offset comes first: 300 goes down, -600 goes left.
  CentreForm(form, 300, -600);
  EXPECT_EQ(form.Left(), sw / 2 - 600);
  EXPECT_EQ(form.Top(), sh / 2 + 300);
  // Larger than the screen: a negative corner, and the window goes there.
  form.Move(0, 0, sw + 3000, sh + 1500);
  form.Load();
  CentreForm(form);
  // The screen's width cancels out: (sw - (sw + 3000)) / 2 is -1500.
  EXPECT_EQ(form.Left(), -1500);
  EXPECT_EQ(form.Top(), -750);
  form.Show();
  // Showing the form must not pull it back onto the screen.
  EXPECT_EQ(form.Left(), -1500);
}

}  // namespace
}  // namespace korv
