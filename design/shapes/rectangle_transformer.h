// The rectangle-to-rectangle transformer: four planar trapezoid faces
// between the two rectangles, laid flat as four separate faces (or four
// corner pieces with the side cut) or joined along their corner edges in
// one or two strips.
#pragma once

#include "design/shapes/shape_parameters.h"
#include "design/shapes/transformer_layout.h"

namespace korv {

// Layout modes of the development.
inline constexpr int kLayoutSeparateFaces = 2;
inline constexpr int kLayoutOneStrip = 3;
inline constexpr int kLayoutTwoStrips = 4;

struct RectangleTransformerDevelopment {
  TransformerRun run;
  int seamAngle = 0;
  int layoutMode = kLayoutOneStrip;
  double topX = 0, topY = 0, bottomX = 0, bottomY = 0;
  double offsetX = 0, offsetY = 0;
  double height = 0;
  bool sideCut = false;
};

// The layout mode of a number of pieces: 1 one strip, 2 two strips, 4 four
// separate faces, anything else one strip.
int LayoutModeForPieces(int pieces);
// Stores min(mode, 4).
void SetTransformerLayoutMode(RectangleTransformerDevelopment& development, int mode);

// The development object of a validated work copy.
RectangleTransformerDevelopment MakeRectangleTransformer(const TransformerParameters& work, const TransformerRun& run);

// Lays the faces out by the layout mode. 1.
int DevelopRectangleFaces(const RectangleTransformerDevelopment& development);

}  // namespace korv
