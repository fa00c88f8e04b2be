#include "platform/win/images.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace korv {

QImage ImageFromData(const ImageData& data) {
  if (data.width <= 0 || data.height <= 0 || data.width > 4096 || data.height > 4096) {
    if (data.png && data.pngSize > 0) {
      QImage image;
      image.loadFromData(data.png, static_cast<int>(data.pngSize), "PNG");
      return image.convertToFormat(QImage::Format_ARGB32);
    }
    return {};
  }
  QImage image(data.width, data.height, QImage::Format_ARGB32);
  if (data.argb) {
    for (int y = 0; y < data.height; ++y) {
      std::memcpy(image.scanLine(y), data.argb + static_cast<std::size_t>(y) * data.width,
                  static_cast<std::size_t>(data.width) * 4);
    }
    return image;
  }
  if (data.png && data.pngSize > 0) {
    QImage loaded;
    if (!loaded.loadFromData(data.png, static_cast<int>(data.pngSize), "PNG")) return {};
    return loaded.convertToFormat(QImage::Format_ARGB32);
  }
  if (data.paint) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(data.width) * data.height, 0xFFFFFFFFu);
    data.paint(pixels.data(), data.width, data.height);
    for (int y = 0; y < data.height; ++y) {
      std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * data.width,
                  static_cast<std::size_t>(data.width) * 4);
    }
    return image;
  }
  return {};
}

QImage NewImage(QSize size, QImage::Format format) {
  if (size.isEmpty()) return QImage(size, format);
  const qsizetype depth = QImage::toPixelFormat(format).bitsPerPixel();
  // Lines start on 32-bit boundaries, as the toolkit's own images do.
  const qsizetype lineBytes = (size.width() * depth + 31) / 32 * 4;
  auto* pixels = new std::uint8_t[static_cast<std::size_t>(lineBytes) * static_cast<std::size_t>(size.height())];
  QImage image(
      pixels, size.width(), size.height(), lineBytes, format,
      [](void* memory) { delete[] static_cast<std::uint8_t*>(memory); }, pixels);
  if (image.isNull()) {
    delete[] pixels;
    throw std::bad_alloc();
  }
  return image;
}

const QImage& ImageOrThrow(const QImage& image) {
  if (image.isNull()) throw std::bad_alloc();
  return image;
}

}  // namespace korv
