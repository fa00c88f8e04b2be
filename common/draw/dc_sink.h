#pragma once
// The element model's drawing sink over a device context: the model's
// operations draw and erase through DrawElement with the program's pens.
#include "common/model/services.h"
#include "platform/win/win_types.h"

namespace korv {

class DcDrawSink : public DrawSink {
 public:
  // Selects the hollow brush into `dc`: elements are outlines, as a paint
  // draws them. A circle drawn with a device context's first brush, white,
  // would wipe out what lies inside it (a hole's lead-in, a marker).
  explicit DcDrawSink(HDC dc);
  void DrawElement(DesignDatabase& design, Element& element, PenRef pen) override;
  PenRef ErasePen() const override;
  void DrawMarkerCircle(const Point& centre, bool draw) override;
  HDC dc() const { return dc_; }

 private:
  void Draw(DesignDatabase& design, Element& element, PenRef pen);

  HDC dc_;
};

// The pen a sink reference stands for, and back.
HPEN PenOf(PenRef pen);
PenRef RefOf(HPEN pen);

}  // namespace korv
