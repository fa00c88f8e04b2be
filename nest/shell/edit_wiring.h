#pragma once
// The placing and editing work of the nesting program: the clearance
// check (on demand and after edits), offset parts, and the placing,
// cutting-state, fill, pattern and slide commands and tools.
#include "nest/shell/nest_services.h"

namespace korv {

void InstallEditWork(NestServices& work);

}  // namespace korv
