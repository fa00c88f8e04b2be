#include "common/holes/hole_set.h"

#include <cmath>

#include "common/component/component.h"
#include "common/geom/numeric.h"
#include "common/model/active_set.h"
#include "common/model/empty_box.h"
#include "common/model/tolerances.h"
#include "common/model/widen_box.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

void ResetSetExtents(Element* set) {
  set->set.lowerLeft = kEmptyBoxLowerLeft;
  set->set.upperRight = kEmptyBoxUpperRight;
}

void WidenSetExtents(Element* set, const Element* hole) {
  WidenBox(set->set.lowerLeft, set->set.upperRight, hole->setElem.lowerLeft, hole->setElem.upperRight);
}

// The hole's angle and its box from its position and the set's hole kind.
void ShapeHole(const Element* set, Element* hole, double setAngleDegrees) {
  const HoleSetParams& p = set->set.params;
  double angle = HoleKindAngle(p);
  if (p.holeKind == kSlotHole && p.hole.slot.rotateWithSet != 0) angle += setAngleDegrees;
  if (p.holeKind == kRectangleHole && p.hole.rectangle.rotateWithSet != 0) angle += setAngleDegrees;
  SetElemData& h = hole->setElem;
  h.angle = angle;
  Point half = HoleOutlineHalfSize(p, angle);
  h.lowerLeft = {h.position.x - half.x, h.position.y - half.y};
  h.upperRight = {h.position.x + half.x, h.position.y + half.y};
}

void LinkHole(Element* set, Element* hole) {
  hole->next = nullptr;
  hole->prev = set->set.last;
  if (set->set.last != nullptr) {
    set->set.last->next = hole;
  } else {
    set->set.first = hole;
  }
  set->set.last = hole;
}

void FreeSetHoles(DesignDatabase& design, Element* set) {
  while (Element* hole = set->set.first) {
    set->set.first = hole->next;
    FreeElementRecord(design, hole);
  }
  set->set.last = nullptr;
}

Point Polar(double length, double angleDegrees) {
  Point out{};
  RotateVector(Point{length, 0.0}, out, DegreesToRadians(angleDegrees));
  return out;
}

void GenerateRectangular(DesignDatabase& design, Element* set) {
  const auto& r = set->set.params.set.rectangular;
  const Point base = set->set.basePoint;
  const double length = r.length;
  const double height = r.height;
  const double dx = r.origin != 0 ? length / 2 : 0.0;
  const double dy = r.origin != 0 ? height / 2 : 0.0;
  const Point corners[4] = {
      {base.x - dx, base.y - dy},
      {base.x + length - dx, base.y - dy},
      {base.x + length - dx, base.y + height - dy},
      {base.x - dx, base.y + height - dy},
  };
  for (int i = 0; i < 4; ++i) {
    Point at{};
    RotatePointAbout(corners[i], at, base, DegreesToRadians(r.angle));
    AddSetHole(design, nullptr, set, i + 1, at, r.angle, nullptr);
  }
}

void GenerateCircular(DesignDatabase& design, Element* set) {
  const auto& c = set->set.params.set.circular;
  Point centre = set->set.basePoint;
  if (c.origin == 0) {
    Point v = Polar(c.radius, c.startAngle);
    centre = {centre.x - v.x, centre.y - v.y};
  }
  for (int i = 1; i <= c.quantity; ++i) {
    double angle = static_cast<double>(c.startAngle) + (i - 1) * static_cast<double>(c.pitch);
    Point v = Polar(c.radius, angle);
    AddSetHole(design, nullptr, set, i, {centre.x + v.x, centre.y + v.y}, angle, nullptr);
  }
}

void GenerateLinear(DesignDatabase& design, Element* set) {
  const auto& l = set->set.params.set.linear;
  Point first = set->set.basePoint;
  if (l.origin != 0) {
    Point v = Polar(l.pitch * (l.quantity - 1) / 2.0, l.angle);
    first = {first.x - v.x, first.y - v.y};
  }
  for (int i = 1; i <= l.quantity; ++i) {
    Point v = Polar((i - 1) * static_cast<double>(l.pitch), l.angle);
    AddSetHole(design, nullptr, set, i, {first.x + v.x, first.y + v.y}, l.angle, nullptr);
  }
}

void GenerateGrid(DesignDatabase& design, Element* set) {
  const auto& g = set->set.params.set.grid;
  const Point u1 = Polar(1.0, g.angle1);
  const Point u2 = Polar(1.0, g.angle2);
  const double pitch1 = g.pitch1;
  const double pitch2 = g.pitch2;
  Point base = set->set.basePoint;
  if (g.origin != 0) {
    const double a = (g.quantity2 - 1) * pitch2 / 2;
    const double b = (g.quantity1 - 1) * pitch1 / 2;
    base = {base.x - a * u2.x - b * u1.x, base.y - a * u2.y - b * u1.y};
  }
  int index = 0;
  for (int row = 0; row < g.quantity2; ++row) {
    for (int step = 0; step < g.quantity1; ++step) {
      // Serpentine: even rows run up axis 1, odd rows back down it.
      const int column = (row % 2 == 0) ? step : g.quantity1 - 1 - step;
      const double along2 = row * pitch2;
      const double along1 = column * pitch1;
      Point at{base.x + along2 * u2.x + along1 * u1.x, base.y + along2 * u2.y + along1 * u1.y};
      AddSetHole(design, nullptr, set, ++index, at, g.angle1, nullptr);
    }
  }
}

int RegularHoleCount(const HoleSetParams& p) {
  switch (p.setKind) {
    case kRectangularSet:
      return 4;
    case kCircularSet:
      return p.set.circular.quantity > 0 ? p.set.circular.quantity : 0;
    case kLinearSet:
      return p.set.linear.quantity > 0 ? p.set.linear.quantity : 0;
    case kGridSet:
      if (p.set.grid.quantity1 <= 0 || p.set.grid.quantity2 <= 0) return 0;
      return p.set.grid.quantity1 * p.set.grid.quantity2;
    default:
      return 0;
  }
}

}  // namespace

std::string DescribeHole(const HoleSetParams& p) {
  switch (p.holeKind) {
    case kRoundHole: {
      const auto& r = p.hole.round;
      if (r.markOnly != 0) return "punch mark";
      std::string text = r.countersink != 0 ? "countersunk " : "";
      if (r.tapped != 0) text += "threaded ";
      text += FormatC("hole %g mm", r.diameter);
      text += r.depth > 0 ? FormatC(", %g mm deep", r.depth) : std::string(", through");
      if (r.countersink != 0) {
        text += FormatC(", countersink %g mm x %g mm deep", r.countersinkDiameter, r.countersinkDepth);
      }
      return text;
    }
    case kSlotHole:
      return FormatC("slot %g mm wide, %g mm long, at %g deg", p.hole.slot.width,
                     p.hole.slot.centreDistance + p.hole.slot.width, p.hole.slot.angle);
    case kRectangleHole:
      return FormatC("rectangle %g x %g mm, at %g deg", p.hole.rectangle.length, p.hole.rectangle.height,
                     p.hole.rectangle.angle);
    default:
      return "point";
  }
}

double HoleKindAngle(const HoleSetParams& params) {
  if (params.holeKind == kSlotHole) return params.hole.slot.angle;
  if (params.holeKind == kRectangleHole) return params.hole.rectangle.angle;
  return 0.0;
}

Point HoleOutlineHalfSize(const HoleSetParams& params, double angleDegrees) {
  const double a = DegreesToRadians(angleDegrees);
  switch (params.holeKind) {
    case kRoundHole: {
      const double r = params.hole.round.diameter / 2.0;
      return {r, r};
    }
    case kSlotHole: {
      const double c = params.hole.slot.centreDistance;
      const double w = params.hole.slot.width;
      return {std::fabs(std::cos(a) * c / 2) + w / 2, std::fabs(std::sin(a) * c / 2) + w / 2};
    }
    case kRectangleHole: {
      const double l = params.hole.rectangle.length;
      const double h = params.hole.rectangle.height;
      return {std::fabs(std::cos(a) * l / 2) + std::fabs(std::sin(a) * h / 2),
              std::fabs(std::sin(a) * l / 2) + std::fabs(std::cos(a) * h / 2)};
    }
    default:
      return {0.0, 0.0};
  }
}

HoleSet GetHoleSetBlock(const Element* set) {
  HoleSet block;
  block.base = set->set.basePoint;
  block.showExcluded = set->set.showExcluded;
  block.params = set->set.params;
  return block;
}

bool IsSameHolePlace(const Point& a, const Point& b) { return PointDistance(a, b) <= kSameHoleTolerance; }

const Element* FindSetHoleAt(const Element* set, const Point& at) {
  for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    if (IsSameHolePlace(hole->setElem.position, at)) return hole;
  }
  return nullptr;
}

std::string HoleSetPickText(const Element* set, bool takenOut) {
  int drilled = 0;
  for (const Element* h = set->set.first; h != nullptr; h = h->next) drilled += h->setElem.excluded == 0 ? 1 : 0;
  return FormatC(takenOut ? kHoleSetTakenOutFormat : kHoleSetTakenFormat, DescribeHole(set->set.params).c_str(),
                 drilled, drilled == 1 ? "hole" : "holes");
}

int CountSetHoles(const Element* set) {
  int n = 0;
  for (const Element* h = set->set.first; h != nullptr; h = h->next) ++n;
  return n;
}

Element* GetSetHole(const Element* set, int index) {
  int i = 0;
  for (Element* h = set->set.first; h != nullptr; h = h->next) {
    if (++i == index) return h;
  }
  return nullptr;
}

int GetSetHoleIndex(const Element* set, const Element* hole) {
  int i = 0;
  for (const Element* h = set->set.first; h != nullptr; h = h->next) {
    ++i;
    if (h == hole) return i;
  }
  return 0;
}

Element* AddSetHole(DesignDatabase& design, DrawSink* dc, Element* set, int index, Point position,
                    double setAngleDegrees, Element* source) {
  Element* hole = AllocateElement(design, kSetElemKind);
  SetElemData& h = hole->setElem;
  h.position = position;
  if (set->set.params.setKind != kRandomSet) {
    h.excluded = static_cast<std::uint8_t>(IsHoleExcluded(set, index));
    h.geometryKind = kGeneratedHole;
  } else if (source != nullptr && source->kind == kPointKind) {
    h.geometryKind = kPointSourceHole;
    h.geometry.point = source->point;
  } else if (source != nullptr && source->kind == kCircleKind) {
    h.geometryKind = kCircleSourceHole;
    h.geometry.circle = source->circle;
  }
  if (h.geometryKind != kGeneratedHole) {
    if (dc != nullptr) dc->DrawElement(design, *source, dc->ErasePen());
    // Deselected first: a source that a profile still uses is not freed, and
    // must not be taken a second time.
    RemoveFromActiveSet(nullptr, design, source);
    ReleaseElement(design, source);
  }
  ShapeHole(set, hole, setAngleDegrees);
  WidenSetExtents(set, hole);
  LinkHole(set, hole);
  return hole;
}

int GenerateSetHoles(DesignDatabase& design, Element* set, DrawSink* dc) {
  ResetSetExtents(set);
  const std::int8_t kind = set->set.params.setKind;
  if (kind == kRandomSet) {
    for (int& slot : set->set.excluded) slot = 0;
    int made = 0;
    Element* element = design.last;
    while (element != nullptr) {
      Element* before = element->prev;
      if (element->activeIndex != -1) {
        if (element->kind == kPointKind) {
          AddSetHole(design, dc, set, 0, element->point.position, 0.0, element);
          ++made;
        } else if (element->kind == kCircleKind && element->circle.arc == 0) {
          AddSetHole(design, dc, set, 0, element->circle.centre, 0.0, element);
          ++made;
        }
      }
      element = before;
    }
    return made;
  }
  FreeSetHoles(design, set);
  const int count = RegularHoleCount(set->set.params);
  TrimExcludedList(set, count);
  switch (kind) {
    case kRectangularSet:
      GenerateRectangular(design, set);
      break;
    case kCircularSet:
      GenerateCircular(design, set);
      break;
    case kLinearSet:
      GenerateLinear(design, set);
      break;
    case kGridSet:
      GenerateGrid(design, set);
      break;
    default:
      break;
  }
  return CountSetHoles(set);
}

void ApplyRandomSetParameters(Element* set, const HoleSet& block) {
  set->set.basePoint = block.base;
  set->set.showExcluded = block.showExcluded;
  set->set.params = block.params;
  ResetSetExtents(set);
  for (int& slot : set->set.excluded) slot = 0;
  for (Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    // Random holes never turn with a set angle.
    ShapeHole(set, hole, 0.0);
    WidenSetExtents(set, hole);
  }
}

Element* AddDrillProfileRecord(DesignDatabase& design, Element* component, Element* set) {
  // A hole-set reference carries no lead data.
  return CreateComponentElement(design, component, set, kRoleHoleSet, nullptr, nullptr);
}

}  // namespace korv
