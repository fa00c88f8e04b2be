// The machine class of each kind.
#include "nest/postproc/dialects/dialect_classes.h"

#include "nest/postproc/dialects/burny_pp.h"
#include "nest/postproc/dialects/word_address_pp.h"

namespace korv {

std::unique_ptr<NestPostProcessor> MakeDialectPostProcessor(int kind, NestPostUi* ui, int cutMode) {
  std::unique_ptr<NestPostProcessor> pp;
  switch (kind) {
    case kBurnyKind:
      pp = std::make_unique<BurnyPP>(ui);
      break;
    case kFarleyKind:
      pp = std::make_unique<FarleyPP>(ui, cutMode);
      break;
    case kNce500Kind:
      pp = std::make_unique<NCE500PP>(ui);
      break;
    case kNceBurnyKind:
      pp = std::make_unique<NCEBurnyPP>(ui);
      break;
    case kLaserKind:
      pp = std::make_unique<LaserPP>(ui, cutMode);
      break;
    case kNum1060Kind:
      pp = std::make_unique<NUM1060PP>(ui, cutMode);
      break;
    case kDigiSafKind:
      pp = std::make_unique<DigiSafPP>(ui, cutMode);
      break;
    default:
      return nullptr;
  }
  pp->machineKind = kind;
  return pp;
}

}  // namespace korv
