#pragma once
// Snap modes: every click of a point-taking command is turned into the
// point the command receives (an end, a crossing, a centre, a midpoint, a
// quadrant point, a typed point or the raw position) by the current mode.
// Failures are shown on the status line and leave the command waiting.
#include <cstdint>

#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

// Errors of the snap modes (status string identifiers).
inline constexpr int kErrorAlreadyPicked = 50120; // "Element already picked"
inline constexpr int kErrorNoCircle = 50140;      // "Can't find circle"
inline constexpr int kPromptSecondIntersect = 105;

// Found codes of the mode handlers.
inline constexpr std::int16_t kSnapFoundStart = 1;
inline constexpr std::int16_t kSnapFoundEnd = 2;
inline constexpr std::int16_t kSnapFoundCrossing = 4;
inline constexpr std::int16_t kSnapFoundCentre = 5;

// Coordinate systems and field modes of the Co-ordinate Entry dialog.
enum : int {
  kCoordXY = 170,
  kCoordMagAngle = 171,
  kCoordXDistAngle = 172,
  kCoordYDistAngle = 173,
  kField1Absolute = 190,
  kField1Relative = 191,
  kField2Absolute = 195,
  kField2Relative = 196,
};

struct CoordinateEntryState {
  int system = kCoordXY;
  int field1 = kField1Relative;
  int field2 = kField2Relative;
  double value1 = 0.0;
  double value2 = 0.0;
  bool rectSaved = false;
  int rect[4] = {0, 0, 0, 0};  // left, top, right, bottom (screen)
  char pendingChar = 0;
};

struct IntersectPickState {
  int firstPicked = 0;
  Element* first = nullptr;
  Element* lastFound = nullptr;
};

struct SnapState {
  int snapMode = kSnapSearch;
  int previousSnapMode = kSnapSearch;
  IntersectPickState intersect;
  CoordinateEntryState coord;
};
SnapState& Snaps();

// What the snap code needs from the window around it. The frame installs
// its window implementation; tests install their own.
class SnapServices {
 public:
  virtual ~SnapServices() = default;
  virtual double Tolerance() = 0;  // GravityField / scale
  virtual int CurrentCommand() = 0;
  virtual int CommandStep() = 0;
  virtual void ShowError(int id) = 0;
  virtual void ShowPrompt(int id) = 0;
  virtual void Beep() = 0;
  // Sends a command to the main window (WM_COMMAND).
  virtual void SendCommand(int command) = 0;
  // The Co-ordinate Entry dialog filling `p`: 1 with a point, 0 on Cancel.
  virtual int RunCoordinateDialog(DesignDatabase& doc, Point& p) = 0;
  // The Dimension Entry dialog of the horizontal and vertical line
  // commands: false on Cancel.
  virtual bool RunDimensionEntry(int command, double& value, bool& relative) = 0;
};
// Installs the services (null: none) and returns the ones they replace.
SnapServices* SetSnapServices(SnapServices* services);
SnapServices* GetSnapServices();

// 1 when the point is ready for the running command, 0 when it must wait.
int ActivePointCommand(DesignDatabase& doc, Point& p, int mode);
void ClearIntersectPick();
// Whether the running command takes raw clicks (no snapping at all).
bool CommandTakesRawPoint(int command, int step);

std::int16_t SnapSearch(DesignDatabase& doc, Point& p, double tol);
std::int16_t SnapQuadrant(DesignDatabase& doc, Point& p, double tol);
std::int16_t SnapBisector(DesignDatabase& doc, Point& p, double tol);
std::int16_t SnapEndpoint(DesignDatabase& doc, Point& p, double tol);

// The typed point: `a` and `b` in the coordinate system, relative parts
// measured from the document's active point. 0 when no point results (a
// reference line is still to be picked, or the angle gives no finite point).
int ComputeEnteredPoint(DesignDatabase& doc, Point& p, const Element* reference, double a, double b,
                        int system);
int SetAngleReference(DesignDatabase& doc, const Element* line, Point& p);

// The two field labels of the dialog for the state's system and modes.
const char* CoordinateFieldLabel(int field, const CoordinateEntryState& state);

}  // namespace korv
