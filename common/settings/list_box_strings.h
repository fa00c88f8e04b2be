#pragma once
// Copying a list box's items into a kept string list and back, so a list
// read once from a slow (remote) drive can be shown again without reading.
#include "common/settings/string_list.h"
#include "platform/win/win_types.h"

namespace korv {

// Makes a new list holding every non-empty item of the list box in order
// (items cut to 259 characters). When the list box cannot count its items
// the list is freed and the pointer left null.
void CaptureListBoxStrings(HWND listBox, StringListPtr& list);

// Replaces the list box's items by the list's texts: 1. With no list or an
// empty one the list box keeps its items: 0.
int FillListBoxFromList(HWND listBox, const StringListPtr& list);

}  // namespace korv
