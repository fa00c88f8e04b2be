#pragma once
// Program-wide state of element drawing: the three current pens of
// profiles, components, placed instances and hole sets; the state of one
// full redraw (clip box and its world window); and the document whose
// dimension style, number format and hooks the drawers use.
#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;
struct Element;
struct UiPens;

struct PenTriple {
  HPEN outlinePen = nullptr;  // cut outlines
  HPEN leadPen = nullptr;     // dotted: leads and secondary profiles
  HPEN preCutPen = nullptr;   // dashed: pre-cut profile elements
};
PenTriple& CurrentPens();

struct RedrawState {
  bool fullRedraw = false;
  bool changedOnly = false;
  RECT clipBox{};
  Point clipMin{};  // world point of the clip box's bottom-left corner
  Point clipMax{};  // and of its top-right corner
  Point reachMin{};  // the clip window grown by kCullSlackPixels on every side
  Point reachMax{};
};
// Pixels a shape may reach beyond the world box it is culled by: pen
// widths, point crosses and the rounding of coordinates to whole pixels.
inline constexpr double kCullSlackPixels = 8.0;
RedrawState& Redraw();

// The pixels drawn on the drawing area out of turn since it was last drawn
// again: an element erased, or drawn anew, on its own and not by a full
// redraw. An erase paints the element over in the background colour, and
// with it the pixels of every other element it crossed; an element drawn on
// its own lies over what a redraw draws after it (a later element, the
// selection, the origin and active-point markers). The shell draws the
// area again once the input has been handled (RepaintNotedArea), so the
// screen shows what a redraw of the document shows.
void NoteAreaToRepaint(const RECT& pixels);
// False when nothing was noted since the area was last forgotten.
bool AreaToRepaint(RECT* pixels);
void ForgetAreaToRepaint();

struct DrawingContext {
  // The document being drawn: dimension style and number format, the
  // program's hooks and clearance. Set by RedrawDesign and by the sink.
  DesignDatabase* document = nullptr;
  // The shell's running command (the reorder pick look of texts).
  int currentCommand = 0;
  // Secondary profiles with the fixed one-pixel pen (printing nests).
  bool altProfilePen = false;
  // Counter of the "in up to N places" arrow placement.
  int arrowCounter = 1;
};
DrawingContext& Drawing();
// Forgets the document being drawn when it is the one going away, so nothing
// draws with a freed document; the program's composition root installs it
// as the model's design-destroyed listener.
void ForgetDrawnDocument(const DesignDatabase* design);

// The pens of the program's resource set.
UiPens& Pens();

// During a full redraw: whether the world box meets the clip window.
// Outside a full redraw every box passes.
bool BoxVisible(const Point& lowerLeft, const Point& upperRight);
// During a full redraw: whether anything drawn within `margin` millimetres
// (and kCullSlackPixels pixels) of the world box can reach the clip window.
// A shape that fails puts no pixel in the window, so passing over it
// changes nothing drawn. Outside a full redraw every box passes.
bool BoxMayShow(const Point& lowerLeft, const Point& upperRight, double margin);
// The same for the box of the four corners of a turned frame about `at`.
bool FrameMayShow(const Point& at, const Point corners[4], double margin);

// The element's hook answer (false without a document).
bool IsReorderPick(const Element* element);
// Nonzero when the drawing runs in the design program.
bool DrawingInDesignProgram();

// Whether the device context records a metafile (texts as frames).
bool IsMetafileDC(HDC dc);

}  // namespace korv
