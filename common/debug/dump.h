// The Debug menu's database dump and test lines. The dump lists every
// element of the document with its kind data, links and selection state,
// one line per element and per contained element; coordinates and lengths
// print as whole numbers truncated toward zero.
#pragma once

#include <string>
#include <vector>

#include "common/model/design_database.h"

namespace korv {

inline constexpr int kDumpListBox = 1041;
inline constexpr int kTestLinesCountField = 106;
inline constexpr int kDumpTabStops[6] = {20, 40, 60, 80, 100, 120};

// The lines of list box 1041: the two header lines, then the elements.
// scale: pixels per millimetre; gravityPixels: the gravity field setting.
std::vector<std::string> DumpDatabase(const DesignDatabase& design, double scale,
                                      double gravityPixels);

// OK of the TESTLINE dialog: the count read from field 106 (at most 40
// characters), or false when the field is empty (OK acts as Cancel).
bool ReadTestLineCount(const std::string& field, int& count);
// Makes n endless construction lines through (0, 0) and (i, 1000), draws
// them and reports the time taken in the "Statistics" box.
void DrawTestLines(DrawSink* dc, DesignDatabase& design, int n);

}  // namespace korv
