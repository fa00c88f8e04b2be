#include "dnc/program/yarlow_program.h"

namespace korv {

YarlowProgram::YarlowProgram(const DncClock& clock) : main(status, clock) {}

void YarlowProgram::Start() { main.Load(); }

}  // namespace korv
