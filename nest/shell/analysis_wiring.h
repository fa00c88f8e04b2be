#pragma once
// The cutting analysis commands of the nesting program: Plate Usage (1500),
// Analysis (15450) and Skeleton (1560).
#include "nest/shell/nest_services.h"

namespace korv {

void InstallAnalysisWork(NestServices& work);

}  // namespace korv
