// A real message box (no test script) as the toolkit lays it out.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"
#include "platform/win/title_bar.h"

namespace korv {
namespace {

// A short text under a long caption: the box is still wide enough for the
// caption and the title bar's buttons.
TEST(MessageBoxTest, TheBoxIsWideEnoughForItsWholeCaption) {
  EndUiScript();
  const char* captions[] = {"Korvaline System Manager", "Material Types Save", "Design"};
  for (const char* caption : captions) {
    SCOPED_TRACE(caption);
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      width = modal->width();
      needed = TitleBarWidthNeeded(modal->windowTitle(), modal->font());
      for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (button->text() == "OK") button->click();
      }
    });
    EXPECT_EQ(MessageBox(nullptr, "Saved.", caption, MB_OK), IDOK);
    EXPECT_GE(width, needed);
    EXPECT_GT(needed, 0);
  }
}

}  // namespace
}  // namespace korv
