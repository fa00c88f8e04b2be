#pragma once
// Texts drawn again and again (the same words in the same font and colour,
// as a redraw draws them) kept as stamps: shaping a text each time it is
// drawn is a good part of a redraw's time.
#include <QImage>
#include <QPoint>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class QPainter;

namespace korv {

// What is kept of one text: how often it was drawn and, from its second
// drawing on, its stamp.
struct TextStamp {
  int seen = 0;         // drawings so far, up to 2
  bool usable = false;  // a stamp was made
  int width = 0;        // the width the text was placed by when stamped
  QImage image;         // premultiplied: opaque where the text has ink, clear elsewhere
  QPoint offset;        // of the image's top left from the text's origin
};

// The most the stamps of texts, and apart from them those of shapes, may
// hold, pixels and keys: stamps that would hold more start afresh. Every
// text or shape drawn twice is stamped, also one drawn for a while and
// never again (a list row that names the program a port is sending, drawn
// with every change of the list while the transfer lasts); the ones drawn
// again and again all day (headings, fixed rows) are stamped again at once
// after a fresh start.
inline constexpr std::size_t kMaxStampBytes = std::size_t{4} << 20;

// What names one text stamp: the font (its never-reused number), the
// colour, the alignment bits that place it and the text itself.
std::string TextStampKey(unsigned fontId, std::uint32_t rgb, unsigned align, const std::string& text);

// The entry of `key`, made empty when there is none. It stays good until
// the next call.
TextStamp& TextStampOf(const std::string& key);

// Draws with `draw` (the painter's origin translated to the shape's origin)
// on an image of `area` (relative to that origin), in `format`, filled with
// the colour opposite `rgb`, and keeps the result as a stamp: opaque `rgb`
// where the drawing has ink, clear elsewhere, and the image's top left from
// the origin. False, and nothing kept, when the drawing is anything but
// clean pixels of that colour and the fill, or its ink reaches the edge of
// the area.
bool MakeInkStamp(QImage* stamp, QPoint* offset, std::uint32_t rgb, const QRect& area, QImage::Format format,
                  const std::function<void(QPainter&)>& draw);

// Makes the stamp of a text: `draw` draws it, with the painter's origin
// translated to the text's origin, on an image of `area` (relative to the
// origin) filled with the colour opposite `rgb`, in `format`, the format of
// the image the text is drawn on. When the result is anything but clean
// pixels of that colour and the fill, or the ink reaches the edge of the
// area, no stamp is made: the text is then always drawn afresh.
void MakeTextStamp(TextStamp* stamp, int width, std::uint32_t rgb, const QRect& area, QImage::Format format,
                   const std::function<void(QPainter&)>& draw);

}  // namespace korv
