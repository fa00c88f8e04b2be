/*
 * Maps numeric check results to message texts and shows them in modal boxes. The lookup is
 * separate from the display, so a code without a text simply shows nothing, and the cylinder
 * variant overrides a few codes before falling back to the general table.
 */
#include "design/shapes/dialogs/shape_messages.h"

#include "design/shapes/shape_parameters.h"
#include "platform/win/dialog.h"

namespace korv {

namespace {

struct CodeText {
  int code;
  const char* text;
};

constexpr CodeText kDevelopmentErrors[] = {
    {1, " Invalid or Insufficient Length "},
    {2, " Invalid Diameters "},
    {5, " This shape is not available "},
    {10, " Insufficient Height Length "},
    {13, " Invalid Top Diameter "},
    {14, " Invalid Bottom Diameter "},
    {15, " Top Diameter can not be bigger than bottom Diameter "},
    {16, " Thickness of Material is less than 0 "},
    {17, " Thickness of Material is too big "},
    {20, " Insufficient Full Height "},
    {21, " Full Height of Cone cannot be smaller than the height of the Cone "},
    {50, " Invalid X Diameter "},
    {51, " Invalid Y Diameter "},
    {52, " Invalid Angle of plane on the L.H.S "},
    {53, " Invalid Angle of plane on the R.H.S "},
};

constexpr const char kCylinderDiameterText[] = "   Invalid Cylinder Diameter   ";
constexpr const char kLeftConnectingText[] = " Invalid Diameter or Offset for LHS Connecting Cylinder ";
constexpr const char kRightConnectingText[] = " Invalid Diameter or Offset for RHS Connecting Cylinder ";

}  // namespace

// A linear search in which the first match wins, so each code should appear once in the table. The
// numbers have gaps: 3, for example, gives null.
const char* DevelopmentErrorText(int code) {
  for (const CodeText& c : kDevelopmentErrors) {
    if (c.code == code) return c.text;
  }
  return nullptr;
}

void ShowCheckMessage(HWND owner, const char* text) { MessageBox(owner, text, kErrorCaption, MB_OK); }

void ShowNoError(HWND owner, const char* text) { MessageBox(owner, text, kNoErrorCaption, MB_OK); }

// The null test keeps an unknown code from opening an empty box.
void ShowDevelopmentError(HWND owner, int code) {
  if (const char* text = DevelopmentErrorText(code)) ShowCheckMessage(owner, text);
}

void ShowDevelopmentError(HWND owner) { ShowDevelopmentError(owner, ShapeState().developmentError); }

// Code 2 replaces the general diameter text, while 3 and 4 have no general text and would show
// nothing without their cases here. Code 0 returns at once; a code such as 16 goes on to the
// table.
void ShowCylinderError(HWND owner, int code) {
  switch (code) {
    case 0:
      return;
    case 2:
      ShowCheckMessage(owner, kCylinderDiameterText);
      return;
    case 3:
      ShowCheckMessage(owner, kLeftConnectingText);
      return;
    case 4:
      ShowCheckMessage(owner, kRightConnectingText);
      return;
    default:
      ShowDevelopmentError(owner, code);
  }
}

}  // namespace korv
