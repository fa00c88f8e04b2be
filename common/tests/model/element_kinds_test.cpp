/*
 * Checks the nine kind predicates of the element model against one table of elements. Small
 * lambdas build each element in a scratch document and set the field that makes it differ, such as
 * a definition, a text or profile flags. Each row then states the answer expected from all nine
 * predicates, so one that accepts too much fails on another kind's row. The first row passes a
 * null pointer, for which each predicate must answer false.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/model/design_database.h"
#include "common/model/element.h"
#include "model_fixtures.h"

namespace korv {
namespace {

using testing::TestDocument;

TEST(ElementKindsTest, EachTestAnswersForItsKindOnlyAndFalseForNone) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  const auto make = [&d](int kind) { return AppendElement(d, kind); };
  // The argument is built first, so the definition is already an element of the same design when
  // the instance points at it. The instance's own kind is the same in all three rows; only the
  // definition's kind tells a component from a group.
  const auto placed = [&](Element* definition) {
    Element* e = make(kNestElemKind);
    e->nestElem.definition = definition;
    return e;
  };
  const auto text = [&](const char* content) {
    Element* e = make(kTextKind);
    e->text = content;
    return e;
  };
  const auto profile = [&](std::uint8_t flags) {
    Element* e = make(kProfileKind);
    e->profile.flags = flags;
    return e;
  };

  // Rows fill these members by position. Two swapped flags would still compile, so a new flag has
  // to go into the same place in each row.
  struct Case {
    const char* name;
    const Element* element;
    bool move, marker, placedInstance, group, component, marking, complete, open, closed;
  };
  const Case cases[] = {
      {"no element", nullptr, false, false, false, false, false, false, false, false, false},
      {"move", make(kIcmKind), true, false, false, false, false, false, false, false, false},
      {"start", make(kStartKind), false, true, false, false, false, false, false, false, false},
      {"stop", make(kStopKind), false, true, false, false, false, false, false, false, false},
      {"placed component", placed(make(kComponentKind)), false, false, true, false, true, false, false, false, false},
      {"placed group", placed(make(kGroupKind)), false, false, true, true, false, false, false, false, false},
      // A placed instance whose definition is lost is neither.
      {"placed, no definition", placed(nullptr), false, false, false, false, false, false, false, false, false},
      {"marking text", text("!MARK"), false, false, false, false, false, true, false, false, false},
      // "!" alone has nothing to mark.
      {"bare mark", text("!"), false, false, false, false, false, false, false, false, false},
      {"shown text", text("MARK!"), false, false, false, false, false, false, false, false, false},
      {"closed profile", profile(kProfileComplete), false, false, false, false, false, false, true, false, true},
      {"open profile", profile(kProfileComplete | kProfileOpen), false, false, false, false, false, false, true, true,
       false},
      {"profile being built", profile(0), false, false, false, false, false, false, false, false, false},
      {"line", make(kLineKind), false, false, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The checks below are the same lines for each row, so the trace is what names the row that
    // failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsMove(c.element), c.move);
    EXPECT_EQ(IsMarker(c.element), c.marker);
    EXPECT_EQ(IsPlacedInstance(c.element), c.placedInstance);
    EXPECT_EQ(IsGroupInstance(c.element), c.group);
    EXPECT_EQ(IsComponentInstance(c.element), c.component);
    EXPECT_EQ(IsMarkingText(c.element), c.marking);
    EXPECT_EQ(IsCompleteProfile(c.element), c.complete);
    EXPECT_EQ(IsOpenProfile(c.element), c.open);
    EXPECT_EQ(IsClosedProfile(c.element), c.closed);
  }
}

}  // namespace
}  // namespace korv
