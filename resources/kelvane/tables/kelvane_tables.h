#pragma once
// The resources of the common resource library as constant tables. The
// library exports them as one ResourceTable; tests read them directly.
#include <span>

#include "platform/win/resource_data.h"

namespace korv::kelvane {

std::span<const StringEntry> Strings();
std::span<const DialogTemplate> Dialogs();
std::span<const MenuTemplate> Menus();
std::span<const AcceleratorTable> Accelerators();
std::span<const BitmapResource> Bitmaps();
std::span<const CursorResource> Cursors();
std::span<const IconResource> Icons();

// The library's version record.
struct VersionRecord {
  const char* fileDescription;
  const char* fileVersion;
  const char* productVersion;
  unsigned fileVersionNumber[4];
  unsigned productVersionNumber[4];
};
const VersionRecord& Version();

// All of the above as the table the library hands out.
const ResourceTable& Table();

// The window class of the calculating edit control, named by the templates.
inline constexpr const char* kCalcEditClass = "Orvane_CalcEdit";

}  // namespace korv::kelvane
