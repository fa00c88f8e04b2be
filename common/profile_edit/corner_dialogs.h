// The FILLET and CHAMFER dialogs the corner commands run: the size field,
// the picture buttons of the corner shapes, the application choice and the
// Remove button.
#pragma once

#include "common/profile_edit/corners.h"
#include "platform/win/win_types.h"

namespace korv {

// Picture buttons of the shapes, in shape order.
inline constexpr int kFilletShapeButton = 1050;   // 1050 fillet, 1051 corner relief, 1052 arced overcut
inline constexpr int kChamferShapeButton = 1060;  // 1060 chamfer, 1061 triangular overcut

// Runs FILLET ("Fillet Radius") or CHAMFER ("Chamfer Length") from the
// common resource library, owned by `owner`.
class LibraryCornerDialog : public CornerDialog {
 public:
  enum class Kind { Fillet, Chamfer };
  LibraryCornerDialog(HWND owner, Kind kind) : owner_(owner), kind_(kind) {}
  CornerDialogResult Run(const CornerDialogRequest& request) override;

 private:
  HWND owner_;
  Kind kind_;
};

LRESULT FilletDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ChamferDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korv
