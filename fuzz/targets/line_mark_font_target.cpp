#include <cmath>

#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "nest/postproc/line_mark_font.h"

namespace korv::fuzz {

namespace {

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// Reads the bytes as the line-marking font, then maps every stroke's pen
// point of every glyph onto the plate as the text marking does, for a text
// of 10 mm at 30 degrees on its second line.
void FuzzLineMarkFont(std::string_view bytes) {
  LineMarkFont font;
  ParseLineMarkFont(bytes, font);
  FuzzCheck(font.loaded, "a parsed font counts as loaded");
  const bool finiteHeader = Finite(font.values[1]) && Finite(font.values[3]);
  for (const LineMarkGlyph& glyph : font.glyphs) {
    // Strokes only ever widen a glyph, whatever their numbers.
    FuzzCheck(glyph.advance >= 0, "a glyph's advance is a number of at least 0");
    for (const LineMarkStroke& s : glyph.strokes) {
      FuzzCheck(s.type >= kStrokeLine && s.type <= kStrokeCircle, "a glyph holds strokes only");
      const Point p = FontPointToWorld(font, s.Start(), {100.0, 50.0}, 0.5235987756, 10.0, 1, glyph.advance);
      if (finiteHeader && Finite(s.p1) && Finite(s.p2) && Finite(s.p3) && std::isfinite(glyph.advance)) {
        FuzzCheck(std::isfinite(p.x) && std::isfinite(p.y), "finite glyph points map to finite plate points");
      }
    }
  }
}

}  // namespace korv::fuzz
