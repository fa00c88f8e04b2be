// The machine class of each kind: one row per cutting dialect.
#include "nest/postproc/dialects/dialect_classes.h"

#include <type_traits>

#include "nest/postproc/dialects/burny_pp.h"
#include "nest/postproc/dialects/word_address_pp.h"

namespace korv {
namespace {

// A class that takes a cut mode is given it; the others are made without.
template <class Dialect>
std::unique_ptr<NestPostProcessor> Make(NestPostUi* ui, int cutMode) {
  if constexpr (std::is_constructible_v<Dialect, NestPostUi*, int>) {
    return std::make_unique<Dialect>(ui, cutMode);
  } else {
    return std::make_unique<Dialect>(ui);
  }
}

// One row per dialect, in the order of their kind numbers: a new dialect
// takes the next number here. The named kinds of machine_kinds.h are the
// ones code outside its class refers to.
constexpr DialectRow kDialects[] = {
    {kBurnyKind, Make<BurnyPP>},      {kFarleyKind, Make<FarleyPP>},   {kNce500Kind, Make<NCE500PP>},
    {kNceBurnyKind, Make<NCEBurnyPP>}, {kLaserKind, Make<LaserPP>},     {kNum1060Kind, Make<NUM1060PP>},
    {kDigiSafKind, Make<DigiSafPP>},
};

// The configuration numbers the kinds from 1 without a gap.
constexpr bool KindsRunFromOne() {
  int expected = 1;
  for (const DialectRow& row : kDialects) {
    if (row.kind != expected++) return false;
  }
  return true;
}
static_assert(KindsRunFromOne(), "the rows of kDialects must number their kinds 1, 2, 3, ... in order");

}  // namespace

std::span<const DialectRow> Dialects() { return kDialects; }

std::unique_ptr<NestPostProcessor> MakeDialectPostProcessor(int kind, NestPostUi* ui, int cutMode) {
  for (const DialectRow& row : kDialects) {
    if (row.kind != kind) continue;
    std::unique_ptr<NestPostProcessor> pp = row.make(ui, cutMode);
    pp->machineKind = kind;
    return pp;
  }
  return nullptr;
}

}  // namespace korv
