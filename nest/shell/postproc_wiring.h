#pragma once
// The cutting post-processing run of the nesting program (Nest/Post
// Process): the machine classes made by kind and the run on the nest in
// memory, through the program's windows.
#include "nest/shell/nest_services.h"

namespace korv {

void InstallPostprocWork(NestServices& work);

}  // namespace korv
