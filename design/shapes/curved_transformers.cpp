#include "design/shapes/curved_transformers.h"

namespace korv {

int DevelopCircleToRectangle(const TransformerParameters&, const TransformerRun&) { return 1; }
int DevelopCircleToSlot(const TransformerParameters&, const TransformerRun&) { return 1; }
int DevelopSemiCircleToRectangle(const TransformerParameters&, const TransformerRun&) { return 1; }

}  // namespace korv
