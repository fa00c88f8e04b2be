// The group file against its fixture (make_nest_goldens.py): written from a
// group made in memory, read back with its members and path, a group
// without a path, a description cut to 79 characters, a member that is a
// group of its own, a group that places itself, and the older layout in
// inches.
#include "nest/files/group_file.h"

#include <gtest/gtest.h>

#include "common/annot/texts.h"
#include "common/filemgr/component_files.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file_layout.h"
#include "nest/files/nest_records.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

using namespace nestfile;

// Each test starts with an open nest in design_. Placements, texts and markers are made in that
// nest first, then TakeInto moves them over to the group under test.
class GroupFileTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    // The nest has to be open before a test makes an entity, since a group's members start out in
    // its list. Tests read nest.last from header_ to mark where their own entities begin.
    header_ = NewNest(design_, "g.nst");
  }
  // Moves every entity after `last` from the nest into the group.
  static void TakeInto(DesignDatabase& design, Element* group, Element* last) {
    // The caller must have read `last` before making the members, and it must not be null: the
    // loop starts at last->next, so everything up to and including `last` stays in the nest.
    Element* nest = design.container;
    for (Element* e = last->next; e != nullptr;) {
      // Taken before the unlink, because e is then put into the group's list and its next link can
      // no longer lead on through the nest.
      Element* next = e->next;
      UnlinkFromContainer(design, e);
      // The count goes down once for each entity moved; for Cluster that is three times, for the
      // placed part, the text and the stop marker.
      --nest->nest.count;
      AppendGroupMember(group, e);
      e = next;
    }
  }
  // Builds in memory the group that cluster.grp holds: three members in the order part, text, stop
  // marker, and a path of a line followed by an arc. Any change here has to be matched in the
  // fixture file, as its bytes are compared whole.
  Element* Cluster() {
    // The description is 80 characters, one more than the 79 that come back on reading, so the cut
    // happens on the way to the file.
    Element* group = CreateGroupDefinition(design_, "c:", "job1", "cluster.grp", std::string(80, 'D'), 0);
    group->group.kerfWidth = 1;
    Element* last = header_->nest.last;
    CreatePlacedInstance(design_, Component(design_, "abcdefgh.cmp"), {10, 20}, 0, 1, 0, 0, 0);
    CreateText(design_, "G", {5, 5}, 3, 0, nullptr);
    CreateStopMarkerElement(design_, {30, 30}, 2);
    // Only the members pass through the nest. The path segments below are made directly on the
    // group, so they need no move.
    TakeInto(design_, group, last);
    GroupPathData& line = CreateGroupPathSegment(design_, group)->groupPath;
    line.segmentType = 2;
    line.end = {10, 15};
    line.kFlag = 1;
    line.dFlag = 1;
    // The arc goes on from the line's end at (10, 15) to (10, 25) about (10, 20): half a circle of
    // radius 5.
    GroupPathData& arc = CreateGroupPathSegment(design_, group)->groupPath;
    arc.segmentType = 3;
    arc.start = {10, 15};
    arc.end = {10, 25};
    arc.centre = {10, 20};
    arc.flag1 = 1;
    arc.flag2 = 1;
    arc.pierce = 1;
    arc.lowPower = 1;
    // Both flags are -1 here and 1 on the line, so a reader or writer that lost the sign would
    // show up in the read-back test.
    arc.kFlag = -1;
    arc.dFlag = -1;
    return group;
  }
  Element* header_ = nullptr;
};

TEST_F(GroupFileTest, WritesTheTablesLayout) {
  Element* group = Cluster();
  EXPECT_EQ(BuildGroupFileBytes(design_, group, files_), Golden("cluster.grp"));
  ASSERT_EQ(WriteGroupFile(design_, group, files_), 1);
  EXPECT_EQ(group->group.flagM, 0);
  // The group was named in lower case, but its file is looked for under the upper case name.
  EXPECT_EQ(ReadFileBytes(Folder("group") / "CLUSTER.GRP"), Golden("cluster.grp"));
}

TEST_F(GroupFileTest, ReadsMembersPathAndDescriptionBack) {
  Component(design_, "abcdefgh.cmp");
  WriteFileBytes(Folder("group") / "cluster.grp", Golden("cluster.grp"));
  // The definition starts with an empty description and no members, so what is checked below was
  // brought in by the load.
  Element* group = CreateGroupDefinition(design_, "c:", "job1", "cluster.grp", "", 0);
  // Counted just before the load: a member left behind in the nest would make the later count
  // larger, by up to 3.
  const int before = header_->nest.count;
  ASSERT_EQ(LoadGroupDefinition(design_, group, files_), 1);
  EXPECT_EQ(header_->nest.count, before) << "members leave the nest list";
  const GroupData& g = group->group;
  EXPECT_EQ(g.memberCount, 3);
  EXPECT_EQ(g.segmentCount, 2);
  EXPECT_EQ(g.flagC, 1);
  EXPECT_EQ(g.flagM, 0);
  EXPECT_EQ(g.kerfWidth, 1);
  EXPECT_EQ(group->description, std::string(79, 'D'));
  ASSERT_NE(g.first, nullptr);
  EXPECT_EQ(g.first->kind, kNestElemKind);
  EXPECT_EQ(g.first->nestElem.position.x, 10);
  EXPECT_EQ(g.first->next->kind, kTextKind);
  EXPECT_EQ(g.last->kind, kStopKind);
  // The last segment is the arc, the second one Cluster makes; pathFirst, checked further down, is
  // the line.
  const GroupPathData& arc = g.pathLast->groupPath;
  EXPECT_EQ(arc.segmentType, 3);
  EXPECT_EQ(arc.flag1, 1);
  EXPECT_EQ(arc.flag2, 1);
  EXPECT_EQ(arc.pierce, 1);
  EXPECT_EQ(arc.lowPower, 1);
  EXPECT_EQ(arc.kFlag, -1);
  EXPECT_EQ(arc.dFlag, -1);
  EXPECT_EQ(g.pathFirst->groupPath.dFlag, 1);
  // And written again, the same bytes.
  EXPECT_EQ(BuildGroupFileBytes(design_, group, files_), Golden("cluster.grp"));
}

// The component manager of both programs peeks at the header the nesting
// program writes.
TEST_F(GroupFileTest, FileManagerReadsThePlateTypeAndDescriptionWritten) {
  Element* group = Cluster();
  // The number is set only on the group in memory and must reach plateType through the header
  // bytes, since the parser is given nothing else.
  group->group.materialNumber = 12;
  FileHeaderInfo info;
  ASSERT_TRUE(ParseGroupHeaderInfo(BuildGroupFileBytes(design_, group, files_), info));
  EXPECT_EQ(info.plateType, 12);
  EXPECT_EQ(info.description, std::string(kChoiceDescriptionLength, 'D'));
}

// One stop marker and no path segment give the smallest file tested here: the header and a single
// block. The size is asserted first because the reads after it take fixed offsets into the bytes.
TEST_F(GroupFileTest, AGroupWithoutItsOwnPathWritesNoSegments) {
  Element* group = CreateGroupDefinition(design_, "c:", "job1", "plain.grp", "short", 0);
  Element* last = header_->nest.last;
  CreateStopMarkerElement(design_, {1, 1}, 2);
  TakeInto(design_, group, last);
  const std::string bytes = BuildGroupFileBytes(design_, group, files_);
  ASSERT_EQ(bytes.size(), kHeaderSize + kBlockSize);
  EXPECT_EQ(U8At(bytes, group::kCustomPath), 0);
  EXPECT_EQ(I32At(bytes, group::kSegments), 0);
  // The explicit length 6 keeps the closing zero in the expected string. Built without it, the
  // string would end after "short" and could not equal the six bytes read.
  EXPECT_EQ(bytes.substr(group::kDescription, 6), std::string("short\0", 6));
}

// A member that is itself a placed group loads that group's file on the
// way; a group that places itself is refused when met.
TEST_F(GroupFileTest, NestedGroupsLoadTheirOwnFilesAndCyclesAreRefused) {
  Component(design_, "abcdefgh.cmp");
  WriteFileBytes(Folder("group") / "cluster.grp", Golden("cluster.grp"));
  // outer.grp places cluster.grp; loop.grp places itself.
  auto write = [&](const std::string& name, const std::string& member) {
    // Writes a group file whose one member places another group by name. The inner definition is
    // empty here, so nothing of its content is known from this step; for loop.grp both names are
    // the same.
    Element* group = CreateGroupDefinition(design_, "c:", "job1", name, "", 0);
    Element* inner = CreateGroupDefinition(design_, "c:", "job1", member, "", 0);
    Element* last = header_->nest.last;
    CreatePlacedInstance(design_, inner, {100, 0}, 0, 1, 0, 0, 0);
    TakeInto(design_, group, last);
    EXPECT_EQ(WriteGroupFile(design_, group, files_), 1);
  };
  write("outer.grp", "cluster.grp");
  write("loop.grp", "loop.grp");

  // A second, empty design does the loading, so the definitions made while writing the files
  // cannot stand in for what the files hold.
  DesignDatabase design;
  ConstructDesign(design, &program_);
  current_ = &design;
  NewNest(design, "g.nst");
  Element* outer = CreateGroupDefinition(design, "c:", "job1", "outer.grp", "", 0);
  ASSERT_EQ(LoadGroupDefinition(design, outer, files_), 1);
  ASSERT_NE(outer->group.first, nullptr);
  const Element* inner = outer->group.first->nestElem.definition;
  ASSERT_EQ(inner->kind, kGroupKind);
  // The two segments can only come from cluster.grp itself, as the inner definition used to write
  // outer.grp had no path.
  EXPECT_EQ(inner->group.segmentCount, 2);
  // Checked before loop.grp is loaded, so that the single error counted below belongs to the loop.
  EXPECT_TRUE(errors_.empty());

  Element* loop = CreateGroupDefinition(design, "c:", "job1", "loop.grp", "", 0);
  // The load still answers 1: only the offending member is dropped, not the whole group.
  EXPECT_EQ(LoadGroupDefinition(design, loop, files_), 1);
  EXPECT_EQ(loop->group.first, nullptr) << "the member that is the group itself is left out";
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("LOOP.GRP"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this asks whether the message
  // begins with that line.
  EXPECT_EQ(errors_[0].rfind("Group places itself\n", 0), 0u) << errors_[0];  // not "Can't open file"
  DestroyDesign(design);
  // The local design ends with this test, so current_ must point back at the fixture's own.
  current_ = &design_;
}

// The older layout is read into a component, not a group definition: its outline becomes a profile
// held by the component's first element.
TEST_F(GroupFileTest, TheOlderLayoutInInchesIsScaled) {
  Element* component = CreateComponent(design_, "c:", "job1", "legacy.grp", "", 0);
  ASSERT_EQ(ReadLegacyGroupBytes(design_, component, Golden("legacy.grp")), 1);
  ASSERT_NE(component->cmp.first, nullptr);
  const Element* profile = component->cmp.first->cmpElem.target;
  EXPECT_EQ(profile->profile.count, 4);
  // The second corner of the inch square.
  EXPECT_NEAR(profile->profile.first->next->pfElem.destination.x, 25.4, 1e-9);
  // The first element ends at one corner and the next at the opposite one, (1, 1) in inches, which
  // is (25.4, 25.4) in millimetres.
  EXPECT_NEAR(profile->profile.first->next->pfElem.destination.y, 25.4, 1e-9);
  EXPECT_GT(profile->profile.area, 0);
  EXPECT_EQ(ComponentHeaderText(*component), "LEGACY");
  EXPECT_NEAR(component->cmp.upperRight.x, 25.4, 1e-5);
}

}  // namespace
}  // namespace korv::testing
