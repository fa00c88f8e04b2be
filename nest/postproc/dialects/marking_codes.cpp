#include "nest/postproc/dialects/marking_codes.h"

#include "nest/postproc/nest_post_processor.h"

namespace korv {

void SwitchLineOffset(NestPostProcessor& pp, int on) {
  if (pp.tool.lineOffset == on) return;
  const bool freeze = pp.options.freezeHeightWhileMarking != 0;
  if (on != 0) {
    if (freeze) pp.FreezeHeightControl();
    pp.WriteCodeLines(pp.settings.lineOffsetOnCode);
  } else {
    pp.WriteCodeLines(pp.settings.lineOffsetOffCode);
    if (freeze) pp.ReleaseHeightControl();
  }
  pp.tool.lineOffset = on;
}

void SwitchLineOn(NestPostProcessor& pp) {
  if (pp.tool.lineMarking != 0) return;
  pp.tool.lineMarking = 1;
  pp.WriteTapeLine(pp.settings.lineOnCode, 1);
}

void SwitchLineOff(NestPostProcessor& pp) {
  if (pp.tool.lineMarking == 0) return;
  pp.tool.lineMarking = 0;
  pp.WriteTapeLine(pp.settings.lineOffCode, 1);
}

}  // namespace korv
