#include "nest/analysis/line_mark_glyphs.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "common/settings/settings.h"

namespace korv {

namespace {
constexpr int kRecordSize = 24;
constexpr int kHeaderRecord = 128;
constexpr int kGlyphStart = 0;
constexpr int kEndRecord = 255;

int Int16At(const unsigned char* r, int at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8)));
}
float FloatAt(const unsigned char* r, int at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(r[at]) | (static_cast<std::uint32_t>(r[at + 1]) << 8) |
                             (static_cast<std::uint32_t>(r[at + 2]) << 16) |
                             (static_cast<std::uint32_t>(r[at + 3]) << 24);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
}  // namespace

bool LoadLineMarkGlyphs(const std::filesystem::path& file, LineMarkGlyphs& font) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    font.loaded = false;
    return false;
  }
  MarkGlyph* glyph = &font.glyphs[0];
  bool skipping = false;  // inside a glyph whose code is out of range
  unsigned char r[kRecordSize];
  while (in.read(reinterpret_cast<char*>(r), kRecordSize)) {
    const int type = Int16At(r, 0);
    GlyphStroke s;
    s.type = type;
    s.a = Int16At(r, 2);
    s.b = Int16At(r, 4);
    s.c = Int16At(r, 6);
    s.x1 = FloatAt(r, 8);
    s.y1 = FloatAt(r, 12);
    s.x2 = FloatAt(r, 16);
    s.y2 = FloatAt(r, 20);
    if (type == kEndRecord) break;
    if (type == kHeaderRecord) {
      if (s.a != 1 || s.b != 0) break;
      font.header[0] = s.x1;
      font.header[1] = s.y1;
      font.header[2] = s.x2;
      font.header[3] = s.y2;
    } else if (type == kGlyphStart) {
      skipping = s.a < 0 || s.a > 255;
      if (!skipping) {
        glyph = &font.glyphs[static_cast<std::size_t>(s.a)];
        glyph->advance = 2.0;
      }
    } else if (type >= 1 && type <= 3 && !skipping) {
      glyph->strokes.push_back(s);
      if (type == 1) {
        if (s.x1 >= glyph->advance) glyph->advance = s.x1 + 1.0;
        if (s.x2 >= glyph->advance) glyph->advance = s.x2 + 1.0;
      } else if (type == 3) {
        if (s.x1 + s.x2 >= glyph->advance) glyph->advance = static_cast<double>(s.x1) + s.x2 + 1.0;
      }
    }
  }
  font.loaded = true;
  return true;
}

std::filesystem::path LineMarkFontPath() {
  const SystemSettings& s = ProgramConfiguration().system;
  return HostPathFor(s.NestHomeDrive + s.NestRootDir + "\\Fonts\\LineMark.fnt");
}

}  // namespace korv
