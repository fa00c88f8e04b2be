#pragma once
// Thick lines drawn again and again (the same run in the same pen, as a
// redraw draws the sides of many like parts) kept as stamps: the toolkit
// strokes a thick line into an outline with round caps built of curves and
// fills it, which was a good part of a redraw's time. A line moved by whole
// pixels draws the same pixels, so its stamp is put down instead.
#include <QImage>
#include <QPoint>
#include <cstdint>

class QPainter;
class QPen;

namespace korv {

// Draws the line from (x1, y1) by (dx, dy) pixels with the solid pen `pen`
// (`width` pixels wide, of colour `rgb`) from its stamp, and answers true;
// false when the caller draws it afresh. A run is stamped the second time
// it is drawn: once is not worth it. The painter is on an image of
// `format`, clipped, without transform.
bool DrawStampedLine(QPainter& painter, QImage::Format format, int x1, int y1, int dx, int dy, const QPen& pen,
                     int width, std::uint32_t rgb);

}  // namespace korv
