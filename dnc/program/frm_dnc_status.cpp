#include "dnc/program/frm_dnc_status.h"

namespace korv {

FrmDncStatus::FrmDncStatus() : Form("frmDncStatus") {
  SetCaption("ZIDI Server Status");
  SetFixedBorder(true);
  Move(0, 0, 9000, 6000);
  for (int line = 0; line < 2; ++line) {
    double left = 120 + line * 4380;
    Frame& port = framePort(line);
    port.SetIndex(line);
    port.SetCaption(line == 0 ? "Primary Port" : "Secondary Port");
    port.Move(left, 120, 4260, 1320);
    Label* captions[] = {line == 0 ? &lblSettingsCaption0 : &lblSettingsCaption1,
                         line == 0 ? &lblMachineCaption0 : &lblMachineCaption1,
                         line == 0 ? &lblModeCaption0 : &lblModeCaption1};
    Label* values[] = {&lblStatSettings(line), &lblStatMachine(line), &lblStatMode(line)};
    const char* texts[] = {"Settings:", "Machine:", "Mode:"};
    for (int i = 0; i < 3; ++i) {
      captions[i]->SetIndex(line);
      captions[i]->SetCaption(texts[i]);
      captions[i]->Move(120, 270 + i * 330, 900, 255);
      values[i]->SetIndex(line);
      values[i]->Move(1080, 270 + i * 330, 3060, 255);
    }
    lblStatSettings(line).SetCaption("N/A");
    Frame& mux = frameMultiplexer(line);
    mux.SetIndex(line);
    mux.SetCaption(line == 0 ? "Primary Multiplexer" : "Secondary Multiplexer");
    mux.Move(left, 1560, 4260, 3600);
    Label& heading = line == 0 ? lblHeading0 : lblHeading1;
    heading.SetIndex(line);
    heading.SetCaption("Port Machine      Mode");
    heading.Move(120, 240, 4020, 255);
    lstMultiplexer(line).SetIndex(line);
    lstMultiplexer(line).Move(120, 540, 4020, 2940);
    lstMultiplexer(line).FixedPitchFont = true;  // the rows are columns under the heading
  }
  Close.SetCaption("&Close");
  Close.Cancel = true;
  Close.Move(7560, 5280, 1215, 375);
  Close.OnClick = [this] { Hide(); };
}

}  // namespace korv
