/*
 * Builds a fixed-border box that lists the viewer's keys and unloads itself on OK. The constructor
 * places lblAbout without a text, so the code that shows the form has to set that caption.
 */
#include "tapetools/viewer/about_form.h"

namespace korv {

namespace {

constexpr const char* kKeyLines[8] = {
    "A   -   Zoom All",      "R   -   Redraw",       "O   -   Pan Origin",  "Z   -   Zoom Window",
    "P   -   Pan to Centre", "I    -   Zoom In",     "U   -   Zoom Out",    "S   -   Simulate, [Space] to Step",
};

}  // namespace

FrmAbout::FrmAbout() : Form("frmAbout") {
  SetCaption("About");
  SetFixedBorder(true);
  Move(0, 0, 5400, 4500);
  lblAbout.Move(240, 180, 4800, 255);
  fraKeys.SetCaption("Keys");
  fraKeys.Move(240, 540, 4800, 2760);
  for (int i = 0; i < 8; ++i) {
    lblKey[i].SetCaption(kKeyLines[i]);
    // Rows are 300 apart: the last, i = 7, runs from 2400 to 2655, inside the frame's 2760.
    lblKey[i].Move(240, 300 + i * 300, 4320, 255);
  }
  OKButton.SetCaption("OK");
  OKButton.SetDefault(true);
  OKButton.Move(3840, 3480, 1200, 375);
  OKButton.OnClick = [this] { Unload(); };
}

}  // namespace korv
