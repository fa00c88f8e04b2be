// Dragging the selection with the mouse: an image of the grabbed element
// (and a frame around the rest of the selection, or in a full drag the
// whole selection) follows the mouse, and the elements move when the button
// is released. While the button is held, keys typed into the value window
// turn, straighten, mirror and resize the grabbed element; Cancel puts
// everything back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/annot_core/frame_services.h"
#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

// One turn (radians) or mirror (sign -1) made during a drag.
struct DragStep {
  std::uint8_t kind;  // 1 turn, 2 mirror
  double value;
};
inline constexpr std::uint8_t kDragStepTurn = 1;
inline constexpr std::uint8_t kDragStepMirror = 2;

struct DragState {
  Element* DragAnchorElement = nullptr;
  DesignDatabase* design = nullptr;
  Point grabPoint{};
  Point grabOffset{};  // anchor − grab point
  Point startAnchor{};
  Pixel pixelOffset{};
  Pixel startPixel{};
  Pixel currentPixel{};
  bool imageShown = false;
  double turn = 0.0;
  double scale = 1.0;
  std::int8_t mirrorSign = 1;
  double totalTurn = 0.0;
  double totalScale = 1.0;
  std::int8_t totalMirror = 1;
  std::vector<DragStep> steps;
  std::vector<Point> savedAnchors;
  Element* boundary = nullptr;
  std::vector<Element*> boundaries;
  int savedOrtho = 0;
  int dimensionOrtho = 0;
  double stepValue = 5.0;
  bool digitsTyped = false;
  int pitchMode = 0;  // mode word handed to the pitch picking
};

DragState& GetDragState();
// The height of the last placed name text (-1: none yet).
double& LastNameTextHeight();

bool IsFullDrag(const DesignDatabase& design);
int StartDrag(DrawSink* dc, DesignDatabase& design, Element* element, double grabX, double grabY,
              int grabPixelX, int grabPixelY, bool quiet);
void MoveDragImage(DrawSink* dc, const Pixel& pixel);
void ApplyDrag(DrawSink* dc, DesignDatabase& design, double worldX, double worldY, int pixelX,
               int pixelY, bool final);
void WithdrawDragImage(DrawSink* dc, bool final);
void CancelDrag(DrawSink* dc, DesignDatabase& design, Element* container);

// key: '*' +90, '/' -90, '+' and '-' the step value (degrees).
void TurnDraggedElement(DrawSink* dc, DesignDatabase& design, char key);
void StraightenDraggedElement(DrawSink* dc, DesignDatabase& design);
void MirrorDraggedInstance(DrawSink* dc, DesignDatabase& design);
// pageUp: × 1.25, otherwise × 0.8.
void ResizeDraggedSymbol(DrawSink* dc, DesignDatabase& design, const Pixel& pixel, bool pageUp);
void ToggleDragBoundary(DrawSink* dc, DesignDatabase& design, Element* container,
                        bool useNestOffset);

void SaveActiveAnchors(DesignDatabase& design);
void FreeSavedAnchors();
void RecordFullDragImage(DesignDatabase& design, bool boundaries, bool useNestOffset);
void FreeDragBoundaries(DesignDatabase& design, bool redraw);
void FreeDragSteps();

// The design program's press-and-move: once the drag delay has passed, a
// pressed dimension becomes the only selection (without drawing), otherwise
// only texts stay selected; when the pressed element is still selected the
// drag starts (command 450) and the image goes to the cursor. Returns
// whether a drag started.
bool BeginPressDrag(DrawSink* dc, DesignDatabase& design, Element* pressed, const Point& pressPoint,
                    const Pixel& pressPixel, const Pixel& cursor);
// Control-click: an unselected element becomes the only selection, only
// texts stay selected, and a clicked text that is still selected is
// duplicated in place with the other selected texts and the duplicate is
// dragged. Returns the duplicate, or null when nothing is dragged.
Element* DuplicateAndDrag(DrawSink* dc, DesignDatabase& design, Element* clicked,
                          const Point& clickPoint, const Pixel& clickPixel);

// The value window's keys while dragging. A character or key that these
// do not take goes on to the edit control (return false). windowText is
// what the value window holds.
bool DragCharacter(DrawSink* dc, DesignDatabase& design, char character,
                   const std::string& windowText);
inline constexpr int kKeyPageUp = 0x21;
inline constexpr int kKeyPageDown = 0x22;
inline constexpr int kKeyF5 = 0x74;
inline constexpr int kKeyF6 = 0x75;
inline constexpr int kKeyF7 = 0x76;
inline constexpr int kKeyF8 = 0x77;
bool DragKeyDown(DrawSink* dc, DesignDatabase& design, int key, const std::string& windowText);

}  // namespace korv
