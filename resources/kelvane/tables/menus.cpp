// The drawing area's floating menu, the 3D viewer's menu and the main
// window's accelerators, shared by both CAD programs. Command identifiers double as string
// identifiers of the status texts.
#include <iterator>

#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv::kelvane {
namespace {

const MenuItemData kGraphics[] = {
    {"&Zoom In\tZ", kCommandZoomIn},   {"Zoom &Out\tO", kCommandZoomOut},      {"Zoom &Last\tL", kCommandZoomLast},
    {"Zoom &All\tA", kCommandZoomAll}, {"Zoom Active\tY", kCommandZoomActive}, {"&Unzoom\tU", kCommandRealSize},
    {"&Pan Out\tP", kCommandPanOut},   {"&Refresh\tR", kCommandRefresh},       {"&Translate\tT", kCommandTranslate},
};

// The view commands, then the snap modes; Quadrant is reachable from
// nowhere else.
const MenuItemData kFloating[] = {
    {"&Graphics", 0, kMenuPopup, kGraphics, std::size(kGraphics)},
    {nullptr, 0, kMenuSeparator},
    {"&Search\tS", kSnapSearch},
    {"&Intersect\tI", kSnapIntersect},
    {"&XY\tX", kSnapKeyboard},
    {"&Centre\tC", kSnapCentre},
    {"&Quadrant\tQ", kSnapQuadrant},
    {"&Bisect\tB", kSnapBisect},
    {"&Endpoint\tE", kSnapEndpoint},
    {"&Freehand\tF", kSnapFreehand},
};

const MenuItemData kFloatingBar[] = {
    {"Floating", 0, kMenuPopup, kFloating, std::size(kFloating)},
};

// The menu bar of the 3D viewer's window.
const MenuItemData kViewerOptions[] = {
    {"Toolbar", kCommandToolbarOption},
};
const MenuItemData kViewerHelp[] = {
    {"How to use 3D Viewer?\tF1", kCommandHelpOnHelp},
};
const MenuItemData kViewerBar[] = {
    {"Options", 0, kMenuPopup, kViewerOptions, std::size(kViewerOptions)},
    {"Help", 0, kMenuPopup, kViewerHelp, std::size(kViewerHelp)},
};

const MenuTemplate kMenus[] = {
    {{"FLOATINGMENU", 0}, kFloatingBar, std::size(kFloatingBar)},
    {{"MENU3D", 0}, kViewerBar, std::size(kViewerBar)},
};

// Letters are typed characters and stand in both cases; the Ctrl letters
// of the second group are the control characters they type.
const AcceleratorEntry kKvlite[] = {
    {0, 'A', kCommandZoomAll},
    {0, 'a', kCommandZoomAll},
    {0, 'B', kSnapBisect},
    {0, 'b', kSnapBisect},
    {0, 'C', kSnapCentre},
    {0, 'c', kSnapCentre},
    {0, 'E', kSnapEndpoint},
    {0, 'e', kSnapEndpoint},
    {0, 'F', kSnapFreehand},
    {0, 'f', kSnapFreehand},
    {0, 'H', kCommandOrthoHorizontal},
    {0, 'h', kCommandOrthoHorizontal},
    {0, 'I', kSnapIntersect},
    {0, 'i', kSnapIntersect},
    {0, 'L', kCommandZoomLast},
    {0, 'l', kCommandZoomLast},
    {0, 'N', kCommandOrthoNearest},
    {0, 'n', kCommandOrthoNearest},
    {0, 'O', kCommandZoomOut},
    {0, 'o', kCommandZoomOut},
    {0, 'P', kCommandPanOut},
    {0, 'p', kCommandPanOut},
    {0, 'Q', kSnapQuadrant},
    {0, 'q', kSnapQuadrant},
    {0, 'R', kCommandRefresh},
    {0, 'r', kCommandRefresh},
    {0, 'S', kSnapSearch},
    {0, 's', kSnapSearch},
    {0, 'T', kCommandTranslate},
    {0, 't', kCommandTranslate},
    {0, 'U', kCommandRealSize},
    {0, 'u', kCommandRealSize},
    {0, 'V', kCommandOrthoVertical},
    {0, 'v', kCommandOrthoVertical},
    {0, 'X', kSnapKeyboard},
    {0, 'x', kSnapKeyboard},
    {0, 'Y', kCommandZoomActive},
    {0, 'y', kCommandZoomActive},
    {0, 'Z', kCommandZoomIn},
    {0, 'z', kCommandZoomIn},
    {0, '\\', kCommandOrthoOff},
    {0, 1, kCommandActivePoint},  // Ctrl+A
    {0, 3, kCommandCopySingle},   // Ctrl+C
    {0, 7, kCommandCopyGrid},     // Ctrl+G
    {0, 14, kCommandFileNew},     // Ctrl+N
    {0, 15, kCommandFileOpen},    // Ctrl+O
    {0, 19, kCommandFileSave},    // Ctrl+S
    {kAccelVirtKey, VK_BACK, kCommandProfileRemoveLast},
    {kAccelVirtKey, VK_DELETE, kCommandDelete},
    {kAccelVirtKey, VK_ESCAPE, kCommandSelect},
    {kAccelVirtKey, VK_F1, kCommandHelpTopics},
    {kAccelVirtKey, VK_F2, kCommandActivePoint},
    {kAccelVirtKey | kAccelAlt, VK_F4, kCommandExit},
    {kAccelVirtKey, VK_INSERT, kCommandAddComponent},
    {kAccelVirtKey | kAccelControl, VK_INSERT, kCommandAddGroup},
    {kAccelVirtKey | kAccelControl, 'E', kCommandEditIcm},
    {kAccelVirtKey | kAccelControl, 'I', kCommandImport},
    {kAccelVirtKey | kAccelControl, 'M', kCommandMove},
    {kAccelVirtKey | kAccelControl, 'R', kCommandRunMacro},
};

const AcceleratorTable kAccelerators[] = {
    {{"KVLITE", 0}, kKvlite, std::size(kKvlite)},
};

}  // namespace

std::span<const MenuTemplate> Menus() { return kMenus; }
std::span<const AcceleratorTable> Accelerators() { return kAccelerators; }

}  // namespace korv::kelvane
