/*
 * Tests of the nest model on a small installation written to disk: creating the header, building
 * and resizing the plate outline, filling in material and process values, shifting the nest, and
 * finding what gets cut, line marked or punched. The fixture writes the material and process files
 * and resets the global configuration; its helpers then build plates, parts, groups and texts in
 * one design. A nest has to be opened with its plate before entities are added, because they are
 * appended to the design's current container. Tests that go through several cases release the nest
 * between them, which also frees the definitions it placed.
 */
#include "nest/model/nest_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/component/lead_settings.h"
#include "common/geom/line_construct.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/model/hole_sets.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "common/tests/settings/test_install.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using korv::testing::WriteFileBytes;

// The helpers come in two sorts: Add and Text append to the open nest, while Group and Member only
// build definitions, which reach the nest when a test places them with CreatePlacedInstance.
class NestModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is global and outlives a test, so it is reset first; otherwise a clearance
    // or plate adjustment set by one test would leak into the next.
    ProgramConfiguration() = Configuration{};
    ProgramConfiguration().user.CurrentProdDrive = "c:";
    ProgramConfiguration().user.CurrentProdDir = "job1";
    // The callback captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed. A warning raised by the model ends up in the list, where a test can check that
    // there was none.
    SetSettingsUi({[this](HWND, std::string_view text) { warnings.emplace_back(text); }, {}});
    const auto nest = install.driveC() / "nest";
    std::filesystem::create_directories(nest / "user" / "prod" / "job1");
    // Materials are picked by a number from zero: materialNumber 0 is Mat1 (10 mm, OXY) and 1 is
    // Mat2 (20 mm, PLASMA). The drive and directory set above lead to this job folder.
    WriteFileBytes(nest / "user" / "prod" / "job1" / "material.dat",
                   "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n"
                   "[Mat2]\r\nType=MS\r\nThickness=20mm\r\nProcess=PLASMA\r\n");
    WriteFileBytes(nest / "system" / "mattypes.dat", "[Materials]\r\nMat1=MS\r\n[MS]\r\nDescription=Mild steel\r\nDensity=7.85\r\n");
    // The tests rely on AddKerf and on the last figure of a thickness line, the nozzle size: 12
    // for OXY at 10 mm and 1.5 for PLASMA at 20 mm.
    WriteFileBytes(nest / "system" / "process.dat",
                   "[Processes]\r\nProcess1=OXY\r\nProcess2=PLASMA\r\n"
                   "[OXY]\r\nAddKerf=1\r\nThickness1=10mm, 2.5, 300, 8, 12\r\nThickness2=20mm, 4, 200, 10, -2\r\n"
                   "[PLASMA]\r\nAddKerf=0\r\nThickness1=20mm, 1, 1000, 5, 1.5\r\n");
    ConstructDesign(design);
  }
  void TearDown() override {
    DestroyDesign(design);
    SetSettingsUi({});
  }

  // Opens a nest whose plate is x by y. The size has to be in the header before BuildPlateOutline,
  // which takes the rectangle from it; the thickness, size[2], is left for SetNestMaterialValues.
  Element* NewNest(double x, double y) {
    Element* header = CreateNestHeader(design);
    header->drive = "c:";
    header->directory = "job1";
    header->name = "plate1.nst";
    header->nest.size[0] = x;
    header->nest.size[1] = y;
    BuildPlateOutline(design);
    return header;
  }

  // A 100 x 50 component whose major profile has the role and lead-in kind.
  Element* Component(const std::string& name, std::int8_t role = kRoleClosedMajor, std::uint16_t leadKind = 123) {
    Element* profile = CreateProfile(design);
    const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    // Each line runs from corner i to the next one; the modulo makes the fourth line end at corner
    // 0, so the outline meets its start before CloseProfile is called.
    for (int i = 0; i < 4; ++i) {
      Point b = corners[(i + 1) % 4];
      JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], b, 1), b, true);
    }
    CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
    Element* component = CreateComponent(design, "c:", "job1", name, "", 0);
    LeadInRecord in{};
    in.type = leadKind;
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    CreateComponentElement(design, component, profile, role, &in, &out);
    return component;
  }

  // A group definition holding the members, which are placed instances or
  // texts made here and linked into its list only.
  Element* Group(const std::string& name, const std::vector<Element*>& members) {
    Element* group = AppendElement(design, kGroupKind);
    group->name = name;
    // Each member is hooked on at the tail: into an empty group it becomes both first and last.
    // Its prev link is overwritten, so a member must not already stand in the nest's own list.
    for (Element* m : members) {
      m->prev = group->group.last;
      if (group->group.last != nullptr) group->group.last->next = m;
      group->group.last = m;
      if (group->group.first == nullptr) group->group.first = m;
    }
    return group;
  }
  // Allocates without appending, so the instance belongs to no list until Group links it in.
  Element* Member(Element* definition) {
    Element* m = AllocateElement(design, kNestElemKind);
    m->nestElem.definition = definition;
    m->nestElem.mirror = 1;
    return m;
  }
  // Appends to the design's current container, so NewNest must have run first; the order of the
  // calls is the order of the entities in the nest.
  Element* Add(int kind) {
    Element* e = AllocateElement(design, kind);
    AppendToContainer(design, e);
    return e;
  }
  Element* Text(const std::string& text, bool archived = false) {
    Element* t = Add(kTextKind);
    t->text = text;
    t->textData.archived = archived ? 1 : 0;
    return t;
  }

  // Members are destroyed in reverse order, so the design goes before the installation whose files
  // it was loaded with.
  korv::testing::TestInstall install;
  std::vector<std::string> warnings;
  DesignDatabase design;
};

// The user settings are set before the header is created, since that is when it copies them.
TEST_F(NestModelTest, ANewHeaderTakesItsDefaultsAndTheUserSettings) {
  ProgramConfiguration().user.Nest.NestCheck = true;
  ProgramConfiguration().user.Nest.TracePlateOutline = true;
  Element* header = CreateNestHeader(design);
  EXPECT_EQ(design.container, header);
  EXPECT_EQ(CurrentNestHeader(design), header);
  const NestData& n = header->nest;
  // The unset mark, not zero, tells LoadNestProcess later that the nest has no kerf values of its
  // own yet.
  EXPECT_EQ(n.kerfProgrammed, kNestValueUnset);
  EXPECT_EQ(n.autoClearanceCheck, 1);
  EXPECT_EQ(n.tracePlateOutline, 1u);
  EXPECT_EQ(n.prePiercePlate, 0u);
  EXPECT_EQ(n.count, 0);
  EXPECT_EQ(n.size[0], 0.0);
  EXPECT_EQ(n.turn, 0.0);
  EXPECT_EQ(NestProgramId(header), "");
  EXPECT_EQ(NestSecondText(header), "");
  // The texts keep 14 bytes.
  SetNestProgramId(header, "123456789012345");
  EXPECT_EQ(NestProgramId(header), "12345678901234");
  SetNestSecondText(header, "AB");
  EXPECT_EQ(NestSecondText(header), "AB");
}

TEST_F(NestModelTest, ThePlateOutlineIsOneClosedRectangleFromTheOrigin) {
  Element* header = NewNest(3000, 1500);
  Element* plate = header->nest.first;
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->kind, kPlateKind);
  EXPECT_EQ(header->nest.count, 1);
  EXPECT_EQ(design.program->cuttingInsertionPoint, plate);
  EXPECT_EQ(plate->drive, "c:");
  EXPECT_EQ(plate->cmp.flagByte, 1);
  ASSERT_EQ(plate->cmp.count, 1);
  const Element* member = plate->cmp.first;
  EXPECT_EQ(member->cmpElem.role, 1);
  EXPECT_EQ(member->cmpElem.leadOut.type, kLeadOutNone);
  EXPECT_EQ(member->cmpElem.leadIn.type, 0);
  const Element* profile = member->cmpElem.target;
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->profile.flags & kProfileComplete, kProfileComplete);
  EXPECT_EQ(profile->profile.users, 1);
  ASSERT_EQ(profile->profile.count, 4);
  // Where each line ends, counted from a start at the origin: along the bottom, up the right side,
  // back along the top, and down to the origin again.
  const Point ends[] = {{3000, 0}, {3000, 1500}, {0, 1500}, {0, 0}};
  int i = 0;
  for (const Element* e = profile->profile.first; e != nullptr && i < 4; e = e->next, ++i) {
    EXPECT_DOUBLE_EQ(e->pfElem.destination.x, ends[i].x) << i;
    EXPECT_DOUBLE_EQ(e->pfElem.destination.y, ends[i].y) << i;
  }
  EXPECT_DOUBLE_EQ(plate->cmp.lowerLeft.x, 0);
  EXPECT_DOUBLE_EQ(plate->cmp.lowerLeft.y, 0);
  EXPECT_DOUBLE_EQ(plate->cmp.upperRight.x, 3000);
  EXPECT_DOUBLE_EQ(plate->cmp.upperRight.y, 1500);

  // Resizing takes the old outline and its lines away before building anew.
  const int before = design.elementCount;
  RemovePlateOutline(design);
  EXPECT_EQ(header->nest.count, 0);
  header->nest.size[0] = 3500;
  BuildPlateOutline(design);
  // An equal element count shows that removing the outline freed the plate with its member,
  // profile and four lines; anything left behind would make the count grow with each resize.
  EXPECT_EQ(design.elementCount, before);
  EXPECT_DOUBLE_EQ(header->nest.first->cmp.upperRight.x, 3500);

  ReleaseNestHeader(design);
  EXPECT_EQ(design.container, nullptr);
  EXPECT_EQ(design.first, nullptr);
}

// An unset kerfProgrammed takes the add-kerf switch and nozzle size from the process file; a nest
// with its own values keeps them. With AllowKerfProg on, a kerf below zero or above the clearance
// is then replaced by the clearance.
TEST_F(NestModelTest, TheProcessCompletesKerfAndClearanceCheck) {
  struct Case {
    int material;
    bool allowKerfProg;
    std::uint8_t addKerfBefore;
    double kerfBefore;
    std::uint8_t addKerf;
    double kerf;
  };
  const Case cases[] = {
      {0, false, kNestValueUnset, 0, 1, 12},   // 10 mm OXY: add kerf on, nozzle 12
      {0, true, kNestValueUnset, 0, 1, 10},    // larger than the clearance of 10
      {1, true, kNestValueUnset, 0, 0, 1.5},   // 20 mm PLASMA: add kerf off
      {0, false, 0, 3, 0, 3},                  // a nest that has its own values keeps them
      {0, true, 0, -1, 0, 10},                 // a negative nozzle becomes the clearance
  };
  // The limit of 10 lies between the two nozzle sizes: 12 is cut down to 10 when AllowKerfProg is
  // on, and 1.5 passes unchanged.
  ProgramConfiguration().user.Nest.Clearance = 10;
  ProgramConfiguration().user.Nest.NestCheck = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material * 10 + c.allowKerfProg);
    ProgramConfiguration().user.Nest.AllowKerfProg = c.allowKerfProg;
    Element* header = NewNest(3000, 1500);
    header->nest.materialNumber = c.material;
    header->nest.kerfProgrammed = c.addKerfBefore;
    header->nest.kerf = c.kerfBefore;
    header->nest.autoClearanceCheck = kNestValueUnset;
    // The material goes first: it supplies the thickness and process name by which the process
    // line is found.
    SetNestMaterialValues(header);
    LoadNestProcess(header);
    EXPECT_EQ(header->nest.kerfProgrammed, c.addKerf);
    EXPECT_DOUBLE_EQ(header->nest.kerf, c.kerf);
    EXPECT_EQ(header->nest.autoClearanceCheck, 1);
    EXPECT_DOUBLE_EQ(header->nest.size[2], c.material == 0 ? 10 : 20);
    // The file gives 7.85 grams per cubic centimetre; the header holds kilograms per cubic
    // millimetre, a factor of one millionth.
    EXPECT_NEAR(header->nest.density, 7.85e-6, 1e-12);
    // The lead settings hold the nozzle size from the file even where the header's kerf was
    // limited or kept: in the second case the kerf is 10 while this stays 12.
    EXPECT_DOUBLE_EQ(GetLeadSettings().process.nozzleSize, c.material == 0 ? 12 : 1.5);
    ReleaseNestHeader(design);
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(NestModelTest, ResizingMovesTheNestOnlyWhenTheLeftOrBottomEdgeMoves) {
  struct Case {
    int horizontal;
    int vertical;
    Point shift;
  };
  // Both directions are decided independently. With a change of 500 by 200, the second row moves
  // the part from (100, 100) to (600, 100), and the last row to (600, 300).
  const Case cases[] = {
      {kChoiceRight, kChoiceTop, {0, 0}},
      {kChoiceLeft, kChoiceTop, {500, 0}},
      {kChoiceRight, 251, {0, 200}},
      {kChoiceLeft, 251, {500, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal * 1000 + c.vertical);
    NewNest(3000, 1500);
    Element* part = CreatePlacedInstance(design, Component("p"), {100, 100}, 0, 1, 0, 0, 0);
    Element* text = Text("A");
    text->textData.position = {10, 20};
    Element* stop = Add(kStopKind);
    stop->marker.position = {30, 40};
    Element* move = Add(kIcmKind);
    move->icm.start = {0, 0};
    move->icm.end = {100, 0};
    // The move's t1 and d are derived from its end points, so they have to be computed again after
    // the points are set by hand.
    UpdateSegmentNormalForm(move);
    Element* dimension = Add(kDimLineKind);
    dimension->dimLine.anchor = {5, 5};
    Element* radius = Add(kDimRadiusKind);
    radius->dimRadius.centre = {7, 7};
    ProgramConfiguration().user.PlateAdjust.Horizontal = c.horizontal;
    ProgramConfiguration().user.PlateAdjust.Vertical = c.vertical;
    ShiftNestForPlateEdge(design.container, 500, 200);
    EXPECT_DOUBLE_EQ(part->nestElem.position.x, 100 + c.shift.x);
    EXPECT_DOUBLE_EQ(part->nestElem.position.y, 100 + c.shift.y);
    EXPECT_DOUBLE_EQ(text->textData.position.x, 10 + c.shift.x);
    EXPECT_DOUBLE_EQ(stop->marker.position.y, 40 + c.shift.y);
    EXPECT_DOUBLE_EQ(move->icm.end.x, 100 + c.shift.x);
    EXPECT_DOUBLE_EQ(move->icm.t1, 100 * 0 + c.shift.x);  // the move's line follows
    // For a move along +x, t1 is the x of its start and d the y of its line. Shifted by (500, 200)
    // they become 500 and 200; moving just the end points would leave both at 0.
    EXPECT_DOUBLE_EQ(move->icm.d, c.shift.y);
    EXPECT_DOUBLE_EQ(dimension->dimLine.anchor.x, 5 + c.shift.x);
    EXPECT_DOUBLE_EQ(radius->dimRadius.centre.y, 7 + c.shift.y);
    EXPECT_DOUBLE_EQ(design.container->nest.first->cmp.upperRight.x, 3000);  // the plate stays
    ReleaseNestHeader(design);
  }
}

TEST_F(NestModelTest, CuttableEntitiesSkipWhatProducesNoOutput) {
  Element* header = NewNest(3000, 1500);
  // The plate is in the list too, but does not count as cuttable.
  EXPECT_EQ(FirstCuttableEntity(header), nullptr);
  Element* archived = CreatePlacedInstance(design, Component("a"), {0, 0}, 0, 1, 0, 1, 0);
  EXPECT_EQ(FirstCuttableEntity(header), nullptr);
  EXPECT_EQ(LastCuttableEntity(header), nullptr);
  Element* move = Add(kIcmKind);
  EXPECT_EQ(FirstCuttableEntity(header), move);
  EXPECT_EQ(LastCuttableEntity(header), move);
  (void)archived;

  // Each entity alone after the plate.
  const auto alone = [&](auto make) {
    // Takes a function instead of an element, because the entity must be made after the old nest
    // is released and the new plate is in place. Requiring it as both first and last checks the
    // forward and the backward search.
    ReleaseNestHeader(design);
    Element* h = NewNest(3000, 1500);
    Element* e = make();
    return FirstCuttableEntity(h) == e && LastCuttableEntity(h) == e;
  };
  // A text counts when it starts with an exclamation mark, has at least one character after it,
  // and is not archived.
  EXPECT_FALSE(alone([&] { return Text("!"); }));
  EXPECT_TRUE(alone([&] { return Text("!A"); }));
  EXPECT_FALSE(alone([&] { return Text("!A", true); }));
  EXPECT_FALSE(alone([&] { return Text("A"); }));
  EXPECT_TRUE(alone([&] { return Add(kStopKind); }));
  EXPECT_TRUE(alone([&] { return Add(kStartKind); }));
  EXPECT_FALSE(alone([&] {
    Element* e = Add(kStartKind);
    e->marker.archived = 1;
    return e;
  }));
  EXPECT_FALSE(alone([&] { return Add(kHeadSpacingKind); }));
  EXPECT_FALSE(alone([&] { return Add(kDimLineKind); }));
  EXPECT_TRUE(alone([&] { return CreatePlacedInstance(design, Component("b"), {0, 0}, 0, 1, 0, 0, 0); }));
  EXPECT_FALSE(alone([&] { return CreatePlacedInstance(design, Component("c"), {0, 0}, 0, 1, 1, 0, 0); }));
  // No lead-in of its own nor of its component.
  EXPECT_FALSE(alone([&] { return CreatePlacedInstance(design, Component("d", kRoleClosedMajor, 0), {0, 0}, 0, 1, 0, 0, 0); }));
  EXPECT_TRUE(alone([&] {
    Element* e = CreatePlacedInstance(design, Component("e", kRoleClosedMajor, 0), {0, 0}, 0, 1, 0, 0, 0);
    e->nestElem.leadIn.type = 124;
    return e;
  }));
  // A placed group counts even when it is empty: the search does not look for something cuttable
  // inside it.
  EXPECT_TRUE(alone([&] { return CreatePlacedInstance(design, Group("g", {}), {0, 0}, 0, 1, 0, 0, 0); }));

  // First and last differ in a longer list; NextPlacedInstance walks on.
  ReleaseNestHeader(design);
  Element* h = NewNest(3000, 1500);
  Element* first = CreatePlacedInstance(design, Component("f"), {0, 0}, 0, 1, 0, 0, 0);
  Element* between = Add(kIcmKind);
  Element* last = Text("!END");
  // A dimension at the end makes the backward search step over an entity without output before it
  // reaches the text.
  Add(kDimLineKind);
  EXPECT_EQ(FirstCuttableEntity(h), first);
  EXPECT_EQ(LastCuttableEntity(h), last);
  // The search starts after the element it is given: from the plate it finds the part, and from
  // the part it passes the move, text and dimension and returns null.
  EXPECT_EQ(NextPlacedInstance(h->nest.first), first);
  EXPECT_EQ(NextPlacedInstance(first), nullptr);
  (void)between;
}

TEST_F(NestModelTest, LineMarkingIsFoundTwoGroupLevelsDeepAndPunchingOneLevel) {
  // Releasing a nest frees the definitions it placed: each nest makes its own.
  const auto marking = [&] { return Component("mark", kRoleLineMarked); };
  const auto punching = [&] {
    Element* c = Component("punch");
    Element* set = CreateHoleSetEntity(design, HoleSetParameterBlock{});
    CreateComponentElement(design, c, set, kRoleHoleSet, nullptr, nullptr);
    return c;
  };
  // Allocated, not made with Text, which would also put it in the nest itself, where it would be
  // found without looking into the group.
  const auto text = [&](const char* characters) {
    Element* t = AllocateElement(design, kTextKind);
    t->text = characters;
    return t;
  };
  // Builds a nest with an unmarked, unpunched part ahead of the one under test, so the walk has to
  // get past a part that does not match. The definition is made after the release, which would
  // otherwise free it. The first call releases before a nest has been made, so ReleaseNestHeader
  // has to accept that.
  const auto nestOf = [&](auto definition) {
    ReleaseNestHeader(design);
    Element* h = NewNest(3000, 1500);
    CreatePlacedInstance(design, Component("plain"), {0, 0}, 0, 1, 0, 0, 0);
    if (Element* d = definition()) CreatePlacedInstance(design, d, {0, 0}, 0, 1, 0, 0, 0);
    return h->nest.first;
  };
  const auto none = []() -> Element* { return nullptr; };
  EXPECT_EQ(NestHasLineMarking(nestOf(none)), 0);
  EXPECT_EQ(NestHasLineMarking(nestOf(marking)), 1);
  EXPECT_EQ(NestHasLineMarking(nestOf([&] { return Group("g1", {Member(marking())}); })), 1);
  EXPECT_EQ(NestHasLineMarking(nestOf([&] { return Group("g2", {Member(Group("g21", {Member(marking())}))}); })), 1);
  // The marked part sits inside g32, the third group down; g3 and g31 are opened, g32 is not, so
  // the answer is 0.
  EXPECT_EQ(NestHasLineMarking(nestOf([&] {
              return Group("g3", {Member(Group("g31", {Member(Group("g32", {Member(marking())}))}))});
            })),
            0);
  // A text counts as marking here by its exclamation mark alone, though FirstCuttableEntity skips
  // a bare one. It is seen in the nest or directly in a placed group, but not in a group within a
  // group.
  EXPECT_EQ(NestHasLineMarking(nestOf([&] { return Group("g4", {text("!")}); })), 1);
  EXPECT_EQ(NestHasLineMarking(nestOf([&] { return Group("g5", {Member(Group("g51", {text("!X")}))}); })), 0);
  nestOf(none);
  Text("!");
  EXPECT_EQ(NestHasLineMarking(design.container->nest.first), 1);

  EXPECT_EQ(NestHasPunching(nestOf(none)), 0);
  EXPECT_EQ(NestHasPunching(nestOf(punching)), 1);
  EXPECT_EQ(NestHasPunching(nestOf([&] { return Group("p1", {Member(punching())}); })), 1);
  // One level less than for marking: the same nesting that finds a marked part in g21 does not
  // find the hole set in p21.
  EXPECT_EQ(NestHasPunching(nestOf([&] { return Group("p2", {Member(Group("p21", {Member(punching())}))}); })), 0);
  // The walks start where they are told.
  nestOf(marking);
  // Past the last entity the start is null, and the answer is 0. The next check starts at the
  // marked part itself and finds it, so this walk includes its start, unlike NextPlacedInstance.
  EXPECT_EQ(NestHasLineMarking(design.container->nest.last->next), 0);
  EXPECT_EQ(NestHasLineMarking(design.container->nest.last), 1);
  // No group is left from the nests above, because releasing each one freed its definitions. Of
  // the two added next, the earlier must be returned.
  EXPECT_EQ(FindFirstElementOfKind(design, kGroupKind), nullptr);
  Element* group = AppendElement(design, kGroupKind);
  AppendElement(design, kGroupKind);
  EXPECT_EQ(FindFirstElementOfKind(design, kGroupKind), group);
  EXPECT_EQ(FindFirstElementOfKind(design, kSkeletonKind), nullptr);
}

}  // namespace
}  // namespace korv
