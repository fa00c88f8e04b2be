/*
 * Gives the windowing layer its shared vocabulary: opaque handles, plain records for points,
 * rectangles and messages, helpers that pack two 16-bit halves into one parameter, and the numeric
 * constants. A message travels as a handle, a number, a WPARAM and an LPARAM into a WNDPROC, so
 * the sender's packing helper and the receiver's unpacking helper must match. Style words mix
 * independent bits with small numbered kinds; the kinds have to be masked and compared as a whole.
 * Window styles double as live state, since ShowWindow and EnableWindow rewrite the visible,
 * minimised, maximised and disabled bits as they run.
 */
#pragma once
// Handles, message parameters and the constants of the windowing layer.
// The names follow the programs' documented behaviour (window procedures,
// WM_COMMAND, dialog procedures); the values are this layer's own.
#include <cstdint>

namespace korv {

// Left incomplete here, so code that only passes handles around needs neither the toolkit's
// headers nor the layouts.
struct WindowObject;
struct InstanceObject;
struct MenuObject;
struct AccelObject;
struct CursorObject;
struct IconObject;
// Pens, brushes, fonts and bitmaps all alias a pointer to this one type, so the compiler accepts
// one where another is meant.
struct GdiObject;
struct DcObject;

using HWND = WindowObject*;
using HINSTANCE = InstanceObject*;
using HMENU = MenuObject*;
using HACCEL = AccelObject*;
using HCURSOR = CursorObject*;
using HICON = IconObject*;
using HGDIOBJ = GdiObject*;
using HPEN = GdiObject*;
using HBRUSH = GdiObject*;
using HFONT = GdiObject*;
using HBITMAP = GdiObject*;
using HDC = DcObject*;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = unsigned;
using BOOL = int;
using COLORREF = std::uint32_t;  // red in the low byte, then green, then blue

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, std::uint32_t);

struct POINT {
  int x = 0;
  int y = 0;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
};

// Right and bottom lie just outside the area, so width is right - left: a window made at 40, 40
// with size 640 by 480 has right 680 and bottom 520. Brace lists such as {x, y, x + w, y + h} rely
// on this member order.
struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A queued message keeps its target in hwnd. When that window is released, its queued messages are
// dropped, except those marked to follow the focus.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uint32_t time = 0;
  POINT pt;
};

// Each half is cut to 16 bits before packing, so an oversized value cannot spill into its
// neighbour: MAKEWPARAM(5, 2) is 0x20005.
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
  return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
// Goes through a signed 32-bit value, so a negative high half makes the whole LPARAM negative on
// 64-bit builds too. A maximised frame at -4, -4 packs to 0xFFFCFFFC, which is -196612, and the
// signed readers below give -4 back for both halves.
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high) {
  return static_cast<LPARAM>(static_cast<std::int32_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16)));
}
// The result is unsigned, 0 to 65535: a packed -4 reads as 65532 here. Use it for sizes and codes,
// and the signed readers for coordinates.
constexpr unsigned LOWORD(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFu); }
constexpr unsigned HIWORD(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFFu); }
// Signed coordinates packed in an LPARAM.
constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<std::int16_t>(v & 0xFFFF); }
// The cast to 16 signed bits restores the sign, which limits coordinates to -32768 to 32767: 40000
// comes back as -25536.
constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }
// Channels are masked, not clamped, so 256 turns into 0. RGB(255, 128, 0) gives 0x0080FF, with red
// in the lowest byte.
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFFu; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFFu; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFFu; }

// Messages.
enum : UINT {
  WM_NULL = 0x0000,
  // The names below count up from here, so one inserted in the middle renumbers those after it.
  // Code must use the names, as these numbers differ from the Windows ones. A procedure that
  // answers -1 to this message makes CreateWindowEx destroy the window and return null.
  WM_CREATE = 0x0101,
  // Sent to a window before its children, while the whole tree still exists; WM_NCDESTROY then
  // goes to the children first.
  WM_DESTROY,
  // The LPARAM holds the corner of the window rectangle, not of the client area, relative to the
  // parent for a child. It can be negative, so read it with the signed helpers.
  WM_MOVE,
  // The WPARAM is a SIZE_ kind and the LPARAM the client width and height. Check the kind first:
  // minimising sends 0 for the size.
  WM_SIZE,
  // The window losing activation hears first, then the one gaining it. The low word is a WA_ state
  // and the LPARAM the other window, or 0 when there is none.
  WM_ACTIVATE,
  WM_SETFOCUS,
  // A handler may call SetFocus itself to refuse the change; SetFocus notices the newer call and
  // lets that choice stand.
  WM_KILLFOCUS,
  WM_ENABLE,
  WM_SETTEXT,
  WM_GETTEXT,
  WM_GETTEXTLENGTH,
  // UpdateWindow sends this only to a window that is marked invalid and visible along with its
  // parents, and clears the mark afterwards.
  WM_PAINT,
  WM_CLOSE,
  WM_QUIT,
  WM_ERASEBKGND,
  WM_SHOWWINDOW,
  WM_SETCURSOR,
  // Sent before WM_CREATE; a result of 0 makes CreateWindowEx fail, so a procedure must pass on a
  // nonzero answer.
  WM_NCCREATE,
  WM_NCDESTROY,
  WM_GETDLGCODE,
  WM_KEYDOWN,
  WM_KEYUP,
  WM_CHAR,
  WM_SYSKEYDOWN,
  WM_SYSKEYUP,
  WM_SYSCHAR,
  WM_INITDIALOG,
  WM_COMMAND,
  WM_SYSCOMMAND,
  WM_TIMER,
  WM_INITMENU,
  WM_INITMENUPOPUP,
  WM_MENUSELECT,
  WM_MOUSEMOVE,
  WM_LBUTTONDOWN,
  WM_LBUTTONUP,
  WM_LBUTTONDBLCLK,
  WM_RBUTTONDOWN,
  WM_RBUTTONUP,
  WM_RBUTTONDBLCLK,
  WM_MBUTTONDOWN,
  WM_MBUTTONUP,
  WM_MBUTTONDBLCLK,
  WM_CAPTURECHANGED,
  WM_SETFONT,
  WM_GETFONT,
  WM_NEXTDLGCTL,
  WM_CTLCOLORSTATIC,
  WM_CTLCOLOREDIT,
  WM_CTLCOLORDLG,
  WM_DRAWITEM,
  WM_NOTIFY,
  WM_HSCROLL,
  WM_VSCROLL,
  // Private messages counted from here must stay below 0x2001, where the control messages begin:
  // WM_USER + 7169 would already equal EM_GETSEL.
  WM_USER = 0x0400,
  WM_APP = 0x8000,
};

// Edit control messages and notifications.
enum : UINT {
  // Each kind of control has its own block of 256 numbers, edit at 0x20xx, buttons at 0x21xx and
  // so on, so no two kinds share a message number.
  EM_GETSEL = 0x2001,
  EM_SETSEL,
  EM_LIMITTEXT,
  EM_REPLACESEL,
  EM_SCROLLCARET,
  EM_GETLINECOUNT,
  EM_SETREADONLY,
  EM_GETMODIFY,
  EM_SETMODIFY,
};
inline constexpr unsigned EN_SETFOCUS = 0x0100;
inline constexpr unsigned EN_KILLFOCUS = 0x0200;
inline constexpr unsigned EN_CHANGE = 0x0300;
inline constexpr unsigned EN_UPDATE = 0x0400;

// Button messages and notifications.
enum : UINT { BM_GETCHECK = 0x2101, BM_SETCHECK, BM_GETSTATE, BM_SETSTATE, BM_SETSTYLE, BM_CLICK };
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned BN_DBLCLK = 5;
inline constexpr unsigned BST_UNCHECKED = 0;
inline constexpr unsigned BST_CHECKED = 1;
inline constexpr unsigned BST_INDETERMINATE = 2;

// List box messages and notifications.
enum : UINT {
  LB_ADDSTRING = 0x2201,
  LB_INSERTSTRING,
  LB_DELETESTRING,
  LB_RESETCONTENT,
  LB_SETCURSEL,
  LB_GETCURSEL,
  LB_GETTEXT,
  LB_GETTEXTLEN,
  LB_GETCOUNT,
  LB_FINDSTRING,
  LB_FINDSTRINGEXACT,
  LB_SELECTSTRING,
  LB_SETTOPINDEX,
  LB_GETTOPINDEX,
  LB_SETTABSTOPS,
  LB_SETITEMDATA,
  LB_GETITEMDATA,
  // Lists of several selected lines (LBS_EXTENDEDSEL).
  LB_SETSEL,       // wParam select (TRUE) or not, lParam the line (-1: all)
  LB_GETSEL,       // wParam the line: > 0 when selected
  LB_GETSELCOUNT,
  LB_GETSELITEMS,  // wParam room, lParam int array: selected lines in order
};
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
constexpr LRESULT LB_ERR = -1;

// Combo box messages and notifications.
enum : UINT {
  CB_ADDSTRING = 0x2301,
  CB_INSERTSTRING,
  CB_DELETESTRING,
  CB_RESETCONTENT,
  CB_SETCURSEL,
  CB_GETCURSEL,
  CB_GETLBTEXT,
  CB_GETLBTEXTLEN,
  CB_GETCOUNT,
  CB_FINDSTRINGEXACT,
  CB_SELECTSTRING,
  CB_SETITEMDATA,
  CB_GETITEMDATA,
  CB_LIMITTEXT,
};
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned CBN_DBLCLK = 2;
inline constexpr unsigned CBN_EDITCHANGE = 5;
constexpr LRESULT CB_ERR = -1;

// Scroll bars: messages to the control, notifications to its parent as
// WM_HSCROLL/WM_VSCROLL (code in the low word, thumb position in the high
// word, the control in lParam).
inline constexpr UINT SBM_SETPOS = 0x2501;
inline constexpr UINT SBM_GETPOS = 0x2502;
inline constexpr UINT SBM_SETRANGE = 0x2503;  // wParam minimum, lParam maximum
inline constexpr UINT SBM_GETRANGE = 0x2504;  // wParam, lParam: int* minimum, maximum
inline constexpr unsigned SB_LINEUP = 0;
inline constexpr unsigned SB_LINEDOWN = 1;
inline constexpr unsigned SB_PAGEUP = 2;
inline constexpr unsigned SB_PAGEDOWN = 3;
// A position carried in a 16-bit half wraps above 65535: 70000 would arrive as 4464.
inline constexpr unsigned SB_THUMBPOSITION = 4;
inline constexpr unsigned SB_THUMBTRACK = 5;
inline constexpr unsigned SB_TOP = 6;
inline constexpr unsigned SB_BOTTOM = 7;
inline constexpr unsigned SB_ENDSCROLL = 8;
inline constexpr std::uint32_t SBS_HORZ = 0x0;
inline constexpr std::uint32_t SBS_VERT = 0x1;

// Static control messages.
enum : UINT { STM_SETICON = 0x2401, STM_GETICON };

// Window styles.
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000u;
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
// Decides how CreateWindowEx reads its arguments: with it the window needs a live parent and
// menuOrId is a numeric identifier; without it the parent's top-level window becomes the owner and
// menuOrId is a menu.
inline constexpr std::uint32_t WS_CHILD = 0x40000000u;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000u;
// CreateWindowEx clears this bit and then calls ShowWindow, which would otherwise find the window
// already visible and return without showing it.
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000u;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000u;
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000u;
// This is WS_BORDER and WS_DLGFRAME together, so test for both bits: (style & WS_CAPTION) ==
// WS_CAPTION. A plain nonzero test would give a caption to a window with only a border.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_BORDER = 0x00800000u;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000u;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
// Also settles whether the user can size the frame: without it PlaceWidgets fixes the frame's
// size.
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000u;
inline constexpr std::uint32_t WS_GROUP = 0x00020000u;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP; which meaning holds
// depends on whether the window is a control or a top-level frame.
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | 0x00030000u;
// The smallest int, so no real coordinate is likely to equal it. Only x and width are tested: x
// replaces both coordinates with 40, width replaces both sizes with 640 by 480.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Dialog styles.
inline constexpr std::uint32_t DS_MODALFRAME = 0x80u;
inline constexpr std::uint32_t DS_SETFONT = 0x40u;
inline constexpr std::uint32_t DS_CENTER = 0x800u;
inline constexpr std::uint32_t DS_3DLOOK = 0x4u;
inline constexpr std::uint32_t DS_ABSALIGN = 0x1u;
inline constexpr std::uint32_t DS_SYSMODAL = 0x2u;
inline constexpr std::uint32_t DS_NOIDLEMSG = 0x100u;
inline constexpr std::uint32_t DS_SETFOREGROUND = 0x200u;

// Button styles (low nibble is the kind).
inline constexpr std::uint32_t BS_PUSHBUTTON = 0;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 1;
inline constexpr std::uint32_t BS_CHECKBOX = 2;
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 3;
inline constexpr std::uint32_t BS_RADIOBUTTON = 4;
inline constexpr std::uint32_t BS_3STATE = 5;
inline constexpr std::uint32_t BS_AUTO3STATE = 6;
inline constexpr std::uint32_t BS_GROUPBOX = 7;
inline constexpr std::uint32_t BS_AUTORADIOBUTTON = 9;
inline constexpr std::uint32_t BS_OWNERDRAW = 11;
// The kind is a number, not a set of bits: BS_AUTORADIOBUTTON is 9, which contains the bit of
// BS_DEFPUSHBUTTON. Mask first, then compare.
inline constexpr std::uint32_t BS_TYPEMASK = 0xF;
inline constexpr std::uint32_t BS_LEFTTEXT = 0x20;

// Edit styles.
inline constexpr std::uint32_t ES_LEFT = 0;
inline constexpr std::uint32_t ES_CENTER = 1;
inline constexpr std::uint32_t ES_RIGHT = 2;
inline constexpr std::uint32_t ES_MULTILINE = 4;
inline constexpr std::uint32_t ES_UPPERCASE = 8;
inline constexpr std::uint32_t ES_LOWERCASE = 0x10;
inline constexpr std::uint32_t ES_PASSWORD = 0x20;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x40;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr std::uint32_t ES_NOHIDESEL = 0x100;
inline constexpr std::uint32_t ES_READONLY = 0x800;
inline constexpr std::uint32_t ES_WANTRETURN = 0x1000;
inline constexpr std::uint32_t ES_NUMBER = 0x2000;

// Static styles.
inline constexpr std::uint32_t SS_LEFT = 0;
inline constexpr std::uint32_t SS_CENTER = 1;
inline constexpr std::uint32_t SS_RIGHT = 2;
inline constexpr std::uint32_t SS_ICON = 3;
inline constexpr std::uint32_t SS_BLACKRECT = 4;
inline constexpr std::uint32_t SS_BLACKFRAME = 7;
inline constexpr std::uint32_t SS_LEFTNOWORDWRAP = 0xC;
inline constexpr std::uint32_t SS_BITMAP = 0xE;
inline constexpr std::uint32_t SS_TYPEMASK = 0x1F;
inline constexpr std::uint32_t SS_NOPREFIX = 0x80;
inline constexpr std::uint32_t SS_NOTIFY = 0x100;
inline constexpr std::uint32_t SS_SUNKEN = 0x1000;

// List box and combo box styles.
inline constexpr std::uint32_t LBS_NOTIFY = 0x1;
inline constexpr std::uint32_t LBS_SORT = 0x2;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
inline constexpr std::uint32_t LBS_USETABSTOPS = 0x80;
inline constexpr std::uint32_t LBS_EXTENDEDSEL = 0x800;
inline constexpr std::uint32_t LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;
inline constexpr std::uint32_t CBS_SIMPLE = 0x1;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x2;
// Equals CBS_SIMPLE and CBS_DROPDOWN combined, so compare the two low bits as one number.
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr std::uint32_t CBS_SORT = 0x100;
inline constexpr std::uint32_t CBS_AUTOHSCROLL = 0x40;

// Window class styles.
inline constexpr UINT CS_VREDRAW = 0x1;
inline constexpr UINT CS_HREDRAW = 0x2;
inline constexpr UINT CS_DBLCLKS = 0x8;
// Lets FindClass return the class to a module other than the one that registered it, ahead of its
// last resort of any class with the name.
inline constexpr UINT CS_GLOBALCLASS = 0x4000;
inline constexpr UINT CS_OWNDC = 0x20;
inline constexpr UINT CS_CLASSDC = 0x40;
inline constexpr UINT CS_PARENTDC = 0x80;
inline constexpr UINT CS_NOCLOSE = 0x200;
inline constexpr UINT CS_SAVEBITS = 0x800;
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
inline constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;

// Extended window styles (kept, not acted on).
inline constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x1u;
inline constexpr std::uint32_t WS_EX_NOPARENTNOTIFY = 0x4u;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x8u;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x80u;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x200u;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWMAXIMIZED = 3;
// ShowWindow sets WS_MINIMIZE but also hides the frame and clears WS_VISIBLE.
inline constexpr int SW_MINIMIZE = 6;
// On a window both minimised and maximised, the first call only ends the minimising and reports
// SIZE_MAXIMIZED; a second one ends the maximising.
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOWNA = 8;

// SetWindowPos flags and places.
inline constexpr UINT SWP_NOSIZE = 0x1;
// Together with SWP_NOSIZE, SetWindowPos returns after any reordering, without a move, a size
// message or a repaint.
inline constexpr UINT SWP_NOMOVE = 0x2;
inline constexpr UINT SWP_NOZORDER = 0x4;
inline constexpr UINT SWP_NOACTIVATE = 0x10;
// Null is a real place here: SetWindowPos moves a child to the front of its parent's list unless
// SWP_NOZORDER is given.
inline constexpr HWND HWND_TOP = nullptr;

// WM_SIZE kinds.
inline constexpr unsigned SIZE_RESTORED = 0;
inline constexpr unsigned SIZE_MINIMIZED = 1;
inline constexpr unsigned SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states.
inline constexpr unsigned WA_INACTIVE = 0;
inline constexpr unsigned WA_ACTIVE = 1;
inline constexpr unsigned WA_CLICKACTIVE = 2;

// Mouse-message key flags (wParam).
inline constexpr unsigned MK_LBUTTON = 0x1;
inline constexpr unsigned MK_RBUTTON = 0x2;
inline constexpr unsigned MK_SHIFT = 0x4;
inline constexpr unsigned MK_CONTROL = 0x8;
inline constexpr unsigned MK_MBUTTON = 0x10;

// WM_GETDLGCODE results.
inline constexpr unsigned DLGC_WANTARROWS = 0x1;
inline constexpr unsigned DLGC_WANTTAB = 0x2;
inline constexpr unsigned DLGC_WANTALLKEYS = 0x4;
// Same value as DLGC_WANTALLKEYS, so a receiver cannot tell the two answers apart.
inline constexpr unsigned DLGC_WANTMESSAGE = 0x4;
inline constexpr unsigned DLGC_HASSETSEL = 0x8;
inline constexpr unsigned DLGC_DEFPUSHBUTTON = 0x10;
inline constexpr unsigned DLGC_UNDEFPUSHBUTTON = 0x20;
inline constexpr unsigned DLGC_RADIOBUTTON = 0x40;
inline constexpr unsigned DLGC_WANTCHARS = 0x80;
inline constexpr unsigned DLGC_STATIC = 0x100;
inline constexpr unsigned DLGC_BUTTON = 0x2000;

// Dialog item identifiers and message-box results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message-box flags.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
// Button sets are numbers within this mask, icons within MB_ICONMASK and the default button within
// MB_DEFMASK. MB_YESNO, MB_ICONQUESTION and MB_DEFBUTTON2 combine to 0x124, and each mask takes
// its own digit back out.
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;

// Virtual keys. Letters and digits are their upper-case ASCII codes.
enum : unsigned {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  // Key codes are not characters: 0x70 is also the letter p in ASCII, and VK_DELETE is the full
  // stop. Keep key messages and character messages apart.
  VK_F1 = 0x70,
  VK_F2,
  VK_F3,
  VK_F4,
  VK_F5,
  VK_F6,
  VK_F7,
  VK_F8,
  VK_F9,
  VK_F10,
  VK_F11,
  VK_F12,
  VK_NUMPAD0 = 0x60,
  VK_NUMPAD1,
  VK_NUMPAD2,
  VK_NUMPAD3,
  VK_NUMPAD4,
  VK_NUMPAD5,
  VK_NUMPAD6,
  VK_NUMPAD7,
  VK_NUMPAD8,
  VK_NUMPAD9 = 0x69,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_OEM_COMMA = 0xBC,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE,
  VK_OEM_5 = 0xDC,  // backslash
};

// Menu flags for building and changing menus.
inline constexpr UINT MF_STRING = 0x0;
// Zero flags cannot be found with a bit test; they hold when their opposite, here MF_BYPOSITION,
// is absent.
inline constexpr UINT MF_BYCOMMAND = 0x0;
inline constexpr UINT MF_ENABLED = 0x0;
inline constexpr UINT MF_UNCHECKED = 0x0;
inline constexpr UINT MF_GRAYED = 0x1;
inline constexpr UINT MF_DISABLED = 0x2;
inline constexpr UINT MF_CHECKED = 0x8;
inline constexpr UINT MF_POPUP = 0x10;
inline constexpr UINT MF_SEPARATOR = 0x800;
inline constexpr UINT MF_BYPOSITION = 0x400;
inline constexpr UINT TPM_LEFTALIGN = 0x0;
inline constexpr UINT TPM_CENTERALIGN = 0x4;
inline constexpr UINT TPM_RIGHTALIGN = 0x8;
inline constexpr UINT TPM_LEFTBUTTON = 0x0;
inline constexpr UINT TPM_RIGHTBUTTON = 0x2;
inline constexpr UINT TPM_RETURNCMD = 0x100;
inline constexpr UINT TPM_NONOTIFY = 0x80;
inline constexpr UINT SC_CLOSE = 0xF060;

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
// GetSystemMetrics answers 4 for this, the same width FrameWidth gives a sizing frame, so the two
// must change together. An index it does not handle yields 0.
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;

// MessageBeep kinds.
inline constexpr UINT MB_BEEP_DEFAULT = 0xFFFFFFFFu;

}  // namespace korv
