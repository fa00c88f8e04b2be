#pragma once
// The seven cutting machine classes, reached by their machine kind. The
// class headers stay private to this folder: a caller needs only a
// NestPostProcessor of the kind the configuration names.
#include <memory>

#include "nest/postproc/machine_kinds.h"

namespace korv {

class NestPostProcessor;
class NestPostUi;

// A new post-processor of machine kind `kind` with its class defaults set
// and its machine kind stored; the settings are not read and no nest is
// bound yet. `cutMode` (1 absolute, 2 incremental) reaches the word-address
// classes only (Farley, Laser, NUM1060, DigiSaf). Null for any other kind.
std::unique_ptr<NestPostProcessor> MakeDialectPostProcessor(int kind, NestPostUi* ui, int cutMode);

}  // namespace korv
