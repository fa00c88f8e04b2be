// A small hand-made line-mark font built record by record.
#pragma once

#include <string>

#include "platform/binio/binio.h"

namespace korv::testing {

class FontBytes {
 public:
  FontBytes& Record(int type, int a, float p1 = 0, float p2 = 0, float p3 = 0, float p4 = 0, int b = 0) {
    out_.I16(static_cast<std::int16_t>(type));
    out_.I16(static_cast<std::int16_t>(a));
    out_.I16(static_cast<std::int16_t>(b));
    out_.I16(7);
    out_.F32(p1);
    out_.F32(p2);
    out_.F32(p3);
    out_.F32(p4);
    return *this;
  }
  // Font values: descent `d`, cell height `h`.
  FontBytes& Header(float d, float h) { return Record(128, 1, 0.5f, d, 0.25f, h); }
  FontBytes& Glyph(int code) { return Record(0, code); }
  FontBytes& Line(float x1, float y1, float x2, float y2) { return Record(1, 0, x1, y1, x2, y2); }
  FontBytes& Move(float x, float y) { return Record(2, 0, x, y); }
  FontBytes& Circle(float cx, float cy, float r) { return Record(3, 0, cx, cy, r); }
  FontBytes& End() { return Record(255, 0); }
  const std::string& bytes() const { return out_.bytes(); }

 private:
  BinaryWriter out_;
};

// Cell height 12, descent 2: "A" two joined lines and a separate one, "B" a
// circle, "C" an entry without strokes, tab and line feed narrow.
inline std::string SmallFontBytes() {
  FontBytes f;
  f.Header(2, 12)
      .Glyph('A').Line(0, 0, 3, 9).Line(3, 9, 6, 0).Move(1, 4).Line(1, 4, 5, 4)
      .Glyph('B').Circle(3, 3, 2)
      .Glyph('C')
      .Glyph(1).Line(0, 0, 4, 0)
      .End();
  return f.bytes();
}

}  // namespace korv::testing
