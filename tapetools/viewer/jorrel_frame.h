#pragma once
// frmJorrel: the viewer's frame. It opens the tape named on the command
// line once it shows, opens more from its File menu, each in a tape window of
// its own, closes and arranges the tape windows, and shows the About box.
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/common_dialog.h"
#include "platform/forms/form_menu.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/status_bar.h"

namespace korv {

class FrmView;

// The viewer's program-wide values.
struct JorrelState {
  // Computed at start as four times the arc tangent of 1.
  double Pi = 0;
};

class FrmJorrel : public MdiForm {
 public:
  explicit FrmJorrel(JorrelState& state);
  ~FrmJorrel() override;

  // Opens the tape named on the command line, if any. The program does so
  // once the frame shows, so a box saying the tape cannot be read stands
  // over the frame rather than alone before it.
  void LoadCommandLineTape();
  // Opens the tape in a new window inside the frame.
  FrmView& LoadFile(const std::string& strFileSpec);
  // The tape windows still loaded, oldest first.
  std::vector<FrmView*> Views() const;

  StatusBar StatusBar1{*this, "StatusBar1"};
  CommonDialog CommonDialog1{*this, "CommonDialog1"};

  MenuItem mnuFile{*this, "mnuFile", "&File"};
  MenuItem mnuOpen{*this, "mnuOpen", "&Open", &mnuFile};
  MenuItem mnuClose{*this, "mnuClose", "&Close", &mnuFile};
  MenuItem mnuBar1{*this, "mnuBar1", "-", &mnuFile};
  MenuItem mnuExit{*this, "mnuExit", "E&xit", &mnuFile};
  MenuItem mnuWindow{*this, "mnuWindow", "&Window"};
  MenuItem mnuTileHorizontally{*this, "mnuTileHorizontally", "Tile &Horizontally", &mnuWindow};
  MenuItem mnuTileVertically{*this, "mnuTileVertically", "Tile &Vertically", &mnuWindow};
  MenuItem mnuCascade{*this, "mnuCascade", "&Cascade", &mnuWindow};
  MenuItem mnuArrangeIcons{*this, "mnuArrangeIcons", "&Arrange Icons", &mnuWindow};
  MenuItem mnuHelp{*this, "mnuHelp", "&Help"};
  MenuItem mnuAbout{*this, "mnuAbout", "&About", &mnuHelp};

 private:
  void FrameLoad();
  void OpenClick();
  void CloseClick();
  void AboutClick();
  // Forgets tape windows that were closed.
  void DropClosedViews();

  JorrelState& state_;
  std::vector<std::unique_ptr<FrmView>> views_;
};

}  // namespace korv
