#include "platform/win/gdi_shape_stamps.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>

#include "platform/win/test_hooks.h"
#include "platform/win/text_stamps.h"

namespace korv {
namespace {

// Runs longer than this are drawn afresh: they are few, and their stamps big.
constexpr int kMaxRun = 256;

struct LineKey {
  int dx = 0;
  int dy = 0;
  int width = 0;
  std::uint32_t rgb = 0;
  bool operator==(const LineKey&) const = default;
};

struct LineKeyHash {
  std::size_t operator()(const LineKey& k) const {
    const std::uint64_t run = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.dx)) << 32) |
                              static_cast<std::uint32_t>(k.dy);
    const std::uint64_t pen = (static_cast<std::uint64_t>(k.rgb) << 16) ^ static_cast<std::uint32_t>(k.width);
    return std::hash<std::uint64_t>{}(run * 0x9E3779B97F4A7C15ull ^ pen);
  }
};

struct LineStamps {
  std::unordered_map<LineKey, TextStamp, LineKeyHash> entries;
  unsigned made = 0;
};

LineStamps& All() {
  static auto* stamps = new LineStamps;  // never destroyed: images must not outlive the toolkit
  return *stamps;
}

}  // namespace

bool DrawStampedLine(QPainter& painter, QImage::Format format, int x1, int y1, int dx, int dy, const QPen& pen,
                     int width, std::uint32_t rgb) {
  if (std::abs(dx) > kMaxRun || std::abs(dy) > kMaxRun || width > kMaxRun) return false;
  LineStamps& stamps = All();
  const LineKey key{dx, dy, width, rgb & 0xFFFFFFu};
  auto found = stamps.entries.find(key);
  if (found == stamps.entries.end()) {
    // New zooms bring new runs: the stamps start afresh rather than grow.
    constexpr std::size_t kMaxStamps = 8192;
    if (stamps.entries.size() >= kMaxStamps) stamps.entries.clear();
    found = stamps.entries.emplace(key, TextStamp{}).first;
  }
  TextStamp& stamp = found->second;
  if (!stamp.usable) {
    // Stamped the second time the run is drawn; a run whose stamp could not
    // be made is always drawn afresh.
    if (stamp.seen >= 2 || ++stamp.seen < 2) return false;
    const int margin = width + 2;
    const QRect area(std::min(0, dx) - margin, std::min(0, dy) - margin, std::abs(dx) + 2 * margin + 1,
                     std::abs(dy) + 2 * margin + 1);
    if (!MakeInkStamp(&stamp.image, &stamp.offset, rgb, area, format, [&](QPainter& p) {
          p.setPen(pen);
          p.drawLine(QLineF(0, 0, dx, dy));
        })) {
      return false;
    }
    stamp.usable = true;
    ++stamps.made;
  }
  painter.drawImage(QPoint(x1, y1) + stamp.offset, stamp.image);
  return true;
}

unsigned LineStampsMadeCount() { return All().made; }

}  // namespace korv
