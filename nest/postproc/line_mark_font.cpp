// Reading the line-marking stroke font and mapping its points onto the plate.
#include "nest/postproc/line_mark_font.h"

#include <iterator>

#include "common/geom/numeric.h"
#include "common/geom/sane_length.h"
#include "common/settings/settings.h"
#include "platform/binio/binio.h"
#include "platform/fs/whole_file_read.h"

namespace korv {

Point LineMarkStroke::Start() const {
  if (type == kStrokeCircle) return {static_cast<double>(p1) + p3, p2};
  return {p1, p2};
}

void LineMarkFont::Clear() {
  loaded = false;
  values = {};
  for (LineMarkGlyph& glyph : glyphs) glyph = LineMarkGlyph{};
}

namespace {

void GrowAdvance(LineMarkGlyph& glyph, const LineMarkStroke& s) {
  if (s.type == kStrokeLine) {
    if (s.p1 >= glyph.advance) glyph.advance = static_cast<double>(s.p1) + 1.0;
    if (s.p3 >= glyph.advance) glyph.advance = static_cast<double>(s.p3) + 1.0;
  } else if (s.type == kStrokeCircle) {
    const double reach = static_cast<double>(s.p1) + s.p3;
    if (reach >= glyph.advance) glyph.advance = reach + 1.0;
  }
}

// A damaged font file must not put undefined or absurd coordinates on a
// tape: one such value and the font is not used at all.
bool SaneValues(const LineMarkStroke& s) {
  return SaneLength(s.p1) && SaneLength(s.p2) && SaneLength(s.p3) && SaneLength(s.p4);
}

}  // namespace

void ParseLineMarkFont(std::string_view bytes, LineMarkFont& font) {
  font.Clear();
  LineMarkGlyph* glyph = &font.glyphs[0];
  while (bytes.size() >= kLineMarkRecordSize) {
    BinaryReader in(bytes.substr(0, kLineMarkRecordSize));
    bytes.remove_prefix(kLineMarkRecordSize);
    LineMarkStroke s;
    s.type = in.I16();
    s.a = in.I16();
    s.b = in.I16();
    s.c = in.I16();
    s.p1 = in.F32();
    s.p2 = in.F32();
    s.p3 = in.F32();
    s.p4 = in.F32();
    if (s.type == kStrokeEnd) break;
    const bool used = s.type == kStrokeHeader || (s.type >= kStrokeLine && s.type <= kStrokeCircle);
    if (used && !SaneValues(s)) {
      font.Clear();
      return;
    }
    if (s.type == kStrokeHeader) {
      if (s.a != 1 || s.b != 0) break;
      font.values = {s.p1, s.p2, s.p3, s.p4};
    } else if (s.type == kStrokeGlyphStart) {
      // A code the table has no room for takes its strokes with it.
      glyph = s.a >= 0 && s.a <= 255 ? &font.glyphs[static_cast<std::size_t>(s.a)] : nullptr;
      if (glyph != nullptr) glyph->advance = 2.0;
    } else if (s.type >= kStrokeLine && s.type <= kStrokeCircle) {
      if (glyph == nullptr) continue;
      GrowAdvance(*glyph, s);
      glyph->strokes.push_back(s);
    }
  }
  font.loaded = true;
}

std::string LineMarkFontPath() {
  const SystemSettings& system = ProgramConfiguration().system;
  return system.NestHomeDrive + system.NestRootDir + "\\Fonts\\LineMark.fnt";
}

bool LoadLineMarkFontFile(LineMarkFont& font) { return LoadLineMarkFontFile(font, LineMarkFontPath()); }

bool LoadLineMarkFontFile(LineMarkFont& font, std::string_view programPath) {
  font.Clear();
  std::string bytes;
  if (!ReadWholeFile(HostPathFor(programPath), bytes)) return false;
  ParseLineMarkFont(bytes, font);
  return true;
}

Point FontPointToWorld(const LineMarkFont& font, const Point& glyph, const Point& position, double angle,
                       double height, int lineIndex, double penAdvance) {
  const double H = font.CellHeight();
  const double D = font.Descent();
  const double scale = H != 0 ? height / H : 0;
  const Point local{(glyph.x + penAdvance) * scale, ((H - D) - 1 + (-lineIndex - 1) * H + glyph.y) * scale};
  Point turned;
  RotateVector(local, turned, angle);
  return {turned.x + position.x, turned.y + position.y};
}

}  // namespace korv
