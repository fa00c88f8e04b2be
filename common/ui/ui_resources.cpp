/*
 * Creates and releases the drawing and dialog resources shared by the programs, held in one
 * UiResourceSet. LoadUiResources opens the two resource libraries, makes the pens from a table of
 * specifications and fetches bitmaps through a cache keyed by name; FreeUiResources undoes this
 * and lets go of the libraries last. The colours have to be stored before the pens are made. The
 * width setters remake part of the pens under new handles, and PenInPlaceOf translates handles
 * kept from before. Strings and dialog templates are read from the open libraries, so those
 * functions yield failure values while no library is loaded.
 */
#include "common/ui/ui_resources.h"

#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"

namespace korv {
namespace {

// The width a pen takes.
enum class PenWidth { kThick, kThin, kTwiceThin, kOnePixel };
// Where its colour comes from: a colour of the table, the text colour, or
// a fixed colour.
enum class PenColour { kTable, kText, kBlack, kGrey };

// Describes how to make one pen. The pen member is a pointer to member, so one table can serve
// creation, remaking, deletion and the lookup of old handles without naming the pens again.
struct PenSpec {
  HPEN UiPens::*pen;
  int style;
  PenWidth width;
  PenColour source;
  // Read only when source is kTable. Rows with kText, kBlack or kGrey still need a value here, but
  // it has no effect on their pens.
  UiColour colour;
};

// In the order the pens are made.
const PenSpec kPens[] = {
    {&UiPens::ElementPen, PS_SOLID, PenWidth::kThin, PenColour::kTable, kColourElement},
    {&UiPens::ElementDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourElement},
    {&UiPens::ElementDashPen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourElement},
    {&UiPens::ActiveThickPen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourActive},
    {&UiPens::ActivePen, PS_SOLID, PenWidth::kThin, PenColour::kTable, kColourActive},
    {&UiPens::ActiveDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourActive},
    {&UiPens::ActiveDotPen2, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourActive},
    {&UiPens::ActiveDashPen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourActive},
    {&UiPens::ErasePen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourBackground},
    {&UiPens::EraseThinPen, PS_SOLID, PenWidth::kThin, PenColour::kTable, kColourBackground},
    {&UiPens::BlackDotPen, PS_DOT, PenWidth::kThin, PenColour::kBlack, kColourElement},
    {&UiPens::GreyPen, PS_SOLID, PenWidth::kThin, PenColour::kGrey, kColourElement},
    {&UiPens::ProfilePen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourProfile},
    {&UiPens::ProfileDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourProfile},
    {&UiPens::ProfileDashPen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourProfile},
    {&UiPens::ComponentPen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourComponent},
    {&UiPens::ComponentThinPen, PS_SOLID, PenWidth::kOnePixel, PenColour::kTable, kColourComponent},
    {&UiPens::ComponentDashPen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourComponent},
    {&UiPens::TextPen, PS_SOLID, PenWidth::kThin, PenColour::kText, kColourComponent},
    {&UiPens::LowPowerPen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourLowPowerComponent},
    {&UiPens::SetPen, PS_SOLID, PenWidth::kThin, PenColour::kTable, kColourSet},
    {&UiPens::SetExcludedPen, PS_SOLID, PenWidth::kThin, PenColour::kTable, kColourSetExcluded},
    {&UiPens::PostProcPen, PS_SOLID, PenWidth::kTwiceThin, PenColour::kTable, kColourPostProc},
    {&UiPens::PostProcDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourPostProc},
    {&UiPens::IcmPen, PS_SOLID, PenWidth::kThin, PenColour::kTable, kColourIcm},
    {&UiPens::IcmDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourIcm},
    {&UiPens::TooClosePen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourTooClose},
    {&UiPens::TooCloseDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourTooClose},
    {&UiPens::TooCloseDashPen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourTooClose},
    {&UiPens::DodgyCompPen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourDodgyComp},
    {&UiPens::DodgyCompDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourDodgyComp},
    {&UiPens::DodgyCompDashPen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourDodgyComp},
    {&UiPens::ActiveTooClosePen, PS_SOLID, PenWidth::kThick, PenColour::kTable, kColourActiveTooClose},
    {&UiPens::ActiveTooCloseDotPen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourActiveTooClose},
    {&UiPens::ActiveTooCloseDashPen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourActiveTooClose},
    {&UiPens::ClampLinePen, PS_DASH, PenWidth::kThin, PenColour::kTable, kColourTooClose},
    {&UiPens::MovePen, PS_DOT, PenWidth::kThin, PenColour::kTable, kColourPostProc},
    {&UiPens::SpindlePen, PS_SOLID, PenWidth::kThin, PenColour::kTable, kColourIcm},
};

// Printing rescales only these: LowPowerPen and ActiveTooClosePen keep
// their width, as do the thin pens not listed.
HPEN UiPens::*const kAuxWidthPens[] = {&UiPens::ActiveThickPen, &UiPens::ProfilePen, &UiPens::ComponentPen,
                                       &UiPens::ErasePen, &UiPens::TooClosePen, &UiPens::DodgyCompPen};
// Remade when the thin width changes. PostProcPen is kTwiceThin, so a new width of 3 makes it 6
// wide and the other four 3 wide.
HPEN UiPens::*const kElementWidthPens[] = {&UiPens::ElementPen, &UiPens::ActivePen, &UiPens::GreyPen,
                                           &UiPens::IcmPen, &UiPens::PostProcPen};

// Takes the widths from the set at the time of the call, so a new width has to be stored there
// before a pen is made or remade.
int WidthOf(const UiResourceSet& set, PenWidth width) {
  switch (width) {
    case PenWidth::kThick: return set.thickWidth;
    case PenWidth::kThin: return set.thinWidth;
    case PenWidth::kTwiceThin: return 2 * set.thinWidth;
    case PenWidth::kOnePixel: return 1;
  }
  // Reached only by a value outside the enumerators; one pixel still gives a usable pen.
  return 1;
}

// Looks the colour up when the pen is made. Later changes to the colour table do not reach pens
// that already exist.
COLORREF ColourOf(const UiResourceSet& set, const PenSpec& spec) {
  switch (spec.source) {
    case PenColour::kTable: return set.colours[spec.colour];
    case PenColour::kText: return set.textColour;
    case PenColour::kBlack: return RGB(0, 0, 0);
    case PenColour::kGrey: return RGB(127, 127, 127);
  }
  return 0;
}

// Compares pointers to members, not handles, so the search works even while the pen itself is
// null.
const PenSpec* FindPenSpec(HPEN UiPens::*pen) {
  for (const PenSpec& spec : kPens) {
    if (spec.pen == pen) return &spec;
  }
  return nullptr;
}

// The old pen is deleted before the new one takes its place, so handles copied earlier go stale.
// It should not be selected into a device context at this point, because GDI objects must not be
// deleted while selected.
void RemakePen(UiResourceSet& set, HPEN UiPens::*pen) {
  const PenSpec* spec = FindPenSpec(pen);
  if (!spec) return;
  if (set.pens.*pen) DeleteObject(set.pens.*pen);
  set.pens.*pen = CreatePen(spec->style, WidthOf(set, spec->width), ColourOf(set, *spec));
}

// The loaded library's own instance: the one its start-up code registers
// its window classes with, so that classes and templates are looked up
// under one handle. A library exporting no resource table has none.
HINSTANCE InstanceOfModule(ModuleHandle module) {
  if (!GetProcAddress(module, KORV_RESOURCE_TABLE_SYMBOL)) return nullptr;
  return InstanceForLibraryPath(ModulePath(module).c_str());
}

// A library that loads but has no resource instance is reported too. Its module handle is kept, so
// FreeUiResources can still unload it. Nothing is returned to the caller: loading goes on, and
// later steps test the null instance.
void LoadLibraryOrReport(std::string_view name, const char* failure, ModuleHandle* module, HINSTANCE* instance) {
  *module = LoadLibrary(name);
  *instance = *module ? InstanceOfModule(*module) : nullptr;
  if (!*instance) {
    MessageBox(nullptr, failure, nullptr, MB_ICONEXCLAMATION | MB_TASKMODAL);
  }
}

// Returns the cached bitmap or loads it once. A failed load is cached as null and not tried again
// until the cache is cleared. The key is the name alone, so a name present in both libraries would
// give whichever was asked for first. The map owns the bitmaps; the other members hold borrowed
// copies of the handles.
UiPicture Picture(UiResourceSet& set, HINSTANCE library, const std::string& name) {
  auto found = set.pictures.find(name);
  if (found != set.pictures.end()) return found->second;
  UiPicture picture = library ? LoadBitmap(library, name.c_str()) : nullptr;
  set.pictures[name] = picture;
  return picture;
}

// Expands two or three numbered bitmaps into the face list of a button. "NEW" with 2 uses NEW1 and
// NEW2 as 1, 2, 2, 2 with a count of 4; "SAVE" with 3 uses SAVE1 to SAVE3 as 1, 2, 3, 2, 2, 3 with
// a count of 6. Faces that share a picture share one handle, so they must not be deleted through
// the button.
void LoadButton(UiResourceSet& set, const std::string& name, int faces) {
  ButtonFaces button;
  UiPicture one = Picture(set, set.commonLibrary, name + "1");
  UiPicture two = Picture(set, set.commonLibrary, name + "2");
  if (faces == 2) {
    button.faces = {one, two, two, two, nullptr, nullptr};
    button.count = 4;
  } else {
    UiPicture three = Picture(set, set.commonLibrary, name + "3");
    button.faces = {one, two, three, two, two, three};
    button.count = 6;
  }
  set.buttonFaces[name] = button;
}

// The faces number tells how many numbered bitmaps the library has for the name. LoadButton treats
// any number other than 2 as three.
struct ButtonList {
  const char* name;
  int faces;
};

const ButtonList kFileButtons[] = {{"NEW", 2}, {"OPEN", 2}, {"SAVE", 3}, {"PRINT", 3}};

const ButtonList kDesignButtons[] = {
    {"SELECT", 2},   {"ACTALL", 2},   {"POINT", 2},   {"PTOP", 2},    {"HLINE", 2},        {"VLINE", 2},
    {"PLINE", 2},    {"PTOANG", 2},   {"CIRCLEANG", 2}, {"CCIRCLE", 2}, {"PCIRCLE", 2},    {"LRECT", 2},
    {"CENTRERADIUS", 2}, {"TTRADIUS", 2}, {"PFNEW", 2}, {"PFCLOSE", 3}, {"PFILLET", 3},    {"PCHAMFER", 3},
    {"CNEW", 3},     {"CMAJOR", 3},   {"CMINOR", 3},  {"DIMLINE", 3}, {"DRADIUS", 3},      {"DDIA", 3},
    {"DIMANG", 3},
};

const ButtonList kNestButtons[] = {
    {"PLATESIZE", 2}, {"TRANSFORM", 2}, {"POSTP", 2},     {"ADDCMP", 2},   {"ADDGRP", 2},   {"QENTITY", 2},
    {"RFILL", 3},     {"RPATTERN", 2},  {"ADDTEXT", 2},   {"ADDNAME", 2},  {"HEADSPACING", 2}, {"CENSLAVE", 3},
    {"CFREE", 3},     {"CARCHIVE", 3},  {"CUNARCHIVE", 3}, {"CADDSTOP", 2}, {"CADDSTART", 3}, {"CANALYSIS", 2},
    {"PREORDER", 2},  {"PLEADIN", 2},   {"PDIR", 2},      {"PRAPID", 3},   {"PEDITICM", 3}, {"ONEST", 2},
    {"OCOMP", 2},     {"ODISPLAY", 2},
};

const char* const kViewerButtons[] = {"VLEFT3D", "VRIGHT3D", "VUP3D",   "VDOWN3D",  "VDIA3D",
                                      "VDIA23D", "VRESET",   "VZOOMIN", "VZOOMOUT"};
const char* const kCornerButtons[] = {"FCORNER", "CRELIEF", "RCORNER", "CHCORNER", "CHTCORNER"};
// These names are looked up in the second library, unlike the button pictures above.
const char* const kHoleSetPictures[] = {"IDB_SET_RECTANGULAR", "IDB_SET_LINEAR", "IDB_SET_CIRCULAR",
                                        "IDB_SET_RANDOM", "IDB_SET_GRID"};
// The names the programs ask for; matched without regard to case.
const char* const kCursorNames[kUiCursorCount] = {
    "CROSS",    "Bullseye",    "XCur",     "CentreCur",  "MidpointCur",   "EndPointCur",   "FreeCur",
    "ZoomCur",  "ProfileCur",  "PRECUTC",  "ComponentCur", "QueryCur",    "EditPropsCur",  "ReorderCur",
    "QuadCur",  "PathDirection", "PathRapidFeed", "PathEditICM", "SETINOUTCUR",
};

}  // namespace

// One set per program, reached through the program state, so the functions here work on the same
// handles without passing them around.
UiResourceSet& UiResources() { return ProgramMember<UiResourceSet>(); }

// The text colour follows the component colour. Only the stored values change: pens and the
// background brush made earlier keep their old colours.
void SetColourSettings(const std::array<COLORREF, kUiColourCount>& colours) {
  UiResourceSet& set = UiResources();
  set.colours = colours;
  set.textColour = colours[kColourComponent];
}

std::array<COLORREF, kUiColourCount> GetColourSettings() { return UiResources().colours; }

void LoadUiResources(int thick, int thin) {
  const Configuration& config = ProgramConfiguration();
  // The colours as the settings were read, so the pens take them.
  SetColourSettings(config.user.Colours);
  LoadUiResources(thick, thin, config.system.CommonResourceLibrary, config.system.CommonResourceLibrary2,
                  UiResources().host);
}

// Expects the colours to be in the set already and earlier resources to be freed, because the
// handles are overwritten without being released. A missing library does not stop it; what depends
// on that library ends up null.
void LoadUiResources(int thick, int thin, std::string_view commonLibrary, std::string_view secondLibrary,
                     UiHost program) {
  UiResourceSet& set = UiResources();
  LoadLibraryOrReport(commonLibrary, kCantLoadCommonLibrary, &set.commonModule, &set.commonLibrary);
  LoadLibraryOrReport(secondLibrary, kCantLoadSecondLibrary, &set.secondModule, &set.secondLibrary);

  // The widths have to be stored before the pen loop, since WidthOf reads them from the set.
  set.thickWidth = thick;
  set.thinWidth = thin;
  // Scales the font with the caption height. Multiplying first keeps the precision of the integer
  // arithmetic: a caption of 23 gives 69 / 4 = 17, where 3 / 4 on its own would be 0.
  set.UiFont = CreateFont(GetSystemMetrics(SM_CYCAPTION) * 3 / 4, 0, 0, 0, FW_LIGHT, 0, 0, 0, ANSI_CHARSET,
                          OUT_TT_PRECIS, 0, PROOF_QUALITY, FF_SWISS, "Arial");
  for (const PenSpec& spec : kPens) {
    // The member access binds tighter than the pointer-to-member operator, so this picks the pen
    // named by spec.pen.
    set.pens.*spec.pen = CreatePen(spec.style, WidthOf(set, spec.width), ColourOf(set, spec));
  }
  // Uses the same colour entry as ErasePen and EraseThinPen, so lines drawn with those match an
  // area filled with this brush.
  set.BackgroundBrush = CreateSolidBrush(set.colours[kColourBackground]);

  const char* const lineTypes[] = {"LineInf1", "LineSeg1", "LineInf2", "LineSeg2"};
  const char* const circleTypes[] = {"Circle1", "Arc1", "Circle2", "Arc2"};
  // The odd pictures come first and the even ones after them, so index 1 holds Ortho3 and index 4
  // holds Ortho2. Code that indexes orthoPictures depends on this order.
  const char* const orthos[] = {"Ortho1", "Ortho3", "Ortho5", "Ortho7", "Ortho2", "Ortho4", "Ortho6", "Ortho8"};
  for (int i = 0; i < 4; ++i) set.lineTypePictures[i] = Picture(set, set.commonLibrary, lineTypes[i]);
  for (int i = 0; i < 4; ++i) set.circleTypePictures[i] = Picture(set, set.commonLibrary, circleTypes[i]);
  for (int i = 0; i < 8; ++i) set.orthoPictures[i] = Picture(set, set.commonLibrary, orthos[i]);
  for (const ButtonList& button : kFileButtons) LoadButton(set, button.name, button.faces);

  // Only the pictures of the running program are loaded; the members belonging to the other one
  // stay as they were.
  if (program == UiHost::Design) {
    for (const ButtonList& button : kDesignButtons) LoadButton(set, button.name, button.faces);
    for (const char* name : kViewerButtons) {
      // Viewer buttons have two bitmaps with letter suffixes instead of numbers, for example
      // VZOOMINU and VZOOMIND, so they bypass LoadButton.
      set.viewerFaces[name] = {Picture(set, set.commonLibrary, std::string(name) + "U"),
                               Picture(set, set.commonLibrary, std::string(name) + "D")};
    }
    for (const char* name : kCornerButtons) LoadButton(set, name, 3);
    for (int i = 0; i < 5; ++i) set.holeSetPictures[i] = Picture(set, set.secondLibrary, kHoleSetPictures[i]);
  } else {
    for (const ButtonList& button : kNestButtons) LoadButton(set, button.name, button.faces);
  }

  // A null instance asks the system for its predefined cursors, so these two do not depend on the
  // resource libraries.
  set.arrowCursor = LoadCursor(nullptr, IDC_ARROW);
  set.waitCursor = LoadCursor(nullptr, IDC_WAIT);
  for (int i = 0; i < kUiCursorCount; ++i) {
    // The index is the cursor's position in kCursorNames, so both have to keep the same order. The
    // library test matters because a null instance would send the lookup to the system cursors
    // instead.
    set.cursors[i] = set.commonLibrary ? LoadCursor(set.commonLibrary, kCursorNames[i]) : nullptr;
  }

  if (set.commonLibrary) {
    set.floatingMenuSource = LoadMenu(set.commonLibrary, "FloatingMenu");
    // The floating menu is the first popup inside the loaded menu and belongs to it. The source is
    // kept as well, since it is the handle that has to be destroyed.
    set.floatingMenu = set.floatingMenuSource ? GetSubMenu(set.floatingMenuSource, 0) : nullptr;
    set.accelerators = LoadAccelerators(set.commonLibrary, "KVLITE");
  }
}

// Releases what LoadUiResources made and resets the handles to null, so a second call finds
// nothing to release and a new load can follow. The colours and widths are kept.
void FreeUiResources() {
  UiResourceSet& set = UiResources();
  for (const PenSpec& spec : kPens) {
    if (set.pens.*spec.pen) DeleteObject(set.pens.*spec.pen);
    set.pens.*spec.pen = nullptr;
  }
  if (set.BackgroundBrush) DeleteObject(set.BackgroundBrush);
  if (set.UiFont) DeleteObject(set.UiFont);
  set.BackgroundBrush = nullptr;
  set.UiFont = nullptr;
  // Bitmaps are deleted through the map alone, where a handle is stored once per name. Going
  // through the button faces would delete shared pictures several times.
  for (auto& [name, picture] : set.pictures) {
    if (picture) DeleteObject(picture);
  }
  // The button, viewer and picture members below hold copies of the handles just deleted, so they
  // are emptied along with the map.
  set.pictures.clear();
  set.buttonFaces.clear();
  set.viewerFaces.clear();
  set.lineTypePictures = {};
  set.circleTypePictures = {};
  set.orthoPictures = {};
  set.holeSetPictures = {};
  for (HCURSOR& cursor : set.cursors) {
    if (cursor) DestroyCursor(cursor);
    cursor = nullptr;
  }
  // The system's cursors are shared and not owned here, so the handles are only dropped.
  set.arrowCursor = nullptr;
  set.waitCursor = nullptr;
  // Destroying the source menu destroys its submenus too, so floatingMenu is merely cleared.
  if (set.floatingMenuSource) DestroyMenu(set.floatingMenuSource);
  set.floatingMenuSource = nullptr;
  set.floatingMenu = nullptr;
  if (set.accelerators) DestroyAcceleratorTable(set.accelerators);
  set.accelerators = nullptr;

  // The libraries go last, after the objects loaded from them. Pointers to the members are paired
  // so that the loop can reset them in the set itself.
  for (auto [instance, module] : {std::pair{&set.commonLibrary, &set.commonModule},
                                  std::pair{&set.secondLibrary, &set.secondModule}}) {
    // The instance is released while its module is still loaded. The two are tested separately
    // because a module without a resource table has no instance but still has to be unloaded.
    if (*instance) ReleaseResourceInstance(*instance);
    if (*module) FreeLibrary(*module);
    *instance = nullptr;
    *module = nullptr;
  }
}

// Returns the former width so that a caller can put it back with a second call: going from 2 to 8
// returns 2, and passing 2 afterwards restores the listed pens.
int SetAuxPenWidth(int width) {
  UiResourceSet& set = UiResources();
  int old = set.thickWidth;
  set.thickWidth = width;
  // The new width is already in the set here, which RemakePen relies on. Handles held elsewhere
  // for these pens are stale afterwards.
  for (HPEN UiPens::*pen : kAuxWidthPens) RemakePen(set, pen);
  return old;
}

// Works like SetAuxPenWidth, but for the thin width and its own list. Dotted and dashed pens are
// not in that list and keep the width they were made with.
int SetElementPenWidth(int width) {
  UiResourceSet& set = UiResources();
  int old = set.thinWidth;
  set.thinWidth = width;
  for (HPEN UiPens::*pen : kElementWidthPens) RemakePen(set, pen);
  return old;
}

// Maps a pen handle noted before a width change to the pen now in the same role. The caller has to
// copy the UiPens before changing the width, as the old values are needed for the match. If the
// handle equals before.GreyPen, the current GreyPen is returned; a handle that matches no member
// comes back unchanged.
HPEN PenInPlaceOf(const UiPens& before, HPEN pen) {
  if (pen == nullptr) return nullptr;
  for (const PenSpec& spec : kPens) {
    if (before.*spec.pen == pen) return UiResources().pens.*spec.pen;
  }
  return pen;
}

int LoadResString(unsigned id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminating the buffer first leaves an empty string for the caller when there is no library.
  buffer[0] = '\0';
  HINSTANCE library = UiResources().commonLibrary;
  return library ? LoadString(library, id, buffer, size) : 0;
}

// The text sits in one buffer of the shared set, so the next call overwrites it. A caller that
// needs two strings together has to copy the first.
const char* GetResString(unsigned id) {
  UiResourceSet& set = UiResources();
  LoadResString(id, set.resString, sizeof set.resString);
  return set.resString;
}

namespace {

std::intptr_t RunModal(HINSTANCE library, const char* templateName, HWND owner, DLGPROC procedure,
                       LPARAM value) {
  // Mouse capture is given up before the modal loop starts, so that the dialog can receive the
  // mouse input. The program's own flag is cleared with it to stay in step; its pointer may be
  // null when no flag is registered.
  ReleaseCapture();
  if (bool* captured = UiResources().mouseCaptured) *captured = false;
  // Gives -1, the value DialogBoxParam also uses for failure, so callers need only one test. The
  // capture has been released by then in either case.
  if (!library) return -1;
  return DialogBoxParam(library, templateName, owner, procedure, value);
}

}  // namespace

std::intptr_t DialogBoxFromLibrary(const char* templateName, HWND owner, DLGPROC procedure, LPARAM value) {
  return RunModal(UiResources().commonLibrary, templateName, owner, procedure, value);
}

std::intptr_t DialogBoxFromLibrary2(const char* templateName, HWND owner, DLGPROC procedure, LPARAM value) {
  return RunModal(UiResources().secondLibrary, templateName, owner, procedure, value);
}

// Creates a modeless dialog and returns at once, so unlike RunModal it leaves the mouse capture
// alone. The result is null without the common library.
HWND CreateDialogFromLibrary(const char* templateName, HWND owner, DLGPROC procedure, LPARAM value) {
  HINSTANCE library = UiResources().commonLibrary;
  return library ? CreateDialogParam(library, templateName, owner, procedure, value) : nullptr;
}

// Rebuilds the recent file entries in the first popup of the menu bar. Old entries are removed by
// command number, so their position does not matter and absent ones do no harm.
void UpdateRecentFileMenu(HWND mainWindow, const RecentFileList& recent) {
  HMENU bar = GetMenu(mainWindow);
  HMENU file = bar ? GetSubMenu(bar, 0) : nullptr;
  if (!file) return;
  for (int command = kCommandRecentFirst; command <= kCommandRecentLast; ++command) {
    DeleteMenu(file, static_cast<UINT>(command), MF_BYCOMMAND);
  }
  // Counted after the deletions, so that it covers only the fixed entries. The positions below are
  // worked out from it and would be too far down if old entries were included.
  const int count = GetMenuItemCount(file);
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string& entry = recent[static_cast<size_t>(i - 1)];
    // The list is taken to be filled from the front: the first empty name ends it, and later names
    // would not be shown.
    if (entry.empty()) break;
    std::string text = FormatC("&%1u %s", static_cast<unsigned>(i), entry.c_str());
    // Places the entries above the last two fixed ones. With 10 fixed entries the first file goes
    // to position 8 and the second to 9, as each insertion pushes those two down by one. The
    // command number follows the list index, so the first file gets kCommandRecentFirst.
    InsertMenu(file, static_cast<UINT>(count - 2 + (i - 1)), MF_BYPOSITION | MF_STRING, kCommandRecentFirst + i - 1,
               text.c_str());
  }
}

}  // namespace korv
