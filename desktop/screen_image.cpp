// The toolkit before the X headers, whose macros (Status, None) clash with it.
#include <QImage>

#include "desktop/screen_image.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace korv::desktop {
namespace {

// A pixel counts as changed when a channel moves further than the tolerance;
// a picture matches while few pixels changed (a caret, a focus rectangle).
constexpr int kChannelTolerance = 24;
constexpr double kAllowedShare = 0.004;

std::string ReferenceFolder() { return std::string(KORV_SOURCE_DIR) + "/testdata/desktop"; }

}  // namespace

QImage GrabScreen(Display* display, const ScreenRect& area) {
  int screenWidth = DisplayWidth(display, DefaultScreen(display));
  int screenHeight = DisplayHeight(display, DefaultScreen(display));
  int x = std::clamp(area.x, 0, screenWidth - 1);
  int y = std::clamp(area.y, 0, screenHeight - 1);
  int width = std::clamp(area.width - (x - area.x), 1, screenWidth - x);
  int height = std::clamp(area.height - (y - area.y), 1, screenHeight - y);
  XSync(display, False);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  QImage picture(width, height, QImage::Format_RGB32);
  if (!image) {
    picture.fill(Qt::black);
    return picture;
  }
  for (int row = 0; row < height; ++row) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
    for (int column = 0; column < width; ++column) {
      unsigned long pixel = XGetPixel(image, column, row);
      line[column] = qRgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                          static_cast<int>(pixel & 0xFF));
    }
  }
  XDestroyImage(image);
  return picture;
}

std::optional<ScreenRect> InkedBox(Display* display, const ScreenRect& area, const std::function<bool(QRgb)>& inked) {
  const QImage image = GrabScreen(display, area);
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!inked(image.pixel(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return std::nullopt;
  return ScreenRect{area.x + left, area.y + top, right - left + 1, bottom - top + 1};
}

bool InProfileBlue(QRgb pixel) { return qBlue(pixel) >= 160 && qRed(pixel) <= 80 && qGreen(pixel) <= 80; }

std::string PictureDifference::Describe() const {
  if (sizeDiffers) return "the picture's size differs";
  return std::to_string(differingShare * 100) + "% of the pixels differ";
}

PictureDifference Compare(const QImage& actual, const QImage& expected, int channelTolerance) {
  PictureDifference difference;
  if (actual.size() != expected.size()) {
    difference.sizeDiffers = true;
    return difference;
  }
  QImage a = actual.convertToFormat(QImage::Format_RGB32);
  QImage e = expected.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int row = 0; row < a.height(); ++row) {
    auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(row));
    auto* le = reinterpret_cast<const QRgb*>(e.constScanLine(row));
    for (int column = 0; column < a.width(); ++column) {
      if (std::abs(qRed(la[column]) - qRed(le[column])) > channelTolerance ||
          std::abs(qGreen(la[column]) - qGreen(le[column])) > channelTolerance ||
          std::abs(qBlue(la[column]) - qBlue(le[column])) > channelTolerance) {
        ++differing;
      }
    }
  }
  difference.differingShare = static_cast<double>(differing) / std::max(1, a.width() * a.height());
  return difference;
}

std::string MatchReference(const QImage& actual, const std::string& name, const std::string& outputDir) {
  std::filesystem::create_directories(outputDir);
  actual.save(QString::fromStdString(outputDir + "/" + name + ".png"));
  std::string reference = ReferenceFolder() + "/" + name + ".png";
  const char* update = std::getenv("KORV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(ReferenceFolder());
    actual.save(QString::fromStdString(reference));
    return {};
  }
  QImage expected(QString::fromStdString(reference));
  if (expected.isNull()) return "no reference picture " + reference + " (KORV_UPDATE_GOLDEN=1 makes it)";
  PictureDifference difference = Compare(actual, expected, kChannelTolerance);
  if (!difference.sizeDiffers && difference.differingShare <= kAllowedShare) return {};
  return name + ": " + difference.Describe() + " (see " + outputDir + "/" + name + ".png)";
}

}  // namespace korv::desktop
