#pragma once
// The data model of the resources a module carries: string tables, dialog
// templates, menus, accelerator tables, bitmaps, cursors and icons. A module
// (a resource library, a plug-in or a program) keeps them as constant C++
// tables and exposes them through one exported C function,
//
//   extern "C" const korv::ResourceTable* KorvResourceTable();
//
// which platform/win/resources.h looks up. Plain data only: no toolkit type
// here, so resource libraries compile without Qt.
#include <cstddef>
#include <cstdint>

namespace korv {

// Every resource has a name, a number, or both. A resource asked for by a
// text is matched against `name` without regard to case ("Bullseye" finds
// "BULLSEYE"); one asked for by number is matched against `id`. A name of
// nullptr means the resource is known by number only.
struct ResourceKey {
  const char* name = nullptr;
  unsigned id = 0;
};

// One string of a string table. `text` holds Windows-1252 bytes.
struct StringEntry {
  unsigned id;
  const char* text;
};

// Control styles, dialog styles and menu flags use the values of
// platform/win/win_types.h.

// One control of a dialog template, sizes in dialog units.
struct DialogControl {
  const char* className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a registered class
  const char* text;       // Windows-1252; for a static icon the icon's name
  int id;                 // -1 for labels no procedure touches
  std::uint32_t style;
  int x, y, cx, cy;
  std::uint32_t exStyle = 0;
};

// A dialog template, sizes in dialog units of its font.
struct DialogTemplate {
  ResourceKey key;
  const char* caption;  // Windows-1252
  std::uint32_t style;
  const char* fontFace;  // nullptr: the system font
  int fontSize;          // points
  int x, y, cx, cy;
  const DialogControl* controls;
  std::size_t controlCount;
  std::uint32_t exStyle = 0;
  const char* className = nullptr;  // nullptr: the dialog class
};

// One menu item. A pop-up item has children (and `kMenuPopup` in flags); a
// separator has `kMenuSeparator` and no text.
struct MenuItemData {
  const char* text;  // Windows-1252; "\t" separates the accelerator hint
  unsigned id;
  unsigned flags = 0;  // kMenu* below
  const MenuItemData* children = nullptr;
  std::size_t childCount = 0;
};

inline constexpr unsigned kMenuPopup = 0x01;
inline constexpr unsigned kMenuSeparator = 0x02;
inline constexpr unsigned kMenuChecked = 0x04;
inline constexpr unsigned kMenuGrayed = 0x08;
inline constexpr unsigned kMenuDisabled = 0x10;

struct MenuTemplate {
  ResourceKey key;
  const MenuItemData* items;  // the items of the menu bar (or of the top menu)
  std::size_t itemCount;
};

// Accelerator flags. Without kAccelVirtKey, `key` is a character code as
// typed (so 'z' and 'Z' are different entries, and Ctrl+A is the control
// character 1); with it, `key` is a virtual-key code and the modifier flags
// must match the keyboard state.
inline constexpr unsigned kAccelVirtKey = 0x01;
inline constexpr unsigned kAccelShift = 0x04;
inline constexpr unsigned kAccelControl = 0x08;
inline constexpr unsigned kAccelAlt = 0x10;

struct AcceleratorEntry {
  unsigned flags;
  unsigned key;
  unsigned command;
};

struct AcceleratorTable {
  ResourceKey key;
  const AcceleratorEntry* entries;
  std::size_t entryCount;
};

// Pixels of a picture, given in one of three ways (the first present wins):
// - argb: width * height pixels, rows top down, 0xAARRGGBB;
// - png/pngSize: a PNG file's bytes compiled into the module;
// - paint: a function that fills width * height 0xAARRGGBB pixels
//   (initialised to opaque white) top down.
struct ImageData {
  int width;
  int height;
  const std::uint32_t* argb = nullptr;
  const unsigned char* png = nullptr;
  std::size_t pngSize = 0;
  void (*paint)(std::uint32_t* pixels, int width, int height) = nullptr;
};

struct BitmapResource {
  ResourceKey key;
  ImageData image;
  int bitsPerPixel = 4;  // the colour depth the picture was drawn in, reported to callers
};

struct CursorResource {
  ResourceKey key;
  int hotX, hotY;
  ImageData image;  // transparent pixels (alpha 0) are see-through
};

struct IconResource {
  ResourceKey key;
  ImageData image;
};

// Everything a module carries. Spans may be empty (pointer nullptr, count 0).
struct ResourceTable {
  const StringEntry* strings;
  std::size_t stringCount;
  const DialogTemplate* dialogs;
  std::size_t dialogCount;
  const MenuTemplate* menus;
  std::size_t menuCount;
  const AcceleratorTable* accelerators;
  std::size_t acceleratorCount;
  const BitmapResource* bitmaps;
  std::size_t bitmapCount;
  const CursorResource* cursors;
  std::size_t cursorCount;
  const IconResource* icons;
  std::size_t iconCount;
};

}  // namespace korv

// The name of the exported function that hands out a module's table.
#define KORV_RESOURCE_TABLE_SYMBOL "KorvResourceTable"
