/*
 * Turns a control's place in a dialog template into a screen rectangle. Both public lookups go
 * through FindControl with a test of their own: it loads the library's resource table, finds the
 * template by name, takes the first control that passes and has Place scale it. A library, table,
 * template or control that can't be found ends in an empty rectangle, not an error.
 */
#include "desktop/dialog_layout.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <strings.h>

#include "platform/text/ansi_case.h"
#include "platform/win/resource_data.h"

namespace korv::desktop {
namespace {

const korv::ResourceTable* TableOf(const std::string& libraryPath) {
  // Kept loaded for the rest of the test program: the tables are constant data.
  void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  using TableFunction = const korv::ResourceTable* (*)();
  auto table = reinterpret_cast<TableFunction>(dlsym(library, KORV_RESOURCE_TABLE_SYMBOL));
  return table ? table() : nullptr;
}

const korv::DialogTemplate* FindTemplate(const std::string& libraryPath, const std::string& name) {
  const korv::ResourceTable* table = TableOf(libraryPath);
  if (!table) return nullptr;
  for (std::size_t i = 0; i < table->dialogCount; ++i) {
    const korv::DialogTemplate& t = table->dialogs[i];
    // Templates known only by number have a null name and are passed over.
    if (t.key.name && EqualsNoCase(t.key.name, name)) return &t;
  }
  return nullptr;
}

// The dialog manager's base units: 8-point text gives 6 by 13 pixels, other
// sizes scale with the point size.
ScreenRect Place(const korv::DialogTemplate& t, const korv::DialogControl& c, const ScreenRect& client) {
  int points = t.fontSize > 0 ? t.fontSize : 8;
  // Adding 4 before dividing by 8 rounds to the nearest pixel: 10 points give 64 / 8 = 8 across
  // and 134 / 8 = 16 down.
  int baseX = std::max(1, (6 * points + 4) / 8);
  int baseY = std::max(1, (13 * points + 4) / 8);
  // A combo box's height in the template includes its drop-down list; what
  // shows closed is one line high.
  constexpr int kClosedComboUnits = 12;
  int height = c.cy;
  if (c.className && EqualsNoCase(c.className, "COMBOBOX")) height = std::min(height, kClosedComboUnits);
  // Four horizontal units make one baseX and eight vertical ones one baseY. Multiplying first
  // keeps the fraction until the end: at 8 points a closed combo box is 12 * 13 / 8 = 19 pixels
  // high.
  return {client.x + c.x * baseX / 4, client.y + c.y * baseY / 8, c.cx * baseX / 4, height * baseY / 8};
}

ScreenRect FindControl(const std::string& libraryPath, const std::string& templateName, const ScreenRect& client,
                       const std::function<bool(const korv::DialogControl&)>& matches) {
  const korv::DialogTemplate* t = FindTemplate(libraryPath, templateName);
  if (!t) return {};
  for (std::size_t i = 0; i < t->controlCount; ++i) {
    if (matches(t->controls[i])) return Place(*t, t->controls[i], client);
  }
  return {};
}

}  // namespace

ScreenRect ControlRect(const std::string& libraryPath, const std::string& templateName, int id,
                       const ScreenRect& dialogClient) {
  return FindControl(libraryPath, templateName, dialogClient,
                     [id](const korv::DialogControl& c) { return c.id == id; });
}

ScreenRect ControlRectByText(const std::string& libraryPath, const std::string& templateName,
                             const std::string& text, const ScreenRect& dialogClient) {
  // The whole text must match, case and any & included.
  return FindControl(libraryPath, templateName, dialogClient,
                     [&text](const korv::DialogControl& c) { return c.text && text == c.text; });
}

}  // namespace korv::desktop
