#include "design/shell/design_resources.h"

#include <iterator>

#include "resources/pictures/pictures.h"

namespace korv {

namespace {

constexpr unsigned kPopup = kMenuPopup;
constexpr MenuItemData kSeparator{nullptr, 0, kMenuSeparator};

// The recent files are inserted by the program before the last two items.
const MenuItemData kFile[] = {
    {"&New\tCtrl+N", 1050},    {"&Open...\tCtrl+O", 1100}, {"&Save\tCtrl+S", 1150},
    {"Save &As...", 1200},     kSeparator,                 {"&Import...\tCtrl+I", 1600},
    kSeparator,                {"&Print...", 1250},        {"Print &Template...", 1700},
    kSeparator,                {"E&xit\tAlt+F4", 1300},
};
const MenuItemData kCopy[] = {
    {"&Single\tCtrl+C", 2150},
    {"&Line", 2200},
    {"&Arc", 2250},
    {"&Grid\tCtrl+G", 2300},
};
const MenuItemData kEdit[] = {
    {"&Select\tEsc", 2050},
    {"Activate &All", 2650},
    kSeparator,
    {"&Copy", 0, kPopup, kCopy, std::size(kCopy)},
    {"&Move\tCtrl+M", 2350},
    {"&Delete\tDel", 2400},
    kSeparator,
    {"A&uto Trim", 2470},
    {"&Trim", 2450},
    {"&Extend", 2450},
    kSeparator,
    {"Active &point\tCtrl+A", 2500},
};
const MenuItemData kQuery[] = {{"&Point - Point", 3050}, {"&Entity", 3100}};
const MenuItemData kPoint[] = {{"&Single", 4050}};
const MenuItemData kLine[] = {
    {"&Point - Point", 5050}, {"&Horizontal", 5100},      {"&Vertical", 5150},
    {"&Normal pair", 5200},   {"P&arallel", 5250},        {"Point - an&gle", 5300},
    {"&Circle - angle", 5350}, {"Circle - ci&rcle", 5400}, {"Point - circl&e", 5450},
    {"Pro&file element", 5500}, kSeparator,               {"Rec&tangle", 5550},
    kSeparator,               {"&Segment", 5600},
};
const MenuItemData kArc[] = {
    {"Centre - &Radius", 6050},       {"Centre - &tangent", 6100},     {"Centre - &Edge", 6150},
    {"T&an - tan - radius", 6200},    {"&Line - line - line", 6250},   {"&Point - point - point", 6300},
    {"Point - point - ra&dius", 6350}, {"Point - ta&n - radius", 6550}, {"&Concentric", 6450},
    {"Pro&file element", 6600},       kSeparator,                      {"&Segment (Arc)", 6500},
};
const MenuItemData kStandard[] = {
    {"&Rectangle", 7250}, {"&Circle", 7300}, {"&Slot", 7350},
    {"S&egment", 7800},   {"C&one", 7850},   {"E&llipse", 7900},
};
const MenuItemData kProfile[] = {
    {"&New", 7050},
    {"&Resume", 7100},
    {"&Dissolve", 7150},
    {"&Offset", 7660},
    {"S&tandard", 0, kPopup, kStandard, std::size(kStandard)},
    kSeparator,
    {"&Close", 7400},
    {"&Break", 7450},
    {"Re&verse", 7500},
    {"Retr&ace\tBkSp", 7550},
    {"Make &Spline", 7700},
    {"A&utomatic", 7750},
    kSeparator,
    {"&Fix End Point", 7570},
    {"Fr&ee End Point", 7580},
    {"&Pre-Cut Element", 7590},
    kSeparator,
    {"F&illet at corner", 7600},
    {"C&hamfer at corner", 7650},
};
const MenuItemData kComponent[] = {
    {"&New", 8050},           {"&Dissolve", 8150},       {"&Select", 8200},
    kSeparator,               {"&Major profile", 8300},  {"M&inor profile", 8350},
};
const MenuItemData kAnnotate[] = {{"&Add Text...", 13050}, {"&Change Text...", 13100}, {"&Name", 13150}};
const MenuItemData kOptions[] = {
    {"&Profile...", 16050}, {"&Component...", 16100}, {"&User...", 16200},
    {"&Toolbar", 16260},    {"T&ooltips", 16270},
};
const MenuItemData kDebug[] = {{"&Dump Database", 9050}, {"&Test Lines...", 9100}, {"&Sanity Check", 9200}};
const MenuItemData kHelp[] = {
    {"&Contents\tF1", 10050}, {"&How to Use Help", 10100}, kSeparator, {"&About...", 10150},
};

#define KORV_POPUP(text, items) MenuItemData{text, 0, kPopup, items, std::size(items)}
const MenuItemData kMenuBar[] = {
    KORV_POPUP("&File", kFile),         KORV_POPUP("&Edit", kEdit),       KORV_POPUP("&Query", kQuery),
    KORV_POPUP("&Point", kPoint),       KORV_POPUP("&Line", kLine),       KORV_POPUP("&Arc", kArc),
    KORV_POPUP("P&rofile", kProfile),   KORV_POPUP("&Component", kComponent),
    KORV_POPUP("A&nnotate", kAnnotate), KORV_POPUP("&Options", kOptions), KORV_POPUP("&Debug", kDebug),
    KORV_POPUP("&Help", kHelp),
};
#undef KORV_POPUP

const MenuTemplate kMenus[] = {{{kDesignMenuName, 0}, kMenuBar, std::size(kMenuBar)}};

void PaintAppIcon(std::uint32_t* pixels, int width, int height) {
  pictures::PaintPanel(pixels, width, height, "DES");
}
const IconResource kIcons[] = {{{kDesignIconName, 0}, {32, 32, nullptr, nullptr, 0, PaintAppIcon}}};

const ResourceTable kTable{nullptr, 0,      nullptr, 0, kMenus, std::size(kMenus), nullptr, 0,
                           nullptr, 0,      nullptr, 0, kIcons, std::size(kIcons)};

}  // namespace

const ResourceTable& DesignResourceTable() { return kTable; }

}  // namespace korv
