#pragma once
// The cutting path's commands and tools in the nesting program: clearing
// and editing the moves, the Feed toggle, start and stop markers, the
// cutting-order tool, the group path editor and lead-in editing.
namespace korv {

struct NestServices;

void InstallPathWork(NestServices& work);

}  // namespace korv
