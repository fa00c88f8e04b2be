#include "platform/win/gdi_shape_stamps.h"

#include <QPainter>

#include <unordered_map>

#include "platform/win/test_hooks.h"
#include "platform/win/text_stamps.h"

namespace korv {
namespace {

struct KeyHash {
  std::size_t operator()(const ShapeStampKey& k) const {
    std::uint64_t h = static_cast<std::uint64_t>(k.kind) * 0x9E3779B97F4A7C15ull;
    for (int spot : k.spots) h = (h ^ static_cast<std::uint32_t>(spot)) * 0x100000001B3ull;
    h = (h ^ static_cast<std::uint32_t>(k.width)) * 0x100000001B3ull;
    h = (h ^ k.rgb) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

struct ShapeStamps {
  std::unordered_map<ShapeStampKey, TextStamp, KeyHash> entries;
  // What the entries hold: their keys and their stamps' pixels.
  std::size_t bytes = 0;
  unsigned made = 0;
};

ShapeStamps& All() {
  static auto* stamps = new ShapeStamps;  // never destroyed: images must not outlive the toolkit
  return *stamps;
}

}  // namespace

bool DrawStampedShape(QPainter& painter, QImage::Format format, QPoint origin, const ShapeStampKey& key,
                      const QRect& area, const std::function<void(QPainter&)>& draw) {
  ShapeStamps& stamps = All();
  auto found = stamps.entries.find(key);
  if (found == stamps.entries.end()) {
    // New zooms bring new sizes: the stamps start afresh rather than grow.
    constexpr std::size_t kMaxStamps = 8192;
    if (stamps.entries.size() >= kMaxStamps || stamps.bytes >= kMaxStampBytes) {
      stamps.entries.clear();
      stamps.bytes = 0;
    }
    stamps.bytes += sizeof(ShapeStampKey) + sizeof(TextStamp);
    found = stamps.entries.emplace(key, TextStamp{}).first;
  }
  TextStamp& stamp = found->second;
  if (!stamp.usable) {
    // Stamped the second time the shape is drawn; a shape whose stamp could
    // not be made is always drawn afresh.
    if (stamp.seen >= 2 || ++stamp.seen < 2) return false;
    if (!MakeInkStamp(&stamp.image, &stamp.offset, key.rgb, area, format, draw)) return false;
    stamp.usable = true;
    stamps.bytes += static_cast<std::size_t>(stamp.image.sizeInBytes());
    ++stamps.made;
  }
  painter.drawImage(origin + stamp.offset, stamp.image);
  return true;
}

unsigned ShapeStampsMadeCount() { return All().made; }

}  // namespace korv
