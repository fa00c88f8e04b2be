#pragma once
// The user-interface resource set of both CAD programs: the two resource
// libraries, the drawing colours and the pens, brush and font made from
// them, the toolbar and mode-button pictures, the cursors, the floating menu
// and the accelerators; string lookup, the dialog runners and the recent-file
// entries of the File menu. One set per program, made at start-up by
// LoadUiResources and released at exit by FreeUiResources.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/settings/settings.h"
#include "platform/module/module.h"
#include "platform/win/win_types.h"

namespace korv {

// Which of the two CAD programs runs the shared code; each program states it
// at start-up, before LoadUiResources.
enum class UiHost { Design, Nesting };

// The drawing colours, in the order the settings keep them.
enum UiColour : int {
  kColourElement,
  kColourProfile,
  kColourComponent,
  kColourLowPowerComponent,
  kColourSet,
  kColourSetExcluded,
  kColourPostProc,
  kColourIcm,
  kColourActive,
  kColourTooClose,
  kColourDodgyComp,
  kColourBackground,
  kColourActiveTooClose,
  kUiColourCount
};
static_assert(kUiColourCount == kColourCount);

struct UiPens {
  HPEN ElementPen = nullptr;
  HPEN ElementDotPen = nullptr;
  HPEN ElementDashPen = nullptr;
  HPEN ActiveThickPen = nullptr;
  HPEN ActivePen = nullptr;
  HPEN ActiveDotPen = nullptr;
  HPEN ActiveDotPen2 = nullptr;  // the same kind, kept for the drawing code that uses its own
  HPEN ActiveDashPen = nullptr;
  HPEN ErasePen = nullptr;
  HPEN EraseThinPen = nullptr;
  HPEN BlackDotPen = nullptr;
  HPEN GreyPen = nullptr;
  HPEN ProfilePen = nullptr;
  HPEN ProfileDotPen = nullptr;
  HPEN ProfileDashPen = nullptr;
  HPEN ComponentPen = nullptr;
  HPEN ComponentThinPen = nullptr;
  HPEN ComponentDashPen = nullptr;
  HPEN TextPen = nullptr;
  HPEN LowPowerPen = nullptr;
  HPEN SetPen = nullptr;
  HPEN SetExcludedPen = nullptr;
  HPEN PostProcPen = nullptr;
  HPEN PostProcDotPen = nullptr;
  HPEN IcmPen = nullptr;
  HPEN IcmDotPen = nullptr;
  HPEN TooClosePen = nullptr;
  HPEN TooCloseDotPen = nullptr;
  HPEN TooCloseDashPen = nullptr;
  HPEN DodgyCompPen = nullptr;
  HPEN DodgyCompDotPen = nullptr;
  HPEN DodgyCompDashPen = nullptr;
  HPEN ActiveTooClosePen = nullptr;
  HPEN ActiveTooCloseDotPen = nullptr;
  HPEN ActiveTooCloseDashPen = nullptr;
  // The drilling preview: clamping lines, moves between hits, and the arcs
  // joining the holes a hit drills at once.
  HPEN ClampLinePen = nullptr;
  HPEN MovePen = nullptr;
  HPEN SpindlePen = nullptr;
};

// A picture loaded from a resource library; null when the library lacks it.
using UiPicture = HBITMAP;

// A button's faces by state slot: two-face buttons NAME1, NAME2, NAME2,
// NAME2; three-face buttons NAME1, NAME2, NAME3, NAME2, NAME2, NAME3.
struct ButtonFaces {
  std::array<UiPicture, 6> faces{};
  int count = 0;  // 4 or 6
};

// The cursors of the picking modes, in the order they are loaded.
enum UiCursor : int {
  kCursorCross,
  kCursorBullseye,
  kCursorX,
  kCursorCentre,
  kCursorMidpoint,
  kCursorEndPoint,
  kCursorFree,
  kCursorZoom,
  kCursorProfile,
  kCursorPrecut,
  kCursorComponent,
  kCursorQuery,
  kCursorEditProps,
  kCursorReorder,
  kCursorQuad,
  kCursorPathDirection,
  kCursorPathRapidFeed,
  kCursorPathEditIcm,
  kCursorSetInOut,
  kUiCursorCount
};

// A module plug-in's state, kept in the set (see ui_modules.h).
struct PluginState {
  ModuleHandle library = nullptr;
  void* installer = nullptr;
  bool available = true;  // on at start, off when the plug-in cannot be used
};

enum PluginModule : int {
  kModuleDimensioning,
  kModuleDxf,
  kModuleLineMarking,
  kModuleShapeLibrary,
  kModuleDrillExtensions,
  kModuleDstv,
  kPluginModuleCount
};

struct UiResourceSet {
  UiHost host = UiHost::Design;

  ModuleHandle commonModule = nullptr;
  ModuleHandle secondModule = nullptr;
  HINSTANCE commonLibrary = nullptr;  // Kelvane: strings, dialogs, pictures
  HINSTANCE secondLibrary = nullptr;  // Ostrel

  std::array<PluginState, kPluginModuleCount> plugins{};

  std::array<COLORREF, kUiColourCount> colours{};
  COLORREF textColour = 0;
  int thickWidth = 1;
  int thinWidth = 1;

  HFONT UiFont = nullptr;
  UiPens pens;
  HBRUSH BackgroundBrush = nullptr;

  std::map<std::string, UiPicture> pictures;       // every picture loaded, by name
  std::map<std::string, ButtonFaces> buttonFaces;  // toolbar and corner-option buttons
  std::array<UiPicture, 4> lineTypePictures{};       // LineInf1, LineSeg1, LineInf2, LineSeg2
  std::array<UiPicture, 4> circleTypePictures{};     // Circle1, Arc1, Circle2, Arc2
  std::array<UiPicture, 8> orthoPictures{};          // Ortho1, 3, 5, 7, 2, 4, 6, 8
  std::map<std::string, std::array<UiPicture, 2>> viewerFaces;  // up, down
  std::array<UiPicture, 5> holeSetPictures{};        // rectangular, linear, circular, random, grid

  HCURSOR arrowCursor = nullptr;
  HCURSOR waitCursor = nullptr;
  std::array<HCURSOR, kUiCursorCount> cursors{};

  HMENU floatingMenuSource = nullptr;  // the loaded menu, destroyed at exit
  HMENU floatingMenu = nullptr;        // its first pop-up
  HACCEL accelerators = nullptr;

  // The shell's mouse-capture flag, cleared when a dialog opens.
  bool* mouseCaptured = nullptr;

  char resString[260] = {};
};

// The program-wide set.
UiResourceSet& UiResources();

// The thirteen colours in settings order; the text colour follows the
// Component colour.
void SetColourSettings(const std::array<COLORREF, kUiColourCount>& colours);
std::array<COLORREF, kUiColourCount> GetColourSettings();

// Loads the libraries named in the configuration and makes everything
// else, the pens in the configured colours. A library that does not load is reported ("Can't Load Common
// Resource Library!") and start-up goes on without it.
void LoadUiResources(int thick, int thin);
// The same with the names and program given, for callers that keep their
// own configuration.
void LoadUiResources(int thick, int thin, std::string_view commonLibrary, std::string_view secondLibrary,
                     UiHost program);
void FreeUiResources();

// Printing scales the pens; each returns the width it replaced. The pens
// of that width are made anew and the old ones deleted.
int SetAuxPenWidth(int width);
int SetElementPenWidth(int width);
// The pen that stands now where `pen` stood among the pens `before`: after
// a width change, the new pen of the same place; `pen` itself when it was
// none of them.
HPEN PenInPlaceOf(const UiPens& before, HPEN pen);

// String `id` of the common library into `buffer` (at most size - 1 bytes
// and a terminator); the length, 0 for a missing string.
int LoadResString(unsigned id, char* buffer, int size);
// The same into the set's one buffer, overwritten by the next call.
const char* GetResString(unsigned id);

std::intptr_t DialogBoxFromLibrary(const char* templateName, HWND owner, DLGPROC procedure, LPARAM value);
std::intptr_t DialogBoxFromLibrary2(const char* templateName, HWND owner, DLGPROC procedure, LPARAM value);
HWND CreateDialogFromLibrary(const char* templateName, HWND owner, DLGPROC procedure, LPARAM value);

// Rebuilds the recent-file items (commands 1301 to 1304) of the File menu,
// the menu bar's first pop-up, before its last two items.
void UpdateRecentFileMenu(HWND mainWindow, const RecentFileList& recent);

// The messages of a library that does not load.
inline constexpr const char* kCantLoadCommonLibrary = "Can't Load Common Resource Library!";
inline constexpr const char* kCantLoadSecondLibrary = "Can't Load Second Common Resource Library!";

}  // namespace korv
