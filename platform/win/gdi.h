#pragma once
// Device contexts and drawing: one interface over a window's backing image
// (paint and GetDC), a printer page, a recording (metafile) and a test
// recorder. Coordinates are logical pixels; the window and viewport
// origins shift them, and device coordinates saturate instead of
// overflowing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/win_types.h"

namespace korv {

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;  // the background still needs erasing (WM_ERASEBKGND answered 0)
  RECT rcPaint;
};

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
};

struct METAFILEOBJ;
using HMETAFILE = METAFILEOBJ*;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_NULL = 5;
// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;
// Raster operations.
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;
// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
// Text alignment.
inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
// DrawText formats.
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_EXPANDTABS = 0x40;
inline constexpr UINT DT_NOCLIP = 0x100;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;
// Font weights, character sets and families.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr int ANSI_CHARSET = 0;
inline constexpr int OUT_DEFAULT_PRECIS = 0;
inline constexpr int OUT_TT_PRECIS = 4;
inline constexpr int CLIP_DEFAULT_PRECIS = 0;
inline constexpr int DEFAULT_QUALITY = 0;
inline constexpr int PROOF_QUALITY = 2;
inline constexpr int FF_DONTCARE = 0x00;
inline constexpr int FF_ROMAN = 0x10;
inline constexpr int FF_SWISS = 0x20;
inline constexpr int FF_MODERN = 0x30;
inline constexpr int VARIABLE_PITCH = 2;
// Device capabilities.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_PLOTTER = 0;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int DT_METAFILE = 5;
// System colours.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
bool EndPaint(HWND window, const PAINTSTRUCT* paint);
// A device context on the window's backing image: what is drawn stays and
// shows, from paint handlers or anywhere else.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int saved);  // -1: the last one saved

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, std::uint32_t italic,
                 std::uint32_t underline, std::uint32_t strikeOut, std::uint32_t charSet, std::uint32_t outPrecision,
                 std::uint32_t clipPrecision, std::uint32_t quality, std::uint32_t pitchAndFamily, const char* face);
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
bool DeleteObject(HGDIOBJ object);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF SetTextColor(HDC dc, COLORREF colour);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
bool SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
bool SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);

// Polygon fill rules: ALTERNATE fills between odd and even crossings,
// WINDING fills every enclosed point. The previous mode, 0 on failure.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
// The mapping mode; only MM_TEXT (one unit a pixel, y downwards) exists.
inline constexpr int MM_TEXT = 1;
int SetMapMode(HDC dc, int mode);

bool MoveToEx(HDC dc, int x, int y, POINT* old);
bool LineTo(HDC dc, int x, int y);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// The arc of the ellipse in the box, counter-clockwise from the radial
// through (xStart, yStart) to the radial through (xEnd, yEnd).
bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
bool Polyline(HDC dc, const POINT* points, int count);
bool Polygon(HDC dc, const POINT* points, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// Texts are Windows-1252 bytes; a length of -1 means up to the NUL.
bool TextOut(HDC dc, int x, int y, const char* text, int length);
int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format);
bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
bool GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size);
// Width in the low word, height in the high word; tabs expand to the given
// stops (every 8 average characters when none are given).
std::uint32_t GetTabbedTextExtent(HDC dc, const char* text, int length, int tabCount, const int* tabStops);
int GetDeviceCaps(HDC dc, int index);
int GetClipBox(HDC dc, RECT* rect);

// Bounds accumulation. While it is enabled, every drawing on the device
// context adds the pixels it may have set to the context's bounds
// rectangle: the caller learns what a drawing covered, to draw that area
// again later. DCB_RESET empties the rectangle, DCB_ACCUMULATE adds `rect`
// (logical coordinates) to it. Each returns DCB_SET when the rectangle holds
// something, else DCB_RESET, together with DCB_ENABLE or DCB_DISABLE for
// the state before the call (SetBoundsRect); 0 for a dead device context.
inline constexpr UINT DCB_RESET = 0x0001;
inline constexpr UINT DCB_ACCUMULATE = 0x0002;
inline constexpr UINT DCB_SET = DCB_RESET | DCB_ACCUMULATE;
inline constexpr UINT DCB_ENABLE = 0x0004;
inline constexpr UINT DCB_DISABLE = 0x0008;
UINT SetBoundsRect(HDC dc, const RECT* rect, UINT flags);
// The bounds rectangle in logical coordinates (all zero when empty).
UINT GetBoundsRect(HDC dc, RECT* rect, UINT flags);

// Pictures of a module's resources.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
bool GetBitmapSize(HBITMAP bitmap, SIZE* size);
// Draws the picture into the rectangle (scaled to it) with copy-pen.
bool DrawBitmap(HDC dc, HBITMAP bitmap, const RECT* rect);

// Recordings. CreateMetaFile(nullptr) records in memory; CloseMetaFile ends
// the recording; PlayMetaFile draws it again on another device context with
// that context's raster operation and origins.
HDC CreateMetaFile(const char* fileName);
HMETAFILE CloseMetaFile(HDC dc);
bool PlayMetaFile(HDC dc, HMETAFILE metafile);
bool DeleteMetaFile(HMETAFILE metafile);

// Test support: a device context that draws nothing and lists every call
// ("LineTo 10 20"), with the technology of a display.
HDC CreateRecorderDC(int width, int height);
std::vector<std::string> RecordedCalls(HDC dc);
bool DeleteDC(HDC dc);

}  // namespace korv
