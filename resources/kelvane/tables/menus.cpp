// The drawing area's floating menu, the 3D viewer's menu and the main
// window's accelerators, shared by both CAD programs. Command identifiers double as string
// identifiers of the status texts.
#include <iterator>

#include "platform/win/win_types.h"
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv::kelvane {
namespace {

const MenuItemData kGraphics[] = {
    {"&Zoom In\tZ", 500},   {"Zoom &Out\tO", 550},  {"Zoom &Last\tL", 600},
    {"Zoom &All\tA", 800},  {"Zoom Active\tY", 810}, {"&Unzoom\tU", 650},
    {"&Pan Out\tP", 700},   {"&Refresh\tR", 750},   {"&Translate\tT", 835},
};

// The view commands, then the snap modes; Quadrant (415) is reachable from
// nowhere else.
const MenuItemData kFloating[] = {
    {"&Graphics", 0, kMenuPopup, kGraphics, std::size(kGraphics)},
    {nullptr, 0, kMenuSeparator},
    {"&Search\tS", 50},
    {"&Intersect\tI", 100},
    {"&XY\tX", 150},
    {"&Centre\tC", 200},
    {"&Quadrant\tQ", 415},
    {"&Bisect\tB", 250},
    {"&Endpoint\tE", 300},
    {"&Freehand\tF", 350},
};

const MenuItemData kFloatingBar[] = {
    {"Floating", 0, kMenuPopup, kFloating, std::size(kFloating)},
};

// The menu bar of the 3D viewer's window.
const MenuItemData kViewerOptions[] = {
    {"Toolbar", 16260},
};
const MenuItemData kViewerHelp[] = {
    {"How to use 3D Viewer?\tF1", 10100},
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
    {0, 'A', 800},  {0, 'a', 800},  {0, 'B', 250},  {0, 'b', 250},  {0, 'C', 200},  {0, 'c', 200},
    {0, 'E', 300},  {0, 'e', 300},  {0, 'F', 350},  {0, 'f', 350},  {0, 'H', 860},  {0, 'h', 860},
    {0, 'I', 100},  {0, 'i', 100},  {0, 'L', 600},  {0, 'l', 600},  {0, 'N', 870},  {0, 'n', 870},
    {0, 'O', 550},  {0, 'o', 550},  {0, 'P', 700},  {0, 'p', 700},  {0, 'Q', 415},  {0, 'q', 415},
    {0, 'R', 750},  {0, 'r', 750},  {0, 'S', 50},   {0, 's', 50},   {0, 'T', 835},  {0, 't', 835},
    {0, 'U', 650},  {0, 'u', 650},  {0, 'V', 865},  {0, 'v', 865},  {0, 'X', 150},  {0, 'x', 150},
    {0, 'Y', 810},  {0, 'y', 810},  {0, 'Z', 500},  {0, 'z', 500},  {0, '\\', 855},
    {0, 1, 2500},   // Ctrl+A
    {0, 3, 2150},   // Ctrl+C
    {0, 7, 2300},   // Ctrl+G
    {0, 14, 1050},  // Ctrl+N
    {0, 15, 1100},  // Ctrl+O
    {0, 19, 1150},  // Ctrl+S
    {kAccelVirtKey, VK_BACK, 7550},
    {kAccelVirtKey, VK_DELETE, 2400},
    {kAccelVirtKey, VK_ESCAPE, 2050},
    {kAccelVirtKey, VK_F1, 10050},
    {kAccelVirtKey, VK_F2, 2500},
    {kAccelVirtKey | kAccelAlt, VK_F4, 1300},
    {kAccelVirtKey, VK_INSERT, 2600},
    {kAccelVirtKey | kAccelControl, VK_INSERT, 1900},
    {kAccelVirtKey | kAccelControl, 'E', 110},
    {kAccelVirtKey | kAccelControl, 'I', 1600},
    {kAccelVirtKey | kAccelControl, 'M', 2350},
    {kAccelVirtKey | kAccelControl, 'R', 900},
};

const AcceleratorTable kAccelerators[] = {
    {{"KVLITE", 0}, kKvlite, std::size(kKvlite)},
};

}  // namespace

std::span<const MenuTemplate> Menus() { return kMenus; }
std::span<const AcceleratorTable> Accelerators() { return kAccelerators; }

}  // namespace korv::kelvane
