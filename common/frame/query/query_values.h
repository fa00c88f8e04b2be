#pragma once
// What the query dialogs show, as control texts: one list per dialog,
// computed from the element without any window, so the dialog procedure
// only writes them into its controls. Texts are Windows-1252 (the degree
// sign and the superscript two are the bytes 0xB0 and 0xB2).
#include <string>
#include <vector>

#include "common/model/design_database.h"

namespace korv {

struct QueryField {
  int id = 0;
  std::string text;
  bool show = true;  // false: the control is hidden
};
using QueryFields = std::vector<QueryField>;

struct QueryContext {
  const Element* container = nullptr;  // the document's current container
  const Element* pickedHole = nullptr;  // the hole of a queried set under the point
  bool drillingAvailable = false;       // the drilling extensions module is loaded
  bool lineMarkingAvailable = false;    // the line-marking module is loaded
};

// The number formats of the dialogs.
std::string QueryPoint(const Point& p);
std::string QueryLength(double mm);
std::string QueryAngle(double radians);
std::string QueryAngleDegrees(double degrees);

// The template of the dialog that shows an element, or none (nullptr).
const char* QueryTemplateFor(const Element* element);

QueryFields QueryPointToPointFields(const Point& first, const Point& second);
// The fields of the element's dialog. A component query writes the fresh
// area and perimeter back into the component (the only change a query
// makes), so the element is not const.
QueryFields QueryElementFields(Element* element, const QueryContext& context);

}  // namespace korv
