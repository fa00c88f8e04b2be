#include "nest/shell/nest_resources.h"

#include <iterator>

#include "resources/pictures/pictures.h"

namespace korv {

namespace {

constexpr unsigned kPopup = kMenuPopup;
constexpr MenuItemData kSeparator{nullptr, 0, kMenuSeparator};

// The recent nests are inserted by the program before the last two items.
const MenuItemData kNest[] = {
    {"&New...\tCtrl+N", 1050},     {"&Open...\tCtrl+O", 1100},  {"&Save\tCtrl+S", 1150},
    {"Save &As...", 1200},         kSeparator,                  {"Plate Si&ze...", 1550},
    {"&Transform...", 111},        {"S&keleton...", 1560},      kSeparator,
    {"&Usage...", 1500},           {"Post &Process...", 1400},  kSeparator,
    {"P&rint...", 1250},           {"Print Te&mplate...", 1700}, kSeparator,
    {"E&xit", 1300},
};
const MenuItemData kCopy[] = {
    {"&Single\tCtrl+C", 2150},
    {"&Line", 2200},
    {"&Arc", 2250},
    {"&Grid\tCtrl+G", 2300},
};
// Edit Properties stands at position 1: the menu rule enables it by place.
const MenuItemData kEdit[] = {
    {"Add &Component...\tIns", 2600},
    {"&Edit Properties", 2700},
    kSeparator,
    {"&Copy", 0, kPopup, kCopy, std::size(kCopy)},
    {"&Move", 2350},
    {"&Delete\tDel", 2400},
    kSeparator,
    {"Active &point\tCtrl+A", 2500},
};
const MenuItemData kQuery[] = {{"&Point - Point", 3050}, {"&Entity", 3100}};
const MenuItemData kRepeat[] = {{"&Fill", 14050}, {"&Pattern...", 14200}};
const MenuItemData kAnnotate[] = {
    {"&Add Text...", 13050}, {"&Change Text...", 13100}, {"&Name", 13150}, {"&Head Spacing", 13200}};
const MenuItemData kCutting[] = {
    {"&Enslave", 15300},          {"&Free", 15350},           {"&Archive", 15500},
    {"&Unarchive", 15550},        kSeparator,                 {"Add S&tart entity", 8500},
    {"Add St&op entity", 15400},  kSeparator,                 {"&Clearance Check", 15600},
    {"A&nalysis...", 15450},
};
const MenuItemData kPath[] = {
    {"&Reorder", 15050},   {"&Lead-in", 15150},  {"Re&set Lead-in", 15200}, {"&Direction", 15060},
    kSeparator,            {"Rapid/&Feed", 15070}, {"&Edit ICM\tCtrl+E", 110}, {"&Clear", 15040},
};
const MenuItemData kGroup[] = {
    {"&Add...\tCtrl+Ins", 1900}, {"&Create...", 1910}, {"&Dissolve", 1920},
    {"&Edit Path..", 1930},      {"Delete &Path", 1990},
};
const MenuItemData kOptions[] = {
    {"&Nest...", 16250},   {"&Component...", 16100}, {"&User...", 16200}, {"&Display...", 16150},
    kSeparator,            {"&Toolbar", 16260},      {"T&ooltips", 16270},
};
const MenuItemData kDebug[] = {{"&Dump Database", 9050}, {"&Sanity Check", 9200}, {"Show &Bounces", 9250}};
const MenuItemData kHelp[] = {
    {"&Contents\tF1", 10050}, {"&How to Use Help", 10100}, kSeparator, {"&About...", 10150},
};

#define KORV_POPUP(text, items) MenuItemData{text, 0, kPopup, items, std::size(items)}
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

const ResourceTable kTable{nullptr, 0,      nullptr, 0, kMenus, std::size(kMenus), nullptr, 0,
                           nullptr, 0,      nullptr, 0, kIcons, std::size(kIcons)};

}  // namespace

const ResourceTable& NestResourceTable() { return kTable; }

}  // namespace korv
