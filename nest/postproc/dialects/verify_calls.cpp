// The verify display is not drawn from the machine classes yet: the tape is
// the same either way, so these only mark where the drawing belongs.
#include "nest/postproc/dialects/verify_calls.h"

namespace korv {

void VerifyLine(NestPostProcessor& /*pp*/, double /*dx*/, double /*dy*/) {}

void VerifyArc(NestPostProcessor& /*pp*/, double /*dx*/, double /*dy*/, double /*i*/, double /*j*/,
               int /*direction*/) {}

void VerifyPunch(NestPostProcessor& /*pp*/, const Point& /*at*/) {}

void VerifyLoopLabel(NestPostProcessor& /*pp*/) {}

}  // namespace korv
