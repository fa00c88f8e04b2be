// The transformers with a circle on top: circle to rectangle (its bottom
// possibly inclined), circle to slot and semi-circle to rectangle. Each
// surface is cut into thin triangles between stations of the top circle
// and the bottom outline, laid flat one after the other.
#pragma once

#include "design/shapes/shape_parameters.h"
#include "design/shapes/transformer_strip.h"

namespace korv {

// Each develops the validated work copy; 1. `laid` (when given) receives
// every generator as laid flat.
int DevelopCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                             std::vector<LaidGenerator>* laid = nullptr);
int DevelopCircleToSlot(const TransformerParameters& work, const TransformerRun& run,
                        std::vector<LaidGenerator>* laid = nullptr);
int DevelopSemiCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                                 std::vector<LaidGenerator>* laid = nullptr);

}  // namespace korv
