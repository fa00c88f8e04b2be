// Shared pieces of the editing tests: a document with recording sinks, the
// test frame, scripted message-box answers and a nesting-program hook set
// that places instances and stop markers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/edit/copy_transform.h"
#include "common/instances/reference_state.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/tests/annot/test_frame.h"
#include "common/tests/model/model_fixtures.h"
#include "common/tests/support/sink_fakes.h"

namespace korv::testing {

// The nesting program's placing hooks, as far as the copies need them.
class NestHooks : public BareModelHooks {
 public:
  Element* CreatePlacedInstance(DesignDatabase& d, Element* definition, Point position,
                                double angle, std::int8_t mirror, std::uint8_t enslaved,
                                std::uint8_t archived, std::int32_t statusWord) override {
    Element* e = AllocateElement(d, kNestElemKind);
    e->nestElem.definition = definition;
    e->nestElem.position = position;
    e->nestElem.angle = angle;
    e->nestElem.mirror = mirror;
    e->nestElem.enslaved = enslaved;
    e->nestElem.archived = archived;
    e->nestElem.statusWord = statusWord;
    AppendToContainer(d, e);
    return e;
  }
  Element* CreateStopMarker(DesignDatabase& d, Point position) override {
    Element* e = AllocateElement(d, kStopKind);
    e->marker.position = position;
    AppendToContainer(d, e);
    return e;
  }
  std::int32_t NumberNestEntities(Element*) override { return 3; }
};

struct EditFixture {
  TestFrame frame;
  ScriptedMessageSink messages;
  RecordingStatusSink status;
  NestHooks nestHooks;
  ProgramContext program;
  DesignDatabase design;
  RecordingDrawSink dc;
  explicit EditFixture(bool nesting = false) {
    messages.FailUnscripted(0);
    program.messages = &messages;
    program.status = &status;
    if (nesting) program.hooks = &nestHooks;
    frame.settings.nestingProgram = nesting;
    GetCopySettings() = CopySettings{};
    ForgetReferenceState(nullptr);
    ConstructDesign(design, &program);
  }
  ~EditFixture() { ForgetReferenceState(nullptr); }
  void Select(std::initializer_list<Element*> elements) {
    for (Element* e : elements) AddToActiveSet(nullptr, design, e, false);
  }
  std::vector<Element*> Active() const {
    return {design.activeSet.entries.begin(), design.activeSet.entries.begin() + design.activeSet.count};
  }
};

inline Element* AddText(DesignDatabase& d, const char* text, Point at, double height) {
  Element* e = AppendElement(d, kTextKind);
  e->text = text;
  e->textData.position = at;
  e->textData.height = height;
  return e;
}

inline void ExpectPoint(const Point& actual, Point expected, double tolerance = 1e-8) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace korv::testing
