#pragma once
// The line-marking stroke font (Fonts\LineMark.fnt under the installation's
// root): 24-byte little-endian records of a type, three small integers and
// four floats. A header record (type 128) carries the font values, a glyph
// start (type 0) selects the glyph of a character code, and the stroke
// records after it (1 line, 2 pen placement, 3 circle) belong to that glyph
// until the next start; type 255 ends the font. Both the text marking of the
// post-processors and the cutting analysis read it through this one reader.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/model/point.h"

namespace korv {

inline constexpr std::size_t kLineMarkRecordSize = 24;

inline constexpr int kStrokeGlyphStart = 0;
inline constexpr int kStrokeLine = 1;
inline constexpr int kStrokeMove = 2;
inline constexpr int kStrokeCircle = 3;
inline constexpr int kStrokeHeader = 128;
inline constexpr int kStrokeEnd = 255;

// One stroke: a line from (p1, p2) to (p3, p4), a pen placement at (p1, p2)
// or a circle of centre (p1, p2) and radius p3. The small integers travel
// with the stroke and are not used for marking.
struct LineMarkStroke {
  int type = 0;
  int a = 0;
  int b = 0;
  int c = 0;
  float p1 = 0;
  float p2 = 0;
  float p3 = 0;
  float p4 = 0;

  // Where the pen goes down: (p1, p2), or (p1 + p3, p2) for a circle.
  Point Start() const;
};

struct LineMarkGlyph {
  std::vector<LineMarkStroke> strokes;  // in file order
  double advance = 0;                   // 2.0 from its start record on
};

struct LineMarkFont {
  bool loaded = false;
  // The header's four values: [1] is the descent, [3] the cell height.
  std::array<float, 4> values{};
  std::array<LineMarkGlyph, 256> glyphs{};

  float Descent() const { return values[1]; }
  float CellHeight() const { return values[3]; }
  // Drops every glyph and the loaded flag.
  void Clear();
};

// Reads font records from `bytes` into `font` (cleared first) and marks it
// loaded. Reading stops at a type 255 record, at the end of the bytes (a
// short last record is ignored) or at a header of another version (the
// glyphs read before it are kept). A header or stroke holding a value that
// is not finite or lies beyond a million leaves the font cleared and
// unloaded. Strokes before any glyph start belong to
// glyph 0; a glyph start whose code lies outside 0 to 255 is passed over
// with its strokes.
void ParseLineMarkFont(std::string_view bytes, LineMarkFont& font);

// The font file of the configuration: "%s%s\Fonts\LineMark.fnt" of the home
// drive and the root folder.
std::string LineMarkFontPath();

// Loads the font file of the configuration. False, with the font left
// unloaded, when the file cannot be read.
bool LoadLineMarkFontFile(LineMarkFont& font);
bool LoadLineMarkFontFile(LineMarkFont& font, std::string_view programPath);

// The plate point of glyph point `glyph` for a text of `height` at `angle`
// (radians) whose position is `position`, on line `lineIndex` (0 first)
// after the pen has advanced by `penAdvance` font units.
Point FontPointToWorld(const LineMarkFont& font, const Point& glyph, const Point& position, double angle,
                       double height, int lineIndex, double penAdvance);

}  // namespace korv
