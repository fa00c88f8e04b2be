#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/design_database.h"
#include "common/model/empty_box.h"
#include "common/model/undo_history.h"
#include "model_fixtures.h"

namespace korv {
namespace {

using testing::AddCircle;
using testing::AddComponent;
using testing::AddComponentElement;
using testing::AddContainer;
using testing::AddGroupMember;
using testing::AddHole;
using testing::AddMember;
using testing::AddMove;
using testing::AddPlaced;
using testing::AddPoint;
using testing::AddProfile;
using testing::AddSegment;
using testing::CountList;
using testing::TestDocument;

TEST(DesignDatabaseTest, ResetStateAndNumberFormat) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  EXPECT_EQ(d.elementCount, 0);
  EXPECT_EQ(d.warningFlag, 1);
  EXPECT_EQ(d.units, 164);
  EXPECT_EQ(d.lowerLeft, kEmptyBoxLowerLeft);
  EXPECT_EQ(d.upperRight, kEmptyBoxUpperRight);
  EXPECT_EQ(d.dragFrame[1], (Point{kEmptyBoxUpperRight.x, kEmptyBoxLowerLeft.y}));
  EXPECT_EQ(d.activeSet.capacity, 256);
  ASSERT_NE(d.marker, nullptr);
  ASSERT_NE(d.undo, nullptr);
  EXPECT_EQ(d.numberFormat, "%.0f");
  d.dimensionStyle.decimalPlaces = 1;
  BuildNumberFormat(d);
  EXPECT_EQ(d.numberFormat, "%.1f");
  AddPoint(d, 1, 1);
  d.name = "PART";
  ResetDesign(d);
  EXPECT_EQ(d.elementCount, 0);
  EXPECT_EQ(d.first, nullptr);
  EXPECT_EQ(d.name, "");
  EXPECT_EQ(d.modified, 0);
}

// A document with an element of every kind in its proper list clears to 0.
TEST(DesignDatabaseTest, DocumentOfEveryKindClearsToZero) {
  TestDocument doc;
  DesignDatabase& d = doc.design;

  Element* point = AddPoint(d, 1, 2);
  Element* line = AddSegment(d, {0, 0}, {10, 0});
  Element* circle = AddCircle(d, {5, 5}, 3);
  Element* freeProfile = AddProfile(d, {line, circle}, kFilletElemKind);
  Element* lone = AddSegment(d, {0, 0}, {0, 10});
  AddProfile(d, {lone}, kChamferElemKind);
  Element* arcBase = AddCircle(d, {20, 0}, 1);
  Element* pointBase = AddPoint(d, 7, 7);
  AddProfile(d, {arcBase, pointBase}, kFilletElem2Kind);
  Element* l2 = AddSegment(d, {0, 20}, {5, 20});
  Element* l3 = AddSegment(d, {0, 30}, {5, 30});
  AddProfile(d, {l2}, kFilletElem3Kind);
  AddProfile(d, {l3}, kChamferElem2Kind);
  (void)freeProfile;
  (void)point;

  // A component using a profile (its own) and a hole set; the set's holes.
  Element* major = AddProfile(d, {AddSegment(d, {0, 0}, {1, 1})});
  Element* set = AppendElement(d, kSetKind);
  AddHole(d, set, 1, {3, 3});
  AddHole(d, set, 3, {4, 4});
  Element* cmp = AddComponent(d, "PART1.cmp");
  AddComponentElement(d, cmp, major, 4);
  AddComponentElement(d, cmp, set, kRoleHoleSet);
  EXPECT_EQ(d.setCount, 1);

  for (int kind : {kTextKind, kDimLineKind, kDimRadiusKind, kDimAngleKind, kDimDiameterKind}) {
    Element* e = AppendElement(d, kind);
    if (kind == kTextKind) e->text = "HELLO";
  }

  // A nest container with members of every container kind and a group.
  Element* placedDef = AddComponent(d, "PLACED.cmp");
  AddContainer(d);
  Element* group = AppendElement(d, kGroupKind);
  group->name = "G1";
  Element* inner = AllocateElement(d, kNestElemKind);
  inner->nestElem.definition = AddComponent(d, "INNER.cmp");
  AddGroupMember(group, inner);
  Element* groupText = AllocateElement(d, kTextKind);
  groupText->text = "in group";
  AddGroupMember(group, groupText);
  AddGroupMember(group, AllocateElement(d, kStopKind));
  AddGroupMember(group, AllocateElement(d, kIcmKind));
  Element* path = AllocateElement(d, kGroupPathKind);
  group->group.pathFirst = group->group.pathLast = path;

  AddPlaced(d, placedDef);
  Element* placedGroup = AddPlaced(d, group);
  placedGroup->nestElem.leadFirst = new LeadListRecord();
  placedGroup->nestElem.leadLast = placedGroup->nestElem.leadFirst;
  for (int kind : {kTextKind, kHeadSpacingKind, kStopKind, kStartKind, kIcmKind, kSkeletonKind,
                   kDimLineKind}) {
    AddMember(d, kind);
  }

  std::set<int> kinds;
  std::set<const Element*> seen;
  // Collect the kinds reachable from the document.
  auto visit = [&](auto&& self, const Element* e) -> void {
    for (; e != nullptr; e = e->next) {
      if (!seen.insert(e).second) continue;
      kinds.insert(e->kind);
      switch (e->kind) {
        case kProfileKind: self(self, e->profile.first); break;
        case kComponentKind:
          self(self, e->cmp.first);
          if (e->cmp.description) self(self, e->cmp.description);
          break;
        case kSetKind: self(self, e->set.first); break;
        case kNestKind: self(self, e->nest.first); break;
        case kGroupKind:
          self(self, e->group.first);
          self(self, e->group.pathFirst);
          break;
        default: break;
      }
    }
  };
  visit(visit, d.first);
  for (int kind = 1; kind <= 31; ++kind) {
    if (kind == 24) continue;
    EXPECT_TRUE(kinds.count(kind)) << "kind " << kind << " missing";
  }
  EXPECT_EQ(static_cast<int>(seen.size()), d.elementCount);

  // Records were numbered by the count at making.
  EXPECT_EQ(point->number, 0u);
  EXPECT_EQ(line->number, 1u);

  ClearDesign(d);
  EXPECT_EQ(d.elementCount, 0);
  EXPECT_EQ(d.first, nullptr);
  EXPECT_EQ(d.last, nullptr);
  EXPECT_EQ(d.container, nullptr);
  EXPECT_TRUE(doc.messages.boxes.empty());
}

TEST(DesignDatabaseTest, ElementCountWarningFiresOnceAndReArms) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  for (int i = 0; i < 100001; ++i) AppendElement(d, kPointKind);
  EXPECT_TRUE(doc.messages.boxes.empty());  // count was 100000, not above
  AppendElement(d, kPointKind);              // made while 100001 are alive
  ASSERT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(doc.messages.boxes[0].caption, "Orvane Korvaline");
  EXPECT_EQ(doc.messages.boxes[0].text,
            "SERIOUS WARNING:\n\nThe number of entities in your design has exceeded 100000.\n"
            "Saving your design will result in a very large file.\n\nPlease reduce the number of "
            "drawing entities.\nYou will be notified again when the design is safe to save.");
  EXPECT_EQ(doc.messages.boxes[0].style, MB_ICONEXCLAMATION);
  AppendElement(d, kPointKind);
  EXPECT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(d.elementCount, 100003);

  // Releasing tests the count before lowering it: the box comes when a
  // release finds fewer than 100000 alive.
  while (d.elementCount >= 100000) ReleaseElement(d, d.first);
  EXPECT_EQ(doc.messages.boxes.size(), 1u);
  ReleaseElement(d, d.first);
  ASSERT_EQ(doc.messages.boxes.size(), 2u);
  EXPECT_EQ(doc.messages.boxes[1].text,
            "INFORMATION:\n\nThe number of entities in your design is now below 100000.\n"
            "Saving your design is now safe.");
  EXPECT_EQ(doc.messages.boxes[1].style, MB_ICONINFORMATION);
  EXPECT_EQ(d.warningFlag, 1);
  ReleaseElement(d, d.first);
  EXPECT_EQ(doc.messages.boxes.size(), 2u);

  // Re-armed: crossing the limit again warns again.
  while (d.elementCount <= 100001) AppendElement(d, kPointKind);
  AppendElement(d, kPointKind);
  EXPECT_EQ(doc.messages.boxes.size(), 3u);
  ClearDesign(d);
  EXPECT_EQ(d.elementCount, 0);
}

TEST(DesignDatabaseTest, NumbersRepeatAfterDeletionAndReleaseKeepsUsedGeometry) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  std::vector<Element*> made;
  for (int i = 0; i < 10; ++i) made.push_back(AddPoint(d, i, 0));
  ReleaseElement(d, made[4]);
  Element* fresh = AppendElement(d, kPointKind);
  EXPECT_EQ(fresh->number, 9u);
  EXPECT_EQ(made[9]->number, 9u);

  Element* line = AddSegment(d, {0, 0}, {1, 0});
  Element* after = AddPoint(d, 5, 5);
  AddProfile(d, {line});
  AddToActiveSet(nullptr, d, line, false);
  EXPECT_EQ(ReleaseElement(d, line), after);
  EXPECT_EQ(line->activeIndex, -1);
  EXPECT_EQ(after->prev, line);  // still in the list

  int sets = d.setCount;
  AppendElement(d, kSetKind);
  EXPECT_EQ(d.setCount, sets + 1);
  AppendElement(d, kCircleKind);
  EXPECT_EQ(d.setCount, sets + 1);

  // A description is counted and numbered but lies in no list.
  int count = d.elementCount;
  Element* cmp = AddComponent(d, "X");
  EXPECT_EQ(d.elementCount, count + 2);
  EXPECT_EQ(cmp->cmp.description->next, nullptr);
  EXPECT_EQ(d.last, cmp);
}

TEST(DesignDatabaseTest, ProfilesComponentsAndSets) {
  TestDocument doc;
  DesignDatabase& d = doc.design;

  // A deleted line under a profile: deleting the profile frees it,
  // dissolving the profile shows it again.
  for (bool dissolve : {false, true}) {
    Element* line = AddSegment(d, {0, 0}, {1, 0});
    Element* profile = AddProfile(d, {line});
    line->hidden = 1;
    int before = d.elementCount;
    if (dissolve) {
      DissolveProfile(d, profile);
      EXPECT_EQ(line->hidden, 0u);
      EXPECT_EQ(line->useCount, 0);
      EXPECT_EQ(d.elementCount, before - 2);
      ReleaseElement(d, line);
    } else {
      DeleteProfile(d, profile);
      EXPECT_EQ(d.elementCount, before - 3);
    }
  }
  EXPECT_EQ(d.elementCount, 0);

  // A set used by a component element is left alone by DeleteSet.
  Element* set = AppendElement(d, kSetKind);
  AddHole(d, set, 1, {1, 1});
  AddHole(d, set, 3, {2, 2});
  AddHole(d, set, 0, {3, 3});
  Element* profile = AddProfile(d, {AddSegment(d, {0, 0}, {5, 0})});
  Element* cmp = AddComponent(d, "C");
  AddComponentElement(d, cmp, profile, kRoleMinor);
  AddComponentElement(d, cmp, set, kRoleHoleSet);
  int before = d.elementCount;
  EXPECT_EQ(DeleteSet(d, nullptr, set), set->next);
  EXPECT_EQ(d.elementCount, before);
  EXPECT_FALSE(IsElementLocked(cmp));
  EXPECT_TRUE(IsElementLocked(profile));
  EXPECT_TRUE(IsElementLocked(set));

  // Dissolving keeps the component's shared profile and unlocks the set;
  // deleting the set then brings its holes back as a point and a circle.
  DissolveComponent(d, cmp, false);
  EXPECT_EQ(profile->profile.users, 0);
  EXPECT_EQ(set->set.users, 0);
  EXPECT_EQ(d.elementCount, before - 4);
  testing::RecordingDrawSink dc;
  DeleteSet(d, &dc, set);
  EXPECT_EQ(d.setCount, 0);
  ASSERT_EQ(dc.calls.size(), 2u);
  EXPECT_EQ(dc.calls[0].element->kind, kPointKind);
  EXPECT_EQ(dc.calls[0].element->point.position, (Point{1, 1}));
  EXPECT_EQ(dc.calls[1].element->kind, kCircleKind);
  EXPECT_EQ(dc.calls[1].element->circle.radius, 2.0);

  // Deleting a component deletes its profiles and unused sets.
  Element* set2 = AppendElement(d, kSetKind);
  AddHole(d, set2, 1, {9, 9});
  Element* cmp2 = AddComponent(d, "D");
  Element* major = AddProfile(d, {AddSegment(d, {0, 0}, {0, 5})});
  AddComponentElement(d, cmp2, major, kRoleClosedMajor);
  AddComponentElement(d, cmp2, set2, kRoleHoleSet);
  AddComponentElement(d, cmp2, major, kRoleClosedMajor, /*kerf=*/true);
  int points = CountList(d.first);
  DeleteComponent(d, cmp2);
  // cmp2, major, set2 went; the hole came back as a point; the line under
  // the profile stays (it was not hidden).
  EXPECT_EQ(CountList(d.first), points - 3 + 1);
  ClearDesign(d);
  EXPECT_EQ(d.elementCount, 0);
}

TEST(DesignDatabaseTest, ContainerMembersAndDefinitions) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* def = AddComponent(d, "Bracket.cmp");
  Element* nest = AddContainer(d);
  Element* first = AddPlaced(d, def);
  Element* second = AddPlaced(d, def);
  EXPECT_EQ(nest->nest.count, 3);

  EXPECT_EQ(FindGroupByName(d, "BRACKET.CMP"), second);
  DeleteContainerElement(d, first, false);
  EXPECT_EQ(d.last, nest);
  EXPECT_EQ(def->next, nest);  // the definition survives
  DeleteContainerElement(d, second, false);
  EXPECT_EQ(d.first, nest);  // now it went
  EXPECT_EQ(nest->nest.count, 1);

  // Inserting next to the ends updates the list's ends.
  Element* plate = nest->nest.first;
  Element* before = AllocateElement(d, kTextKind);
  InsertBeforeInContainer(d, plate, before);
  EXPECT_EQ(nest->nest.first, before);
  Element* after = AllocateElement(d, kStopKind);
  InsertAfterInContainer(d, plate, after);
  EXPECT_EQ(nest->nest.last, after);
  nest->nest.count += 2;

  // A group placed in the container: the inner member is found by name when
  // the outer group has another name.
  Element* group = AppendElement(d, kGroupKind);
  group->name = "Outer";
  Element* innerDef = AddComponent(d, "Inner");
  Element* inner = AllocateElement(d, kNestElemKind);
  inner->nestElem.definition = innerDef;
  AddGroupMember(group, inner);
  Element* placedGroup = AddPlaced(d, group);
  EXPECT_EQ(FindGroupByName(d, "inner"), inner);
  EXPECT_EQ(FindGroupByName(d, "OUTER"), placedGroup);
  EXPECT_EQ(FindGroupByName(d, "nothing"), nullptr);
  EXPECT_EQ(FindGroupDefinition(d, "outer"), group);
  // Of two definitions of one name the one nearer the tail is found.
  Element* later = AppendElement(d, kGroupKind);
  later->name = "OUTER";
  EXPECT_EQ(FindGroupDefinition(d, "outer"), later);
  ReleaseElement(d, later);

  // The insertion point never dangles on a deleted member.
  doc.program.cuttingInsertionPoint = after;
  DeleteContainerElement(d, after, false);
  EXPECT_EQ(doc.program.cuttingInsertionPoint, plate);

  int count = d.elementCount;
  DeleteContainerElement(d, placedGroup, false);  // instance, group, inner, innerDef and its description
  EXPECT_EQ(d.elementCount, count - 5);
  ClearDesign(d);
  EXPECT_EQ(d.elementCount, 0);
}

TEST(DesignDatabaseTest, ClearFreesRecordsOfUnexpectedKinds) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* odd = AppendElement(d, kIcmKind);  // does not belong in the list
  odd->useCount = 3;
  AppendElement(d, kPlateKind);
  Element* used = AddSegment(d, {0, 0}, {1, 1});
  used->useCount = 2;  // no profile element left to lower it
  // Two instances share a definition that lies in no list, and a group
  // definition comes before the container that places it.
  Element* group = AppendElement(d, kGroupKind);
  group->name = "G";
  Element* loose = AllocateElement(d, kComponentKind);
  loose->name = "LOOSE";
  Element* member = AllocateElement(d, kNestElemKind);
  member->nestElem.definition = loose;
  testing::AddGroupMember(group, member);
  AddContainer(d);
  AddPlaced(d, loose);
  AddPlaced(d, group);
  ClearDesign(d);
  EXPECT_EQ(d.elementCount, 0);
  EXPECT_EQ(d.first, nullptr);
}

// Records the definitions the model reports as freed, by address only: the
// records are gone by the time the test looks.
std::vector<std::uintptr_t>& FreedDefinitions() {
  static std::vector<std::uintptr_t> freed;
  return freed;
}
void RecordFreedDefinition(const Element* definition) {
  FreedDefinitions().push_back(reinterpret_cast<std::uintptr_t>(definition));
}

TEST(DesignDatabaseTest, EveryFreedDefinitionIsReportedOnce) {
  const DefinitionFreedListener previous = SetDefinitionFreedListener(&RecordFreedDefinition);
  FreedDefinitions().clear();
  auto address = [](const Element* e) { return reinterpret_cast<std::uintptr_t>(e); };
  {
    TestDocument doc;
    DesignDatabase& d = doc.design;
    struct Path {
      const char* name;
      std::function<std::uintptr_t()> run;  // frees one definition, returns its address
    };
    const Path paths[] = {
        {"release", [&] {
           Element* c = AppendElement(d, kComponentKind);
           const std::uintptr_t at = address(c);
           ReleaseElement(d, c);
           return at;
         }},
        {"delete component", [&] {
           Element* c = AddComponent(d, "PART");
           const std::uintptr_t at = address(c);
           DeleteComponent(d, c);
           return at;
         }},
        {"dissolve component", [&] {
           Element* c = AddComponent(d, "PART");
           const std::uintptr_t at = address(c);
           DissolveComponent(d, c, false);
           return at;
         }},
        {"delete group", [&] {
           Element* g = AppendElement(d, kGroupKind);
           AddGroupMember(g, AllocateElement(d, kTextKind));
           const std::uintptr_t at = address(g);
           DeleteGroup(d, g, true);
           return at;
         }},
        {"last placed instance removed", [&] {
           if (d.container == nullptr) AddContainer(d);
           Element* c = AddComponent(d, "PLACED");
           Element* placed = AddPlaced(d, c);
           const std::uintptr_t at = address(c);
           DeleteContainerElement(d, placed, false);
           return at;
         }},
    };
    for (const Path& path : paths) {
      SCOPED_TRACE(path.name);
      FreedDefinitions().clear();
      const std::uintptr_t at = path.run();
      EXPECT_EQ(FreedDefinitions(), std::vector<std::uintptr_t>{at});
    }

    // Clearing the document reports each definition, and nothing else.
    FreedDefinitions().clear();
    Element* group = AppendElement(d, kGroupKind);
    Element* part = AddComponent(d, "LAST");
    AddSegment(d, {0, 0}, {5, 5});
    const std::set<std::uintptr_t> expected{address(group), address(part)};
    ClearDesign(d);
    EXPECT_EQ(std::set<std::uintptr_t>(FreedDefinitions().begin(), FreedDefinitions().end()), expected);
    EXPECT_EQ(FreedDefinitions().size(), 2u);
  }
  SetDefinitionFreedListener(previous);
}

TEST(ElementRecordTest, ComponentHeaderTextKeepsFourteenBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"short", "HDR-TEXT", "HDR-TEXT"},
      {"exactly fourteen", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},
      {"longer is cut", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMN"},
      {"Windows-1252 bytes", "\xB0\xB2 mark", "\xB0\xB2 mark"},
  };
  Element component;
  component.kind = kComponentKind;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetComponentHeaderText(component, "WAS LONGER TEXT");
    SetComponentHeaderText(component, c.text);
    EXPECT_EQ(ComponentHeaderText(component), c.kept);
    EXPECT_EQ(component.cmp.headerText[kComponentHeaderTextLength], '\0');
  }
}

TEST(ActivePointTest, OriginMeansNoPoint) {
  ActivePointMarker marker;
  marker.point = {0, 0};
  testing::RecordingDrawSink dc;
  DrawActivePointMarker(marker, &dc, {10, 10});
  ASSERT_EQ(dc.markerCalls.size(), 1u);  // only the new circle
  EXPECT_EQ(dc.markerCalls[0].first, (Point{10, 10}));
  EXPECT_TRUE(dc.markerCalls[0].second);
  DrawActivePointMarker(marker, &dc, {0, 1e-9});
  ASSERT_EQ(dc.markerCalls.size(), 3u);
  EXPECT_FALSE(dc.markerCalls[1].second);
  DrawActivePointMarker(marker, &dc, {0, 0});
  EXPECT_EQ(dc.markerCalls.size(), 4u);  // erase at (0, 1e-9), nothing at the origin
  DrawActivePointMarker(marker, nullptr, {3, 3});
  EXPECT_EQ(marker.point, (Point{3, 3}));
}

TEST(UndoHistoryTest, RecordsChangesOfWatchedElements) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  UndoHistory& h = *d.undo;
  Element* line = AddSegment(d, {0, 0}, {1, 0});
  Element* text = AppendElement(d, kTextKind);
  WatchedEntry* lineEntry = WatchElement(h, line);
  WatchedEntry* textEntry = WatchElement(h, text);
  EXPECT_FALSE(CommitWatches(h));

  line->line.end.x = 2;
  text->textData.height = 5;
  AddToActiveSet(nullptr, d, line, false);
  EXPECT_FALSE(CommitWatches(h));  // only with an empty selection
  ClearActiveSet(nullptr, d);
  EXPECT_TRUE(CommitWatches(h));
  ASSERT_EQ(h.steps.size(), 1u);
  ASSERT_EQ(h.steps[0].changes.size(), 1u);
  EXPECT_EQ(h.steps[0].changes[0].entry, lineEntry);
  EXPECT_EQ(h.steps[0].changes[0].before->copy.line.end.x, 1.0);
  EXPECT_EQ(ElementChanged(*lineEntry), 0);  // fresh snapshot taken
  EXPECT_EQ(ElementChanged(*textEntry), 0);  // a text never counts
  EXPECT_EQ(h.steps[0].document.elementCount, d.elementCount);

  OpenStep(h);
  OpenStep(h);  // an empty step is reused
  EXPECT_EQ(h.steps.size(), 2u);
  h.current = 0;
  DiscardRedoSteps(h);
  EXPECT_EQ(h.steps.size(), 1u);
  ClearUndoHistory(h);
  EXPECT_TRUE(h.steps.empty());
  EXPECT_TRUE(h.watched.empty());
}

}  // namespace
}  // namespace korv
