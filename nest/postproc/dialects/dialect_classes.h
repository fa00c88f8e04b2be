#pragma once
// The cutting machine classes, reached by their machine kind. The
// class headers stay private to this folder: a caller needs only a
// NestPostProcessor of the kind the configuration names.
#include <memory>
#include <span>

#include "nest/postproc/machine_kinds.h"

namespace korv {

class NestPostProcessor;
class NestPostUi;

using DialectMaker = std::unique_ptr<NestPostProcessor> (*)(NestPostUi* ui, int cutMode);

struct DialectRow {
  int kind;  // the number the configuration's [PostProcessors] entries store
  DialectMaker make;
};

// Every cutting dialect, one row each in the order of their kind numbers,
// which run 1, 2, 3, ... without a gap.
std::span<const DialectRow> Dialects();

// A new post-processor of machine kind `kind` with its class defaults set
// and its machine kind stored; the settings are not read and no nest is
// bound yet. `cutMode` (1 absolute, 2 incremental) reaches the word-address
// classes only (Farley, Laser, NUM1060, DigiSaf). Null for any other kind.
std::unique_ptr<NestPostProcessor> MakeDialectPostProcessor(int kind, NestPostUi* ui, int cutMode);

}  // namespace korv
