/*
 * Holds the program's current frame services and the default answers for running without a window.
 * Frame() gives the installed object, or a headless one kept in program state while none is
 * installed, so callers need no null test. The defaults for mapping and text size go through the
 * virtual Scale(), so an implementation that overrides the scale gets matching pixels from them.
 * FrameBusy ties mouse capture and wait cursor to a scope.
 */
#include "common/annot_core/frame_services.h"

#include <algorithm>
#include <cmath>

#include "common/model/design_database.h"
#include "common/model/empty_box.h"
#include "common/model/widen_box.h"
#include "common/program/program_state.h"

namespace korv {

namespace {

FrameServices& Headless() { return ProgramMember<FrameServices>(); }

struct InstalledFrameServices {
  FrameServices* services = nullptr;
};

// The pointer is borrowed: nothing here deletes it, so whoever installs an object must keep it
// alive until it is replaced.
FrameServices*& Installed() { return ProgramMember<InstalledFrameServices>().services; }

}  // namespace

FrameServices& Frame() { return Installed() != nullptr ? *Installed() : Headless(); }

// Returns null, not the headless object, when nothing was installed; passing that result back
// later restores the same state.
FrameServices* SetFrameServices(FrameServices* services) {
  FrameServices* previous = Installed();
  Installed() = services;
  return previous;
}

double FramePixelsToWorld(double pixels) { return pixels / Frame().Scale(); }

// World y grows upwards and screen y downwards, hence the minus. At scale 2 the point (3, 4)
// becomes pixel (6, -8).
Pixel FrameServices::WorldToScreen(const Point& p) {
  double s = Scale();
  return {static_cast<int>(std::lround(p.x * s)), static_cast<int>(std::lround(-p.y * s))};
}

Point FrameServices::ScreenToWorld(const Pixel& p) {
  double s = Scale();
  return {p.x / s, -p.y / s};
}

void FrameServices::ComputeElementExtents(DesignDatabase& design, Point& lowerLeft,
                                          Point& upperRight) {
  lowerLeft = kEmptyBoxLowerLeft;
  upperRight = kEmptyBoxUpperRight;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kPointKind:
        WidenBox(lowerLeft, upperRight, e->point.position);
        break;
      case kLineKind:
        WidenBox(lowerLeft, upperRight, e->line.start);
        WidenBox(lowerLeft, upperRight, e->line.end);
        break;
      case kCircleKind: {
        const CircleData& c = e->circle;
        WidenBox(lowerLeft, upperRight, {c.centre.x - c.radius, c.centre.y - c.radius});
        WidenBox(lowerLeft, upperRight, {c.centre.x + c.radius, c.centre.y + c.radius});
        break;
      }
      case kProfileKind:
        WidenBox(lowerLeft, upperRight, e->profile.lowerLeft);
        WidenBox(lowerLeft, upperRight, e->profile.upperRight);
        break;
      case kComponentKind:
        WidenBox(lowerLeft, upperRight, e->cmp.lowerLeft);
        WidenBox(lowerLeft, upperRight, e->cmp.upperRight);
        break;
      default:
        break;
    }
  }
}

Pixel FrameServices::MeasureTextPixels(const std::string& text, double height, double /*angle*/,
                                       unsigned /*flags*/) {
  // One character cell is 0.6 of the font height wide; one line per line
  // break.
  std::size_t longest = 0;
  std::size_t current = 0;
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Skipping the carriage return makes a CR LF pair count as one break and adds no width.
    if (c == '\r') continue;
    if (c == '\n') {
      ++lines;
      current = 0;
      continue;
    }
    longest = std::max(longest, ++current);
  }
  double pixelHeight = height * Scale();
  return {static_cast<int>(std::lround(static_cast<double>(longest) * 0.6 * pixelHeight)),
          static_cast<int>(std::lround(lines * pixelHeight))};
}

Point FrameServices::OrthoConstrainPoint(const Point& p, const Point& reference) {
  switch (OrthoMode()) {
    case 1:
      return {p.x, reference.y};
    case 2:
      return {reference.x, p.y};
    case 3:
      // Equal distances go to the horizontal axis.
      if (std::fabs(p.x - reference.x) >= std::fabs(p.y - reference.y)) return {p.x, reference.y};
      return {reference.x, p.y};
    default:
      return p;
  }
}

FrameBusy::FrameBusy(StatusSink* status) : status_(status) {
  Frame().CaptureMouse();
  if (status_ != nullptr) status_->SetWaitCursor(true);
}

// Frame() is looked up again here, so the services must stay the same while the object lives.
FrameBusy::~FrameBusy() {
  if (status_ != nullptr) status_->SetWaitCursor(false);
  Frame().ReleaseMouse();
}

}  // namespace korv
