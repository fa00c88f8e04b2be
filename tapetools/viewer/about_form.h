#pragma once
// frmAbout: the viewer's name and version and the keys of a tape window.
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

inline constexpr const char* kViewerTitle = "Orvane Tape Viewing Utility";
inline constexpr const char* kViewerVersion = "1.02";

class FrmAbout : public Form {
 public:
  FrmAbout();

  Label lblAbout{*this, "lblAbout"};
  Frame fraKeys{*this, "Frame1"};
  Label lblKey[8] = {{*this, "lblKey(0)", &fraKeys}, {*this, "lblKey(1)", &fraKeys}, {*this, "lblKey(2)", &fraKeys},
                     {*this, "lblKey(3)", &fraKeys}, {*this, "lblKey(4)", &fraKeys}, {*this, "lblKey(5)", &fraKeys},
                     {*this, "lblKey(6)", &fraKeys}, {*this, "lblKey(7)", &fraKeys}};
  CommandButton OKButton{*this, "OKButton"};
};

}  // namespace korv
