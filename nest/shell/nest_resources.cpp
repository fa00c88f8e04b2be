/*
 * Holds the nesting program's menu bar and icon as constant tables. Each popup is an array pairing
 * item texts with command ids; the menu bar gathers these arrays, and one resource table at the
 * end points to the menu bar and the icon. The tables refer to each other by address and size, so
 * a popup's array has to stand above the table that uses it. NestResourceTable hands out the
 * finished table.
 */
#include "nest/shell/nest_resources.h"

#include <iterator>

#include "common/resource_ids/command_ids.h"
#include "resources/pictures/pictures.h"

namespace korv {

namespace {

constexpr unsigned kPopup = kMenuPopup;
constexpr MenuItemData kSeparator{nullptr, 0, kMenuSeparator};

// The recent nests are inserted by the program before the last two items,
// between two separators.
const MenuItemData kNest[] = {
    {"&New...\tCtrl+N", kCommandFileNew},     {"&Open...\tCtrl+O", kCommandFileOpen},  {"&Save\tCtrl+S", kCommandFileSave},
    {"Save &As...", kCommandFileSaveAs},         kSeparator,                  {"Plate Si&ze...", kCommandPlateSize},
    {"&Transform...", kCommandTransformPlate},        {"S&keleton...", kCommandSkeleton},      kSeparator,
    {"&Usage...", kCommandPlateUsage},           {"Post &Process...", kCommandPostProcess},  kSeparator,
    {"P&rint...", kCommandFilePrint},           {"Print Te&mplate...", kCommandPrintArea}, kSeparator,
    kSeparator,                                  {"E&xit", kCommandExit},
};
// A submenu of Edit, defined first because kEdit takes its address and its size. The text after a
// tab is only shown beside the item; nothing in these tables binds the key.
const MenuItemData kCopy[] = {
    {"&Single\tCtrl+C", kCommandCopySingle},
    {"&Line", kCommandCopyLine},
    {"&Arc", kCommandCopyArc},
    {"&Grid\tCtrl+G", kCommandCopyGrid},
};
// Edit Properties stands at position 1: the menu rule enables it by place.
const MenuItemData kEdit[] = {
    {"Add &Component...\tIns", kCommandAddComponent},
    {"&Edit Properties", kCommandPlaceEntity},
    kSeparator,
    {"&Copy", 0, kPopup, kCopy, std::size(kCopy)},
    {"&Move", kCommandMove},
    {"&Delete\tDel", kCommandDelete},
    kSeparator,
    {"Active &point\tCtrl+A", kCommandActivePoint},
};
const MenuItemData kQuery[] = {{"&Point - Point", kCommandQueryPointToPoint}, {"&Entity", kCommandQueryEntity}};
const MenuItemData kRepeat[] = {{"&Fill", kCommandFill}, {"&Pattern...", kCommandPattern}};
const MenuItemData kAnnotate[] = {
    {"&Add Text...", kCommandAddText}, {"&Change Text...", kCommandChangeText}, {"&Name", kCommandName}, {"&Head Spacing", kCommandHeadSpacing}};
const MenuItemData kCutting[] = {
    {"&Enslave", kCommandEnslave},          {"&Free", kCommandFree},           {"&Archive", kCommandArchive},
    {"&Unarchive", kCommandUnarchive},        kSeparator,                 {"Add S&tart entity", kCommandAddStart},
    {"Add St&op entity", kCommandAddStop},  kSeparator,                 {"&Clearance Check", kCommandClearanceCheck},
    {"A&nalysis...", kCommandAnalysis},
};
const MenuItemData kPath[] = {
    {"&Reorder", kCommandChangeCuttingOrder},   {"&Lead-in", kCommandLeadIn},  {"Re&set Lead-in", kCommandResetLeadIn}, {"&Direction", kCommandCuttingDirection},
    kSeparator,            {"Rapid/&Feed", kCommandRapidFeed}, {"&Edit ICM\tCtrl+E", kCommandEditIcm}, {"&Clear", kCommandClearPath},
};
const MenuItemData kGroup[] = {
    {"&Add...\tCtrl+Ins", kCommandAddGroup}, {"&Create...", kCommandCreateGroup}, {"&Dissolve", kCommandDissolveGroup},
    {"&Edit Path..", kCommandGroupPathEdit},      {"Delete &Path", kCommandDeleteGroupPath},
};
const MenuItemData kOptions[] = {
    {"&Nest...", kCommandNestOptions},   {"&Component...", kCommandComponentOptions}, {"&User...", kCommandUserOptions}, {"&Display...", kCommandDisplayOptions},
    kSeparator,            {"&Toolbar", kCommandToolbarOption},      {"T&ooltips", kCommandTooltipsOption},
};
const MenuItemData kDebug[] = {{"&Dump Database", kCommandDumpDatabase}, {"&Sanity Check", kCommandSanityCheck}, {"Show &Bounces", kCommandShowBounces}};
const MenuItemData kHelp[] = {
    {"&Contents\tF1", kCommandHelpTopics}, {"&How to Use Help", kCommandHelpOnHelp}, kSeparator, {"&About...", kCommandAbout},
};

// std::size needs the array itself, not a pointer, so the item count follows the table when a line
// is added. The id is 0 because a popup opens its items and sends no command of its own.
#define KORV_POPUP(text, items) MenuItemData{text, 0, kPopup, items, std::size(items)}
// The order is tied to the popup positions in nest_resources.h: Nest 0, Edit 1, Group 7 and Debug
// 9. A popup put in before Group, say, moves Group to 8 and Debug to 10, and the constants must
// follow.
const MenuItemData kMenuBar[] = {
    KORV_POPUP("&Nest", kNest),       KORV_POPUP("&Edit", kEdit),         KORV_POPUP("&Query", kQuery),
    KORV_POPUP("&Repeat", kRepeat),   KORV_POPUP("&Annotate", kAnnotate), KORV_POPUP("&Cutting", kCutting),
    KORV_POPUP("&Path", kPath),       KORV_POPUP("&Group", kGroup),       KORV_POPUP("&Options", kOptions),
    KORV_POPUP("&Debug", kDebug),     KORV_POPUP("&Help", kHelp),
};
#undef KORV_POPUP

const MenuTemplate kMenus[] = {{{kNestMenuName, 0}, kMenuBar, std::size(kMenuBar)}};

void PaintAppIcon(std::uint32_t* pixels, int width, int height) {
  pictures::PaintPanel(pixels, width, height, "NST");
}
const IconResource kIcons[] = {{{kNestIconName, 0}, {32, 32, nullptr, nullptr, 0, PaintAppIcon}}};

// Pairs of pointer and count, told apart only by their place: the third pair is the menus, the
// seventh the icons, and the other five are empty.
const ResourceTable kTable{nullptr, 0,      nullptr, 0, kMenus, std::size(kMenus), nullptr, 0,
                           nullptr, 0,      nullptr, 0, kIcons, std::size(kIcons)};

}  // namespace

// The table and what it points to are static, so the reference stays valid for the whole run.
const ResourceTable& NestResourceTable() { return kTable; }

}  // namespace korv
