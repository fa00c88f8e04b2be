// The profile statement PF = item, item, ... (points, lines, circles and
// fillet radii in order) and the PLOT statement. A circle's direction in a
// profile is the sign of its reference in the list: C4 runs one way, -C4
// the other. A failing profile statement dissolves its profile: the
// geometry its elements lay on stays.
#include <cmath>

#include "common/geom/numeric.h"
#include "common/model/containers.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "design/macro/gtl_macro.h"
#include "design/macro/macro_geometry.h"

namespace korv {

namespace {

enum PreviousKind { kNoItem, kPointItem, kLineItem, kCircleItem };

struct PreviousItem {
  PreviousKind kind = kNoItem;
  double value = 0.0;
  int sign = 0;
};

bool TailOnKind(const Element* profile, int kind) {
  const Element* last = profile->profile.last;
  return last != nullptr && last->pfElem.base != nullptr && last->pfElem.base->kind == kind;
}

// Joins a circle to the profile; null when it does not meet the tail.
Element* AddCircleToMacroProfile(DesignDatabase& design, Element* profile, Element* circle, const Point& start,
                                 int previousSign) {
  Point guess{0.0, 0.0};
  if (profile->profile.first == nullptr) {
    guess = start;
  } else if (TailOnKind(profile, kLineKind)) {
    const CircleData& c = circle->circle;
    guess = Offset(c.centre, LineUnit(*profile->profile.last->pfElem.base), -previousSign * c.radius);
  }
  return JoinElementToProfile(nullptr, design, profile, circle, guess, true);
}

// A list whose only geometry is one circle, closed by no point, is the
// whole circle: it starts and ends where the circle comes nearest the
// list's first point, or, without one, at the circle's rightmost point, as
// automatic profiling starts a circle; it runs the way its reference says.
// False when the profile is anything else, or the circle has no size.
bool CloseLoneCircle(DesignDatabase& design, Element* profile, const Point* near, int sign) {
  ProfileData& p = profile->profile;
  if (p.count != 1 || p.first->pfElem.base->kind != kCircleKind) return false;
  const CircleData& c = p.first->pfElem.base->circle;
  if (c.radius < kCoincidenceTolerance) return false;
  Point at{c.centre.x + c.radius, c.centre.y};
  if (near != nullptr && PointDistance(*near, c.centre) > kCoincidenceTolerance) {
    at = Offset(c.centre, UnitFromTo(c.centre, *near), c.radius);
  }
  p.first->pfElem.destination = at;
  p.startPoint = at;
  if (CloseProfile(nullptr, design, profile, &at, kCoincidenceTolerance) == 0) return false;
  p.first->pfElem.direction = static_cast<std::int8_t>(sign < 0 ? -1 : 1);
  RecomputeProfileMeasures(profile);
  return true;
}

}  // namespace

int GtlMacro::BuildMacroProfile() {
  DesignDatabase& design = *design_;
  double nameValue = 0.0;
  if (EvaluateArgument(*statements_[0], nameValue) == 0) return 0;
  int name = 0;
  if (!NameNumber(nameValue, name)) return 0;
  Element* profile = CreateProfile(design);
  // Dissolves the profile and fails with the code already set, or with code.
  auto dissolve = [&](int code) {
    DissolveProfile(design, profile);
    if (code != 0) current_.code = code;
    return 0;
  };
  const std::size_t count = statements_.size();
  Point start{0.0, 0.0};
  double pendingRadius = 0.0;
  PreviousItem previous;
  int firstPoint = -1;
  for (std::size_t i = 1; i < count; ++i) {
    const MacroStatement& item = *statements_[i];
    double value = 0.0;
    if (EvaluateArgument(item, value) == 0) return dissolve(0);
    switch (item.code) {
      case kTokPoint: {
        const Element* point = FindPoint(value);
        if (point == nullptr) return dissolve(0);
        int number = 0;
        NameNumber(value, number);
        if (i == 1) {
          start = point->point.position;
          firstPoint = number;
        } else if (i + 1 == count) {
          if (number == firstPoint) {
            if (CloseProfile(nullptr, design, profile, &start, kCoincidenceTolerance) == 0) {
              return dissolve(kMacroNotPossible);
            }
          } else if (CompleteOpenProfile(nullptr, design, profile, point->point.position) == 0) {
            return dissolve(kMacroNotPossible);
          }
          if (TailOnKind(profile, kCircleKind)) {
            profile->profile.last->pfElem.direction = static_cast<std::int8_t>(previous.sign);
          }
          RecomputeProfileMeasures(profile);
        } else {
          // A point can only start or end the list.
          return dissolve(kMacroSyntax);
        }
        previous = {kPointItem, value, SignOfValue(value)};
        break;
      }
      case kTokRadius:
        pendingRadius = value;
        break;
      case kTokLine: {
        if (std::fabs(pendingRadius) >= kCoincidenceTolerance) {
          if (MakeFilletCircle(0, previous.value, value, pendingRadius) == 0) return dissolve(0);
          Element* fillet = tables_.circles.Find(0)->element;
          const int sign = SignOfValue(pendingRadius);
          if (AddCircleToMacroProfile(design, profile, fillet, start, previous.sign) == nullptr) {
            return dissolve(kMacroNoIntersection);
          }
          previous = {kCircleItem, 0.0, sign};
        }
        pendingRadius = 0.0;
        Element* line = FindLine(value);
        if (line == nullptr) return dissolve(0);
        Point guess{0.0, 0.0};
        if (profile->profile.first == nullptr) {
          guess = start;
        } else if (TailOnKind(profile, kCircleKind)) {
          const CircleData& c = profile->profile.last->pfElem.base->circle;
          guess = Offset(c.centre, LineUnit(*line), -c.radius);
        }
        Element* added = JoinElementToProfile(nullptr, design, profile, line, guess, true);
        if (added == nullptr) return dissolve(kMacroNoIntersection);
        Element* before = added->prev;
        if (before != nullptr && before->pfElem.base != nullptr && before->pfElem.base->kind == kCircleKind) {
          before->pfElem.direction = static_cast<std::int8_t>(previous.sign);
        }
        previous = {kLineItem, value, SignOfValue(value)};
        break;
      }
      case kTokCircle: {
        const MacroCircleHolder* circle = FindCircle(value);
        if (circle == nullptr) return dissolve(0);
        if (AddCircleToMacroProfile(design, profile, circle->element, start, previous.sign) == nullptr) {
          return dissolve(kMacroNoIntersection);
        }
        previous = {kCircleItem, value, item.reversed != 0 ? -1 : 1};
        break;
      }
      default:
        break;
    }
  }
  // Items that make no profile (a line or circles the list never closes or
  // ends at a point, a list of points or radii alone) are an error of the
  // statement, not a profile that is silently never cut; an empty list
  // files its empty profile.
  if (count > 1 && !IsCompleteProfile(profile)) {
    const int circleSign = previous.kind == kCircleItem ? previous.sign : 1;
    if (!CloseLoneCircle(design, profile, firstPoint >= 0 ? &start : nullptr, circleSign)) {
      return dissolve(kMacroNotPossible);
    }
  }
  profile->hidden = plotFlag_ == 0 ? 1 : 0;
  tables_.profiles.Store(name, MacroElementHolder{profile});
  return 1;
}

int GtlMacro::PlotMacroProfile() {
  double value = 0.0;
  if (statements_.size() != 2) return Fail(kMacroArgumentCount);
  if (EvaluateArgument(*statements_[1], value) == 0) return 0;
  int number = 0;
  if (!NameNumber(value, number)) return 0;
  const MacroElementHolder* holder = tables_.profiles.Find(number);
  if (holder == nullptr) return Fail(kMacroUndefined);
  holder->element->hidden = 0;
  return 1;
}

}  // namespace korv
