/*
 * Checks the dialog template tables of the kelvane and ostrel libraries against two fixture lists
 * and against rules for geometry, styles and identifiers. ReadTabbedLines turns a fixture into
 * rows of fields, FindDialog picks a template by library and name, and FindControl then picks a
 * control by number, so a test compares a listed value with the table entry it names. The finders
 * return pointers into the tables, which callers neither copy nor free. A failed ASSERT ends the
 * whole test, so it stands before code that could not run without the checked value, while EXPECT
 * lets the remaining rows report too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/resource_ids/dialog_ids.h"
#include "platform/testing/test_files.h"
#include "platform/win/win_types.h"
#include "resources/kelvane/tables/kelvane_tables.h"
#include "resources/ostrel/ostrel_tables.h"

namespace korv {
namespace {

// Splits a fixture into lines and each line at its tabs. A line with n tabs gives n + 1 fields, so
// "a\t\tb" yields "a", "" and "b", and a trailing tab yields an empty last field. Callers rely on
// this when they check the field count, since an empty caption still occupies its place. Empty
// lines are skipped. Lines end at '\n' alone, so a carriage return would stay in the last field.
std::vector<std::vector<std::string>> ReadTabbedLines(const char* fixture) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(testing::ReadFileBytes(testing::TestDataPath(fixture)));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    // The text after the last tab has no tab to end it, so the loop leaves it for this line; for a
    // line without tabs it is the whole line.
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

// Any name other than "ostrel" selects the kelvane templates, so a misspelt library in a fixture
// shows up as a missing template or a wrong count, not as an error here.
std::span<const DialogTemplate> LibraryDialogs(const std::string& library) {
  return library == "ostrel" ? ostrel::Dialogs() : kelvane::Dialogs();
}

// Linear search with an exact, case-sensitive match on the name. It returns the first match, or
// null when the library has no such template, so callers check for null before they read the
// fields.
const DialogTemplate* FindDialog(const std::string& library, const std::string& name) {
  for (const DialogTemplate& d : LibraryDialogs(library)) {
    if (name == d.key.name) return &d;
  }
  return nullptr;
}

// testdata/resources/dialogs.txt: library, template, caption and font of
// every template the programs open.
TEST(DialogTemplatesTest, EveryTemplateExistsWithItsCaptionAndFont) {
  const auto rows = ReadTabbedLines("resources/dialogs.txt");
  std::map<std::string, std::set<std::string>> listed;
  for (const auto& row : rows) {
    // Fatal, because the lines below index fields 0 to 3.
    ASSERT_EQ(row.size(), 4u);
    SCOPED_TRACE(row[1]);
    // A set, so a template that is listed on several rows counts once in the totals below.
    listed[row[0]].insert(row[1]);
    const DialogTemplate* d = FindDialog(row[0], row[1]);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, row[2]);
    // The comparison below builds on the text behind this pointer, so null has to be ruled out
    // first.
    ASSERT_NE(d->fontFace, nullptr);
    EXPECT_EQ(d->fontFace, row[3]);
    EXPECT_EQ(d->fontSize, 8);
  }
  // These totals catch a fixture that lost rows: the loop above passes for whatever rows are
  // present, even for none.
  EXPECT_EQ(listed["kelvane"].size(), 72u);
  EXPECT_EQ(listed["ostrel"].size(), 7u);

  // Nothing else, but the older transformer layout the common library keeps.
  for (const char* library : {"kelvane", "ostrel"}) {
    // The reverse direction: the loop over the fixture proves that listed templates exist, this
    // one that existing templates are listed. Together they make the two sets of names equal,
    // apart from the exception.
    for (const DialogTemplate& d : LibraryDialogs(library)) {
      if (std::string(d.key.name) == "TRANSFORMER") continue;
      EXPECT_EQ(listed[library].count(d.key.name), 1u) << library << " " << d.key.name;
    }
  }
  const DialogTemplate* older = FindDialog("kelvane", "TRANSFORMER");
  ASSERT_NE(older, nullptr);
  EXPECT_STREQ(older->caption, "Transformer");
}

// Returns the address of the element inside d.controls, not a copy, so a caller may step to the
// neighbouring control. The first match wins, which matters for -1, the one number that may occur
// more than once in a template.
const DialogControl* FindControl(const DialogTemplate& d, int id) {
  for (size_t i = 0; i < d.controlCount; ++i) {
    if (d.controls[i].id == id) return &d.controls[i];
  }
  return nullptr;
}

// Compares the text of the class name, not the pointers, and is case-sensitive.
bool IsCalcEdit(const DialogControl& c) { return std::string(c.className) == kelvane::kCalcEditClass; }

// testdata/resources/dialog_controls.txt: the controls that the dialog
// procedures read and write, "c" marking a calculating field.
TEST(DialogTemplatesTest, EveryTemplateHasTheControlsItsProcedureUses) {
  for (const auto& row : ReadTabbedLines("resources/dialog_controls.txt")) {
    ASSERT_EQ(row.size(), 3u);
    SCOPED_TRACE(row[1]);
    const DialogTemplate* d = FindDialog(row[0], row[1]);
    ASSERT_NE(d, nullptr);
    std::istringstream ids(row[2]);
    std::string token;
    while (ids >> token) {
      // A token is a number with an optional "c" behind it: "1201c" gives calc = true and id =
      // 1201, "1201" gives calc = false and the same id. Extraction with >> yields no empty
      // tokens, so back() has a character to read.
      bool calc = token.back() == 'c';
      int id = std::stoi(calc ? token.substr(0, token.size() - 1) : token);
      const DialogControl* c = FindControl(*d, id);
      ASSERT_NE(c, nullptr) << "control " << id;
      // Works in both directions: a marked control of another class fails, and so does a
      // calculating field that the fixture leaves unmarked.
      EXPECT_EQ(IsCalcEdit(*c), calc) << "control " << id << " class " << c->className;
    }
  }
}

// Checks that hold for every control of every template: identifiers are
// unique, calculating fields have the documented style, icons exist in the
// template's own library, and every control lies inside its dialog.
TEST(DialogTemplatesTest, ControlsAreWellFormed) {
  std::set<std::string> kelvaneIcons;
  // The two libraries key their icons differently, kelvane by name and ostrel by number, hence two
  // sets of different types.
  for (const IconResource& icon : kelvane::Icons()) kelvaneIcons.insert(icon.key.name);
  std::set<unsigned> ostrelIcons;
  for (const IconResource& icon : ostrel::Icons()) ostrelIcons.insert(icon.key.id);

  const std::uint32_t calcStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
  int calcFields = 0;
  for (const char* library : {"kelvane", "ostrel"}) {
    for (const DialogTemplate& d : LibraryDialogs(library)) {
      SCOPED_TRACE(d.key.name);
      std::set<int> ids;
      for (size_t i = 0; i < d.controlCount; ++i) {
        const DialogControl& c = d.controls[i];
        // Several controls of one dialog may share -1, so it is left out of the uniqueness check.
        if (c.id != -1) {
          EXPECT_TRUE(ids.insert(c.id).second) << "duplicate control " << c.id;
        }
        if (IsCalcEdit(c)) {
          ++calcFields;
          // Masking first makes this a minimum: the six listed bits must be set, and further style
          // bits are allowed.
          EXPECT_EQ(c.style & calcStyle, calcStyle) << "control " << c.id;
        }
        // The static control type is a value within the bits of SS_TYPEMASK, not a flag of its
        // own. Testing with SS_ICON alone as a mask would also match other types that share its
        // bits.
        if (std::string(c.className) == "STATIC" && (c.style & SS_TYPEMASK) == SS_ICON) {
          std::string name = c.text;
          if (std::string(library) == "kelvane") {
            EXPECT_EQ(kelvaneIcons.count(name), 1u) << name;
          } else {
            // Ostrel icon controls name their icon by number, so "#115" is looked up as 115. The
            // check on the first character comes before the conversion, and it also stops an empty
            // text, whose name[0] is the terminating zero.
            ASSERT_EQ(name[0], '#');
            EXPECT_EQ(ostrelIcons.count(static_cast<unsigned>(std::stoi(name.substr(1)))), 1u) << name;
          }
        }
        EXPECT_GE(c.x, 0);
        EXPECT_GE(c.y, 0);
        EXPECT_LE(c.x + c.cx, d.cx) << "control " << c.id << " sticks out to the right";
        // The height of a combo box in a template covers its dropped-down list, which may reach
        // past the bottom edge of the dialog, so the vertical check does not apply to it.
        if (std::string(c.className) != "COMBOBOX") {
          EXPECT_LE(c.y + c.cy, d.cy) << "control " << c.id << " sticks out at the bottom";
        }
      }
    }
  }
  // Guards the style check above, which would pass without testing anything if no control matched
  // the calculating class.
  EXPECT_GT(calcFields, 190);
}

// The control a field follows on its row: a label or check box ending at
// or left of the field's start, the nearest one.
const DialogControl* RowLeader(const DialogTemplate& d, const DialogControl& field) {
  const DialogControl* leader = nullptr;
  for (size_t i = 0; i < d.controlCount; ++i) {
    const DialogControl& c = d.controls[i];
    // Rows are matched with a tolerance of 2 units in height, and a leader may overlap the start
    // of the field by 1 unit. Other calculating fields are passed over, so the second field of a
    // row can still find the label in front of the first one. The result is null when nothing
    // qualifies.
    if (&c == &field || IsCalcEdit(c) || std::abs(c.y - field.y) > 2 || c.x + c.cx > field.x + 1) continue;
    // The nearest leader is the one with the rightmost end. For a field at x = 60, a label at 5
    // with width 40 ends at 45 and a check box at 30 with width 25 ends at 55, so the check box
    // wins. On a tie the earlier control stays.
    if (!leader || c.x + c.cx > leader->x + leader->cx) leader = &c;
  }
  return leader;
}

// Fields stacked in a column, each after a label or check box starting
// where the one above starts, start where the field above starts: a field
// a few units off shows as a ragged column.
TEST(DialogTemplatesTest, FieldsOfOneColumnLineUp) {
  for (const char* library : {"kelvane", "ostrel"}) {
    for (const DialogTemplate& d : LibraryDialogs(library)) {
      for (size_t i = 0; i < d.controlCount; ++i) {
        const DialogControl& above = d.controls[i];
        if (!IsCalcEdit(above)) continue;
        for (size_t j = 0; j < d.controlCount; ++j) {
          const DialogControl& below = d.controls[j];
          // The pair is taken in one direction, with below strictly lower on the dialog, so two
          // fields are not compared twice. A gap of more than 16 units counts as a separate group.
          if (!IsCalcEdit(below) || below.y <= above.y || below.y - above.y > 16) continue;
          const DialogControl* a = RowLeader(d, above);
          const DialogControl* b = RowLeader(d, below);
          // An offset of 20 units or more is taken for a different column. With the upper field at
          // x = 60, a lower one at 63 is reported, while one at 85 is skipped. Fields whose
          // leaders start at different x positions are skipped as well.
          if (!a || !b || a->x != b->x || std::abs(above.x - below.x) >= 20) continue;
          EXPECT_EQ(below.x, above.x) << library << " " << d.key.name << ": field " << below.id << " under field "
                                      << above.id;
        }
      }
    }
  }
}

TEST(DialogTemplatesTest, DocumentedSizesAndTexts) {
  struct Size {
    const char* library;
    const char* name;
    int cx, cy;
  };
  const Size sizes[] = {
      {"kelvane", "COMPONEN", 377, 229},     {"kelvane", "MACROTEMPLATE", 144, 59},
      {"ostrel", "RECTANGULAR_SET", 350, 236}, {"ostrel", "LINEAR_SET", 350, 236},
      {"ostrel", "CIRCULAR_SET", 350, 236},  {"ostrel", "GRID_SET", 350, 236},
      {"ostrel", "RANDOM_SET", 350, 236},    {"ostrel", "SKELETON", 154, 157},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    const DialogTemplate* d = FindDialog(s.library, s.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cx, s.cx);
    EXPECT_EQ(d->cy, s.cy);
  }

  // The 3D viewer's help text and the degree signs, byte for byte.
  const DialogTemplate* help = FindDialog("kelvane", "VIEW3DINS");
  ASSERT_NE(help, nullptr);
  // The text is read by position, from controls[1], so the count is checked before the index is
  // used.
  ASSERT_GE(help->controlCount, 3u);
  EXPECT_STREQ(help->controls[1].text, "  Zoom in\tNUM9\tTop-Right\n  Zoom out\tNUM3\tRight-Bottom");
  const DialogTemplate* transform = FindDialog("kelvane", "NESTTRANS");
  ASSERT_NE(transform, nullptr);
  // 0xB0 is the degree sign in Windows-1252, a single byte. Saving the table text as UTF-8 would
  // turn it into two bytes and fail here.
  EXPECT_STREQ(FindControl(*transform, 1064)->text, "90 \xB0");
  const DialogTemplate* print = FindDialog("kelvane", "CPRINT");
  EXPECT_STREQ(FindControl(*print, 140)->text, "FILENAME.EXT");
  const DialogTemplate* wait = FindDialog("kelvane", "DXFWAIT");
  EXPECT_STREQ(FindControl(*wait, 177)->text, "0% Done");
}

// The numbers chosen for controls that procedures find by their labels are
// published in dialog_ids.h; the templates must hold them.
TEST(DialogTemplatesTest, PublishedIdentifiersExist) {
  namespace ids = kelvane::ids;
  struct Expect {
    const char* name;
    std::vector<int> ids;
  };
  std::vector<int> options;
  // Walks the numbers from first to last inclusive, so the option identifiers have to stay
  // contiguous: an unused number in the range would fail as a missing control.
  for (int id = ids::kOptionsLeadInLength; id <= ids::kOptionsLeadOutExtension; ++id) options.push_back(id);
  std::vector<int> set;
  // Labels and values are two parallel runs of numbers, where row n uses first + n in both.
  for (int row = 0; row < ids::kQuerySetRows; ++row) {
    set.push_back(ids::kQuerySetLabelFirst + row);
    set.push_back(ids::kQuerySetValueFirst + row);
  }
  const Expect expectations[] = {
      {"COORD", {180, ids::kCoordSecondField}},
      {"COPTIONS", options},
      {"POPTIONS", {ids::kProfileEraseConstruction, ids::kProfileTolerance, ids::kProfileFilletRadius,
                    ids::kProfileSingleElement}},
      {"FILLET", {ids::kCornerSize, ids::kCornerRemove, ids::kCornerReliefCheck}},
      {"CHAMFER", {ids::kCornerSize, ids::kCornerRemove}},
      {"IMPOPTS", {ids::kImportManual, ids::kImportAutomatic, ids::kImportAllLayers, ids::kImportSelectedLayers}},
      {"QCOMP1", {ids::kQueryName, ids::kQueryWeight, ids::kQueryLineMarkCount, ids::kQueryDrillValueFirst + 5,
                  ids::kQueryDrillLabelFirst + 4}},
      {"QUERY1", {ids::kQueryPosition, ids::kQueryQuantity, ids::kQueryDrillValueFirst + 5}},
      {"QUERYGROUP", {ids::kQueryComponents, ids::kQueryCustomPath}},
      {"QSET", set},
  };
  for (const Expect& e : expectations) {
    SCOPED_TRACE(e.name);
    const DialogTemplate* d = FindDialog("kelvane", e.name);
    ASSERT_NE(d, nullptr);
    for (int id : e.ids) EXPECT_NE(FindControl(*d, id), nullptr) << id;
  }
  // Rows the query fills only when they apply start hidden.
  const DialogTemplate* query = FindDialog("kelvane", "QSET");
  // Tests the single bit: a hidden control may carry other style bits, but WS_VISIBLE has to be
  // clear.
  EXPECT_EQ(FindControl(*query, ids::kQuerySetValueFirst)->style & WS_VISIBLE, 0u);
  const DialogTemplate* placed = FindDialog("kelvane", "QUERY1");
  // The row is left out without renumbering: the table above requires the identifier one higher,
  // kQueryDrillValueFirst + 5, to exist in this same dialog. Closing the gap would break code that
  // addresses the rows by number.
  EXPECT_EQ(FindControl(*placed, ids::kQueryDrillValueFirst + 4), nullptr);  // no sets row
}

// The query dialogs number their value rows alike from 1201, so a name of
// dialog_ids.h is right only in its own dialog: each value field follows
// the label of its row.
TEST(DialogTemplatesTest, QueryRowNamesFollowTheirLabels) {
  namespace ids = kelvane::ids;
  struct Row {
    const char* dialog;
    int id;
    const char* label;
  };
  // One constant may serve several dialogs, and its label then depends on the dialog:
  // kQueryFromPoint stands beside "First Pick:" in QUERYPP and beside "Start Point:" in ICM. That
  // is why a row names the dialog along with the number.
  const Row rows[] = {
      {"POINT", ids::kQueryPointXY, "X, Y:"},
      {"POINT", ids::kQueryPointPolar, "Magnitude, Angle:"},
      {"LINEINF", ids::kQueryLineDistance, "Distance from Datum:"},
      {"LINEINF", ids::kQueryLineAngle, "Angle:"},
      {"LINESEG", ids::kQueryLineStart, "Start Point:"},
      {"LINESEG", ids::kQueryLineEnd, "End Point:"},
      {"LINESEG", ids::kQueryLineXLength, "X Length:"},
      {"LINESEG", ids::kQueryLineYLength, "Y Length:"},
      {"LINESEG", ids::kQueryLineLength, "Length:"},
      {"CIRCLE", ids::kQueryCircleCentre, "Centre:"},
      {"CIRCLE", ids::kQueryCircleRadius, "Radius:"},
      {"CIRCLE", ids::kQueryCirclePerimeter, "Perimeter:"},
      {"CIRCLE", ids::kQueryCircleArea, "Area:"},
      {"ARC", ids::kQueryCirclePerimeter, "Perimeter:"},
      {"ARC", ids::kQueryArcStartPoint, "Start Point:"},
      {"ARC", ids::kQueryArcFinishPoint, "Finish Point:"},
      {"ARC", ids::kQueryArcStartAngle, "Start Angle:"},
      {"ARC", ids::kQueryArcFinishAngle, "Finish Angle:"},
      {"PROFILE1", ids::kQueryProfileArea, "Area:"},
      {"PROFILE1", ids::kQueryProfileSize, "Size XY"},
      {"PROFILE1", ids::kQueryProfileUsage, "Usage:"},
      {"PROFILE1", ids::kQueryProfileElements, "Total"},
      {"PROFILE1", ids::kQueryProfilePreCutElements, "Pre-Cut"},
      {"PROFILE1", ids::kQueryProfileToBeCutElements, "To be cut"},
      {"PROFILE1", ids::kQueryProfilePerimeter, "Total"},
      {"PROFILE1", ids::kQueryProfilePreCutPerimeter, "Pre-Cut"},
      {"PROFILE1", ids::kQueryProfileToBeCutPerimeter, "To be cut"},
      {"QUERYPP", ids::kQueryFromPoint, "First Pick:"},
      {"QUERYPP", ids::kQueryToPoint, "Second Pick:"},
      {"QUERYPP", ids::kQueryXDistance, "X Dist:"},
      {"QUERYPP", ids::kQueryYDistance, "Y Dist:"},
      {"QUERYPP", ids::kQueryDistance, "Length:"},
      {"QUERYPP", ids::kQueryDirection, "Angle:"},
      {"ICM", ids::kQueryFromPoint, "Start Point:"},
      {"ICM", ids::kQueryToPoint, "End Point:"},
      {"ICM", ids::kQueryYDistance, "Y Length:"},
      {"ICM", ids::kQueryMoveCutType, "Cut type:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dialog) + " " + row.label);
    const DialogTemplate* d = FindDialog("kelvane", row.dialog);
    ASSERT_NE(d, nullptr);
    const DialogControl* value = FindControl(*d, row.id);
    ASSERT_NE(value, nullptr);
    // The value must not be the first element, or value - 1 below would point before the array.
    ASSERT_GT(value, d->controls);
    // The label is found by its place in the array, directly before the value, not by its position
    // on screen. Inserting or moving a control between the two breaks this check even when the
    // dialog looks the same.
    EXPECT_STREQ((value - 1)->text, row.label);
  }
}

}  // namespace
}  // namespace korv
