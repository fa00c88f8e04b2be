#pragma once
// The two query commands: Query Point - Point measures between two picks,
// Query Entity shows the element under the cursor in a read-only dialog
// whose template follows the element's kind.
#include <cstdint>

#include "common/frame/query/query_values.h"
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

struct QueryPickState {
  Point first{};
  Point second{};
  const Element* pickedHole = nullptr;
};
QueryPickState& QueryPicks();

// Step 0 keeps the first pick and starts the line rubber band (1); step 1
// shows the dialog (0).
int QueryPointToPoint(int step, HDC dc, DesignDatabase& design, POINT pixel, const Point& world);
int QueryEntity(int step, HDC dc, DesignDatabase& design, POINT pixel, const Point& world);
LRESULT QueryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QueryContext CurrentQueryContext(DesignDatabase& design);

}  // namespace korv
