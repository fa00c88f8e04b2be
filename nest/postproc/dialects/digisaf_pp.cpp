// DigiSafPP: the family's blocks, each one numbered, with its own process
// and marking codes.
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/dialects/word_address_pp.h"

namespace korv {

DigiSafPP::DigiSafPP(NestPostUi* ui, int cutMode) : WordAddressPP(ui, cutMode) {
  machineKind = kDigiSafKind;
  PostProcSettings& s = settings;
  s.jobQName = "DigiSaf";
  s.startCode = StartCodeForCutMode(
      "%@ProgID@,N@BlockNo@G29X@PlateX@Y@PlateY@,N@BlockNo@G71G90F@FeedRate@", cutMode);
  s.endCode.clear();
  tool.blockNumber = 1;
  headerMachineCode = 23;
  s.moveHome = 1;
  s.progIDLen = 4;
  s.progIDPad = 0;
  s.progIDNumeric = 1;
  loopingSupported = 0;
  s.lineOnCode = "M71";
  s.lineOffCode = "M70";
  s.lineOffsetOnCode = "M73";
  s.lineOffsetOffCode = "M72";
}

void DigiSafPP::ProcessOn() {
  if (tool.process != 0) return;
  tool.process = 1;
  tool.plasmaHold = 0;
  WritePrePierce();
  WriteBlock("M21");
  WriteBlock("G4F" + PierceDwell() + "M70");
}

void DigiSafPP::ProcessOff() {
  if (tool.process != 0) {
    tool.process = 0;
    WriteBlock("M70");
    KerfOff();
    WriteBlock("M20");
    WriteBlock(Dwell(settings.heightOffDwell));
  }
  lowPowerPierceRequest_ = 0;
  lowPowerCutRequest_ = 0;
}

void DigiSafPP::LineOn() {
  if (tool.lineMarking != 0) return;
  tool.lineMarking = 1;
  WriteBlock(settings.lineOnCode);
}

void DigiSafPP::LineOff() {
  if (tool.lineMarking == 0) return;
  tool.lineMarking = 0;
  WriteBlock(settings.lineOffCode);
}

}  // namespace korv
