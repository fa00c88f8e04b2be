#pragma once
// The view commands of both CAD programs as the dispatcher carries them out:
// the area commands (zoom in, zoom out, translate) end with the two points
// the user gave; the immediate ones change the mapping at once and the
// drawing area is repainted. Taking the rubber band off and putting it back
// around an immediate command is the caller's.
#include "common/model/point.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;

inline constexpr int kPromptZoomIn = 505;         // "Indicate zoom in area"
inline constexpr int kPromptZoomOut = 555;        // "Indicate zoom out area"
inline constexpr int kPromptTranslate = 840;      // "Translate current view - Pick destination point"

bool IsAreaViewCommand(int command);
bool IsImmediateViewCommand(int command);

// The mapping change of an immediate command; false for other commands.
// Width and height: the client area, the height less the status line.
bool ApplyImmediateViewCommand(int command, DesignDatabase& design, int clientWidth, int heightLessStatus);
// The end of an area command with its first and second point; true when
// the view changed.
bool CompleteAreaViewCommand(int command, Point first, Point second);
// The whole drawing area invalidated with erase and painted at once.
void RepaintDrawingArea(HWND window);

}  // namespace korv
