#pragma once
// The choice of the machine for a run and the making of its post-processor.
// The configuration's [PostProcessors] section lists the machines as
// "name,kind[,cut mode]" under PostProc1, PostProc2, ...; the entry's
// number names its settings section [PostProc<n>].
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nest/postproc/machine_kinds.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

// ChoosePostProcessor's answer for an entry that names no kind: nothing to do.
inline constexpr int kNoMachineChoice = -1;

// Makes the machine class of a kind (null for a kind it does not know: the
// run then says the type is unsupported).
using PostMachineMaker = std::function<std::unique_ptr<NestPostProcessor>(int kind, NestPostUi* ui, int cutMode)>;

// Program-wide: the machine maker installed at start-up and the cut mode of
// the word-address dialects, kept from run to run (0 until an entry with a
// cut mode has been chosen).
struct PostFactoryState {
  PostMachineMaker make;
  int cutMode = 0;
};
PostFactoryState& PostFactory();

// One [PostProcessors] value split at `separator`.
struct PostProcessorChoice {
  bool hasKind = false;  // the separator was there
  int kind = 0;
  bool hasCutMode = false;
  int cutMode = 0;
};
PostProcessorChoice ParsePostProcessorChoice(std::string_view text, char separator);

// PostProc1, PostProc2, ... up to the first missing or empty one (79
// characters each).
std::vector<std::string> ReadPostProcessorEntries();

// The name of the entry at index `index` (0-based): its text up to the
// first comma, without the blanks around it; empty when there is none.
std::string PostProcessorEntryName(int index);

// What a word-address run stopped by cut mode `cutMode` says: the setting
// the cut mode comes from (the third field of the chosen PostProc<n> entry),
// its section and its file, the entry as it reads and as it would read with
// a cut mode.
std::string UnknownCutModeText(int cutMode);

// The kind to use without asking: 1 (Burny) when nothing is configured, 0
// when several entries need the user's choice, the kind of the only entry
// (its cut mode kept), kNoMachineChoice when that entry names no kind.
int ChoosePostProcessor();

// Chooses (asking through the Select Post Processor dialog when needed),
// makes the machine class, reads its settings section and binds the nest.
// Null when there is nothing to do. A kind outside 1 to 7 is told to the
// user and abandons the run (PostProcessAbort). `chosenKind`, when not 0,
// is the kind already chosen in this run (a post going on under a tape
// name typed anew): nothing is asked.
std::unique_ptr<NestPostProcessor> CreatePostProcessor(NestPostUi& ui, Element* nest, int chosenKind = 0);

}  // namespace korv
