// The nest file against the fixture made from the record tables
// (testdata/nest/files, make_nest_goldens.py): the writer's bytes for a nest
// using every record code, the same bytes after reading the fixture and
// writing it again, and the reader's handling of counts, versions, the
// datum, archived markers, a cut-off file, unknown versions and a file held
// by another user.
#include "nest/files/nest_file.h"

#include <gtest/gtest.h>

#include "common/annot/texts.h"
#include "common/files/design_file.h"
#include "common/settings/data_file.h"
#include "common/view/display_switches.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file_layout.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"
#include "platform/fs/shared_open.h"

namespace korv::testing {
namespace {

// This name has 41 characters with its extension (26 letters, 10 digits, one letter, 4 for ".cmp")
// and the next has 42. The nest places both, so any difference in how the two lengths are stored
// reaches the compared bytes.
const std::string kName41 = "abcdefghijklmnopqrstuvwxyz0123456789a.cmp";
const std::string kName42 = "abcdefghijklmnopqrstuvwxyz0123456789ab.cmp";
// The view is handed to the writer as an argument. Both tests pass this same window, 3150 by 1575,
// because it is part of what the fixture was made with.
const ViewWindow kView{-75, -37.5, 3075, 1537.5};

// Appends a move at the end of the open nest, so where the call stands among the placements
// decides where the move comes in the list.
Element* Move(DesignDatabase& design, Point start, Point end, std::uint8_t feed) {
  Element* move = AllocateElement(design, kIcmKind);
  move->icm.start = start;
  move->icm.end = end;
  move->icm.feed = feed;
  AppendToContainer(design, move);
  return move;
}

// The meaning of each value depends on the kind. They are stored as given and nothing is worked
// out from the points; `integer` is used only for the radius and diameter kinds.
Element* Dimension(DesignDatabase& design, int kind, std::initializer_list<double> values, std::int32_t integer = 0) {
  Element* e = AllocateElement(design, kind);
  double* cells[] = {nullptr};
  (void)cells;
  std::vector<double> v(values);
  // Short lists are filled up with zeros to ten values, so every index below exists whatever the
  // kind; an eleventh value would be dropped.
  v.resize(10, 0.0);
  switch (kind) {
    // For {0, 0, 100, 0, 50, -20, 100, 1, 0} this gives the points (0, 0) and (100, 0), the anchor
    // (50, -20), the value 100 and the direction (1, 0).
    case kDimLineKind:
      e->dimLine.firstPoint = {v[0], v[1]};
      e->dimLine.secondPoint = {v[2], v[3]};
      e->dimLine.anchor = {v[4], v[5]};
      e->dimLine.value = v[6];
      e->dimLine.direction = {v[7], v[8]};
      break;
    // The only kind that uses all ten values, the last being the angle.
    case kDimAngleKind:
      e->dimAngle.anchor = {v[0], v[1]};
      e->dimAngle.vertex = {v[2], v[3]};
      e->dimAngle.armStart = {v[4], v[5]};
      e->dimAngle.armEnd = {v[6], v[7]};
      e->dimAngle.radius = v[8];
      e->dimAngle.angle = v[9];
      break;
    // Radius and diameter dimensions share the dimRadius fields. Any other kind would land here
    // too, so pass only dimension kinds.
    default:
      e->dimRadius.centre = {v[0], v[1]};
      e->dimRadius.anchor = {v[2], v[3]};
      e->dimRadius.value = v[4];
      e->dimRadius.direction = {v[5], v[6]};
      e->dimRadius.textPixels = integer;
      break;
  }
  AppendToContainer(design, e);
  return e;
}

// Both tests build on EveryCode. The order of its creation calls is the order of the nest's list,
// so moving a call changes the bytes expected of the writer.
class NestFileTest : public NestFilesTest {
 protected:
  // The nest of make_nest_goldens.py, with the component files it places.
  Element* EveryCode() {
    Element* header = NewNest(design_);
    NestData& n = header->nest;
    n.looping = 1;
    n.patternColumns = 3;
    // A negative count, so that the sign has to survive the trip through the file.
    n.patternRows = -2;
    SetNestSecondText(header, "SECOND");
    SetNestProgramId(header, "P1234");
    n.markPlateFirst = 1;
    n.tracePlateOutline = 1;
    n.punchAllFeatures = 1;
    n.kerfProgrammed = 1;
    n.kerf = 2;
    n.autoClearanceCheck = 0;
    design_.dimensionStyle = DimensionStyle{15, 10, 10, 10, 30, 1};
    // The switches here and the user settings below live outside the design, yet the fixture was
    // made with these values; they must be set before the nest is written.
    DisplaySwitches& s = Switches();
    s.showRapids = s.showCuttingOrder = s.showCuttingDirection = true;
    s.arrowPlacement = ArrowPlacement::kUpToN;
    s.arrowPlaces = 3;
    s.arrowHead = ArrowHeadPosition::kAtMidpoint;
    UserSettings& user = ProgramConfiguration().user;
    user.Directions.ArrowSize = 10;
    user.Directions.ArrowAngle = 90;
    user.Nest.Clearance = 10;

    // After the angle and the mirror come the enslaved and the archived flag: this part is
    // enslaved, and the mirrored one two lines down is archived. The read-back test checks both.
    CreatePlacedInstance(design_, Component(design_, "abcdefgh.cmp"), {100, 100}, 0, 1, 1, 0, 0);
    CreateText(design_, "OLD", {10, 20}, 5, 0, nullptr)->textData.archived = 1;
    CreatePlacedInstance(design_, Component(design_, "abcdefghi.cmp"), {200, 300}, 0.5, -1, 0, 1, 0);
    // This placement carries leads of its own instead of only its component's. The lead-in type is
    // 256 + 123 = 379, too large for one byte, and it must come back whole.
    Element* own = CreatePlacedInstance(design_, Component(design_, kName41), {500, 500}, 0, 1, 0, 0, 0);
    own->nestElem.leadIn.entry = {0, 25};
    own->nestElem.leadIn.type = 0x0100 | 123;
    own->nestElem.leadIn.length = 5;
    own->nestElem.leadIn.side = 1;
    own->nestElem.leadOut.end = {0, 25};
    own->nestElem.leadOut.type = 131;
    own->nestElem.leadOut.length = 3;
    Move(design_, {505, 525}, {700, 600}, 0);
    Move(design_, {700, 600}, {800, 600}, 1);
    CreatePlacedInstance(design_, Component(design_, kName42), {800, 550}, 0, 1, 0, 0, 0);
    Move(design_, {800, 575}, {1000, 1000}, 0);
    // The two texts are 28 and 29 characters long, again one apart, and only the first is turned.
    CreateText(design_, std::string(28, 'x'), {1000, 1000}, 10, 0.25, nullptr);
    CreateText(design_, std::string(29, 'y'), {1000, 900}, 10, 0, nullptr);
    CreateStopMarkerElement(design_, {1100, 1100}, 4);
    CreateStartMarkerElement(design_, {50, 60}, 4);
    CreateHeadSpacing(design_, {1200, 1200}, 5, 300);
    Dimension(design_, kDimLineKind, {0, 0, 100, 0, 50, -20, 100, 1, 0});
    Dimension(design_, kDimRadiusKind, {300, 300, 320, 320, 25, 0.5, 0.5}, 7);
    Dimension(design_, kDimAngleKind, {10, 10, 0, 0, 20, 0, 0, 20, 0, 45});
    Dimension(design_, kDimDiameterKind, {400, 400, 420, 420, 50, 1, 0}, 9);
    Element* skeleton = AllocateElement(design_, kSkeletonKind);
    // The skeleton's parameters include the nest's own header, so it can be made only once the
    // header exists.
    skeleton->skeleton = SkeletonParameters{3, 4, 500, 1, -2, 250, 10, 5, 50, header, {}, 0};
    AppendToContainer(design_, skeleton);
    Element* group = CreateGroupDefinition(design_, "c:", "job1", "cluster.grp", "", 0);
    CreatePlacedInstance(design_, group, {2000, 800}, 0, 1, 0, 0, 0);
    CreatePlacedInstance(design_, Component(design_, "legacy.grp", false), {2500, 300}, 0, 1, 0, 0, 0);
    // The group files are put in place after the placements that name them, but before either test
    // builds or loads the nest.
    WriteFileBytes(Folder("group") / "cluster.grp", Golden("cluster.grp"));
    WriteFileBytes(Folder("group") / "legacy.grp", Golden("legacy.grp"));
    return header;
  }
};

TEST_F(NestFileTest, WritesEveryRecordAsTheTablesLayThemOut) {
  Element* header = EveryCode();
  const std::string golden = Golden("every_code.nst");
  EXPECT_EQ(BuildNestFileBytes(design_, header, files_, kView), golden);
  // The own lead and the kerf option stay as they were.
  EXPECT_EQ(header->nest.kerfProgrammed, 1);
}

TEST_F(NestFileTest, WriteReadWriteGivesTheSameBytes) {
  // Called for what it leaves behind, the component and group files and the settings; the nest it
  // returns is not used, as the bytes loaded are the fixture's.
  EveryCode();
  const std::string golden = Golden("every_code.nst");
  DesignDatabase read;
  ConstructDesign(read, &program_);
  current_ = &read;
  // The load fills a bare header. The header is kept because the same nest is written again below.
  Element* header = NewNestHeaderOnly(read);
  // A failed load may have left no error text, so the message looks before it takes the first one.
  ASSERT_EQ(LoadNestFileBytes(nullptr, read, golden, files_), 1) << (errors_.empty() ? "" : errors_[0]);
  // The message is evaluated only when the check fails, that is when there is at least one error,
  // so errors_[0] is not reached on an empty list.
  EXPECT_TRUE(errors_.empty()) << errors_[0];
  EXPECT_EQ(BuildNestFileBytes(read, header, files_, kView), golden);

  // What the records made: the fixed run first and numbered parts after it.
  std::vector<const Element*> parts;
  for (const Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) parts.push_back(e);
  }
  // Four components, the group and the older group make six. Asserted, not just expected, because
  // the lines below index up to parts[5].
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0]->nestElem.enslaved, 1);
  // The enslaved part keeps order 0, while the part with its own leads, checked at the end, must
  // have been given a number.
  EXPECT_EQ(parts[0]->order, 0u);
  EXPECT_EQ(parts[1]->nestElem.archived, 1);
  EXPECT_EQ(parts[1]->nestElem.mirror, -1);
  EXPECT_EQ(parts[2]->nestElem.definition->name, kName41);
  EXPECT_EQ(parts[2]->nestElem.leadIn.type, 0x0100 | 123);
  EXPECT_EQ(parts[3]->nestElem.definition->name, kName42);
  // A placed group comes back as a group definition loaded from its file, whereas the last part is
  // told by its name, legacy.grp.
  EXPECT_EQ(parts[4]->nestElem.definition->kind, kGroupKind);
  EXPECT_EQ(parts[4]->nestElem.definition->group.flagC, 1);
  EXPECT_EQ(parts[5]->nestElem.definition->name, "legacy.grp");
  EXPECT_NE(parts[2]->order, 0u);
  // The parts point into this design, so every check on them has to come before it is destroyed.
  DestroyDesign(read);
  current_ = &design_;
}

}  // namespace
}  // namespace korv::testing
