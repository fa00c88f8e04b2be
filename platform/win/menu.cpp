// Menus, the menu bar shown through the toolkit, pop-up menus and
// accelerator tables.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/text/mnemonic.h"
#include "platform/win/menu.h"
#include "platform/win/ui_script.h"
#include "platform/win/window_impl.h"

namespace korv {

// MakeItem fills either id or popup, never both: a pop-up entry keeps id 0, and a command or
// separator keeps a null popup.
struct MenuItemRecord {
  std::string text;
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  HMENU popup = nullptr;
};

// An HMENU is a plain pointer to one of these, so it may be followed only after IsMenu has found
// it in LiveMenus. A menu owns the pop-ups its items point to: DestroyMenu takes them down with
// it.
struct MenuObject {
  std::vector<MenuItemRecord> items;
  bool popup = false;
  HWND window = nullptr;  // the window whose bar (or system menu) this is
};

struct AccelObject {
  std::vector<AcceleratorEntry> entries;
};

namespace {

// The bits a program can change after an item exists. MF_ENABLED and MF_UNCHECKED are zero, so
// they show as the absence of these.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;

// NewMenu adds each menu here and DestroyMenu removes it, which lets IsMenu judge a handle without
// reading the memory behind it.
std::set<HMENU>& LiveMenus() {
  static auto* menus = new std::set<HMENU>;  // lives to the end of the process
  return *menus;
}

// Filled by GetSystemMenu the first time a window asks for its system menu, and emptied for that
// window by DestroyMenuOwnedByWindow.
std::map<HWND, HMENU>& SystemMenus() {
  static auto* menus = new std::map<HWND, HMENU>;
  return *menus;
}

HMENU NewMenu(bool popup) {
  auto* menu = new MenuObject;
  menu->popup = popup;
  LiveMenus().insert(menu);
  return menu;
}

// The item addressed by command (searching pop-ups) or by position.
bool Locate(HMENU menu, UINT item, UINT flags, HMENU* owner, std::size_t* index) {
  if (!IsMenu(menu)) return false;
  // A position counts only the items of this very menu, separators included. Pop-ups are not
  // entered.
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return false;
    *owner = menu;
    *index = item;
    return true;
  }
  // This menu's own commands are tried before any pop-up, so where an id occurs twice the one on
  // the outer level wins.
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItemRecord& record = menu->items[i];
    // Pop-ups and separators cannot be found by command. Pop-ups all have id 0, so a search for 0
    // would otherwise stop at the first of them.
    if (!(record.flags & (MF_POPUP | MF_SEPARATOR)) && record.id == item) {
      *owner = menu;
      *index = i;
      return true;
    }
  }
  // Depth first, in item order. The IsMenu test at the top of the call turns away a pop-up that
  // has been destroyed since it was added.
  for (const MenuItemRecord& record : menu->items) {
    if ((record.flags & MF_POPUP) && Locate(record.popup, item, flags, owner, index)) return true;
  }
  return false;
}

// Keeps only the state and kind bits of the flags. Bits that say how to address an item, such as
// MF_BYPOSITION, must not end up in the record.
MenuItemRecord MakeItem(UINT flags, std::uintptr_t idOrPopup, const char* text) {
  MenuItemRecord record;
  record.flags = flags & (kStateBits | MF_SEPARATOR | MF_POPUP);
  if (flags & MF_POPUP) {
    record.popup = reinterpret_cast<HMENU>(idOrPopup);
    // A menu made with CreateMenu becomes a pop-up once it is put inside another, so Refresh no
    // longer takes it for a window's bar.
    if (IsMenu(record.popup)) record.popup->popup = true;
  } else {
    record.id = static_cast<UINT>(idOrPopup);
  }
  if (text && !(flags & MF_SEPARATOR)) record.text = text;
  return record;
}

// Translates the template's own flag bits to MF_ ones and recurses for pop-ups. Each pop-up is
// filled before it is appended, and from then on belongs to the menu it was appended to.
void BuildFromTemplate(HMENU menu, const MenuItemData* items, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const MenuItemData& data = items[i];
    UINT flags = 0;
    if (data.flags & kMenuChecked) flags |= MF_CHECKED;
    if (data.flags & kMenuGrayed) flags |= MF_GRAYED;
    if (data.flags & kMenuDisabled) flags |= MF_DISABLED;
    if (data.flags & kMenuSeparator) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else if (data.flags & kMenuPopup) {
      HMENU popup = CreatePopupMenu();
      BuildFromTemplate(popup, data.children, data.childCount);
      AppendMenu(menu, flags | MF_POPUP, reinterpret_cast<std::uintptr_t>(popup), data.text);
    } else {
      AppendMenu(menu, flags, data.id, data.text);
    }
  }
}

// Only a bar needs rebuilding. The contents of a pop-up are read afresh each time it opens, so a
// change made through a pop-up's handle shows at its next opening.
void Refresh(HMENU menu) {
  if (IsMenu(menu) && IsLive(menu->window) && !menu->popup) RebuildMenuBar(menu->window);
}

// Fills a toolkit menu from a menu, hooking up the notifications.
void FillQMenu(QMenu* qmenu, HMENU menu, HWND owner, bool post, UINT* chosen);

// Adds one toolkit action per item to a bar or a pop-up. The caller must have checked the menu
// with IsMenu. With `post` a chosen command is posted to the owner; a non-null `chosen` receives
// its id and must stay valid as long as the actions can fire.
void AddActions(QWidget* target, HMENU menu, HWND owner, bool post, UINT* chosen) {
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItemRecord& record = menu->items[i];
    if (record.flags & MF_SEPARATOR) {
      auto* separator = new QAction(target);
      separator->setSeparator(true);
      target->addAction(separator);
      continue;
    }
    QString text = ToQt(record.text);
    QString shortcut;
    // For "&Open\tCtrl+O" the text becomes "&Open" and the shortcut "Ctrl+O", joined again below
    // with a tab. A tab with nothing after it is dropped.
    int tab = text.indexOf('\t');
    if (tab >= 0) {
      shortcut = text.mid(tab + 1);
      text = text.left(tab);
    }
    if (!shortcut.isEmpty()) text += "\t" + shortcut;  // shown only: the keys go through TranslateAccelerator
    bool enabled = !(record.flags & (MF_GRAYED | MF_DISABLED));
    if (record.flags & MF_POPUP) {
      auto* sub = new QMenu(text, target);
      sub->setEnabled(enabled);
      HMENU popup = record.popup;
      unsigned position = static_cast<unsigned>(i);
      // The owner hears WM_INITMENUPOPUP first, so the items it grays or checks in answer are
      // already right when the pop-up is filled. Deeper levels are hooked up by that filling, one
      // level per opening. The handle is checked again in FillQMenu, since the menu may be gone by
      // then.
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, owner, post, chosen, position] {
        if (IsLive(owner)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
        FillQMenu(sub, popup, owner, post, chosen);
      });
      // A pop-up has no command id, so the low word carries its position in the parent menu and
      // MF_POPUP says so.
      QObject::connect(sub->menuAction(), &QAction::hovered, sub, [owner, menu, position] {
        if (IsLive(owner))
          SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(position, MF_POPUP), reinterpret_cast<LPARAM>(menu));
      });
      target->addAction(sub->menuAction());
      continue;
    }
    auto* action = new QAction(text, target);
    action->setEnabled(enabled);
    // The toolkit ignores setChecked on an action that is not checkable, so this comes first.
    // Choosing a checked item flips only the toolkit's copy; the record keeps its mark until the
    // program calls CheckMenuItem.
    action->setCheckable(record.flags & MF_CHECKED);
    action->setChecked(record.flags & MF_CHECKED);
    // Copied for the handlers below, which run later: the record is a reference into a vector that
    // may have grown or lost items by then.
    UINT id = record.id;
    UINT itemFlags = record.flags;
    QObject::connect(action, &QAction::hovered, action, [owner, menu, id, itemFlags] {
      if (IsLive(owner))
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(id, itemFlags & kStateBits), reinterpret_cast<LPARAM>(menu));
    });
    QObject::connect(action, &QAction::triggered, action, [owner, id, post, chosen] {
      if (chosen) *chosen = id;
      // Ahead of the input still queued, as the system hands out posted
      // messages before input: keys typed after the menu's own keys are
      // for what the command opens.
      if (post && IsLive(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    });
    target->addAction(action);
  }
}

// Clearing first keeps a pop-up that is opened again from showing its items twice. A destroyed
// menu leaves it empty.
void FillQMenu(QMenu* qmenu, HMENU menu, HWND owner, bool post, UINT* chosen) {
  qmenu->clear();
  if (!IsMenu(menu)) return;
  AddActions(qmenu, menu, owner, post, chosen);
}

// A menu opened from the keyboard shows its first item highlighted, so
// Enter chooses it at once and the arrows start from it; the toolkit opens
// a menu made active by the program with nothing highlighted.
void HighlightFirstItem(QMenu* menu) {
  // A command placed directly on the bar has no menu, and comes here as null.
  if (!menu || !menu->isVisible()) return;
  for (QAction* item : menu->actions()) {
    if (item->isSeparator() || !item->isVisible() || !item->isEnabled()) continue;
    menu->setActiveAction(item);
    return;
  }
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

bool IsMenu(HMENU menu) { return menu && LiveMenus().count(menu); }

// Destroys the nested pop-ups first, then the menu itself. A second call with the same handle
// finds it gone from LiveMenus and returns false.
bool DestroyMenu(HMENU menu) {
  if (!IsMenu(menu)) return false;
  for (MenuItemRecord& record : menu->items) {
    if (record.flags & MF_POPUP) DestroyMenu(record.popup);
  }
  // The window must not keep a pointer to the deleted menu.
  if (IsLive(menu->window) && menu->window->menu == menu) menu->window->menu = nullptr;
  LiveMenus().erase(menu);
  delete menu;
  return true;
}

// Returns null when there is no such template. The menu comes back unattached, to be given to a
// window with SetMenu or destroyed by the caller.
HMENU LoadMenu(HINSTANCE instance, ResourceRef name) {
  const MenuTemplate* menuTemplate = FindMenuTemplate(instance, name);
  if (!menuTemplate) return nullptr;
  HMENU menu = CreateMenu();
  BuildFromTemplate(menu, menuTemplate->items, menuTemplate->itemCount);
  return menu;
}

HMENU GetMenu(HWND window) { return IsLive(window) && IsMenu(window->menu) ? window->menu : nullptr; }

// Sets only the link from menu to window, which Refresh follows. Unlike SetMenu it neither changes
// the window's menu nor rebuilds the bar.
void AttachMenuToWindow(HMENU menu, HWND window) {
  if (IsMenu(menu)) menu->window = window;
}

// Reads the window's fields without a check, so it has to run while the window object still
// exists.
void DestroyMenuOwnedByWindow(HWND window) {
  auto& systemMenus = SystemMenus();
  if (auto found = systemMenus.find(window); found != systemMenus.end()) {
    DestroyMenu(found->second);
    systemMenus.erase(found);
  }
  if (IsMenu(window->menu)) DestroyMenu(window->menu);
}

// Refuses child windows. A null or destroyed menu takes the bar away. The menu that was there
// before is not destroyed and remains the caller's to dispose of.
bool SetMenu(HWND window, HMENU menu) {
  if (!IsLive(window) || (window->style & WS_CHILD)) return false;
  bool hadMenu = window->menu != nullptr;
  window->menu = IsMenu(menu) ? menu : nullptr;
  if (window->menu) window->menu->window = window;
  // Exchanging one menu for another keeps the bar's height, so only gaining or losing a bar needs
  // the move to the same rectangle.
  if (hadMenu != (window->menu != nullptr)) {
    // The client area grows or shrinks by the menu bar.
    RECT r = window->rect;
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
  }
  RebuildMenuBar(window);
  return true;
}

bool DrawMenuBar(HWND window) {
  if (!IsLive(window)) return false;
  RebuildMenuBar(window);
  return true;
}

// Brings the toolkit's bar in line with the window's menu: removes it, creates it or refills it. A
// window without a frame has nowhere to put a bar and is left alone.
void RebuildMenuBar(HWND window) {
  if (!IsLive(window) || !window->frame) return;
  if (!IsMenu(window->menu)) {
    delete window->menuBar;
    // OpenMenuBarItem and the next rebuild test this pointer to learn whether there is a bar.
    window->menuBar = nullptr;
    return;
  }
  if (!window->menuBar) {
    window->menuBar = new QMenuBar(window->frame);
    // Keeps the bar inside the frame, on platforms that would otherwise move it to a bar shared by
    // the whole desktop.
    window->menuBar->setNativeMenuBar(false);
  }
  window->menuBar->clear();
  AddActions(window->menuBar, window->menu, window, true, nullptr);
  window->menuBar->setGeometry(0, 0, ClientWidth(window), GetSystemMetrics(SM_CYMENU));
  window->menuBar->show();
}

// Opens the first usable bar entry whose access key is `ch`. False means that no entry took the
// key.
bool OpenMenuBarItem(HWND window, unsigned ch) {
  if (!IsLive(window) || !window->menuBar || !IsWindowEnabled(window)) return false;
  for (QAction* action : window->menuBar->actions()) {
    if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
    if (!MarksMnemonic(FromQt(action->text()), ch)) continue;
    // Activating the entry shows its pop-up, and showing it fills it, so there are items to
    // highlight only after this line.
    window->menuBar->setActiveAction(action);
    HighlightFirstItem(action->menu());
    // The keys typed after the access key, before the menu opened.
    GiveQueuedKeysToOpenMenu();
    return true;
  }
  return false;
}

// Creates the menu on first use. With `revert` the program's changes are thrown away, a fresh menu
// is built for the next call, and null is returned.
HMENU GetSystemMenu(HWND window, bool revert) {
  if (!IsLive(window)) return nullptr;
  auto& systemMenus = SystemMenus();
  // A window's first call inserts a null handle here, which the IsMenu test below treats as not
  // yet made.
  HMENU& menu = systemMenus[window];
  if (revert && IsMenu(menu)) {
    DestroyMenu(menu);
    menu = nullptr;
  }
  if (!IsMenu(menu)) {
    menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  }
  return revert ? nullptr : menu;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) return nullptr;
  const MenuItemRecord& record = menu->items[static_cast<std::size_t>(position)];
  return (record.flags & MF_POPUP) ? record.popup : nullptr;
}

int GetMenuItemCount(HMENU menu) { return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

// Returns -1, as unsigned, both for a pop-up and for a position out of range. A separator gives
// the id it was added with.
UINT GetMenuItemID(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) return static_cast<UINT>(-1);
  const MenuItemRecord& record = menu->items[static_cast<std::size_t>(position)];
  if (record.flags & MF_POPUP) return static_cast<UINT>(-1);
  return record.id;
}

// With MF_POPUP, `idOrPopup` is a menu handle, and that menu now belongs to this one. Otherwise it
// is the command id.
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrPopup, const char* text) {
  if (!IsMenu(menu)) return false;
  menu->items.push_back(MakeItem(flags, idOrPopup, text));
  Refresh(menu);
  return true;
}

// Inserts before the item addressed. By command, that item may lie in a nested pop-up, and the new
// one goes there beside it; an unknown command appends to `menu` itself. By position, 7 in a menu
// of three items becomes min(7, 3) = 3, the end.
bool InsertMenu(HMENU menu, UINT item, UINT flags, std::uintptr_t idOrPopup, const char* text) {
  if (!IsMenu(menu)) return false;
  HMENU owner = menu;
  std::size_t index = 0;
  if (flags & MF_BYPOSITION) {
    // A position past the end appends.
    index = std::min<std::size_t>(item, menu->items.size());
  } else if (!Locate(menu, item, flags, &owner, &index)) {
    owner = menu;
    index = menu->items.size();
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index),
                      MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
  Refresh(menu);
  return true;
}



bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return false;
  // Taken before the erase, which destroys the record. Since Locate skips pop-ups by command, a
  // pop-up can be deleted only by position.
  HMENU popup = (owner->items[index].flags & MF_POPUP) ? owner->items[index].popup : nullptr;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (popup) DestroyMenu(popup);
  Refresh(menu);
  return true;
}

// `flags` says both how to find the item and its new mark. Returns MF_CHECKED or 0 for the mark
// before, or -1 when the item is not found.
std::int32_t CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return -1;
  MenuItemRecord& record = owner->items[index];
  std::int32_t old = static_cast<std::int32_t>(record.flags & MF_CHECKED);
  record.flags = (record.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  Refresh(menu);
  return old;
}

std::int32_t EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return -1;
  MenuItemRecord& record = owner->items[index];
  std::int32_t old = static_cast<std::int32_t>(record.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so MF_ENABLED, being zero, clears a grayed and a disabled
  // state alike.
  record.flags = (record.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  Refresh(menu);
  return old;
}

// Finds the command in nested pop-ups too; a command the menu lacks is silently passed over.
void EnableMenuCommand(HMENU menu, int command, bool on) {
  EnableMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void CheckMenuCommand(HMENU menu, int command, bool on) {
  CheckMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return static_cast<UINT>(-1);
  const MenuItemRecord& record = owner->items[index];
  UINT state = record.flags & (kStateBits | MF_SEPARATOR | MF_POPUP);
  // A pop-up's item count goes above the low eight bits: an enabled pop-up with 5 items gives 5 <<
  // 8 = 0x500, plus MF_POPUP (0x10), so 0x510.
  if ((record.flags & MF_POPUP) && IsMenu(record.popup)) state |= static_cast<UINT>(record.popup->items.size()) << 8;
  return state;
}

// An empty result means either no such item or an item without text, such as a separator.
std::string GetMenuStringBytes(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return {};
  return owner->items[index].text;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  const std::string& text = owner->items[index].text;
  // Without a buffer the answer is the full length, not counting the closing zero.
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  // `size` includes the closing zero: "Close" with a size of 4 copies min(5, 3) = 3 bytes, leaves
  // "Clo" and returns 3.
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// Runs a pop-up menu to its end and reports the choice. The owner is checked again before each
// message, since handling the one before may have destroyed it.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!IsMenu(menu) || !IsLive(owner)) return 0;
  EnsureApplication();
  SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  if (IsLive(owner)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  UINT chosen = 0;
  UiScript& script = Script();
  // A running script answers in place of the user, one queued choice per menu. An empty queue is
  // recorded as a failure and counts as no choice.
  if (script.active) {
    if (script.popupChoices.empty()) {
      script.failures.push_back("unexpected pop-up menu");
    } else {
      chosen = script.popupChoices.front();
      script.popupChoices.pop_front();
    }
  } else {
    QMenu qmenu;
    // Choices are only stored in `chosen`, not posted, because the command is returned or posted
    // once at the end.
    FillQMenu(&qmenu, menu, owner, false, &chosen);
    {
      ToolkitEventsScope realInput;
      qmenu.exec(QPoint(x, y));
    }
    RefreshKeyState();
  }
  // Flags of 0xFFFF with no menu tell the owner that the menu has closed.
  if (IsLive(owner)) SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (!chosen) return 0;
  // With TPM_RETURNCMD the caller gets the id and no WM_COMMAND goes out. Without it the command
  // is posted and 1 only means that something was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<int>(chosen);
  if (IsLive(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return 1;
}

HACCEL LoadAccelerators(HINSTANCE instance, ResourceRef name) {
  const AcceleratorTable* table = FindAcceleratorTable(instance, name);
  if (!table) return nullptr;
  return CreateAcceleratorTable(table->entries, static_cast<int>(table->entryCount));
}

// Copies the entries, so the caller's array need not outlive the call. An empty table is not
// created: the result is null.
HACCEL CreateAcceleratorTable(const AcceleratorEntry* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto* table = new AccelObject;
  table->entries.assign(entries, entries + count);
  return table;
}

// There is no register of live tables as there is for menus, so a non-null handle must come from
// CreateAcceleratorTable and be destroyed only once.
bool DestroyAcceleratorTable(HACCEL table) {
  delete table;
  return table != nullptr;
}

// Returns 1 when the message was used up as a command, 0 when it should go on to normal handling.
// The first matching entry wins.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg) {
  if (!table || !msg || !IsLive(window)) return 0;
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  // GetKeyState sets the top bit while a key is down, which makes the result negative.
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  bool alt = GetKeyState(VK_MENU) < 0 || msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR;
  for (const AcceleratorEntry& entry : table->entries) {
    bool virtualKey = entry.flags & kAccelVirtKey;
    bool matches = false;
    if (virtualKey && keyDown) {
      // The modifiers must match exactly: an entry for Ctrl+S does not fire for Ctrl+Shift+S.
      matches = entry.key == (msg->wParam & 0xFFFF) && shift == ((entry.flags & kAccelShift) != 0) &&
                control == ((entry.flags & kAccelControl) != 0) && alt == ((entry.flags & kAccelAlt) != 0);
    } else if (!virtualKey && character) {
      // Shift and Ctrl are not compared, as the character already reflects them: "A" and "a" are
      // different entries.
      matches = entry.key == (msg->wParam & 0xFFFF) && alt == ((entry.flags & kAccelAlt) != 0);
    }
    if (matches) {
      // The 1 in the high word marks an accelerator, where a menu choice has 0. The command is
      // sent, not posted, and the table is not touched afterwards, so the handler may destroy it.
      SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.command, 1), 0);
      return 1;
    }
  }
  return 0;
}

}  // namespace korv
