// Designs for the DXF writer tests: profiles built from segments (lines and
// arcs in either direction), components with leads and hole sets, and what
// a DXF reader must find in the file written from them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "platform/text/c_locale.h"

namespace korv::testing {

// One step of a profile: to `end`, straight or on an arc about `centre`
// (+1 counter-clockwise, -1 clockwise).
struct Segment {
  Point end;
  // Zero means straight; otherwise the sign gives the direction of travel.
  int arc = 0;
  // Read only when arc is not zero.
  Point centre{};
};

inline Segment To(double x, double y) { return {{x, y}, 0, {}}; }
inline Segment ArcTo(double x, double y, double cx, double cy, int direction) {
  return {{x, y}, direction, {cx, cy}};
}

// Arcs run counter-clockwise from start to end, so callers must pass the ends in that order. The
// radius is measured to `from` alone; `to` has to lie at the same distance from the centre.
inline Element* ArcBase(DesignDatabase& design, const Point& centre, const Point& from, const Point& to) {
  Element* c = AppendElement(design, kCircleKind);
  c->circle.arc = 1;
  c->circle.centre = centre;
  c->circle.radius = PointDistance(centre, from);
  c->circle.start = from;
  c->circle.end = to;
  return c;
}

// A profile from `start` along the segments; closed ones end at `start`.
inline Element* MakeProfile(DesignDatabase& design, const Point& start, const std::vector<Segment>& segments,
                            bool closed) {
  Element* profile = CreateProfile(design);
  Point from = start;
  for (const Segment& s : segments) {
    Element* base = nullptr;
    if (s.arc == 0) {
      base = CreateLineTwoPoints(design, from, s.end, 1);
    } else if (s.arc > 0) {
      base = ArcBase(design, s.centre, from, s.end);
    } else {
      // A clockwise step is stored as the counter-clockwise arc over the same points, with its
      // ends swapped. Going from (100, 60) to (80, 80) about (100, 80) gives a base that starts at
      // (80, 80) and ends at (100, 60).
      base = ArcBase(design, s.centre, s.end, from);
    }
    // The profile element keeps the ends in order of travel, unlike its base, and the direction
    // set next tells the two apart.
    Element* e = AddProfileElement(design, profile, base, from, s.end, kProfileElemKind, 0);
    e->pfElem.direction = static_cast<std::int8_t>(s.arc < 0 ? -1 : 1);
    from = s.end;
  }
  // Closing only sets the flags and adds no segment, so the last one given must already return to
  // the start.
  profile->profile.flags = closed ? kProfileComplete : static_cast<std::uint8_t>(kProfileComplete | kProfileOpen);
  return profile;
}

inline Element* CircleProfile(DesignDatabase& design, const Point& centre, double radius) {
  Element* circle = AppendElement(design, kCircleKind);
  circle->circle.centre = centre;
  circle->circle.radius = radius;
  // A full circle starts and ends at its rightmost point: centre (50, 40) with radius 12.5 gives
  // (62.5, 40).
  const Point on{centre.x + radius, centre.y};
  circle->circle.start = on;
  circle->circle.end = on;
  Element* profile = CreateProfile(design);
  AddProfileElement(design, profile, circle, on, on, kProfileElemKind, 0);
  profile->profile.flags = kProfileComplete;
  return profile;
}

inline Element* Square(DesignDatabase& design, double x, double y, double size) {
  return MakeProfile(design, {x, y}, {To(x + size, y), To(x + size, y + size), To(x, y + size), To(x, y)}, true);
}

inline LeadInRecord LineLead(const Point& pierce, const Point& entry) {
  LeadInRecord lead{};
  lead.type = 123;
  lead.pierce = pierce;
  lead.entry = entry;
  lead.length = PointDistance(pierce, entry);
  lead.side = 1;
  return lead;
}

// An arc lead of 90 degrees (kind 124) or a half circle (126) about the
// centre; side -1 when it runs clockwise from the pierce to the entry.
inline LeadInRecord ArcLead(int kind, const Point& centre, const Point& pierce, const Point& entry, int side) {
  LeadInRecord lead{};
  lead.type = static_cast<std::uint16_t>(kind);
  lead.arcCentre = centre;
  lead.pierce = pierce;
  lead.entry = entry;
  const double radius = PointDistance(centre, entry);
  // The length is the straight distance from pierce to entry for a half circle, but the radius for
  // a quarter. Radius 2.5 with kind 126 gives 5; radius 7.5 with kind 124 gives 7.5.
  lead.length = kind == 126 ? 2.0 * radius : radius;
  lead.side = static_cast<std::int8_t>(side);
  return lead;
}

inline Element* Component(DesignDatabase& design, const char* name) {
  return CreateComponent(design, "c:", "root", name, "made by a test", 0);
}

inline void AddMember(DesignDatabase& design, Element* component, Element* profile, std::int8_t role,
                      const LeadInRecord& lead) {
  // Each member gets a lead-out of type 133 with its other fields zeroed; ExpectedEntities reports
  // lead-ins only.
  LeadOutRecord out{};
  out.type = 133;
  CreateComponentElement(design, component, profile, role, &lead, &out);
}

inline Element* AddHoleSet(DesignDatabase& design, const Point& base) {
  // The set's box has no extent: both corners sit on the base point.
  Element* set = AppendElement(design, kSetKind);
  set->set.basePoint = base;
  set->set.lowerLeft = base;
  set->set.upperRight = base;
  return set;
}

// What a DXF reader reports for the design, in the form read_dxf.py
// prints: entities in list order, leads before their profiles.
inline void ExpectProfile(const Element& profile, std::vector<std::string>& out) {
  const ProfileData& p = profile.profile;
  const bool closed = (p.flags & kProfileComplete) != 0 && (p.flags & kProfileOpen) == 0;
  // A closed profile made of one circle is reported as a circle, not as a polyline with a single
  // vertex.
  if (closed && p.count == 1 && p.first->pfElem.base->kind == kCircleKind) {
    const CircleData& c = p.first->pfElem.base->circle;
    out.push_back(FormatC("CIRCLE %.9f %.9f %.9f", c.centre.x, c.centre.y, c.radius));
    return;
  }
  std::vector<const Element*> elements;
  for (const Element* e = p.first; e != nullptr; e = e->next) elements.push_back(e);
  // A closed outline has as many vertices as segments; an open one has one more, its start point.
  const int n = static_cast<int>(elements.size()) + (closed ? 0 : 1);
  out.push_back(FormatC("POLYLINE %d %d", closed ? 1 : 0, n));
  if (!closed) out.push_back(FormatC("V %.9f %.9f", p.startPoint.x, p.startPoint.y));
  for (const Element* e : elements) out.push_back(FormatC("V %.9f %.9f", e->pfElem.destination.x, e->pfElem.destination.y));
  for (int i = 0; i < n; ++i) {
    // The segment leaving vertex i.
    const Element* e = nullptr;
    if (closed) {
      // Closed vertices are the segments' destinations, so vertex i is left by segment i + 1. In a
      // square, vertex 3 is the starting corner and wraps round to segment 0.
      e = elements[static_cast<std::size_t>((i + 1) % n)];
    } else if (i < n - 1) {
      // Here vertex 0 is the start point, so segment i leaves vertex i and the last vertex has
      // none.
      e = elements[static_cast<std::size_t>(i)];
    }
    if (e == nullptr || e->pfElem.base->kind != kCircleKind) continue;
    const CircleData& c = e->pfElem.base->circle;
    out.push_back(FormatC("BULGE %d %.9f %.9f %.9f", i, c.centre.x, c.centre.y, c.radius));
  }
}

inline void ExpectLead(const LeadInRecord& lead, std::vector<std::string>& out) {
  // Only the low byte holds the kind; other kinds report nothing.
  const int kind = lead.type & 0xFF;
  if (kind == 123) {
    out.push_back(FormatC("LINE %.9f %.9f %.9f %.9f", lead.pierce.x, lead.pierce.y, lead.entry.x, lead.entry.y));
  } else if (kind == 124 || kind == 126) {
    // The ends are reported counter-clockwise, so a clockwise lead is turned round. With side -1,
    // pierce (20, 25) and entry (20, 20) come out as an arc from (20, 20) to (20, 25).
    const Point& from = lead.side < 0 ? lead.entry : lead.pierce;
    const Point& to = lead.side < 0 ? lead.pierce : lead.entry;
    out.push_back(FormatC("ARC %.9f %.9f %.9f %.9f %.9f %.9f %.9f", lead.arcCentre.x, lead.arcCentre.y,
                          PointDistance(lead.arcCentre, lead.entry), from.x, from.y, to.x, to.y));
  }
}

inline std::vector<std::string> ExpectedEntities(const DesignDatabase& design) {
  std::vector<std::string> out;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->hidden != 0) continue;
    // A profile in use is left to its component below, otherwise it would be expected twice.
    if (e->kind == kProfileKind && e->profile.users == 0) ExpectProfile(*e, out);
    if (e->kind != kComponentKind) continue;
    for (const Element* m = e->cmp.first; m != nullptr; m = m->next) {
      // A hole set's target is not a profile, so ExpectProfile must not be given it.
      if (m->cmpElem.role == kRoleHoleSet) continue;
      ExpectLead(m->cmpElem.leadIn, out);
      ExpectProfile(*m->cmpElem.target, out);
    }
  }
  return out;
}

// A design with a bit of everything: arcs both ways inside closed and open
// profiles, free and component profiles, every lead kind, a profile a
// component uses (written once, with the component).
inline void BuildLargerDesign(DesignDatabase& d) {
  // The last arc returns to (10, 0), as a closed profile needs; the clockwise one cuts a hollow of
  // radius 20 into the corner at (100, 80).
  Element* rounded = MakeProfile(
      d, {10, 0},
      {To(90, 0), ArcTo(100, 10, 90, 10, 1), To(100, 60), ArcTo(80, 80, 100, 80, -1), To(0, 80), To(0, 10),
       ArcTo(10, 0, 10, 10, 1)},
      true);
  Element* hole = CircleProfile(d, {50, 40}, 12.5);
  Element* slot = MakeProfile(
      d, {20, 20}, {To(30, 20), ArcTo(30, 30, 30, 25, 1), To(20, 30), ArcTo(20, 20, 20, 25, 1)}, true);
  Element* component = Component(d, "BRACKET");
  // Pierces 8 below the outline and enters halfway along its bottom edge, not at a vertex.
  AddMember(d, component, rounded, kRoleClosedMajor, LineLead({50, -8}, {50, 0}));
  // Both hole leads pierce inside their openings: this one 9.01 from the circle's centre, within
  // its radius of 12.5.
  AddMember(d, component, hole, kRoleMinor, ArcLead(124, {50, 45}, {57.5, 45}, {50, 52.5}, 1));
  AddMember(d, component, slot, kRoleMinor, ArcLead(126, {20, 22.5}, {20, 25}, {20, 20}, -1));
  CreateComponentElement(d, component, AddHoleSet(d, {70, 40}), kRoleHoleSet, nullptr, nullptr);

  MakeProfile(d, {200, 0},
              {To(230, 0), ArcTo(250, 20, 230, 20, 1), ArcTo(270, 40, 270, 20, -1), To(300, 40),
               ArcTo(320, 60, 300, 60, 1)},
              false);
  // Clockwise from left to right, so this half circle of radius 20 passes over the top, through
  // (220, 120).
  MakeProfile(d, {200, 100}, {ArcTo(240, 100, 220, 100, -1)}, false);
  Square(d, 400, 0, 25);
  CircleProfile(d, {450, 450}, 3);
}

}  // namespace korv::testing
