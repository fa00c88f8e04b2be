/*
 * Copies the development options between the user settings and a plain record, hands out the
 * program-wide shape state and sorts transformers by their pair of end shapes.
 */
#include "design/shapes/shape_parameters.h"

#include "common/program/program_state.h"
#include "common/settings/settings.h"

namespace korv {

DevelopmentOptions CurrentDevelopmentOptions() {
  const auto& o = ProgramConfiguration().user.SDLOption;
  // The braces fill the record by position, so these values must follow the member order of
  // DevelopmentOptions.
  return DevelopmentOptions{o.Accuracy, o.SeparationGap, o.TextSize, o.Show3D};
}

void StoreDevelopmentOptions(const DevelopmentOptions& options) {
  auto& o = ProgramConfiguration().user.SDLOption;
  o.Accuracy = options.accuracy;
  o.SeparationGap = options.separationGap;
  o.TextSize = options.textSize;
  o.Show3D = options.show3D;
}

ShapeLibraryState& ShapeState() {
  return ProgramMember<ShapeLibraryState>();
}

int GetTransformerVariant(const TransformerParameters& p) {
  if (p.topShape == kTopCircle) {
    if (p.bottomShape == kBottomSlot) return 3;
    if (p.bottomShape == kBottomSemiRectangle) return 4;
    if (p.bottomShape == kBottomRectangle) return 2;
    return 0;
  }
  // A rectangular top pairs only with a rectangular bottom; a slot top gives 0 over every bottom.
  if (p.topShape == kTopRectangle && p.bottomShape == kBottomRectangle) return 1;
  return 0;
}

int GetTransformerVariant() { return GetTransformerVariant(ShapeState().transformer); }

}  // namespace korv
