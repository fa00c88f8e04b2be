#include "common/tests/draw/scene.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "common/annot/dimensions.h"
#include "common/annot/texts.h"
#include "common/component/component.h"
#include "common/draw/nest_draw.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/model/hole_sets.h"
#include "common/profile/profile.h"

namespace korv::testing {

namespace {

constexpr double kDegree = 3.141592654 / 180.0;

Element* Polygon(DesignDatabase& design, const std::vector<Point>& points, bool closed) {
  Element* profile = CreateProfile(design);
  const std::size_t n = points.size();
  const std::size_t pieces = closed ? n : n - 1;
  for (std::size_t i = 0; i < pieces; ++i) {
    const Point a = points[i];
    const Point b = points[(i + 1) % n];
    Element* line = CreateLineTwoPoints(design, a, b, 1);
    AddProfileElement(design, profile, line, a, b, kProfileElemKind, 0);
  }
  HideBaseAsOption(profile->profile.first);
  if (closed) profile->profile.flags = kProfileComplete;
  RecomputeProfileMeasures(profile);
  return profile;
}

std::vector<Point> Rectangle(double x, double y, double w, double h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// A rectangle part with its leads and, when asked, a set of round holes.
Element* Part(DesignDatabase& design, double x, double y, double w, double h, int lead, bool holes) {
  Element* outline = Polygon(design, Rectangle(x, y, w, h), true);
  Element* component = CreateComponent(design, "c:", "root", "PART", "part", 0);
  LeadInRecord in{};
  LeadOutRecord out{};
  const double length = std::min(w, h) / 5;
  in.entry = {x + w / 2, y};
  in.length = length;
  in.side = 1;
  if (lead == 2) {
    in.type = 124;
    in.arcCentre = {in.entry.x, y + length};
    in.pierce = {in.entry.x - length, y + length};
  } else {
    in.type = 123 | 0x0200;  // with a low-power pierce circle
    in.pierce = {in.entry.x, y + length};
  }
  out.type = 131;
  out.length = length;
  out.exit = in.entry;
  out.end = {in.entry.x + length, y + length};
  CreateComponentElement(design, component, outline, kRoleClosedMajor, &in, &out);
  if (holes) {
    HoleSetParameterBlock block{};
    block.basePoint = {x + w / 4, y + h / 2};
    block.params.holeKind = kRoundHole;
    block.params.hole.round.diameter = static_cast<float>(h / 6);
    Element* set = CreateHoleSetEntity(design, block);
    for (int i = 0; i < 3; ++i) CreateHoleElement(design, set, x + w / 4 + i * w / 4, y + h / 2);
    UpdateSetExtents(set);
    CreateComponentElement(design, component, set, kRoleHoleSet, nullptr, nullptr);
    if (component->cmp.description != nullptr) component->cmp.description->cmpDesc.drillDatum = {0, 0};
  }
  UpdateComponentExtents(component);
  return component;
}

void AddToNest(DesignDatabase& design, Element* element) {
  AppendToContainer(design, element);
  ++design.container->nest.count;
}

}  // namespace

std::string BuildScene(DesignDatabase& design, const std::string& text, Scene& scene) {
  std::istringstream lines(text);
  std::string line;
  Element* last = nullptr;
  Element* partDefinition = nullptr;
  Element* groupDefinition = nullptr;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    std::vector<double> v;
    std::string rest;
    if (word == "text") {
      double value = 0;
      for (int i = 0; i < 4 && in >> value; ++i) v.push_back(value);
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      for (char& c : rest) {
        if (c == '|') c = '\n';
      }
    } else {
      double value = 0;
      while (in >> value) v.push_back(value);
    }
    auto need = [&](std::size_t n) { return v.size() >= n; };
    const std::string where = "line " + std::to_string(number) + ": ";
    if (word == "view" && need(4)) {
      scene.lowerLeft = {v[0], v[1]};
      scene.upperRight = {v[2], v[3]};
    } else if (word == "point" && need(2)) {
      last = AppendElement(design, kPointKind);
      last->point.position = {v[0], v[1]};
    } else if ((word == "line" || word == "xline") && need(4)) {
      last = CreateLineTwoPoints(design, {v[0], v[1]}, {v[2], v[3]}, word == "line" ? 1 : 0);
    } else if (word == "circle" && need(3)) {
      last = CreateCircle(design, {v[0], v[1]}, v[2]);
    } else if (word == "arc" && need(5)) {
      const Point c{v[0], v[1]};
      last = CreateArcThreePoints(design, c, {c.x + v[2] * std::cos(v[3] * kDegree), c.y + v[2] * std::sin(v[3] * kDegree)},
                                  {c.x + v[2] * std::cos(v[4] * kDegree), c.y + v[2] * std::sin(v[4] * kDegree)}, v[2]);
    } else if ((word == "polygon" || word == "building") && need(4) && v.size() % 2 == 0) {
      std::vector<Point> points;
      for (std::size_t i = 0; i + 1 < v.size(); i += 2) points.push_back({v[i], v[i + 1]});
      last = Polygon(design, points, word == "polygon");
    } else if (word == "component" && need(5)) {
      last = Part(design, v[2], v[3], v[0], v[1], static_cast<int>(v[4]), true);
    } else if (word == "holes" && need(8)) {
      HoleSetParameterBlock block{};
      block.basePoint = {v[1], v[2]};
      block.params.holeKind = static_cast<std::int8_t>(v[0]);
      const float a = static_cast<float>(v[5]);
      const float b = static_cast<float>(v[6]);
      switch (block.params.holeKind) {
        case kRoundHole:
          block.params.hole.round = {a, b, 0, 1, b > 0 ? std::uint8_t{1} : std::uint8_t{0}, 0, 0};
          break;
        case kSlotHole: block.params.hole.slot = {a, b, 0, 1}; break;
        case kRectangleHole: block.params.hole.rectangle = {a, b, b / 4, 0, 1, 1}; break;
        default: break;
      }
      last = CreateHoleSetEntity(design, block);
      for (int i = 0; i < static_cast<int>(v[3]); ++i) {
        Element* hole = CreateHoleElement(design, last, v[1] + i * v[4], v[2]);
        hole->setElem.angle = v[7] * i;
      }
      UpdateSetExtents(last);
    } else if (word == "text" && need(4)) {
      last = CreateText(design, rest, {v[0], v[1]}, v[2], v[3] * kDegree, nullptr);
    } else if (word == "dimline" && need(6)) {
      last = CreateLineDimension(design, {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]});
    } else if ((word == "dimradius" || word == "dimdiameter") && need(5)) {
      Element* circle = CreateCircle(design, {v[0], v[1]}, v[2]);
      last = word == "dimradius" ? CreateRadiusDimension(design, circle, {v[3], v[4]})
                                 : CreateDiameterDimension(design, circle, {v[3], v[4]});
    } else if (word == "dimangle" && need(7)) {
      const Point vertex{v[0], v[1]};
      const Point a{vertex.x + v[2] * std::cos(v[3] * kDegree), vertex.y + v[2] * std::sin(v[3] * kDegree)};
      const Point b{vertex.x + v[2] * std::cos(v[4] * kDegree), vertex.y + v[2] * std::sin(v[4] * kDegree)};
      CreateLineTwoPoints(design, vertex, a, 1);
      CreateLineTwoPoints(design, vertex, b, 1);
      last = CreateAngleDimension(design, a, b, {v[5], v[6]}, vertex);
    } else if (word == "select") {
      if (last != nullptr) AddToActiveSet(nullptr, design, last, true);
    } else if (word == "nest" && need(2)) {
      scene.nesting = true;
      Element* nest = AppendElement(design, kNestKind);
      nest->nest.size[0] = v[0];
      nest->nest.size[1] = v[1];
      design.container = nest;
      last = nest;
    } else if (word == "grid" && need(2) && design.container != nullptr) {
      design.container->nest.patternColumns = static_cast<std::int32_t>(v[0]);
      design.container->nest.patternRows = static_cast<std::int32_t>(v[1]);
    } else if (word == "plate" && design.container != nullptr) {
      const double w = design.container->nest.size[0];
      const double h = design.container->nest.size[1];
      Element* outline = Polygon(design, Rectangle(0, 0, w, h), true);
      Element* plate = AllocateElement(design, kPlateKind);
      CreateComponentElement(design, plate, outline, kRoleClosedMajor, nullptr, nullptr);
      plate->cmp.lowerLeft = {0, 0};
      plate->cmp.upperRight = {w, h};
      AddToNest(design, plate);
      last = plate;
    } else if (word == "partdef" && need(3)) {
      partDefinition = Part(design, -v[0] / 2, -v[1] / 2, v[0], v[1], static_cast<int>(v[2]), false);
      last = partDefinition;
    } else if (word == "part" && need(4) && partDefinition != nullptr && design.container != nullptr) {
      Element* item = AllocateElement(design, kNestElemKind);
      item->nestElem.definition = partDefinition;
      item->nestElem.position = {v[0], v[1]};
      item->nestElem.angle = v[2] * kDegree;
      item->nestElem.mirror = partDefinition->cmp.mirror;
      item->order = static_cast<std::uint32_t>(v[3]);
      AddToNest(design, item);
      RefreshInstance(item);
      last = item;
    } else if (word == "groupdef" && need(2) && partDefinition != nullptr) {
      // Two parts side by side with a rapid move between them.
      Element* group = AppendElement(design, kGroupKind);
      group->group.mirror = 1;
      group->name = "PAIR";
      auto link = [&](Element* member) {
        member->prev = group->group.last;
        if (group->group.last != nullptr) {
          group->group.last->next = member;
        } else {
          group->group.first = member;
        }
        group->group.last = member;
      };
      for (int i = 0; i < 2; ++i) {
        Element* member = AllocateElement(design, kNestElemKind);
        member->nestElem.definition = partDefinition;
        member->nestElem.position = {i == 0 ? -v[0] / 2 : v[0] / 2, 0};
        member->nestElem.mirror = partDefinition->cmp.mirror;
        member->order = static_cast<std::uint32_t>(i);
        link(member);
      }
      Element* move = AllocateElement(design, kIcmKind);
      move->icm.start = {-v[0] / 2, -v[1]};
      move->icm.end = {v[0] / 2, -v[1]};
      UpdateSegmentNormalForm(move);
      link(move);
      last = group;
      groupDefinition = group;
    } else if (word == "group" && need(4) && groupDefinition != nullptr && design.container != nullptr) {
      Element* item = AllocateElement(design, kNestElemKind);
      item->nestElem.definition = groupDefinition;
      item->nestElem.position = {v[0], v[1]};
      item->nestElem.angle = v[2] * kDegree;
      item->nestElem.mirror = 1;
      item->order = static_cast<std::uint32_t>(v[3]);
      AddToNest(design, item);
      RefreshInstance(item);
      last = item;
    } else if (word == "headspacing" && need(4) && design.container != nullptr) {
      last = CreateHeadSpacing(design, {v[0], v[1]}, v[2], v[3]);
    } else if (word == "icm" && need(5) && design.container != nullptr) {
      last = AllocateElement(design, kIcmKind);
      last->icm.start = {v[0], v[1]};
      last->icm.end = {v[2], v[3]};
      last->icm.feed = static_cast<std::uint8_t>(v[4]);
      UpdateSegmentNormalForm(last);
      AddToNest(design, last);
    } else if ((word == "stop" || word == "start") && need(3) && design.container != nullptr) {
      last = AllocateElement(design, word == "stop" ? kStopKind : kStartKind);
      last->marker.position = {v[0], v[1]};
      last->marker.size = v[2];
      last->marker.frameLeft = -2 * v[2];
      last->marker.frameRight = 2 * v[2];
      last->marker.frameBottom = -2 * v[2];
      last->marker.frameTop = 0;
      AddToNest(design, last);
    } else if (word == "skeleton" && need(3) && design.container != nullptr) {
      last = AllocateElement(design, kSkeletonKind);
      SkeletonParameters& s = last->skeleton;
      s.horizontalFlags = s.verticalFlags = kSkeletonSetOn | kSkeletonBySize;
      s.horizontalSize = v[0];
      s.verticalSize = v[1];
      s.externalClearance = v[2];
      s.nest = design.container;
      AddToNest(design, last);
    } else {
      return where + "cannot read \"" + line + "\"";
    }
    if (last == nullptr && word != "view" && word != "select" && word != "grid") return where + "nothing made";
  }
  return {};
}

}  // namespace korv::testing
