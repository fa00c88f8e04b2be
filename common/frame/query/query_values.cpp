#include "common/frame/query/query_values.h"

#include <cmath>
#include <iterator>

#include "common/component/component.h"
#include "common/frame/query/component_summary.h"
#include "common/geom/numeric.h"
#include "common/profile/profile_area.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/tables/material_tables.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

namespace ids = kelvane::ids;

constexpr const char kSquareMm[] = " mm\xB2";

// A value a hair below zero is rounded to "-0.000" by printf; the dialogs
// show it as "0.000". Every number the query dialogs show is formatted here.
template <typename... Values>
std::string QueryText(const char* format, Values... values) {
  std::string text = FormatC(format, values...);
  for (std::size_t minus = text.find('-'); minus != std::string::npos; minus = text.find('-', minus + 1)) {
    const std::size_t end = text.find_first_not_of("0123456789.", minus + 1);
    const std::string number = text.substr(minus + 1, end == std::string::npos ? std::string::npos : end - minus - 1);
    if (!number.empty() && number.find_first_not_of("0.") == std::string::npos && number != ".") text.erase(minus, 1);
  }
  return text;
}

std::string Area0(double area) { return QueryText("%.0f", area) + kSquareMm; }
std::string Count(int n) { return FormatC("%d", n); }
std::string YesNo(bool yes) { return yes ? "Yes" : "No"; }

// The material fields and the weight of a component or group definition.
struct MaterialTexts {
  std::string thickness;
  std::string type;
  std::string process;
};

MaterialTexts Material(const std::string& drive, const std::string& dir, int number) {
  MaterialTexts m;
  m.thickness = GetMaterialThickness(drive, dir, number);
  std::string code = GetMaterialType(drive, dir, number);
  m.type = code + " " + GetMaterialTypeDescription(code);
  m.process = GetMaterialProcess(drive, dir, number);
  return m;
}

void AddMaterial(QueryFields& f, const MaterialTexts& m) {
  f.push_back({ids::kQueryThickness, m.thickness});
  f.push_back({ids::kQueryMaterialType, m.type});
  f.push_back({ids::kQueryProcess, m.process});
}

void AddPlacement(QueryFields& f, const Element* instance, const QueryContext& context, const char* pointFormat) {
  const NestElemData& n = instance->nestElem;
  f.push_back({ids::kQueryPosition, QueryText(pointFormat, n.position.x, n.position.y)});
  f.push_back({ids::kQueryAngle, QueryAngle(n.angle)});
  f.push_back({ids::kQueryMirror, YesNo(n.mirror < 0)});
  f.push_back({ids::kQueryQuantity, FormatC("1 of %d", CountInstancesOf(context.container, instance))});
}

// The rows shared by the component and placed-component dialogs.
void AddComponentRows(QueryFields& f, Element* component, const QueryContext& context, bool placed) {
  ComponentSummary s;
  GetComponentSummary(component, &s, context.lineMarkingAvailable);
  component->cmp.area = s.area;
  component->cmp.perimeter = s.perimeter;
  const Element* description = component->cmp.description;
  f.push_back({ids::kQueryName, component->name});
  f.push_back({ids::kQueryDirectory, component->directory});
  f.push_back({ids::kQueryDescription, description != nullptr ? description->description : std::string()});
  f.push_back({ids::kQueryArea, Area0(s.area)});
  f.push_back({ids::kQueryUsage, FormatC("%d%%", GetAreaRatio(component))});
  AddMaterial(f, Material(component->drive, component->directory, component->cmp.plateType));
  f.push_back({ids::kQueryToBeCutLength, QueryLength(s.cutLength)});
  f.push_back({ids::kQueryToBeCutCount, Count(s.cutCount)});
  f.push_back({ids::kQueryPreCutLength, QueryLength(s.preCutLength)});
  f.push_back({ids::kQueryTotalLength, placed ? QueryText("%g mm", s.perimeter) : QueryLength(s.perimeter)});
  f.push_back({ids::kQueryTotalCount, Count(s.elementCount)});
  bool lineMark = s.hasLineMarking != 0;
  f.push_back({ids::kQueryLineMarkLabel, "Line Mark", lineMark});
  f.push_back({ids::kQueryLineMarkLength, lineMark ? QueryLength(s.lineMarkLength) : std::string(), lineMark});
  f.push_back({ids::kQueryLineMarkCount, lineMark ? Count(s.lineMarkCount) : std::string(), lineMark});
  bool drill = context.drillingAvailable;
  struct Row {
    const char* text;
    int count;
  };
  // The drilling rows in the templates' order.
  const Row rows[] = {{"Marks:", s.markCount},
                      {"Holes:", s.holeCount},
                      {"Slots:", s.slotCount},
                      {"Rectangles:", s.rectangleCount},
                      {"Sets:", s.holeSetCount},
                      {"Total:", s.markCount + s.holeCount + s.slotCount + s.rectangleCount}};
  constexpr int kSetsRow = 4;
  for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
    if (placed && row == kSetsRow) continue;  // the placed dialog has no Sets row
    const Row& r = rows[row];
    f.push_back({ids::kQueryDrillLabelFirst + row, r.text, drill});
    f.push_back({ids::kQueryDrillValueFirst + row, drill ? Count(r.count) : std::string(), drill});
  }
}

QueryFields ComponentFields(Element* component, const QueryContext& context) {
  QueryFields f;
  AddComponentRows(f, component, context, false);
  f.push_back({ids::kQuerySize, QueryPoint({component->cmp.upperRight.x - component->cmp.lowerLeft.x,
                                            component->cmp.upperRight.y - component->cmp.lowerLeft.y})});
  double density = GetMaterialDensity(component->drive, component->directory, component->cmp.plateType);
  double thickness = GetMaterialThicknessValue(component->drive, component->directory, component->cmp.plateType);
  f.push_back({ids::kQueryWeight, FormatC("%.1f kg", density * thickness * std::fabs(component->cmp.area))});
  return f;
}

QueryFields PlacedComponentFields(Element* instance, const QueryContext& context) {
  QueryFields f;
  Element* component = instance->nestElem.definition;
  AddComponentRows(f, component, context, true);
  const NestElemData& n = instance->nestElem;
  f.push_back({ids::kQuerySize, QueryPoint({n.upperRightOffset.x - n.lowerLeftOffset.x,
                                            n.upperRightOffset.y - n.lowerLeftOffset.y})});
  f.push_back({ids::kQueryWeight, FormatC("%.3f kg", GetPlacedWeight(context.container, instance))});
  AddPlacement(f, instance, context, "(%.3f, %.3f)");
  return f;
}

QueryFields PlacedGroupFields(Element* instance, const QueryContext& context) {
  QueryFields f;
  const Element* group = instance->nestElem.definition;
  f.push_back({ids::kQueryName, group->name});
  f.push_back({ids::kQueryDirectory, group->directory});
  f.push_back({ids::kQueryDescription, group->description});
  AddMaterial(f, Material(group->drive, group->directory, group->group.materialNumber));
  double area = 0.0;
  int members = 0;
  for (const Element* m = group->group.first; m != nullptr; m = m->next) {
    if (m->kind != kNestElemKind || m->nestElem.definition == nullptr) continue;
    if (m->nestElem.definition->kind != kComponentKind) continue;
    area += std::fabs(m->nestElem.definition->cmp.area);
    ++members;
  }
  f.push_back({ids::kQueryArea, Area0(area)});
  f.push_back({ids::kQueryComponents, Count(members)});
  f.push_back({ids::kQueryWeight, FormatC("%.3f kg", GetPlacedWeight(context.container, instance))});
  const NestElemData& n = instance->nestElem;
  f.push_back({ids::kQuerySize, QueryText("(%.1f, %.1f)", n.upperRightOffset.x - n.lowerLeftOffset.x,
                                        n.upperRightOffset.y - n.lowerLeftOffset.y)});
  AddPlacement(f, instance, context, "(%.1f, %.1f)");
  f.push_back({ids::kQueryUsage, FormatC("%d%%", GetAreaRatio(group))});
  f.push_back({ids::kQueryCustomPath, YesNo(group->group.flagC != 0)});
  return f;
}

QueryFields MoveFields(const Element* move) {
  const IcmData& m = move->icm;
  QueryFields f;
  f.push_back({ids::kQueryFromPoint, QueryText("(%.2f, %.2f)", m.start.x, m.start.y)});
  f.push_back({ids::kQueryToPoint, QueryText("(%.2f, %.2f)", m.end.x, m.end.y)});
  f.push_back({ids::kQueryXDistance, QueryText("%.2f mm", m.end.x - m.start.x)});
  f.push_back({ids::kQueryYDistance, QueryText("%.2f mm", m.end.y - m.start.y)});
  f.push_back({ids::kQueryDistance, QueryText("%.2f mm", PointDistance(m.start, m.end))});
  f.push_back({ids::kQueryDirection, QueryAngle(Atan2Positive(m.cos, m.sin))});
  f.push_back({ids::kQueryMoveCutType, m.feed == 1 ? "Feed" : "Rapid"});
  return f;
}

QueryFields ProfileFields(const Element* profile) {
  const ProfileData& p = profile->profile;
  const int total = p.count;
  int preCut = 0;
  for (const Element* e = p.first; e != nullptr; e = e->next) {
    if (e->pfElem.preCut != 0) ++preCut;
  }
  QueryFields f;
  f.push_back({ids::kQueryProfileArea, Area0(std::fabs(p.area))});
  f.push_back({ids::kQueryProfileSize, QueryPoint({p.upperRight.x - p.lowerLeft.x, p.upperRight.y - p.lowerLeft.y})});
  f.push_back({ids::kQueryProfileUsage, FormatC("%d%%", GetAreaRatio(profile))});
  f.push_back({ids::kQueryProfileElements, Count(total)});
  f.push_back({ids::kQueryProfilePreCutElements, Count(preCut)});
  f.push_back({ids::kQueryProfileToBeCutElements, Count(total - preCut)});
  f.push_back({ids::kQueryProfilePerimeter, QueryLength(p.perimeter)});
  f.push_back({ids::kQueryProfilePreCutPerimeter, QueryLength(GetProfilePerimeter(profile, 1))});
  f.push_back({ids::kQueryProfileToBeCutPerimeter, QueryLength(GetProfilePerimeter(profile, 2))});
  return f;
}

QueryFields SetFields(const Element* set, const QueryContext& context) {
  QueryFields f;
  // Every optional row starts hidden; each shown row takes the next pair.
  for (int i = 0; i < ids::kQuerySetRows; ++i) {
    f.push_back({ids::kQuerySetLabelFirst + i, "", false});
    f.push_back({ids::kQuerySetValueFirst + i, "", false});
  }
  int row = 0;
  auto show = [&](const std::string& label, const std::string& value) {
    if (row >= ids::kQuerySetRows) return;
    f[static_cast<size_t>(2 * row)] = {ids::kQuerySetLabelFirst + row, label, true};
    f[static_cast<size_t>(2 * row + 1)] = {ids::kQuerySetValueFirst + row, value, true};
    ++row;
  };
  const SetData& s = set->set;
  const HoleSetParams& prm = s.params;
  static const char* const kSetTypes[] = {"Rectangular", "Circular", "Linear", "Grid", "Random"};
  show("Set Type:", prm.setKind >= 0 && prm.setKind <= 4 ? kSetTypes[prm.setKind] : "Not Known!");
  int total = 0;
  int excluded = 0;
  int fromPoints = 0;
  int fromCircles = 0;
  for (const Element* h = s.first; h != nullptr; h = h->next) {
    ++total;
    if (h->setElem.excluded != 0) ++excluded;
    if (h->setElem.geometryKind == 1) ++fromPoints;
    if (h->setElem.geometryKind == 3) ++fromCircles;
  }
  show("Total Points:", Count(total));
  show("Excluded Points:", Count(excluded));
  show("Included Points:", Count(total - excluded));
  bool random = prm.setKind == 4;
  std::uint8_t origin = 0;
  switch (prm.setKind) {
    case 0: origin = prm.set.rectangular.origin; break;
    case 1: origin = prm.set.circular.origin; break;
    case 2: origin = prm.set.linear.origin; break;
    case 3: origin = prm.set.grid.origin; break;
    default: break;
  }
  show("Set Origin:", random ? "Datum" : (origin != 0 ? "Set Centre" : "First Point"));
  show("Base Pos X,Y:", QueryPoint(s.basePoint));
  show("Min X,Y:", QueryPoint(s.lowerLeft));
  show("Max X,Y:", QueryPoint(s.upperRight));
  switch (prm.setKind) {
    case 0:
      show("Length:", QueryLength(prm.set.rectangular.length));
      show("Height:", QueryLength(prm.set.rectangular.height));
      show("Angle:", QueryAngleDegrees(prm.set.rectangular.angle));
      break;
    case 1:
      show("Quantity:", Count(prm.set.circular.quantity));
      show("Angular Pitch:", QueryAngleDegrees(prm.set.circular.pitch));
      show("Start Angle:", QueryAngleDegrees(prm.set.circular.startAngle));
      show("Radius:", QueryLength(prm.set.circular.radius));
      break;
    case 2:
      show("Quantity:", Count(prm.set.linear.quantity));
      show("Pitch:", QueryLength(prm.set.linear.pitch));
      show("Angle:", QueryAngleDegrees(prm.set.linear.angle));
      break;
    case 3:
      show("Axis 1 Quantity:", Count(prm.set.grid.quantity1));
      show("Axis 1 Pitch:", QueryLength(prm.set.grid.pitch1));
      show("Axis 1 Angle:", QueryAngleDegrees(prm.set.grid.angle1));
      show("Axis 2 Quantity:", Count(prm.set.grid.quantity2));
      show("Axis 2 Pitch:", QueryLength(prm.set.grid.pitch2));
      show("Axis 2 Angle:", QueryAngleDegrees(prm.set.grid.angle2));
      break;
    case 4:
      show("Based on Points:", Count(fromPoints));
      show("Based on Circles:", Count(fromCircles));
      break;
    default:
      break;
  }
  static const char* const kHoleTypes[] = {"Point", "Hole", "Slot", "Rectangle"};
  show("Point Type:", prm.holeKind >= 0 && prm.holeKind <= 3 ? kHoleTypes[prm.holeKind] : "Not Known!");
  // With no hole under the point the position rows stay empty.
  const Element* hole = context.pickedHole;
  show("Point X,Y:", hole != nullptr ? QueryPoint(hole->setElem.position) : std::string());
  show("Point Angle:", hole != nullptr ? QueryAngleDegrees(hole->setElem.angle) : std::string());
  switch (prm.holeKind) {
    case 0:
      show("Points Only:", "Yes");
      break;
    case 1: {
      const auto& r = prm.hole.round;
      show("Mark Only:", YesNo(r.markOnly != 0));
      if (r.markOnly == 0) {
        show("Nominal Diameter:", QueryLength(r.diameter));
        show("Tapped:", YesNo(r.tapped != 0));
        // A blind hole says how deep; a through hole says nothing more.
        if (r.depth > 0) show("Depth:", QueryLength(r.depth));
        show("Countersink:", YesNo(r.countersink != 0));
        if (r.countersink != 0) {
          show("C/Sink Diameter:", QueryLength(r.countersinkDiameter));
          show("C/Sink Depth:", QueryLength(r.countersinkDepth));
        }
      }
      break;
    }
    case 2: {
      const auto& sl = prm.hole.slot;
      show("Centre Distance:", QueryLength(sl.centreDistance));
      show("Width:", QueryLength(sl.width));
      show("Angle:", QueryAngleDegrees(sl.angle));
      show("Rotate with Set:", YesNo(!random && sl.rotateWithSet != 0));
      break;
    }
    case 3: {
      const auto& rc = prm.hole.rectangle;
      show("Length:", QueryLength(rc.length));
      show("Height:", QueryLength(rc.height));
      show("Angle:", QueryAngleDegrees(rc.angle));
      show("Rotate with Set:", YesNo(!random && rc.rotateWithSet != 0));
      static const char* const kCorners[] = {"Square", "Radius", "Chamfer"};
      show("Corner Type:", rc.cornerType <= 2 ? kCorners[rc.cornerType] : "Square");
      if (rc.cornerType != 0) show("Corner Size:", QueryLength(rc.cornerSize));
      break;
    }
    default:
      break;
  }
  return f;
}

}  // namespace

std::string QueryPoint(const Point& p) { return QueryText("(%.3f, %.3f)", p.x, p.y); }
std::string QueryLength(double mm) { return QueryText("%.3f mm", mm); }
std::string QueryAngle(double radians) { return QueryAngleDegrees(RadiansToDegrees(radians)); }
std::string QueryAngleDegrees(double degrees) { return QueryText("%.3f \xB0", degrees); }

const char* QueryTemplateFor(const Element* e) {
  if (e == nullptr) return nullptr;
  switch (e->kind) {
    case kPointKind:
      return "POINT";
    case kLineKind:
      return e->line.segment != 0 ? "LINESEG" : "LINEINF";
    case kCircleKind:
      return e->circle.arc != 0 ? "ARC" : "CIRCLE";
    case kProfileKind:
      return "PROFILE1";
    case kComponentKind:
      return "QCOMP1";
    case kNestElemKind: {
      const Element* d = e->nestElem.definition;
      if (d == nullptr) return nullptr;
      if (d->kind == kGroupKind) return "QUERYGROUP";
      if (d->kind == kComponentKind) return "QUERY1";
      return nullptr;
    }
    case kIcmKind:
      return "ICM";
    case kSetKind:
      return "QSET";
    default:
      return nullptr;
  }
}

QueryFields QueryPointToPointFields(const Point& a, const Point& b) {
  return {{ids::kQueryFromPoint, QueryPoint(a)},
          {ids::kQueryToPoint, QueryPoint(b)},
          {ids::kQueryXDistance, QueryLength(b.x - a.x)},
          {ids::kQueryYDistance, QueryLength(b.y - a.y)},
          {ids::kQueryDistance, QueryLength(PointDistance(a, b))},
          {ids::kQueryDirection, QueryAngle(DirectionAngle(a, b))}};
}

QueryFields QueryElementFields(Element* e, const QueryContext& context) {
  if (e == nullptr) return {};
  switch (e->kind) {
    case kPointKind: {
      const Point& p = e->point.position;
      return {{ids::kQueryPointXY, QueryPoint(p)},
              {ids::kQueryPointPolar, QueryText("(%.3f, %.3f)", PointDistance({0.0, 0.0}, p),
                                              RadiansToDegrees(DirectionAngle({0.0, 0.0}, p)))}};
    }
    case kLineKind: {
      const LineData& l = e->line;
      QueryFields f{{ids::kQueryLineDistance, QueryLength(std::fabs(l.d))},
                    {ids::kQueryLineAngle, QueryAngle(Atan2Positive(l.cos, l.sin))}};
      if (l.segment != 0) {
        f.push_back({ids::kQueryLineStart, QueryPoint(l.start)});
        f.push_back({ids::kQueryLineEnd, QueryPoint(l.end)});
        f.push_back({ids::kQueryLineXLength, QueryLength(l.end.x - l.start.x)});
        f.push_back({ids::kQueryLineYLength, QueryLength(l.end.y - l.start.y)});
        f.push_back({ids::kQueryLineLength, QueryLength(PointDistance(l.start, l.end))});
      }
      return f;
    }
    case kCircleKind: {
      const CircleData& c = e->circle;
      // The dialogs use the full-precision value of pi.
      const double pi = std::acos(-1.0);
      double r = std::fabs(c.radius);
      QueryFields f{{ids::kQueryCircleCentre, QueryPoint(c.centre)}, {ids::kQueryCircleRadius, QueryLength(r)}};
      if (c.arc == 0) {
        f.push_back({ids::kQueryCirclePerimeter, QueryLength(2.0 * r * pi)});
        f.push_back({ids::kQueryCircleArea, QueryText("%.3f", pi * c.radius * c.radius) + kSquareMm});
        return f;
      }
      double a1 = DirectionAngle(c.centre, c.start);
      double a2 = DirectionAngle(c.centre, c.end);
      f.push_back({ids::kQueryCirclePerimeter, QueryLength(SweepAngle(a1, a2, 1) * c.radius)});
      f.push_back({ids::kQueryArcStartPoint, QueryPoint(c.start)});
      f.push_back({ids::kQueryArcFinishPoint, QueryPoint(c.end)});
      f.push_back({ids::kQueryArcStartAngle, QueryAngle(a1)});
      f.push_back({ids::kQueryArcFinishAngle, QueryAngle(a2)});
      return f;
    }
    case kProfileKind:
      return ProfileFields(e);
    case kComponentKind:
      return ComponentFields(e, context);
    case kNestElemKind: {
      const Element* d = e->nestElem.definition;
      if (d != nullptr && d->kind == kComponentKind) return PlacedComponentFields(e, context);
      if (d != nullptr && d->kind == kGroupKind) return PlacedGroupFields(e, context);
      return {};
    }
    case kIcmKind:
      return MoveFields(e);
    case kSetKind:
      return SetFields(e, context);
    default:
      return {};
  }
}

}  // namespace korv
