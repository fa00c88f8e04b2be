#pragma once
// Lines, ellipses and arcs drawn again and again (the same shape in the
// same pen, as a redraw draws the sides and holes of many like parts) kept
// as stamps: the toolkit strokes a thick line into an outline with round
// caps built of curves and fills it, and builds and flattens the curves of
// every ellipse and arc, which was a good part of a redraw's time. A shape
// moved by whole pixels draws the same pixels, so its stamp is put down
// instead.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>

class QPainter;

namespace korv {

// What names one shape stamp: the kind of shape, its size and the spots
// that shape it relative to its origin, and the pen's width and colour.
struct ShapeStampKey {
  enum Kind : int { kLine, kEllipse, kArc } kind = kLine;
  int spots[6] = {};
  int width = 0;
  std::uint32_t rgb = 0;
  bool operator==(const ShapeStampKey&) const = default;
};

// Draws the shape `key` names with its origin at `origin` from its stamp,
// and answers true; false when the caller draws it afresh. A shape is
// stamped the second time it is drawn: once is not worth it. `draw` draws
// the shape with its origin at (0, 0) in its pen; `area` holds it with a
// margin, relative to the origin. The painter is on an image of `format`,
// clipped, without transform.
bool DrawStampedShape(QPainter& painter, QImage::Format format, QPoint origin, const ShapeStampKey& key,
                      const QRect& area, const std::function<void(QPainter&)>& draw);

}  // namespace korv
