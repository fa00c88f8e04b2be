/*
 * Develops the validated work copy by its variant, gathering sink, design, position and layout
 * settings into one TransformerRun. The copy is used up, so a second call without a new validation
 * draws nothing and still returns 1.
 */
#include "design/shapes/transformer_development.h"

#include <algorithm>

#include "design/shapes/curved_transformers.h"
#include "design/shapes/rectangle_transformer.h"
#include "design/shapes/shape_parameters.h"

namespace korv {

int DevelopTransformer(DrawSink* dc, DesignDatabase& design, double x, double y) {
  ShapeLibraryState& state = ShapeState();
  if (!state.transformerCopy) return 1;
  const TransformerParameters& work = *state.transformerCopy;
  // Cleared first because every emitted piece adds its refused corners to this counter.
  state.refusedReliefs = 0;
  DevelopmentOptions options = CurrentDevelopmentOptions();
  TransformerRun run;
  run.dc = dc;
  run.design = &design;
  run.x = x;
  run.y = y;
  run.gap = options.separationGap;
  run.accuracy = options.accuracy;
  run.relief = work.cornerRelief ? std::max(0.0, work.reliefSize) : 0.0;
  run.refusedReliefs = &state.refusedReliefs;
  switch (GetTransformerVariant(work)) {
    case 1: DevelopRectangleFaces(MakeRectangleTransformer(work, run)); break;
    case 2: DevelopCircleToRectangle(work, run); break;
    case 3: DevelopCircleToSlot(work, run); break;
    case 4: DevelopSemiCircleToRectangle(work, run); break;
    default: break;
  }
  // Must stay last: `work` refers into this copy.
  state.transformerCopy.reset();
  return 1;
}

}  // namespace korv
