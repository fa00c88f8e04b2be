/*
 * Collects the outline of one piece at a time: a profile is opened, lines are appended, corners
 * are noted by position, and finishing closes the chain and then rounds those corners. The builder
 * struct carries the state between calls, and its open flag decides whether there is a profile to
 * work on. Corners must be recorded before the finish, which clears them, while refusedCorners
 * keeps adding up over the pieces of one builder.
 */
#include "design/shapes/profile_builder.h"

#include <cmath>

#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/profile/profile_options.h"
#include "common/profile/profile_pick.h"
#include "common/profile_edit/corners.h"

namespace korv {

DevelopmentProfileBuilder CreateProfileBuilder(DesignDatabase& design, double originX, double originY,
                                               double cornerRadius) {
  DevelopmentProfileBuilder b;
  b.design = &design;
  b.originX = originX;
  b.originY = originY;
  // A negative radius becomes 0, which switches corner recording off.
  b.cornerRadius = cornerRadius < 0 ? 0 : cornerRadius;
  return b;
}

void StartBuilderProfile(DevelopmentProfileBuilder& b) {
  // A piece still open is closed and rounded first, but neither drawn nor selected.
  FinishBuilderProfile(b);
  b.profile = CreateProfile(*b.design);
  b.open = b.profile != nullptr;
  b.empty = true;
  b.buildEnd = kBuildEndTail;
  b.cornerCount = 0;
}

void SetBuildEnd(DevelopmentProfileBuilder& b, std::uint8_t end) {
  if (b.open && !b.empty && b.buildEnd != end) {
    // AddBuilderLine takes no notice of buildEnd, so building at the other end means turning the
    // whole chain round. An empty chain needs no turning.
    ReverseProfile(*b.design, b.profile, false);
    Element* first = b.profile->profile.first;
    if (first != nullptr && first->pfElem.base != nullptr) {
      first->pfElem.base->hidden = GetProfileOptions().eraseConstructionLines != 0 ? 1 : 0;
    }
  }
  b.buildEnd = end;
}

void AddBuilderLine(DevelopmentProfileBuilder& b, double x1, double y1, double x2, double y2) {
  if (!b.open) StartBuilderProfile(b);
  if (!b.open) return;
  // The profile is already open here, so a piece made only of such short lines ends up empty and
  // is released on finishing.
  if (std::fabs(x2 - x1) <= kCoincidenceTolerance && std::fabs(y2 - y1) <= kCoincidenceTolerance) return;
  Point start{x1 + b.originX, y1 + b.originY};
  Point end{x2 + b.originX, y2 + b.originY};
  Element* line = CreateLineTwoPoints(*b.design, start, end, 1);
  if (line == nullptr) return;
  Element* pe = AddProfileElement(*b.design, b.profile, line, start, end, kProfileElemKind, 0);
  pe->pfElem.direction = 1;
  b.empty = false;
}

Element* AddBuilderFreeLine(DevelopmentProfileBuilder& b, double x1, double y1, double x2, double y2) {
  return CreateLineTwoPoints(*b.design, {x1 + b.originX, y1 + b.originY}, {x2 + b.originX, y2 + b.originY}, 1);
}

int RecordBuilderCorner(DevelopmentProfileBuilder& b) {
  if (b.cornerRadius == 0 || b.cornerCount >= kBuilderCornerLimit || !b.open || b.profile == nullptr ||
      b.profile->profile.last == nullptr) {
    return 0;
  }
  // The destination already includes the origin, so none is added, unlike in
  // RecordBuilderCornerAt.
  b.corners[b.cornerCount++] = b.profile->profile.last->pfElem.destination;
  return 1;
}

int RecordBuilderCornerAt(DevelopmentProfileBuilder& b, const Point& point) {
  if (b.cornerRadius == 0 || b.cornerCount >= kBuilderCornerLimit || !b.open || b.profile == nullptr ||
      b.profile->profile.last == nullptr) {
    return 0;
  }
  b.corners[b.cornerCount++] = {point.x + b.originX, point.y + b.originY};
  return 1;
}

Element* FinishBuilderProfile(DevelopmentProfileBuilder& b) {
  if (!b.open) return nullptr;
  Element* profile = b.profile;
  b.open = false;
  b.cornerCount = b.profile->profile.first != nullptr ? b.cornerCount : 0;
  if (profile->profile.first == nullptr) {
    // A piece that got no line leaves no empty profile behind.
    ReleaseElement(*b.design, profile);
    b.profile = nullptr;
    return nullptr;
  }
  {
    Point start = profile->profile.startPoint;
    CloseProfile(nullptr, *b.design, profile, &start, kCoincidenceTolerance);
    for (int i = 0; i < b.cornerCount; ++i) {
      // A recorded position that matches no corner of the closed profile is passed over and not
      // counted as refused.
      Element* corner = pick::FindProfileCorner(profile, b.corners[i], kCoincidenceTolerance);
      if (corner != nullptr && InsertFilletArcAlt(nullptr, *b.design, profile, corner, b.cornerRadius) == 0) {
        ++b.refusedCorners;
      }
    }
  }
  b.cornerCount = 0;
  b.open = false;
  return profile;
}

Element* CompleteBuilderPiece(DevelopmentProfileBuilder& b, DrawSink* dc) {
  Element* profile = FinishBuilderProfile(b);
  // The first call cleared the open flag, so this one returns null at once and changes nothing.
  FinishBuilderProfile(b);
  if (profile == nullptr || profile->profile.first == nullptr) return profile;
  if (dc != nullptr) dc->DrawElement(*b.design, *profile, kPenByState);
  AddToActiveSet(dc, *b.design, profile, false);
  return profile;
}

}  // namespace korv
