#pragma once
// Pictures of the resource data as toolkit images, and the images the
// windows are drawn in.
#include <QImage>
#include <QSize>

#include "platform/win/resource_data.h"

namespace korv {

// An ARGB32 image of the picture; a null image when the data is unusable.
QImage ImageFromData(const ImageData& data);

// A new image of `size` whose pixels are taken through operator new, as
// the program's own memory is: where there is no room it throws
// std::bad_alloc (the toolkit's own images are then null, and drawing on
// one draws nothing or writes through a null line), and a test's limit on
// memory sees it. Its pixels are undefined until filled.
QImage NewImage(QSize size, QImage::Format format);

// `image`, or std::bad_alloc when it is null for want of memory (an image
// the toolkit converted or copied).
const QImage& ImageOrThrow(const QImage& image);

}  // namespace korv
