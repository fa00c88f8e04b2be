#pragma once
// Windows, window classes and procedures, messages and the message loop,
// timers, focus, capture, cursors and key state. Windows are shown through
// Qt; every call here runs on the one user-interface thread.
#include <cstdint>
#include <string>

#include "platform/win/resources.h"
#include "platform/win/win_types.h"

namespace korv {

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0, cx = 0, y = 0, x = 0;
  std::uint32_t style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  std::uint32_t dwExStyle = 0;
};

// Starts the toolkit; called once by a program's main with its arguments.
// Every other call starts it on first use when this was not called. Until
// EndOfStartUp, a thread the toolkit cannot start (the process is at the
// end of its address space) ends the program with "<program>: not enough
// memory to start" on standard error and exit status 1: without it the
// toolkit would wait for that thread for ever, and the window would never
// be drawn or answer. A toolkit that cannot start on the display ends the
// program with "<program>: cannot start its windows" (or the memory line
// when little address space is left) and status 1 rather than an abort.
// The threads the toolkit draws large images with are
// all made here, for the same reason (platform/win/drawing_threads.h).
void InitWindowing(int argc, char** argv);
// Called by a program's main loop as it begins: from now on the toolkit's
// failures are its own to report. Throws std::bad_alloc when the start left
// less than the windows' room of the address space
// (platform/win/room_for_windows.h).
void EndOfStartUp();

bool RegisterClass(const WNDCLASS& windowClass);
bool UnregisterClass(const char* className, HINSTANCE instance);
// The class of that name visible to `instance` (its own, then the global
// and the system classes). Used to superclass a control class.
bool GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* windowClass);

// A child window passes its control identifier as `menuOrId` (cast from
// the identifier); a top-level window passes its menu. Returns nullptr when
// the class is unknown or WM_NCCREATE/WM_CREATE refused the window.
HWND CreateWindowEx(std::uint32_t exStyle, const char* className, const char* windowName, std::uint32_t style,
                    int x, int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param);
inline HWND CreateWindow(const char* className, const char* windowName, std::uint32_t style, int x, int y,
                         int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}
inline HMENU ControlIdAsMenu(int id) { return reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)); }

bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Indexes of GetWindowLongPtr/SetWindowLongPtr; 0 and up address the
// window's extra bytes (cbWndExtra).
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
// The owner of a top-level window: an owned window stays above its owner.
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
std::intptr_t GetWindowLongPtr(HWND window, int index);
std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value);
std::string GetClassName(HWND window);

// Geometry. Child windows are placed in their parent's client pixels,
// top-level windows in screen pixels.
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
// Moves and sizes a window and, for a child, sets its place among its
// siblings: after `insertAfter`, or first when it is nullptr (HWND_TOP).
// The siblings' order is the dialog's Tab order. SWP_NOMOVE, SWP_NOSIZE and
// SWP_NOZORDER leave that part as it is; top-level windows keep their place.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool GetClientRect(HWND window, RECT* rect);
bool GetWindowRect(HWND window, RECT* rect);
bool ClientToScreen(HWND window, POINT* point);
bool ScreenToClient(HWND window, POINT* point);
int GetSystemMetrics(int index);
HWND GetDesktopWindow();

bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
// True while a top-level window is minimised (SW_MINIMIZE until shown again).
bool IsIconic(HWND window);
bool UpdateWindow(HWND window);
bool EnableWindow(HWND window, bool enable);  // returns whether it was disabled before
bool IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND GetParent(HWND window);  // the parent of a child, the owner of a top-level window
bool IsChild(HWND parent, HWND window);
int GetDlgCtrlID(HWND window);
HWND GetDlgItem(HWND dialog, int id);
bool SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
int GetWindowTextLength(HWND window);
std::string GetWindowTextBytes(HWND window);

// Repainting: the invalid area is collected per window and painted when
// the queue holds nothing else (or at once through UpdateWindow).
bool InvalidateRect(HWND window, const RECT* rect, bool erase);
inline constexpr UINT RDW_INVALIDATE = 0x1;
inline constexpr UINT RDW_ERASE = 0x4;
inline constexpr UINT RDW_UPDATENOW = 0x100;
inline constexpr UINT RDW_NOERASE = 0x20;
inline constexpr UINT RDW_ALLCHILDREN = 0x80;
inline constexpr UINT RDW_FRAME = 0x400;
bool RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);

// Messages.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the next message; returns 0 for WM_QUIT, else 1.
int GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
bool PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
std::uint32_t GetTickCount();

// Timers post WM_TIMER (or call `procedure`) when the queue is otherwise empty.
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapseMs, TIMERPROC procedure);
bool KillTimer(HWND window, std::uintptr_t id);

// Mouse capture, the cursor and the keyboard.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();
bool ClipCursor(const RECT* rect);  // nullptr frees the cursor
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);  // nullptr hides the cursor
// System cursors, with a null instance.
inline constexpr unsigned IDC_ARROW = 32512;
inline constexpr unsigned IDC_IBEAM = 32513;
inline constexpr unsigned IDC_WAIT = 32514;
inline constexpr unsigned IDC_CROSS = 32515;
HCURSOR LoadCursor(HINSTANCE instance, ResourceRef name);
bool DestroyCursor(HCURSOR cursor);
POINT GetCursorHotSpot(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, ResourceRef name);
bool DestroyIcon(HICON icon);
// High bit set (negative) while the key is down; low bit the toggle state.
short GetKeyState(int virtualKey);
bool MessageBeep(UINT kind);

}  // namespace korv
