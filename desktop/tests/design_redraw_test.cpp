// What the design program shows after an edit is what View/Refresh draws of
// the same drawing, pixel for pixel. A drawing whose elements cross and
// touch (a rectangle profile with lines through it, circles on and across
// its edges, a hole set on its edge) is edited by the commands a person
// uses, one after another; after each the drawing area is taken, Refresh
// is pressed and the area is taken again. An edit that erases an element by
// painting it over in the background colour also wipes the pixels of what
// it crossed, which Refresh then draws back. The program draws without
// antialiasing, so the two pictures must agree in every pixel.
// The toolkit before the X headers, whose macros (Status, None) clash with it.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMainTitle = "Design - ";
constexpr const char* kImportTitle = "Import";
constexpr const char* kCoordTitle = "Co-ordinate Entry";
constexpr int kCoordY = 181;  // COORD: the second value's field
constexpr const char* kLibrary = "kelvane";
constexpr int kOk = 1;

// The drawing, as a geometry macro without a template: a 200 x 100
// rectangle profile from the origin; a diagonal, a horizontal and a
// vertical line through it and through one another; a circle across its
// top edge and one across the horizontal line; a point on its bottom edge
// where a hole set starts.
constexpr const char* kCrossingMacro =
    "FILE=CROSSING\n"
    "P1=X0,Y0\nP2=X200,Y0\nP3=X200,Y100\nP4=X0,Y100\n"
    "L1=P1,P2\nL2=P2,P3\nL3=P3,P4\nL4=P4,P1\n"
    "PF1=P1,L1,L2,L3,L4,P1\n"
    "P5=X-30,Y-25\nP6=X230,Y105\nL5=P5,P6\n"
    "P7=X-30,Y60\nP8=X230,Y60\nL6=P7,P8\n"
    "P9=X150,Y-30\nP10=X150,Y130\nL7=P9,P10\n"
    "C1=X100,Y100,R15\n"
    "C2=X60,Y55,R12\n"
    "P11=X40,Y0\n";
// The rectangle alone, with the point of its bottom edge.
constexpr const char* kRectangleMacro =
    "FILE=RECTANGLE\n"
    "P1=X0,Y0\nP2=X200,Y0\nP3=X200,Y100\nP4=X0,Y100\n"
    "L1=P1,P2\nL2=P2,P3\nL3=P3,P4\nL4=P4,P1\n"
    "PF1=P1,L1,L2,L3,L4,P1\n"
    "P5=X40,Y0\n";
constexpr double kWidth = 200;
constexpr double kHeight = 100;

// A key by its name in braces ("{Tab}", "{Return}"), else text typed.
using Keys = std::vector<std::string>;

class DesignRedrawTest : public DesktopTest {
 public:
  // Starts the program, runs the geometry macro `macroText` and fits its
  // drawing to the window; from then on the view stays as it is, so a world
  // point has one place on the screen.
  void OpenDrawing(const char* macroText) {
    const fs::path macro = fs::path(DriveC()) / "macro" / "drawing.gtl";
    fs::create_directories(macro.parent_path());
    std::ofstream(macro) << macroText;
    main_ = StartWithKeys("calvory", kMainTitle);
    ASSERT_NE(main_.id, 0u);
    input().Key("ctrl+r");
    ASSERT_NE(WaitForWindow(kImportTitle).id, 0u);
    ASSERT_TRUE(WaitForActive(kImportTitle)) << Diagnose();
    input().Type(macro.string());
    input().Key("Return");
    ASSERT_TRUE(WaitForWindowGone(kImportTitle)) << Diagnose();
    ASSERT_TRUE(WaitForTitleWith(kMainTitle, "<UNTITLED>*")) << "the macro did not run\n" << Diagnose();
    ASSERT_TRUE(MainHasKeys()) << Diagnose();
    main_ = WaitForWindow(kMainTitle, true);
    input().Key("a");  // Zoom All
    // The rectangle where Zoom All shows it: whole, and the same in two
    // looks in a row.
    std::optional<ScreenRect> last;
    auto fitted = [&] {
      const std::optional<ScreenRect> now = DrawnProfile();
      const bool settled = now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
                           now->height == last->height && now->width > main_.client.width / 3;
      last = now;
      return settled;
    };
    ASSERT_TRUE(WaitFor(fitted)) << "the rectangle is not drawn across the window\n" << Diagnose();
    rectangle_ = *last;
  }

  // Where the world point (x, y) of the drawing shows on the screen.
  std::pair<int, int> At(double x, double y) const {
    const double across = (rectangle_.width - 1) / kWidth;
    const double up = (rectangle_.height - 1) / kHeight;
    return {static_cast<int>(std::lround(rectangle_.x + x * across)),
            static_cast<int>(std::lround(rectangle_.y + rectangle_.height - 1 - y * up))};
  }
  void ClickAt(double x, double y) {
    const auto [px, py] = At(x, y);
    input().Click(px, py);
  }
  void MoveTo(double x, double y) {
    const auto [px, py] = At(x, y);
    input().MoveTo(px, py);
  }
  void DragFrom(double x, double y, double toX, double toY) {
    const auto [px, py] = At(x, y);
    const auto [qx, qy] = At(toX, toY);
    input().Drag(px, py, qx, qy);
  }
  // A menu item by its letters, chosen once the main window has the keys.
  void Menu(const std::string& menuLetter, const std::string& itemLetter) {
    ASSERT_TRUE(MainHasKeys()) << Diagnose();
    DesktopTest::Menu(menuLetter, itemLetter);
  }
  void Key(const std::string& chord) {
    ASSERT_TRUE(MainHasKeys()) << Diagnose();
    input().Key(chord);
  }
  // Answers the dialog titled `title` from the keyboard, as it comes up
  // with its first field selected, and waits until it is gone and the main
  // window has the keys again. A dialog whose field takes Enter as a new
  // line is closed by a click on the OK button of its template
  // `okTemplate`.
  void Answer(const std::string& title, const Keys& keys, const char* okTemplate = nullptr) {
    AnswerBeforeAnother(title, keys, okTemplate);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MainHasKeys()) << Diagnose();
  }
  // The same for a dialog the program follows with another at once: the
  // main window may never hold the keys in between, so only the dialog's
  // going is waited for.
  void AnswerBeforeAnother(const std::string& title, const Keys& keys, const char* okTemplate = nullptr) {
    const TopWindow dialog = WaitForWindow(title);
    ASSERT_NE(dialog.id, 0u);
    ASSERT_TRUE(WaitForActive(title)) << Diagnose();
    for (const std::string& k : keys) {
      if (k.size() > 2 && k.front() == '{' && k.back() == '}') {
        input().Key(k.substr(1, k.size() - 2));
      } else {
        input().Type(k);
      }
    }
    if (okTemplate != nullptr) ClickTemplateControl(dialog, kLibrary, okTemplate, kOk);
    ASSERT_TRUE(WaitForWindowGone(title)) << Diagnose();
  }

  // A point typed as a person types it: the first figure of x in the
  // drawing area opens the Co-ordinate Entry dialog with it, the rest of x
  // follows; Abs, the y field, y, and OK.
  void TypePoint(const std::string& x, const std::string& y) {
    Key(x.substr(0, 1));
    const TopWindow dialog = WaitForWindow(kCoordTitle);
    ASSERT_NE(dialog.id, 0u);
    ASSERT_TRUE(WaitForActive(kCoordTitle)) << Diagnose();
    if (x.size() > 1) input().Type(x.substr(1));
    input().Key("alt+a");
    ClickTemplateControl(dialog, kLibrary, "COORD", kCoordY);
    input().Type(y);
    ClickTemplateControl(dialog, kLibrary, "COORD", kOk);
    ASSERT_TRUE(WaitForWindowGone(kCoordTitle)) << Diagnose();
    ASSERT_TRUE(MainHasKeys()) << Diagnose();
  }

  // The drawing area: the main window's client between the toolbar and the
  // status line, whose texts follow the command and not the drawing.
  ScreenRect DrawingArea() const {
    constexpr int kToolbar = 60;
    constexpr int kStatusLine = 30;
    return {main_.client.x, main_.client.y + kToolbar, main_.client.width,
            main_.client.height - kToolbar - kStatusLine};
  }

  // Runs `edit` and requires that the drawing area then shows what Refresh
  // draws. The screen is taken once it has settled, for an edit that
  // `draws` once it differs from the screen before the edit; both pictures
  // are kept in the output folder under the command's name.
  void ExpectEditShowsWhatRefreshDraws(const std::string& command, const std::function<void()>& edit,
                                       bool draws = true) {
    SCOPED_TRACE(command);
    const ScreenRect area = DrawingArea();
    const QImage before = SettledScreen(area);
    edit();
    if (HasFatalFailure()) return;
    if (draws && !WaitFor([&] { return GrabScreen(display(), area) != before; })) {
      ADD_FAILURE() << command << " changed nothing on the screen\n" << Diagnose();
      return;
    }
    const QImage edited = SettledScreen(area);
    Key("r");  // View/Refresh
    const QImage refreshed = SettledScreen(area);
    const std::string name = FileName(command);
    edited.save(QString::fromStdString(OutputDir() + "/" + name + "-edited.png"));
    refreshed.save(QString::fromStdString(OutputDir() + "/" + name + "-refreshed.png"));
    EXPECT_EQ(Differences(edited, refreshed), "") << command << ": the screen after it is not what Refresh draws (see "
                                                  << OutputDir() << "/" << name << "-edited.png and -refreshed.png)";
  }

 private:
  bool MainHasKeys() { return WaitForKeysInWindowStartingWith(kMainTitle); }
  // Where the rectangle profile shows: the profile pen's blue.
  std::optional<ScreenRect> DrawnProfile() { return InkedBox(display(), DrawingArea(), InProfileBlue); }
  // How two pictures of one area differ: how many pixels, and the box
  // round them; empty when they are alike in every pixel.
  static std::string Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "the pictures' sizes differ";
    int count = 0, left = a.width(), right = -1, top = a.height(), bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) == b.pixel(x, y)) continue;
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ, within x " + std::to_string(left) + ".." + std::to_string(right) +
           ", y " + std::to_string(top) + ".." + std::to_string(bottom) + " of the drawing area";
  }
  static std::string FileName(const std::string& command) {
    std::string name;
    for (char c : command) {
      name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    }
    return name;
  }

  TopWindow main_;
  ScreenRect rectangle_;
};

// One edit of the table: the command as a person names it, and what the
// person does for it.
struct Edit {
  const char* command;
  void (*run)(DesignRedrawTest& t);
  bool draws = true;  // the screen changes (Esc, ending a tool, need not)
};

// In this order, each on what the ones before left. A click that selects
// or deselects is an edit of its own: it redraws what it picks in another
// look. So is Esc (Edit/Select), which ends the running tool before a
// click that selects.
const Edit kEdits[] = {
    {"Line/Point - Point",
     [](DesignRedrawTest& t) {
       t.Key("f");  // Freehand
       t.Menu("l", "p");
       t.ClickAt(-20, 20);
       t.ClickAt(220, 20);
     }},
    // The same with points typed: the band from the first point stayed on
    // the screen after the second, and Esc left it as a black line.
    {"Line/Point - Point, points typed",
     [](DesignRedrawTest& t) {
       t.Menu("l", "p");
       t.TypePoint("0", "0");
       t.MoveTo(120, 40);  // the band follows the pointer
       t.TypePoint("50", "0");
       t.MoveTo(130, 30);
     }},
    {"Esc after Line/Point - Point with points typed", [](DesignRedrawTest& t) { t.Key("Escape"); }, false},
    {"Arc/Centre - Radius",
     [](DesignRedrawTest& t) {
       t.Menu("a", "r");
       t.ClickAt(180, 85);
       t.Answer("Circle Size", {"{ctrl+a}", "25", "{Return}"});
     }},
    {"Point/Linear Set",
     [](DesignRedrawTest& t) {
       t.Key("s");  // Search: the set starts on the point of the bottom edge
       t.Menu("p", "l");
       t.ClickAt(41, 1);
       t.Answer("Linear Set", {"4", "{Tab}", "40", "{Return}"});
       t.Key("f");
     }},
    {"Point/Edit Set",
     [](DesignRedrawTest& t) {
       t.Menu("p", "e");
       t.ClickAt(80, 0);
       t.Answer("Linear Set", {"4", "{Tab}", "45", "{Return}"});
     }},
    {"Esc after Point/Edit Set", [](DesignRedrawTest& t) { t.Key("Escape"); }, false},
    {"Select the hole set", [](DesignRedrawTest& t) { t.ClickAt(130, 0); }},
    {"Point/Include/Exclude",
     [](DesignRedrawTest& t) {
       t.Menu("p", "i");
       t.ClickAt(130, 0);  // the hole left out
     }},
    {"Esc after Point/Include/Exclude", [](DesignRedrawTest& t) { t.Key("Escape"); }, false},
    {"Select the circle across the horizontal line", [](DesignRedrawTest& t) { t.ClickAt(72, 55); }},
    {"Edit/Move",
     [](DesignRedrawTest& t) {
       t.Key("ctrl+m");
       t.ClickAt(60, 55);
       t.ClickAt(60, 75);
       t.Answer("Copy Entity", {"{Return}"});
     }},
    {"Select the circle on the top edge", [](DesignRedrawTest& t) { t.ClickAt(100, 115); }},
    {"Edit/Copy/Single",
     [](DesignRedrawTest& t) {
       t.Key("ctrl+c");
       t.ClickAt(100, 100);
       t.ClickAt(100, 60);
       t.Answer("Copy Entity", {"{Return}"});
     }},
    {"Select the vertical line", [](DesignRedrawTest& t) { t.ClickAt(150, -20); }},
    {"Edit/Delete", [](DesignRedrawTest& t) { t.Key("Delete"); }},
    {"Edit/Trim",
     [](DesignRedrawTest& t) {
       t.Menu("e", "t");
       t.ClickAt(215, 20);  // the line drawn first, cut back from its right end
       t.ClickAt(205, 20);
     }},
    {"Edit/Auto Trim",
     [](DesignRedrawTest& t) {
       t.Menu("e", "u");
       t.ClickAt(-20, -20);  // the diagonal, below the rectangle
     }},
    {"Esc after Edit/Auto Trim", [](DesignRedrawTest& t) { t.Key("Escape"); }, false},
    {"Select the rectangle", [](DesignRedrawTest& t) { t.ClickAt(0, 30); }},
    {"Profile/Fillet at corner",
     [](DesignRedrawTest& t) {
       t.Menu("r", "i");
       t.ClickAt(200, 0);
       t.Answer("Fillet Radius", {"{ctrl+a}", "20", "{Return}"});
     }},
    {"Profile/Chamfer at corner",
     [](DesignRedrawTest& t) {
       t.Menu("r", "h");
       t.ClickAt(0, 100);
       t.Answer("Chamfer Length", {"{ctrl+a}", "20", "{Return}"});
     }},
    {"Annotate/Add Text",
     [](DesignRedrawTest& t) {
       t.Menu("n", "Return");  // its first item (Dimension Angle has its letter too)
       t.Answer("Add Text", {"CROSSING"}, "ADDTEXT");
       t.ClickAt(100, 1);  // put down across the bottom edge
     }},
    {"Drag the text", [](DesignRedrawTest& t) { t.DragFrom(103, 0, 123, 0); }},  // along the edge
    {"Annotate/Change Text",
     [](DesignRedrawTest& t) {
       t.Menu("n", "c");
       t.Answer("Change Text", {"{ctrl+a}", "CROSSED"}, "ADDTEXT");
     }},
    {"Annotate/Dimension Line",
     [](DesignRedrawTest& t) {
       t.Menu("n", "l");
       t.ClickAt(40, 100);
       t.ClickAt(160, 100);
       t.ClickAt(100, 112);
     }},
    {"Component/New",
     [](DesignRedrawTest& t) {
       t.Menu("c", "n");
       // The design is saved under its new name and the New Component
       // dialog follows at once.
       t.AnswerBeforeAnother("Name Design", {"crossing", "{Return}"});
       t.Answer("New Component", {"{ctrl+a}", "CROSS1", "{Return}"});
       t.ClickAt(0, 30);  // the major profile, its lead-in here
     }},
    {"Component/Major profile",
     [](DesignRedrawTest& t) {
       t.Menu("c", "m");
       t.ClickAt(0, 70);  // the lead-in moves here
     }},
    {"Component/Hole Set",
     [](DesignRedrawTest& t) {
       t.Menu("c", "h");
       t.ClickAt(85, 0);
     }},
    {"Component/Drilling Datum",
     [](DesignRedrawTest& t) {
       t.Menu("c", "a");
       t.ClickAt(20, 20);
     }},
    {"Component/Dissolve", [](DesignRedrawTest& t) { t.Menu("c", "d"); }},
    {"Select the rectangle again", [](DesignRedrawTest& t) { t.ClickAt(0, 30); }},
    {"Profile/Break",
     [](DesignRedrawTest& t) {
       t.Menu("r", "b");
       t.ClickAt(100, 0);
     }},
    {"Select the open rectangle", [](DesignRedrawTest& t) { t.ClickAt(0, 30); }},
    {"Profile/Retrace", [](DesignRedrawTest& t) { t.Key("BackSpace"); }},
    {"Select nothing", [](DesignRedrawTest& t) { t.ClickAt(30, 85); }},  // a click where nothing is
};

TEST_F(DesignRedrawTest, EveryEditShowsWhatRefreshDraws) {
  OpenDrawing(kCrossingMacro);
  if (HasFatalFailure()) return;
  for (const Edit& edit : kEdits) {
    ExpectEditShowsWhatRefreshDraws(
        edit.command, [&] { edit.run(*this); }, edit.draws);
    if (HasFatalFailure()) return;
  }
}

// The hole set along the rectangle's bottom edge, its holes marked by
// crosses on the edge; Point/Edit Set spaces them wider. Painting the old
// crosses over in the background colour left a dashed gap in the edge
// under them.
TEST_F(DesignRedrawTest, EditSetLeavesTheEdgeUnderTheMovedHolesWhole) {
  OpenDrawing(kRectangleMacro);
  if (HasFatalFailure()) return;
  Key("s");  // Search: the set starts on the point of the bottom edge
  Menu("p", "l");
  ClickAt(41, 1);
  Answer("Linear Set", {"4", "{Tab}", "40", "{Return}"});
  if (HasFatalFailure()) return;
  // Refreshed first: only what the edit itself draws is compared.
  Key("r");
  ExpectEditShowsWhatRefreshDraws("Point/Edit Set", [&] {
    Menu("p", "e");
    ClickAt(80, 0);
    Answer("Linear Set", {"4", "{Tab}", "45", "{Return}"});
  });
}

}  // namespace
}  // namespace korv::desktop
