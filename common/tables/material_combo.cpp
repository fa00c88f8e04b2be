#include "common/tables/material_combo.h"

#include <string>

#include "common/model/element.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "platform/win/window.h"

namespace korv {

void FillMaterialCombo(HWND combo, const Element* component) {
  const UserSettings& user = ProgramConfiguration().user;
  std::string drive = component ? component->drive : user.CurrentProdDrive;
  std::string dir = component ? component->directory : user.CurrentProdDir;
  drive.resize(std::min<size_t>(drive.size(), 50));
  dir.resize(std::min<size_t>(dir.size(), 50));
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& text : GetMaterialDescriptions(drive, dir)) {
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessage(combo, CB_SETCURSEL, 0, 0);
}

}  // namespace korv
