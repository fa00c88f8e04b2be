/*
 * Describes the program's menu bar and icon as constant tables and hands them out through one
 * resource table. The tables are built from the inside out: item arrays form the popups, the
 * popups form the bar, and the bar and the icon become entries of the resource table. Menu items
 * hold only text, a command number and flags; the icon is drawn by a function when its pixels are
 * wanted. The entries point at one another rather than holding copies, so everything has static
 * storage, and an array must be defined before the one that refers to it.
 */
#include "design/shell/design_resources.h"

#include <iterator>

#include "common/resource_ids/command_ids.h"
#include "resources/pictures/pictures.h"

namespace korv {

namespace {

constexpr unsigned kPopup = kMenuPopup;
// Has no text and command 0, so it can't send anything when used between groups of items.
constexpr MenuItemData kSeparator{nullptr, 0, kMenuSeparator};

// The recent files are inserted by the program before the last two items.
const MenuItemData kFile[] = {
    {"&New\tCtrl+N", kCommandFileNew},    {"&Open...\tCtrl+O", kCommandFileOpen}, {"&Save\tCtrl+S", kCommandFileSave},
    {"Save &As...", kCommandFileSaveAs},     kSeparator,                 {"&Import...\tCtrl+I", kCommandImport},
    kSeparator,                {"&Print...", kCommandFilePrint},        {"Print &Template...", kCommandPrintArea},
    kSeparator,                kSeparator,                              {"E&xit\tAlt+F4", kCommandExit},
};
// The text after the tab only shows the key in the menu. Changing it here doesn't change which key
// triggers the command.
const MenuItemData kCopy[] = {
    {"&Single\tCtrl+C", kCommandCopySingle},
    {"&Line", kCommandCopyLine},
    {"&Arc", kCommandCopyArc},
    {"&Grid\tCtrl+G", kCommandCopyGrid},
};
// Trim and Extend send the same command, so the tool can't tell which of the two was chosen. Copy
// has command 0 because it only opens its submenu.
const MenuItemData kEdit[] = {
    {"&Select\tEsc", kCommandSelect},
    {"Activate &All", kCommandActivateAll},
    kSeparator,
    {"&Copy", 0, kPopup, kCopy, std::size(kCopy)},
    {"&Move\tCtrl+M", kCommandMove},
    {"&Delete\tDel", kCommandDelete},
    kSeparator,
    {"A&uto Trim", kCommandAutoTrim},
    {"&Trim", kCommandTrimExtend},
    {"&Extend", kCommandTrimExtend},
    kSeparator,
    {"Active &point\tCtrl+A", kCommandActivePoint},
};
const MenuItemData kQuery[] = {{"&Point - Point", kCommandQueryPointToPoint}, {"&Entity", kCommandQueryEntity}};
const MenuItemData kPoint[] = {{"&Single", kCommandPointSingle}};
const MenuItemData kLine[] = {
    {"&Point - Point", kCommandLinePointPoint}, {"&Horizontal", kCommandHorizontalLine},      {"&Vertical", kCommandVerticalLine},
    {"&Normal pair", kCommandNormalPair},   {"P&arallel", kCommandParallelLine},        {"Point - an&gle", kCommandLinePointAngle},
    {"&Circle - angle", kCommandLineCircleAngle}, {"Circle - ci&rcle", kCommandLineCircleCircle}, {"Point - circl&e", kCommandLinePointCircle},
    {"Pro&file element", kCommandProfileElementLine}, kSeparator,               {"Rec&tangle", kCommandRectangle},
    kSeparator,               {"&Segment", kCommandLineType},
};
const MenuItemData kArc[] = {
    {"Centre - &Radius", kCommandCircleCentreRadius},       {"Centre - &tangent", kCommandCircleCentreTangent},     {"Centre - &Edge", kCommandCircleCentreEdge},
    {"T&an - tan - radius", kCommandCircleTanTanRadius},    {"&Line - line - line", kCommandCircleLineLineLine},   {"&Point - point - point", kCommandCirclePointPointPoint},
    {"Point - point - ra&dius", kCommandCirclePointPointRadius}, {"Point - ta&n - radius", kCommandCirclePointTanRadius}, {"&Concentric", kCommandCircleConcentric},
    {"Pro&file element", kCommandProfileElementArc},       kSeparator,                      {"&Segment (Arc)", kCommandCircleType},
};
const MenuItemData kStandard[] = {
    {"&Rectangle", kCommandStandardRectangle}, {"&Circle", kCommandStandardCircle}, {"&Slot", kCommandStandardSlot},
    {"S&egment", kCommandStandardSegment},   {"C&one", kCommandStandardCone},   {"E&llipse", kCommandStandardEllipse},
};
// The letter after each ampersand is unique within this menu. Standard uses t because Make Spline
// has S, so check the other items before adding or renaming one.
const MenuItemData kProfile[] = {
    {"&New", kCommandProfileNew},
    {"&Resume", kCommandProfileResume},
    {"&Dissolve", kCommandProfileDissolve},
    {"&Offset", kCommandOffsetProfile},
    {"S&tandard", 0, kPopup, kStandard, std::size(kStandard)},
    kSeparator,
    {"&Close", kCommandProfileClose},
    {"&Break", kCommandProfileBreak},
    {"Re&verse", kCommandProfileReverse},
    {"Retr&ace\tBkSp", kCommandProfileRemoveLast},
    {"Make &Spline", kCommandMakeSpline},
    {"A&utomatic", kCommandAutoProfile},
    kSeparator,
    {"&Fix End Point", kCommandFixEndPoint},
    {"Fr&ee End Point", kCommandFreeEndPoint},
    {"&Pre-Cut Element", kCommandPickPrecut},
    kSeparator,
    {"F&illet at corner", kCommandFillet},
    {"C&hamfer at corner", kCommandChamfer},
};
const MenuItemData kComponent[] = {
    {"&New", kCommandComponentNew},           {"&Dissolve", kCommandComponentDissolve},       {"&Select", kCommandComponentSelect},
    kSeparator,               {"&Major profile", kCommandComponentMajor},  {"M&inor profile", kCommandComponentMinor},
};
const MenuItemData kAnnotate[] = {{"&Add Text...", kCommandAddText}, {"&Change Text...", kCommandChangeText}, {"&Name", kCommandName}};
const MenuItemData kOptions[] = {
    {"&Profile...", kCommandProfileOptions}, {"&Component...", kCommandComponentOptions}, {"&User...", kCommandUserOptions},
    {"&Toolbar", kCommandToolbarOption},    {"T&ooltips", kCommandTooltipsOption},
};
const MenuItemData kDebug[] = {{"&Dump Database", kCommandDumpDatabase}, {"&Test Lines...", kCommandTestLines}, {"&Sanity Check", kCommandSanityCheck}};
const MenuItemData kHelp[] = {
    {"&Contents\tF1", kCommandHelpTopics}, {"&How to Use Help", kCommandHelpOnHelp}, kSeparator, {"&About...", kCommandAbout},
};

// Takes the item count from the array itself, so adding an item needs no second edit. It needs a
// real array: std::size doesn't accept a plain pointer.
#define KORV_POPUP(text, items) MenuItemData{text, 0, kPopup, items, std::size(items)}
// The order here is the order across the bar. The marked letters are distinct here too: Point has
// P and Arc has A, so Profile uses r and Annotate uses n.
const MenuItemData kMenuBar[] = {
    KORV_POPUP("&File", kFile),         KORV_POPUP("&Edit", kEdit),       KORV_POPUP("&Query", kQuery),
    KORV_POPUP("&Point", kPoint),       KORV_POPUP("&Line", kLine),       KORV_POPUP("&Arc", kArc),
    KORV_POPUP("P&rofile", kProfile),   KORV_POPUP("&Component", kComponent),
    KORV_POPUP("A&nnotate", kAnnotate), KORV_POPUP("&Options", kOptions), KORV_POPUP("&Debug", kDebug),
    KORV_POPUP("&Help", kHelp),
};
#undef KORV_POPUP

const MenuTemplate kMenus[] = {{{kDesignMenuName, 0}, kMenuBar, std::size(kMenuBar)}};

// Fills a buffer supplied by the caller at the width and height it passes, instead of assuming the
// size listed in the icon entry.
void PaintAppIcon(std::uint32_t* pixels, int width, int height) {
  pictures::PaintPanel(pixels, width, height, "DES");
}
// The image pointers are null and the painter is given in their place, so no stored picture is
// needed for this 32 by 32 icon.
const IconResource kIcons[] = {{{kDesignIconName, 0}, {32, 32, nullptr, nullptr, 0, PaintAppIcon}}};

// The values are positional pairs of pointer and count. Menus fill the third pair and icons the
// seventh; the others are null with a count of 0. A new kind of resource must replace both halves
// of its own pair, or the later entries would shift.
const ResourceTable kTable{nullptr, 0,      nullptr, 0, kMenus, std::size(kMenus), nullptr, 0,
                           nullptr, 0,      nullptr, 0, kIcons, std::size(kIcons)};

}  // namespace

// The reference stays valid for the whole run because the table is static, and the caller must not
// free it.
const ResourceTable& DesignResourceTable() { return kTable; }

}  // namespace korv
