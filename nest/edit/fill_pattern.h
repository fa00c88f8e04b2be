#pragma once
// Repeat/Fill: the selection copied in a grid whose pitches the user drags
// out, its counts from a quantity, from an area picked on the plate or from
// the free plate up to its edges. Repeat/Pattern: the nest's cutting
// pattern, columns and rows into which the plate is divided by
// clearance-wide lanes (switched off, the counts are kept negated).
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kFillByQuantity = 231;
inline constexpr int kFillArea = 232;
inline constexpr int kFillPlate = 233;
inline constexpr int kFillPitchError = 50360;
inline constexpr int kFillHorizontalPrompt = 14055;
inline constexpr int kFillVerticalPrompt = 14060;
inline constexpr int kFillAreaPrompt = 14065;
inline constexpr const char kFillTemplate[] = "FILL";
inline constexpr const char kPatternTemplate[] = "PATTERN";

// The fill's choices, kept for the program run.
struct FillParameters {
  bool horizontal = true;
  int horizontalQuantity = 2;
  bool vertical = true;
  int verticalQuantity = 2;
  int type = kFillByQuantity;
};
FillParameters& FillSettings();

// The FILL dialog (1 OK, 0 Cancel; OK with Fill by Quantity and neither
// axis ticked counts as Cancel) and the PATTERN dialog on the nest header.
int RunFillDialog(HWND window);
int RunPatternDialog(HWND window, Element* header);

// The grid counts for the fill type: with pitches h and v and, for Fill
// Area, the area vector. An unticked axis, and a count below 1, give 1.
struct FillCounts {
  int horizontal = 1;
  int vertical = 1;
};
FillCounts ComputeFillCounts(DesignDatabase& document, const Point& h, const Point& v, const Point* area);
// Copies the selection in that grid (the selection the first place); the
// counts stay as the dialog's quantities. Returns the places made, 0 when
// the fill type copies nothing.
int FillOrPattern(DrawSink* dc, DesignDatabase& document, const Point& h, const Point& v, const Point* area,
                  void* checkWindow);

// A pitch is long enough: at least a tenth of the selection's width
// (horizontal) or height (vertical).
bool FillPitchLongEnough(DesignDatabase& document, const Point& pitch, bool horizontal);
// Where the area rubber band starts: the selection's corner on the side
// the pitches point away from.
Point FillAreaAnchor(DesignDatabase& document, const Point& h, const Point& v);
// The area vector from the anchor to the pick, signed along the pitches.
Point FillAreaVector(const Point& anchor, const Point& pick, const Point& h, const Point& v);

}  // namespace korv
