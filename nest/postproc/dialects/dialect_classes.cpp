// The machine class of each kind: one row per cutting dialect.
#include "nest/postproc/dialects/dialect_classes.h"

#include <iterator>
#include <type_traits>

#include "nest/postproc/dialects/burny_pp.h"
#include "nest/postproc/dialects/word_address_pp.h"

namespace korv {
namespace {

using DialectMaker = std::unique_ptr<NestPostProcessor> (*)(NestPostUi* ui, int cutMode);

// A class that takes a cut mode is given it; the others are made without.
template <class Dialect>
std::unique_ptr<NestPostProcessor> Make(NestPostUi* ui, int cutMode) {
  if constexpr (std::is_constructible_v<Dialect, NestPostUi*, int>) {
    return std::make_unique<Dialect>(ui, cutMode);
  } else {
    return std::make_unique<Dialect>(ui);
  }
}

struct DialectRow {
  int kind;
  DialectMaker make;
};

constexpr DialectRow kDialects[] = {
    {kBurnyKind, Make<BurnyPP>},      {kFarleyKind, Make<FarleyPP>},   {kNce500Kind, Make<NCE500PP>},
    {kNceBurnyKind, Make<NCEBurnyPP>}, {kLaserKind, Make<LaserPP>},     {kNum1060Kind, Make<NUM1060PP>},
    {kDigiSafKind, Make<DigiSafPP>},
};

// The post-processing run takes every kind from the first to the last as a
// machine it can make: each of them has its row.
constexpr bool EveryKindHasItsRow() {
  for (int kind = kFirstMachineKind; kind <= kLastMachineKind; ++kind) {
    int rows = 0;
    for (const DialectRow& row : kDialects) rows += row.kind == kind ? 1 : 0;
    if (rows != 1) return false;
  }
  return std::size(kDialects) == static_cast<std::size_t>(kLastMachineKind - kFirstMachineKind + 1);
}
static_assert(EveryKindHasItsRow(), "every machine kind needs one row of kDialects");

}  // namespace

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
