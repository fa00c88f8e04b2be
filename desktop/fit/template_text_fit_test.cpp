// Every dialog template of the resource libraries and the plug-ins, made as
// the programs make it: each label, button, check box and caption must show
// its whole text, as wide and as tall as it is, at the font the dialog
// really draws with; so must the longest texts the programs put into them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/frame/query/query_values.h"
#include "common/geom/line_construct.h"
#include "common/geom/circle_construct.h"
#include "common/model/design_database.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/ui/ui_modules.h"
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

const DialogTemplate* FindTemplate(const ResourceTable& table, const std::string& name) {
  for (std::size_t i = 0; i < table.dialogCount; ++i) {
    if (table.dialogs[i].key.name != nullptr && name == table.dialogs[i].key.name) return &table.dialogs[i];
  }
  return nullptr;
}

bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Control `id` of the template, grown for a longer text, still lies inside
// its dialog and covers no other control (a group box holds controls).
std::string OverlapsOf(HWND dialog, const DialogTemplate& t, int id) {
  auto placed = [&](const DialogControl& c) {
    RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    MapDialogRect(dialog, &r);
    return r;
  };
  const DialogControl* own = nullptr;
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    if (t.controls[i].id == id) own = &t.controls[i];
  }
  if (own == nullptr) return {};
  const RECT mine = placed(*own);
  RECT client{};
  GetClientRect(dialog, &client);
  std::string report;
  const std::string name = NameOf(t) + " " + std::to_string(id);
  if (mine.left < 0 || mine.top < 0 || mine.right > client.right || mine.bottom > client.bottom) {
    report += name + ": lies outside its dialog\n";
  }
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    const DialogControl& c = t.controls[i];
    const bool groupBox = std::string(c.className) == "BUTTON" && (c.style & 0xF) == BS_GROUPBOX;
    // A control the dialog procedure shows or hides counts as it is now;
    // the unnamed labels (all -1) as their template makes them.
    HWND made = c.id != -1 ? GetDlgItem(dialog, c.id) : nullptr;
    const bool shown = made != nullptr ? (GetWindowLongPtr(made, GWL_STYLE) & WS_VISIBLE) != 0 : (c.style & WS_VISIBLE) != 0;
    if (&c == own || groupBox || !shown) continue;
    RECT other = placed(c);
    // A drop-down list's height in the template is that of its open list;
    // closed, it is as high as an edit field.
    if (std::string(c.className) == "COMBOBOX") {
      RECT closed{0, 0, 0, 12};
      MapDialogRect(dialog, &closed);
      other.bottom = other.top + closed.bottom;
    }
    if (Intersect(mine, other)) report += name + ": covers \"" + c.text + "\" (" + std::to_string(c.id) + ")\n";
  }
  return report;
}

// A name of capitals `length` characters long: the file dialogs take names
// of up to 50, a nest's placement record holds a component's name in 8
// characters and an extension.
std::string Name(int length) {
  std::string name;
  for (int i = 0; i < length; ++i) name += static_cast<char>('A' + i % 26);
  return name;
}

// Texts the programs put into template controls as they run: a file
// pattern, a coordinate field's name, a plate's size and material, and the
// longest of each message the programs show in a template's label.
struct RuntimeText {
  std::string templateName;
  int id;
  std::string text;
  bool listItem = false;  // an item of a drop-down list rather than the control's text
};
const RuntimeText kRuntimeTexts[] = {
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
    // What the post adds beside the cycle time, for a shop's large nest.
    {"ANALYSIS", 241, "+ the post's 99999 dwells"},
    {"PPOPTIONS", 175, "&To Psion on 9600,n,8,1"},
    // A plate type as the material list describes it.
    {"COMPONEN", 188, "MS Mild steel, 20mm, OXY", true},
    {"NEWNEST", 188, "MS Mild steel, 20mm, OXY", true},
    // A component file the nesting program cannot open, under the default
    // root: its production folder as long as the dialogs take, its name as
    // long as a nest holds it.
    {"LOADCOMPERR", 810, "Can't open file\nc:\\nest\\user\\prod\\" + Name(50) + "\\comp\\" + Name(8) + ".cmp"},
    // The DXF entities the import asks about, the longest of them.
    {"DXFIMPORT", 810, "3DSOLID"},
    // The progress window's texts, the longest of them, and its end.
    {"DXFWAIT", 121, "Searching for DXF layers"},
    {"DXFWAIT", 177, "100% Done"},
    // A printout's Cancel box names the document.
    {"CPRINT", 140, "<UNTITLED>"},
    {"CPRINT", 140, Name(50) + ".des"},
    // Layer counts of a drawing of thousands of layers.
    {"DXFLAYERS", 263, "9999 Layers Available."},
    {"DXFLAYERS", 264, "9999 Layers to Import."},
    // The memory a machine of 256 GB has free.
    {"ABOUT", 265, "268435456 KB Free"},
    {"ABOUTDES", 265, "268435456 KB Free"},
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

// A plug-in the programs load hands out templates of its own as the
// resource libraries do (KorvResourceTable): any it has are measured alike.
TEST_F(TemplateTextFitTest, EveryTemplateOfThePlugInsFits) {
  using TableFunction = const ResourceTable* (*)();
  std::string report;
  for (int m = 0; m < kPluginModuleCount; ++m) {
    const char* file = PluginSpecOf(static_cast<PluginModule>(m)).fileName;
    std::string error;
    ModuleHandle plugin = LoadLibrary(file, &error);
    ASSERT_NE(plugin, nullptr) << file << ": " << error;
    if (auto table = reinterpret_cast<TableFunction>(GetProcAddress(plugin, "KorvResourceTable"))) {
      report += UnfitTextsOf(*table(), file);
    }
    FreeLibrary(plugin);
  }
  EXPECT_EQ(report, "");
}

TEST_F(TemplateTextFitTest, TextsPutIntoTheDialogsAsTheProgramsRunFit) {
  HINSTANCE instance = CreateResourceInstance(&kelvane::Table(), "kelvane");
  std::string report;
  for (const RuntimeText& r : kRuntimeTexts) {
    HWND dialog = CreateDialogParam(instance, r.templateName.c_str(), nullptr, QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << r.templateName;
    ASSERT_NE(GetDlgItem(dialog, r.id), nullptr) << r.templateName << " " << r.id;
    if (r.listItem) {
      SendDlgItemMessage(dialog, r.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.text.c_str()));
    } else {
      SetDlgItemText(dialog, r.id, r.text.c_str());
    }
    for (const UnfitText& unfit : TextsThatDoNotFit(GetDlgItem(dialog, r.id))) {
      report += r.templateName + ": " + unfit.Describe() + "\n";
    }
    // The text pushes nothing of the dialog out of sight: the label lies
    // inside the dialog and covers no other control.
    if (!r.listItem) report += OverlapsOf(dialog, *FindTemplate(kelvane::Table(), r.templateName), r.id);
    DestroyWindow(dialog);
    PumpMessages();
  }
  ReleaseResourceInstance(instance);
  EXPECT_EQ(report, "");
}

// The elements whose query dialogs show the longest values: coordinates of
// four figures below and left of the origin (a part drawn anywhere on the
// largest plates), lengths and perimeters of five figures, angles below
// -180 degrees, and every row a hole set's query can show.
class LongestQueries {
 public:
  LongestQueries() { ConstructDesign(design_); }
  ~LongestQueries() { DestroyDesign(design_); }

  // Each query with the template it is shown in.
  std::vector<std::pair<std::string, QueryFields>> All() {
    std::vector<std::pair<std::string, QueryFields>> all;
    const Point far{-9999.999, -9999.999};
    const Point other{-9876.543, -8765.432};
    auto add = [&](Element* e, const QueryContext& context = {}) {
      all.emplace_back(QueryTemplateFor(e), QueryElementFields(e, context));
    };
    Element* point = AppendElement(design_, kPointKind);
    point->point.position = far;
    add(point);
    add(CreateLineTwoPoints(design_, far, {9999.999, 9999.999}, 1));
    add(CreateLineTwoPoints(design_, far, other, 0));
    Element* circle = CreateCircle(design_, far, 9999.999);
    add(circle);
    Element* arc = CreateCircle(design_, far, 9999.999);
    arc->circle.arc = 1;
    arc->circle.start = {far.x - 9999.999, far.y};
    arc->circle.end = {far.x, far.y - 9999.999};
    add(arc);
    Element* move = AppendElement(design_, kIcmKind);
    move->icm.start = far;
    move->icm.end = other;
    move->icm.cos = -0.7;
    move->icm.sin = -0.7;
    add(move);
    all.emplace_back("QUERYPP", QueryPointToPointFields(far, other));
    // Every kind of set with every kind of hole, a hole picked.
    Element* hole = AppendElement(design_, kSetElemKind);
    hole->setElem.position = far;
    hole->setElem.angle = -359.999;
    QueryContext picked;
    picked.pickedHole = hole;
    for (int setKind = 0; setKind <= 4; ++setKind) {
      for (int holeKind = 0; holeKind <= 3; ++holeKind) {
        Element* set = AppendElement(design_, kSetKind);
        SetData& s = set->set;
        s.basePoint = far;
        s.lowerLeft = far;
        s.upperRight = other;
        HoleSetParams& prm = s.params;
        prm.setKind = static_cast<std::int8_t>(setKind);
        prm.holeKind = static_cast<std::int8_t>(holeKind);
        switch (setKind) {
          case 0: prm.set.rectangular = {99999.999f, 99999.999f, -359.999f, 1}; break;
          case 1: prm.set.circular = {9999, 99999.999f, -359.999f, -359.999f, 1}; break;
          case 2: prm.set.linear = {9999, 99999.999f, -359.999f, 1}; break;
          case 3: prm.set.grid = {9999, 9999, 99999.999f, 99999.999f, -359.999f, -359.999f, 1}; break;
          default: break;
        }
        switch (holeKind) {
          case 1:
            prm.hole.round.diameter = 99999.999f;
            prm.hole.round.countersink = 1;
            prm.hole.round.countersinkDiameter = 99999.999f;
            prm.hole.round.countersinkDepth = 99999.999f;
            break;
          case 2:
            prm.hole.slot.centreDistance = 99999.999f;
            prm.hole.slot.width = 99999.999f;
            prm.hole.slot.angle = -359.999f;
            break;
          case 3:
            prm.hole.rectangle.length = 99999.999f;
            prm.hole.rectangle.height = 99999.999f;
            prm.hole.rectangle.angle = -359.999f;
            prm.hole.rectangle.cornerType = 2;
            prm.hole.rectangle.cornerSize = 99999.999f;
            break;
          default:
            break;
        }
        add(set, picked);
      }
    }
    return all;
  }

 private:
  DesignDatabase design_;
};

// Each query dialog filled as its procedure fills it, with the longest
// values: every value shows whole and no row's label lies over another
// row's value.
TEST_F(TemplateTextFitTest, QueryDialogsKeepLabelsAndValuesApart) {
  HINSTANCE instance = CreateResourceInstance(&kelvane::Table(), "kelvane");
  std::set<std::string> faults;  // many sets show the same row alike
  LongestQueries queries;
  for (const auto& [templateName, fields] : queries.All()) {
    HWND dialog = CreateDialogParam(instance, templateName.c_str(), nullptr, QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << templateName;
    for (const QueryField& f : fields) {
      HWND control = GetDlgItem(dialog, f.id);
      ASSERT_NE(control, nullptr) << templateName << " " << f.id;
      SetWindowText(control, f.text.c_str());
      ShowWindow(control, f.show ? SW_SHOW : SW_HIDE);
    }
    for (const QueryField& f : fields) {
      if (!f.show) continue;
      for (const UnfitText& unfit : TextsThatDoNotFit(GetDlgItem(dialog, f.id))) {
        faults.insert(templateName + ": " + unfit.Describe() + "\n");
      }
      faults.insert(OverlapsOf(dialog, *FindTemplate(kelvane::Table(), templateName), f.id));
    }
    DestroyWindow(dialog);
    PumpMessages();
  }
  ReleaseResourceInstance(instance);
  std::string report;
  for (const std::string& fault : faults) report += fault;
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace korv
