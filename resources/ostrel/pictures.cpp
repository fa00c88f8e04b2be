// The hole-set pictures (16 colours) and the three icons of the hole-set
// dialogs, known by number.
#include <iterator>

#include "resources/ostrel/ostrel_tables.h"
#include "resources/pictures/pictures.h"

namespace korv::ostrel {
namespace {

// The label is a template argument, so each instantiation is an ordinary function taking pixels,
// width and height, and its address can stand in a constant table. An entry then carries its text
// without a separate data field.
template <const char* Label>
void PaintPanelWith(std::uint32_t* pixels, int width, int height) {
  pictures::PaintPanel(pixels, width, height, Label);
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can.
constexpr char kRectangular[] = "RECT";
constexpr char kLinear[] = "LIN";
constexpr char kCircular[] = "CIRC";
constexpr char kRandom[] = "RAND";
constexpr char kGrid[] = "GRID";
constexpr char kHole[] = "O";
constexpr char kSlot[] = "S";
constexpr char kRectangle[] = "R";

const BitmapResource kBitmaps[] = {
    {{"IDB_SET_RECTANGULAR", 0}, {312, 155, nullptr, nullptr, 0, PaintPanelWith<kRectangular>}, 4},
    {{"IDB_SET_LINEAR", 0}, {312, 155, nullptr, nullptr, 0, PaintPanelWith<kLinear>}, 4},
    {{"IDB_SET_CIRCULAR", 0}, {312, 155, nullptr, nullptr, 0, PaintPanelWith<kCircular>}, 4},
    {{"IDB_SET_RANDOM", 0}, {312, 155, nullptr, nullptr, 0, PaintPanelWith<kRandom>}, 4},
    {{"IDB_SET_GRID", 0}, {240, 155, nullptr, nullptr, 0, PaintPanelWith<kGrid>}, 4},
};

const IconResource kIcons[] = {
    {{nullptr, 115}, {32, 32, nullptr, nullptr, 0, PaintPanelWith<kHole>}},
    {{nullptr, 116}, {32, 32, nullptr, nullptr, 0, PaintPanelWith<kSlot>}},
    {{nullptr, 117}, {32, 32, nullptr, nullptr, 0, PaintPanelWith<kRectangle>}},
};

}  // namespace

std::span<const BitmapResource> Bitmaps() { return kBitmaps; }
std::span<const IconResource> Icons() { return kIcons; }

// The table is built on the first call and shared afterwards. It holds bare pointers and counts,
// so the arrays behind the three spans must live as long as the table does; the bitmap and icon
// arrays here have static storage.
const ResourceTable& Table() {
  static const ResourceTable table = [] {
    ResourceTable t{};
    t.dialogs = Dialogs().data();
    t.dialogCount = Dialogs().size();
    t.bitmaps = Bitmaps().data();
    t.bitmapCount = Bitmaps().size();
    t.icons = Icons().data();
    t.iconCount = Icons().size();
    return t;
  }();
  return table;
}

}  // namespace korv::ostrel
