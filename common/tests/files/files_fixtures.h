// A throw-away data tree on drive C, recording sinks, and builders of the
// small designs and components the part file tests write and read.
#pragma once

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/part_files.h"
#include "common/geom/line_construct.h"
#include "common/holes/hole_set.h"
#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

// A scratch installation with the design and production folders the tests
// use on drive C.
class DataTree {
 public:
  DataTree() {
    std::filesystem::create_directories(driveC() / "nest" / "user" / "design" / "DES1" / "geometry");
    std::filesystem::create_directories(driveC() / "nest" / "user" / "prod" / "PROD1" / "comp");
  }
  std::filesystem::path driveC() const { return install_.Drive('c'); }
  std::filesystem::path DesignFile(const std::string& name) const {
    return driveC() / "nest" / "user" / "design" / "DES1" / "geometry" / name;
  }
  std::filesystem::path ComponentFile(const std::string& name) const {
    return driveC() / "nest" / "user" / "prod" / "PROD1" / "comp" / name;
  }
  std::filesystem::path MapMissingDrive(char letter) { return install_.MapMissingDrive(letter); }

 private:
  ScratchInstall install_;
};

// A design document bound to recording sinks, named c:\nest DES1 bracket.des.
struct TestDesign {
  ScriptedMessageSink messages;
  RecordingStatusSink status;
  ProgramContext program;
  DesignDatabase design;
  PartFileContext context;
  TestDesign() {
    program.messages = &messages;
    program.status = &status;
    ConstructDesign(design, &program);
    design.drive = "c:";
    design.directory = "DES1";
    design.name = "bracket.des";
    context.materialExists = [](const std::string&, const std::string&, int) { return true; };
  }
};

// Appends a profile element lying on `base` and ending at `end`.
inline Element* AddProfileElement(DesignDatabase& d, Element* profile, Element* base, Point end,
                                  int direction = 1, int kind = kProfileElemKind) {
  Element* pe = AllocateElement(d, kind);
  pe->pfElem.base = base;
  pe->pfElem.direction = static_cast<std::int8_t>(direction);
  pe->pfElem.destination = end;
  ++base->useCount;
  ProfileData& p = profile->profile;
  pe->prev = p.last;
  if (p.last != nullptr) {
    p.last->next = pe;
  } else {
    p.first = pe;
  }
  p.last = pe;
  ++p.count;
  return pe;
}

// A closed polygon profile through the corners, anticlockwise as given.
inline Element* AddPolygonProfile(DesignDatabase& d, const std::vector<Point>& corners) {
  Element* profile = AppendElement(d, kProfileKind);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Point a = corners[i];
    const Point b = corners[(i + 1) % corners.size()];
    AddProfileElement(d, profile, CreateLineTwoPoints(d, a, b, 1), b);
  }
  ProfileData& p = profile->profile;
  p.flags = kProfileComplete;
  p.startPoint = corners.front();
  p.firstJoint = corners.front();
  p.lastJoint = corners.front();
  return profile;
}

inline Element* AddComponentElement(DesignDatabase& d, Element* component, Element* profile, std::int8_t role) {
  Element* ce = AllocateElement(d, kComponentElemKind);
  ce->cmpElem.target = profile;
  ce->cmpElem.role = role;
  ce->cmpElem.sense = 1;
  ++profile->profile.users;
  ce->prev = component->cmp.last;
  if (component->cmp.last != nullptr) {
    component->cmp.last->next = ce;
  } else {
    component->cmp.first = ce;
  }
  component->cmp.last = ce;
  ++component->cmp.count;
  return ce;
}

// The component's elements in list order.
inline std::vector<Element*> Chain(const Element* component) {
  std::vector<Element*> out;
  for (Element* e = component->cmp.first; e != nullptr; e = e->next) out.push_back(e);
  return out;
}

inline Element* NewComponent(DesignDatabase& d, const char* name = "BRACKET") {
  Element* c = AppendElement(d, kComponentKind);
  c->drive = "c:";
  c->directory = "PROD1";
  c->name = name;
  return c;
}

// The bracket of testdata/common/files/bracket.cmp: a 100 x 50 rectangle at
// (10, 20) with leads, and five round holes of which the third is excluded.
inline Element* BuildBracket(DesignDatabase& d) {
  Element* component = NewComponent(d);
  SetComponentHeaderText(*component, "HDR-TEXT");
  component->cmp.plateType = 3;
  Element* desc = AllocateElement(d, kComponentDescKind);
  desc->description = "Bracket plate with five holes";
  component->cmp.description = desc;
  Element* profile = AddPolygonProfile(d, {{10, 20}, {110, 20}, {110, 70}, {10, 70}});
  profile->profile.area = 5000;
  profile->profile.perimeter = 300;
  Element* major = AddComponentElement(d, component, profile, kRoleClosedMajor);
  LeadInRecord& in = major->cmpElem.leadIn;
  in.type = 123 | 0x100;
  in.angle = 1.5;
  in.entry = {10, 45};
  in.length = 5;
  in.side = 1;
  LeadOutRecord& out = major->cmpElem.leadOut;
  out.type = 131;
  out.extension = 1;
  out.angle = 0.5;
  // Exit (10, 47) after the overrun up the left edge; the lead-out runs
  // back along the edge turned out of the part by its angle.
  out.exit = {10, 47};
  out.end = {10 - 4 * std::sin(0.5), 47 + 4 * std::cos(0.5)};
  out.length = 4;
  out.overrun = 2;

  HoleSetParameterBlock block{};
  block.params.holeKind = kRoundHole;
  block.params.hole.round.diameter = 8;
  Element* set = CreateHoleSetEntity(d, block);
  for (Point p : std::vector<Point>{{20, 30}, {100, 30}, {60, 60}, {20, 60}, {60, 45}}) {
    CreateHoleElement(d, set, p.x, p.y);
  }
  GetSetHole(set, 3)->setElem.excluded = 1;
  AddDrillProfileRecord(d, component, set);

  component->cmp.area = 5000;
  component->cmp.perimeter = 300;
  component->cmp.lowerLeft = {10, 20};
  component->cmp.upperRight = {110, 70};
  return component;
}

}  // namespace korv::testing
