// A small resource module for the windowing tests: a string table, dialog
// templates, a menu, an accelerator table and pictures, exported the way
// the resource libraries export theirs.
#include <cstdint>
#include <iterator>

#include "platform/win/resource_data.h"
#include "platform/win/win_types.h"

namespace {

using namespace korv;

// The degree sign and the superscript two are single Windows-1252 bytes, which makes text 30200 20
// bytes long. resources_test.cpp uses 1005 as a missing id, so it has to stay free.
const StringEntry kStrings[] = {
    {100, "Zoom in"},
    {105, "Pick second point"},
    {30040, "Can't open file"},
    {30200, "Angle \xB0 and area mm\xB2"},
    {30300, "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*|"},
};

// Each entry gives class, text, id, style, then x, y, width and height. WS_GROUP on 103 and again
// on OK bounds the radio group to 103 and 104. resources_test.cpp expects eight controls.
const DialogControl kCalcControls[] = {
    {"STATIC", "&Length:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 8, 10, 40, 8},
    {"TestCalcEdit", "", 101, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, 50, 8, 60, 12},
    {"STATIC", "&Width:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 8, 26, 40, 8},
    {"EDIT", "", 102, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 24, 60, 12},
    {"BUTTON", "&Metric", 103, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 8, 42, 50, 10},
    {"BUTTON", "Imperial", 104, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE, 60, 42, 50, 10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 8, 60, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 60, 40, 14},
};

// The text of the SS_ICON control is the name of an entry in kIcons, not words to show. The combo
// box's height of 60 takes in its dropped list, which is why the check box can start only 18 units
// below it.
const DialogControl kListControls[] = {
    {"LISTBOX", "", 201, LBS_STANDARD | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 8, 100, 60},
    {"COMBOBOX", "", 202, CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 8, 72, 100, 60},
    {"BUTTON", "Show all", 203, BS_AUTOCHECKBOX | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 90, 60, 10},
    {"STATIC", "DESNICON", 204, SS_ICON | WS_CHILD | WS_VISIBLE, 120, 8, 0, 0},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 120, 90, 40, 14},
};

// A text of several lines that takes its returns, as the Add Text dialog's.
const DialogControl kTextControls[] = {
    {"EDIT", "", 401, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 8, 8, 100, 40},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 8, 52, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 52, 40, 14},
};

// The class has to stay unregistered: window_test.cpp expects CreateWindow to give null for this
// name.
const DialogControl kBadControls[] = {
    {"NoSuchClass", "", 301, WS_CHILD | WS_VISIBLE, 8, 8, 40, 12},
};

// A resource is known by a text or by a number, and the other half of the pair is null or 0.
// Number 7 is found as 7 and as "#7", and has no controls at all.
const DialogTemplate kDialogs[] = {
    {{"CALCDLG", 0}, "Rectangle Size", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8,
     0, 0, 120, 80, kCalcControls, std::size(kCalcControls)},
    {{"LISTDLG", 0}, "Component List", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "Helv", 8, 0, 0, 170,
     110, kListControls, std::size(kListControls)},
    {{"TEXTDLG", 0}, "Add Text", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8, 0, 0,
     120, 72, kTextControls, std::size(kTextControls)},
    {{"BADDLG", 0}, "Bad", WS_POPUP | WS_CAPTION, "MS Sans Serif", 8, 0, 0, 60, 30, kBadControls,
     std::size(kBadControls)},
    {{nullptr, 7}, "Numbered", WS_POPUP | WS_CAPTION, "MS Sans Serif", 8, 0, 0, 60, 30, nullptr, 0},
};

// The part after the tab is only shown. The key that sends 500 is set in kAccel, and O has no
// entry there.
const MenuItemData kGraphics[] = {
    {"&Zoom In\tZ", 500},
    {"Zoom &Out\tO", 550},
};

// A popup carries its items and their count and has 0 for its command; a separator has no text.
const MenuItemData kFloating[] = {
    {"&Graphics", 0, kMenuPopup, kGraphics, std::size(kGraphics)},
    {nullptr, 0, kMenuSeparator},
    {"&Search\tS", 50},
    {"&Freehand\tF", 350, kMenuChecked},
};

// The bar holds a single popup, the usual Windows shape for a floating menu, since a bar itself is
// not what gets popped up.
const MenuItemData kFloatingBar[] = {
    {"Floating", 0, kMenuPopup, kFloating, std::size(kFloating)},
};

const MenuItemData kFile[] = {
    {"&New\tCtrl+N", 1050},
    {"&Open...\tCtrl+O", 1100},
    {nullptr, 0, kMenuSeparator},
    {"E&xit", 1300},
};
const MenuItemData kEdit[] = {
    {"&Undo", 2000, kMenuGrayed},
    {"&Copy", 2150},
};
const MenuItemData kMainBar[] = {
    {"&File", 0, kMenuPopup, kFile, std::size(kFile)},
    {"&Edit", 0, kMenuPopup, kEdit, std::size(kEdit)},
};

const MenuTemplate kMenus[] = {
    {{"FloatingMenu", 0}, kFloatingBar, std::size(kFloatingBar)},
    {{"MAINMENU", 0}, kMainBar, std::size(kMainBar)},
};

// Without kAccelVirtKey an entry matches a character, so Z needs both its cases. With it the entry
// matches a key code together with the modifiers named, and a letter's code is its capital.
const AcceleratorEntry kAccel[] = {
    {0, 'Z', 500},
    {0, 'z', 500},
    {0, '\\', 855},
    {0, 1, 2500},  // Ctrl+A as the control character
    {kAccelVirtKey, VK_F2, 2500},
    {kAccelVirtKey, VK_DELETE, 2400},
    {kAccelVirtKey | kAccelControl, VK_INSERT, 1900},
    {kAccelVirtKey | kAccelControl, 'I', 1600},
    {kAccelVirtKey | kAccelAlt, VK_F4, 1300},
};

const AcceleratorTable kAccelerators[] = {
    {{"KVLITE", 0}, kAccel, std::size(kAccel)},
};

void PaintCross(std::uint32_t* pixels, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // At 32 by 32 the cross is column 16 and row 16.
      bool on = x == width / 2 || y == height / 2;
      // Rows follow each other without padding, so the caller's buffer holds width * height
      // values. Off the cross even the top byte is 0, which leaves those pixels transparent.
      pixels[y * width + x] = on ? 0xFF000000u : 0x00000000u;
    }
  }
}

void PaintBlueBox(std::uint32_t* pixels, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The frame follows the size passed in, so one painter serves the 20 by 20 bitmap and the 32
      // by 32 icons.
      bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      pixels[y * width + x] = edge ? 0xFF000080u : 0xFFC0C0C0u;
    }
  }
}

// Four different values, so a mirrored picture or swapped colour channels would show.
const std::uint32_t kTinyPixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

// A picture has either stored pixels, as TINY, or null there and a function that paints them, as
// NEW1.
const BitmapResource kBitmaps[] = {
    {{"NEW1", 0}, {20, 20, nullptr, nullptr, 0, PaintBlueBox}},
    {{"TINY", 0}, {2, 2, kTinyPixels}},
};

const CursorResource kCursors[] = {
    {{"BULLSEYE", 0}, 15, 16, {32, 32, nullptr, nullptr, 0, PaintCross}},
};

const IconResource kIcons[] = {
    {{"DESNICON", 0}, {32, 32, nullptr, nullptr, 0, PaintBlueBox}},
    {{nullptr, 115}, {32, 32, nullptr, nullptr, 0, PaintBlueBox}},
};

// Pointers and counts are matched by position, so their order has to follow the fields of
// ResourceTable.
const ResourceTable kTable = {
    kStrings, std::size(kStrings), kDialogs, std::size(kDialogs), kMenus, std::size(kMenus),
    kAccelerators, std::size(kAccelerators), kBitmaps, std::size(kBitmaps), kCursors, std::size(kCursors),
    kIcons, std::size(kIcons),
};

}  // namespace

// C linkage and default visibility let dlsym find the function by its plain name. The table is
// static data of the library: the caller does not free it, and it is gone once the library is
// unloaded.
extern "C" __attribute__((visibility("default"))) const korv::ResourceTable* KorvResourceTable() { return &kTable; }
