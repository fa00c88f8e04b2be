#pragma once
// The line-mark stroke font as the cutting analysis measures it: the four
// header values and, per character code, the strokes in file order and the
// pen advance. The file is a run of 24-byte little-endian records (type,
// three small integers, four floats).
#include <array>
#include <filesystem>
#include <vector>

namespace korv {

struct GlyphStroke {
  int type = 0;  // 1 line (x1,y1)-(x2,y2), 2 pen placed at (x1,y1), 3 circle at (x1,y1) radius x2
  int a = 0, b = 0, c = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct MarkGlyph {
  std::vector<GlyphStroke> strokes;
  double advance = 0.0;
};

struct LineMarkGlyphs {
  bool loaded = false;
  float header[4] = {0, 0, 0, 0};  // [1] the descent, [3] the cell height
  std::array<MarkGlyph, 256> glyphs;
  double Descent() const { return header[1]; }
  double CellHeight() const { return header[3]; }
};

// Reads the font into `font`; false (font not loaded) when the file cannot
// be opened. Reading stops at the end record, at the file's end and at a
// header of another version (what came before is kept). A glyph start
// whose code is outside 0 to 255 is ignored with its strokes; strokes
// before any glyph start belong to glyph 0.
bool LoadLineMarkGlyphs(const std::filesystem::path& file, LineMarkGlyphs& font);

// "<home drive><root>\Fonts\LineMark.fnt" of the configuration, as a host
// path.
std::filesystem::path LineMarkFontPath();

}  // namespace korv
