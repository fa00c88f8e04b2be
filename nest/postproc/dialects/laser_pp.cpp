// LaserPP: numbered motion, kerf, stop and reclamp blocks; the process and
// marking codes ride on the motion blocks (on: the next one; off: the one
// just written, still held back).
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/dialects/word_address_pp.h"

namespace korv {

LaserPP::LaserPP(NestPostUi* ui, int cutMode) : WordAddressPP(ui, cutMode) {
  machineKind = kLaserKind;
  PostProcSettings& s = settings;
  s.jobQName = "Laser";
  s.startCode = "%,N@BlockNo@,G29X@PlateX@Y@PlateY@P@ProgID@H1";
  s.endCode = "N@BlockNo@G99,&";
  tool.blockNumber = 1;
  headerMachineCode = 23;
  s.moveHome = 1;
  s.progIDLen = 8;
  s.progIDPad = 0;
  s.progIDNumeric = 1;
  loopingSupported = 0;
  s.lineOnCode = "M4M16";
  s.lineOffCode = "M5";
  s.lineOffsetOnCode.clear();
  s.lineOffsetOffCode.clear();
}

bool LaserPP::DropPendingOnCodes() {
  // Switched off before any move carried the on codes (a text the control
  // marks by itself has no move): they must not ride on the next rapid,
  // and there is nothing to switch off.
  if (suffix_.empty()) return false;
  suffix_.clear();
  return true;
}

void LaserPP::StartProgram() { NestPostProcessor::StartProgram(); }

void LaserPP::BeginLoop() { WriteLoopLabel(); }

void LaserPP::EndLoop() { WriteLoopJump(); }

void LaserPP::ProcessOn() {
  if (tool.process != 0) return;
  tool.process = 1;
  tool.plasmaHold = 0;
  suffix_ = "M4";
  if (lowPowerPierceRequest_ != 0) suffix_ += "M14";
  if (lowPowerCutRequest_ != 0) suffix_ += "M12";
}

void LaserPP::ProcessOff() {
  if (tool.process != 0) {
    tool.process = 0;
    if (!DropPendingOnCodes()) {
      std::string codes = "M5";
      if (lowPowerPierceRequest_ != 0) codes += "M15";
      if (lowPowerCutRequest_ != 0) codes += "M13";
      AppendToHeldLine(codes);
    }
  }
  lowPowerPierceRequest_ = 0;
  lowPowerCutRequest_ = 0;
}

void LaserPP::ProgramStop() { WriteBlock("M1"); }

void LaserPP::LineOn() {
  if (tool.lineMarking != 0) return;
  tool.lineMarking = 1;
  suffix_ = settings.lineOnCode;
}

void LaserPP::LineOff() {
  if (tool.lineMarking == 0) return;
  tool.lineMarking = 0;
  if (!DropPendingOnCodes()) AppendToHeldLine(settings.lineOffCode);
}

}  // namespace korv
