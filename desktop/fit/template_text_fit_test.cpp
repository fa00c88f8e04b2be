// Every dialog template of the resource libraries, made as the programs make
// it: each label, button, check box and caption must show its whole text at
// the font the dialog really draws with.
#include <gtest/gtest.h>

#include <string>

#include "platform/module/module.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/text_fit.h"
#include "platform/win/window.h"
#include "resources/kelvane/tables/kelvane_tables.h"
#include "resources/ostrel/ostrel_tables.h"

namespace korv {
namespace {

LRESULT QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

std::string NameOf(const DialogTemplate& t) { return t.key.name ? t.key.name : "#" + std::to_string(t.key.id); }

// The texts that do not fit, one line each, for every template of `table`.
std::string UnfitTextsOf(const ResourceTable& table, const char* moduleName) {
  HINSTANCE instance = CreateResourceInstance(&table, moduleName);
  std::string report;
  for (std::size_t i = 0; i < table.dialogCount; ++i) {
    const DialogTemplate& t = table.dialogs[i];
    if (t.style & WS_CHILD) continue;  // a page inside another dialog is measured there
    ResourceRef name = t.key.name ? ResourceRef(t.key.name) : ResourceRef(t.key.id);
    HWND dialog = CreateDialogParam(instance, name, nullptr, QuietDialogProc, 0);
    if (!dialog) {
      report += NameOf(t) + ": the dialog could not be made\n";
      continue;
    }
    for (const UnfitText& unfit : TextsThatDoNotFit(dialog)) report += NameOf(t) + ": " + unfit.Describe() + "\n";
    DestroyWindow(dialog);
    PumpMessages();
  }
  ReleaseResourceInstance(instance);
  return report;
}

// Texts the programs put into template controls as they run: a file
// pattern, a coordinate field's name, a plate's size and material.
struct RuntimeText {
  const char* templateName;
  int id;
  const char* text;
  bool listItem = false;  // an item of a drop-down list rather than the control's text
};
constexpr RuntimeText kRuntimeTexts[] = {
    {"SAVEAS", 161, "*.des"},
    {"SAVEAS", 161, "*.nst"},
    {"SAVEAS", 161, "*.cmp"},
    {"COMPONEN", 161, "*.cmp"},
    {"COMPONEN", 161, "*.grp"},
    {"COORD", 185, "dX"},
    {"COORD", 185, "dM"},
    {"COORD", 186, "dY"},
    {"COORD", 186, "dA"},
    {"USAGE", 134, "2000 mm x 1000 mm"},
    {"USAGE", 156, "MS Mild steel"},
    {"ANALYSIS", 134, "2000 mm x 1000 mm"},
    {"ANALYSIS", 188, "MS Mild steel, 20mm, OXY"},
    {"PPOPTIONS", 175, "&To Psion on 9600,n,8,1"},
    // A plate type as the material list describes it.
    {"COMPONEN", 188, "MS Mild steel, 20mm, OXY", true},
    {"NEWNEST", 188, "MS Mild steel, 20mm, OXY", true},
};

class TemplateTextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window classes the templates name are registered by the library.
    std::string error;
    library_ = LoadLibrary("Kelvane.DLL", &error);
    ASSERT_NE(library_, nullptr) << error;
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }
  ModuleHandle library_ = nullptr;
};

TEST_F(TemplateTextFitTest, EveryTextOfTheFirstLibrarysDialogsFits) {
  EXPECT_EQ(UnfitTextsOf(kelvane::Table(), "kelvane"), "");
}

TEST_F(TemplateTextFitTest, EveryTextOfTheSecondLibrarysDialogsFits) {
  EXPECT_EQ(UnfitTextsOf(ostrel::Table(), "ostrel"), "");
}

TEST_F(TemplateTextFitTest, TextsPutIntoTheDialogsAsTheProgramsRunFit) {
  HINSTANCE instance = CreateResourceInstance(&kelvane::Table(), "kelvane");
  std::string report;
  for (const RuntimeText& r : kRuntimeTexts) {
    HWND dialog = CreateDialogParam(instance, r.templateName, nullptr, QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << r.templateName;
    ASSERT_NE(GetDlgItem(dialog, r.id), nullptr) << r.templateName << " " << r.id;
    if (r.listItem) {
      SendDlgItemMessage(dialog, r.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.text));
    } else {
      SetDlgItemText(dialog, r.id, r.text);
    }
    for (const UnfitText& unfit : TextsThatDoNotFit(GetDlgItem(dialog, r.id))) {
      report += std::string(r.templateName) + ": " + unfit.Describe() + "\n";
    }
    DestroyWindow(dialog);
    PumpMessages();
  }
  ReleaseResourceInstance(instance);
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace korv
