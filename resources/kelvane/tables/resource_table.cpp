/*
 * Gathers the separate resource lists into one table of pointers and counts, built on first use
 * and then shared, and supplies the library's fixed version record.
 */
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv::kelvane {

const VersionRecord& Version() {
  static const VersionRecord version = {"Common Resource Library.", "2.00", "2.00", {1, 1, 0, 0}, {1, 1, 0, 0}};
  return version;
}

const ResourceTable& Table() {
  static const ResourceTable table = [] {
    // Starts with all fields null or zero. Each pointer and its count must come from the same list
    // function.
    ResourceTable t{};
    t.strings = Strings().data();
    t.stringCount = Strings().size();
    t.dialogs = Dialogs().data();
    t.dialogCount = Dialogs().size();
    t.menus = Menus().data();
    t.menuCount = Menus().size();
    t.accelerators = Accelerators().data();
    t.acceleratorCount = Accelerators().size();
    t.bitmaps = Bitmaps().data();
    t.bitmapCount = Bitmaps().size();
    t.cursors = Cursors().data();
    t.cursorCount = Cursors().size();
    t.icons = Icons().data();
    t.iconCount = Icons().size();
    return t;
  }();
  return table;
}

}  // namespace korv::kelvane
