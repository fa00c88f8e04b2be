#include "platform/win/text_stamps.h"

#include <QPainter>

#include <new>
#include <unordered_map>

#include "platform/win/images.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

struct Stamps {
  std::unordered_map<std::string, TextStamp> entries;
  // What the entries hold: their keys and their stamps' pixels.
  std::size_t bytes = 0;
  unsigned made = 0;
};

constexpr std::size_t kMaxStamps = 8192;

Stamps& All() {
  static auto* stamps = new Stamps;  // never destroyed: images must not outlive the toolkit
  return *stamps;
}

}  // namespace

std::string TextStampKey(unsigned fontId, std::uint32_t rgb, unsigned align, const std::string& text) {
  std::string key(reinterpret_cast<const char*>(&fontId), sizeof fontId);
  key.append(reinterpret_cast<const char*>(&rgb), sizeof rgb);
  key.append(reinterpret_cast<const char*>(&align), sizeof align);
  key += text;
  return key;
}

TextStamp& TextStampOf(const std::string& key) {
  Stamps& stamps = All();
  auto found = stamps.entries.find(key);
  if (found != stamps.entries.end()) return found->second;
  // New zooms bring new fonts, a streaming tape new lines: the stamps
  // start afresh rather than grow.
  if (stamps.entries.size() >= kMaxStamps || stamps.bytes >= kMaxStampBytes) {
    stamps.entries.clear();
    stamps.bytes = 0;
  }
  stamps.bytes += key.size() + sizeof(TextStamp);
  return stamps.entries.emplace(key, TextStamp{}).first->second;
}

bool MakeInkStamp(QImage* stamp, QPoint* offset, std::uint32_t rgb, const QRect& area, QImage::Format format,
                  const std::function<void(QPainter&)>& draw) {
  if (area.isEmpty()) return false;
  const QRgb ink = 0xFF000000u | (rgb & 0xFFFFFFu);
  const QRgb fill = 0xFF000000u | (~rgb & 0xFFFFFFu);
  QImage drawn = NewImage(area.size(), format);
  drawn.fill(fill);
  {
    QPainter painter(&drawn);
    if (!painter.isActive()) throw std::bad_alloc();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.translate(-area.topLeft());
    draw(painter);
  }
  const QImage pixels = ImageOrThrow(drawn.convertToFormat(QImage::Format_RGB32));
  QImage image = NewImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  const int w = area.width(), h = area.height();
  for (int y = 0; y < h; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    const bool edgeRow = y == 0 || y == h - 1;
    for (int x = 0; x < w; ++x) {
      const QRgb p = from[x] | 0xFF000000u;
      if (p == fill) {
        to[x] = 0;
      } else if (p == ink && !edgeRow && x != 0 && x != w - 1) {
        to[x] = ink;
      } else {
        return false;  // blended pixels, or ink that may go beyond the area
      }
    }
  }
  *stamp = image;
  *offset = area.topLeft();
  return true;
}

void MakeTextStamp(TextStamp* stamp, int width, std::uint32_t rgb, const QRect& area, QImage::Format format,
                   const std::function<void(QPainter&)>& draw) {
  if (!MakeInkStamp(&stamp->image, &stamp->offset, rgb, area, format, draw)) return;
  stamp->usable = true;
  stamp->width = width;
  All().bytes += static_cast<std::size_t>(stamp->image.sizeInBytes());
  ++All().made;
}

unsigned TextStampsMadeCount() { return All().made; }

}  // namespace korv
