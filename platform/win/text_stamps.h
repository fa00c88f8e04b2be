#pragma once
// Texts drawn again and again (the same words in the same font and colour,
// as a redraw draws them) kept as stamps: shaping a text each time it is
// drawn is a good part of a redraw's time.
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>

class QPainter;

namespace korv {

struct TextStamp {
  QImage image;   // premultiplied: opaque where the text has ink, clear elsewhere
  QPoint offset;  // of the image's top left from the text's origin
};

// What names one text stamp: the font (its never-reused number), the
// colour, the alignment bits that place it and the text itself.
std::string TextStampKey(unsigned fontId, std::uint32_t rgb, unsigned align, const std::string& text);

// The stamp of `key`, or null when there is none yet. The text is stamped
// the second time it is asked for (once is not worth the making): then
// `draw` draws it, with the painter's pen and font set and its origin
// translated to the spot the stamp is made from, on an image of `area`
// (relative to the origin) filled with the colour opposite `rgb`, in
// `format`, the format of the image the text is drawn on. When the result
// is anything but clean pixels of that colour and the fill, or the ink
// reaches the edge of the area, no stamp is made for that key: the text is
// then always drawn afresh.
const TextStamp* FindTextStamp(const std::string& key, std::uint32_t rgb, const QRect& area, QImage::Format format,
                               const std::function<void(QPainter&)>& draw);

}  // namespace korv
