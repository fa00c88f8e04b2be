#pragma once
// The element model's drawing sink over a device context: the model's
// operations draw and erase through DrawElement with the program's pens.
#include "common/model/services.h"
#include "platform/win/win_types.h"

namespace korv {

class DcDrawSink : public DrawSink {
 public:
  explicit DcDrawSink(HDC dc) : dc_(dc) {}
  void DrawElement(DesignDatabase& design, Element& element, PenRef pen) override;
  PenRef ErasePen() const override;
  void DrawMarkerCircle(const Point& centre, bool draw) override;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
};

// The pen a sink reference stands for, and back.
HPEN PenOf(PenRef pen);
PenRef RefOf(HPEN pen);

}  // namespace korv
