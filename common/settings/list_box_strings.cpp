#include "common/settings/list_box_strings.h"

#include <string>

#include "platform/win/window.h"

namespace korv {
namespace {

constexpr size_t kMaxItemChars = 259;

}  // namespace

void CaptureListBoxStrings(HWND listBox, StringListPtr& list) {
  StringList& texts = NewStringList(list);
  const LRESULT count = SendMessage(listBox, LB_GETCOUNT, 0, 0);
  if (count == LB_ERR) {
    FreeStringList(list);
    return;
  }
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0) continue;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    if (got <= 0) continue;
    text.resize(std::min(static_cast<size_t>(got), kMaxItemChars));
    texts.push_back(std::move(text));
  }
}

int FillListBoxFromList(HWND listBox, const StringListPtr& list) {
  if (!list || list->empty()) return 0;
  SendMessage(listBox, LB_RESETCONTENT, 0, 0);
  for (const std::string& text : *list) SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return 1;
}

}  // namespace korv
