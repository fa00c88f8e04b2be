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

namespace korv::testing {

class ScriptedMessages : public MessageSink {
 public:
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    boxes.push_back({text, caption, style});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected message box: " << text;
      return 0;
    }
    int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<Box> boxes;
  std::vector<int> answers;
};

class RecordingStatus : public StatusSink {
 public:
  void ShowPrompt(int id) override { prompts.push_back(id); }
  void ShowError(int id) override { errors.push_back(id); }
  void SetWaitCursor(bool on) override { waits.push_back(on); }
  std::vector<int> prompts;
  std::vector<int> errors;
  std::vector<bool> waits;
};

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
  ScriptedMessages messages;
  RecordingStatus status;
  NestHooks nestHooks;
  ProgramContext program;
  DesignDatabase design;
  RecordingDrawSink dc;
  explicit EditFixture(bool nesting = false) {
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
