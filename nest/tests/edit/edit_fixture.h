#pragma once
// A nest document on a 3000 x 1500 plate bound to scripted message boxes,
// with components built in memory: rectangles, discs and outlines given
// as a walk of lines and arcs, with or without a straight lead-in.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/instances/refresh.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "common/tests/support/sink_fakes.h"
#include "nest/model/nest_model.h"
#include "nest/kerf/kerf.h"
#include "nest/tests/edit/walk_profile.h"

namespace korv::testing {

// The nesting program's answers the model asks for when it copies parts.
class NestTestHooks : public BareModelHooks {
 public:
  Element* CreatePlacedInstance(DesignDatabase& document, Element* definition, Point position, double angle,
                                std::int8_t mirror, std::uint8_t enslaved, std::uint8_t archived,
                                std::int32_t statusWord) override {
    return korv::CreatePlacedInstance(document, definition, position, angle, mirror, enslaved, archived,
                                      static_cast<std::uint32_t>(statusWord));
  }
};

class NestEditTest : public ::testing::Test {
 public:
  void SetUp() override {
    ProgramConfiguration() = Configuration{};
    ProgramConfiguration().user.Nest.Clearance = 10;
    program_.messages = &messages_;
    program_.hooks = &hooks_;
    ConstructDesign(design_, &program_);
    header_ = CreateNestHeader(design_);
    header_->name = "edit.nst";
    header_->nest.size[0] = 3000;
    header_->nest.size[1] = 1500;
    header_->nest.kerfProgrammed = 0;
    header_->nest.autoClearanceCheck = 1;
    BuildPlateOutline(design_);
  }
  void TearDown() override { DestroyDesign(design_); }

  // A closed profile from `start` along the walk (the last step returns to
  // the start).
  Element* Profile(const Point& start, const std::vector<Walk>& walk) { return WalkProfile(design_, start, walk); }
  Element* Disc(double r) {
    Element* profile = CreateProfile(design_);
    Element* base = CreateCircle(design_, {0, 0}, r);
    Element* e = AddProfileElement(design_, profile, base, {r, 0}, {r, 0}, kProfileElemKind, 0);
    e->pfElem.direction = 1;
    profile->profile.startPoint = {r, 0};
    profile->profile.flags = kProfileComplete;
    RecomputeProfileMeasures(profile);
    return profile;
  }
  Element* RectangleProfile(double w, double h) {
    return Profile({0, 0}, {{{w, 0}}, {{w, h}}, {{0, h}}, {{0, 0}}});
  }
  // A component of the profile with a straight lead-in of `lead` mm from
  // the left (0 for none), entering at `entry`.
  Element* Component(Element* profile, const char* name, double lead, Point entry = {0, 0}) {
    Element* component = CreateComponent(design_, "c:", "job1", name, "", 0);
    LeadInRecord in{};
    if (lead > 0) {
      in.type = 123;
      in.entry = entry;
      in.pierce = {entry.x - lead, entry.y};
      in.length = lead;
      in.side = 1;
    }
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    CreateComponentElement(design_, component, profile, kRoleClosedMajor, &in, &out);
    return component;
  }
  Element* Rectangle(double w, double h, const char* name = "rect.cmp", double lead = 5) {
    return Component(RectangleProfile(w, h), name, lead, {0, h / 2});
  }
  Element* Place(Element* definition, double x, double y, double angle = 0) {
    return CreatePlacedInstance(design_, definition, {x, y}, angle, 1, 0, 0, 0);
  }
  std::vector<Element*> Nest() const {
    std::vector<Element*> out;
    for (Element* e = header_->nest.first; e != nullptr; e = e->next) out.push_back(e);
    return out;
  }

  ProgramContext program_;
  ScriptedMessageSink messages_{IDOK};
  NestTestHooks hooks_;
  DesignDatabase design_;
  Element* header_ = nullptr;
};

}  // namespace korv::testing
