#pragma once
// Pictures of the resource data as toolkit images.
#include <QImage>

#include "platform/win/resource_data.h"

namespace korv {

// An ARGB32 image of the picture; a null image when the data is unusable.
QImage ImageFromData(const ImageData& data);

}  // namespace korv
