#include <cmath>
#include <string>

#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "tapetools/tape/recording_surface.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/tape/view_port.h"

namespace korv::fuzz {

namespace {

bool Finite(const CPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

}  // namespace

// Loads the bytes as a tape, fits the view to what was loaded and draws it:
// every coordinate stays finite and the view's scale positive and finite.
void FuzzTapeLoader(std::string_view bytes) {
  TapeEntityList entities;
  CViewPort view;
  LoadTapeText(std::string(bytes), entities, view.Switches, [](const std::string&) {});
  RecordingSurface surface(800, 600);
  view.SetDevice(&surface);
  bool any = false;
  CPoint lowest, highest;
  for (const auto& entity : entities) {
    CPoint bottomLeft, topRight;
    entity->GetExtents(bottomLeft, topRight);
    FuzzCheck(Finite(bottomLeft) && Finite(topRight), "a tape entity's extents are finite");
    if (!any) {
      lowest = bottomLeft;
      highest = topRight;
      any = true;
    }
    lowest = {std::fmin(lowest.X, bottomLeft.X), std::fmin(lowest.Y, bottomLeft.Y)};
    highest = {std::fmax(highest.X, topRight.X), std::fmax(highest.Y, topRight.Y)};
  }
  if (any) view.SetExtents(lowest, highest);
  FuzzCheck(std::isfinite(view.VScale) && view.VScale > 0, "the view scale stays positive and finite");
  for (const auto& entity : entities) entity->Draw(view);
}

}  // namespace korv::fuzz
