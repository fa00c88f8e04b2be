#pragma once
// Menus (menu bars, pop-ups, the system menu) and accelerator tables.
#include <cstdint>
#include <string>

#include "platform/win/resources.h"
#include "platform/win/win_types.h"

namespace korv {

HMENU CreateMenu();
HMENU CreatePopupMenu();
bool DestroyMenu(HMENU menu);  // with its pop-ups
bool IsMenu(HMENU menu);
// A menu built from a menu template of the module; nullptr when missing.
HMENU LoadMenu(HINSTANCE instance, ResourceRef name);
HMENU GetMenu(HWND window);
bool SetMenu(HWND window, HMENU menu);
bool DrawMenuBar(HWND window);
HMENU GetSystemMenu(HWND window, bool revert);

HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command of the item at `position`; -1 (as UINT) for a pop-up or none.
UINT GetMenuItemID(HMENU menu, int position);
// `item` is a command (MF_BYCOMMAND, searched in pop-ups too) or a position
// (MF_BYPOSITION). For MF_POPUP, `idOrPopup` is the pop-up's HMENU.
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrPopup, const char* text);
bool InsertMenu(HMENU menu, UINT item, UINT flags, std::uintptr_t idOrPopup, const char* text);
bool DeleteMenu(HMENU menu, UINT item, UINT flags);  // destroys a pop-up it removes
// Previous check state (MF_CHECKED or MF_UNCHECKED), or -1 when not found.
std::int32_t CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Previous state (MF_GRAYED/MF_DISABLED bits), or -1 when not found.
std::int32_t EnableMenuItem(HMENU menu, UINT item, UINT flags);
// MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR and MF_POPUP bits (a
// pop-up's item count in the high byte), or -1 (as UINT) when not found.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The item of `command` enabled or greyed, checked or unchecked, as `on`.
void EnableMenuCommand(HMENU menu, int command, bool on);
void CheckMenuCommand(HMENU menu, int command, bool on);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
std::string GetMenuStringBytes(HMENU menu, UINT item, UINT flags);

// Shows a pop-up menu at a screen point. The chosen command is posted to
// `owner` as WM_COMMAND, or returned with TPM_RETURNCMD. Returns 0 when the
// menu was dismissed.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

HACCEL LoadAccelerators(HINSTANCE instance, ResourceRef name);
HACCEL CreateAcceleratorTable(const AcceleratorEntry* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// Sends WM_COMMAND (high word 1) to `window` and returns 1 when `msg` is a
// key of the table: character entries match WM_CHAR exactly (case counts),
// virtual-key entries match WM_KEYDOWN/WM_SYSKEYDOWN with the same Shift,
// Ctrl and Alt state.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);

// Inside the layer.
void AttachMenuToWindow(HMENU menu, HWND window);
void DestroyMenuOwnedByWindow(HWND window);

}  // namespace korv
