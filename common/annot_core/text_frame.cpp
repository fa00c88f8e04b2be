/*
 * Computes text and marker frames as offsets from the item's position. Texts are measured in
 * pixels by the frame services and brought back to world units, so their frames depend on the
 * current scale.
 */
#include "common/annot_core/text_frame.h"

#include <cmath>

#include "common/annot_core/frame_services.h"

namespace korv {

namespace {

Point Turn(const Point& p, double c, double s) { return {p.x * c - p.y * s, p.x * s + p.y * c}; }

}  // namespace

void MeasureText(Element* text) {
  if (text == nullptr || text->kind != kTextKind) return;
  TextData& t = text->textData;
  Pixel size = Frame().MeasureTextPixels(text->text, t.height, t.angle, kTextLayoutFlags);
  double w = FramePixelsToWorld(size.x);
  double h = FramePixelsToWorld(size.y);
  double c = std::cos(t.angle);
  double s = std::sin(t.angle);
  // The position is the top-left corner, so the text hangs below it at negative y before turning.
  t.bottomLeft = Turn({0.0, -h}, c, s);
  t.bottomRight = Turn({w, -h}, c, s);
  t.topLeft = {0.0, 0.0};
  t.topRight = Turn({w, 0.0}, c, s);
  t.width = std::hypot(t.topRight.x - t.topLeft.x, t.topRight.y - t.topLeft.y);
}

void MirrorText(Element* text) {
  if (text == nullptr || text->kind != kTextKind) return;
  TextData& t = text->textData;
  t.angle = -t.angle;
  // Uses the new angle but the old width, so this must come before MeasureText renews the width.
  t.position.x -= std::cos(t.angle) * t.width;
  t.position.y -= std::sin(t.angle) * t.width;
  MeasureText(text);
}

void SetHeadSpacingFrame(Element* marker) {
  HeadSpacingData& h = marker->headSpacing;
  h.frameLeft = -1.5 * h.labelHeight;
  h.frameBottom = -0.5 * h.spacing;
  h.frameRight = 1.5 * h.labelHeight;
  h.frameTop = 0.5 * h.spacing;
}

void SetMarkerFrame(Element* marker) {
  MarkerData& m = marker->marker;
  m.frameLeft = -2.0 * m.size;
  m.frameBottom = -2.0 * m.size;
  m.frameRight = 2.0 * m.size;
  m.frameTop = 0.0;
}

}  // namespace korv
