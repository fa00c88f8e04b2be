#include "common/files/component_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/filemgr/component_files.h"
#include "common/files/component_file_layout.h"
#include "common/mbf/mbf.h"
#include "common/profile/profile.h"
#include "files_fixtures.h"

namespace korv {
namespace {

using testing::AddComponentElement;
using testing::AddPolygonProfile;
using testing::AddProfileElement;
using testing::BuildBracket;
using testing::Chain;
using testing::DataTree;
using testing::NewComponent;
using testing::TestDesign;

std::string Record(const std::string& bytes, int n) {
  return bytes.substr((n - 1) * componentfile::kRecordSize, componentfile::kRecordSize);
}

double Single(const std::string& bytes, std::size_t offset) {
  float f = 0;
  MbfToIeeeSingle(bytes.data() + offset, &f);
  return f;
}

double Double(const std::string& bytes, std::size_t offset) {
  double d = 0;
  MbfToIeeeDouble(bytes.data() + offset, &d);
  return d;
}

// The seven run numbers of sub-record "07": first, first-run end, minor start
// and end, hole start and end, line-marked start and end.
std::vector<int> Runs(const std::string& bytes) {
  std::vector<int> out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<int>(Single(bytes, 302 + 4 * i)));
  return out;
}

// Tags of the records after the header blocks: "L" lead, "C" count, "G"
// geometry, "H" hole header, and "9n" a hole record with n places used.
std::string Layout(const std::string& bytes) {
  std::string out;
  const int records = static_cast<int>(bytes.size() / componentfile::kRecordSize);
  const std::vector<int> runs = Runs(bytes);
  for (int n = 15; n <= records; ++n) {
    const std::string rec = Record(bytes, n);
    if (!out.empty()) out += ' ';
    const bool holes = runs[4] != 0 && n > runs[4];
    if (rec.compare(0, 3, "081") == 0) {
      out += rec[11] == 'C' ? "C" : "L";
    } else if (rec.compare(0, 2, "08") == 0) {
      out += "H";
    } else if (holes) {
      int used = 0;
      for (int p = 0; p < 3; ++p) used += Double(rec, 2 + 16 * p) != componentfile::kUnusedHolePosition ? 1 : 0;
      out += "9" + std::to_string(used);
    } else {
      out += "G";
    }
  }
  return out;
}

std::vector<Point> HolePositions(const Element* set) {
  std::vector<Point> out;
  for (const Element* h = set->set.first; h != nullptr; h = h->next) out.push_back(h->setElem.position);
  return out;
}

// Reads bytes into a fresh component of a fresh design.
struct ReadBack {
  TestDesign doc;
  Element* component = nullptr;
  std::string error;
  explicit ReadBack(const std::string& bytes) {
    component = NewComponent(doc.design);
    error = ReadComponentFileBytes(doc.design, component, bytes);
  }
};

TEST(ComponentFileGolden, WriterProducesTheHandMadeFileByteForByte) {
  DataTree tree;
  TestDesign doc;
  BuildBracket(doc.design);
  const std::string golden = testing::ReadFileBytes(testing::TestDataPath("common/files/bracket.cmp"));
  ASSERT_EQ(golden.size(), 1250u);
  EXPECT_EQ(BuildComponentFileBytes(doc.design, doc.design.first), golden);

  SaveAllComponents(doc.design, doc.context);
  EXPECT_EQ(doc.status.texts, std::vector<std::string>{"Saving component BRACKET"});
  EXPECT_EQ(testing::ReadFileBytes(tree.ComponentFile("BRACKET.cmp")), golden);
  EXPECT_TRUE(doc.messages.boxes.empty());
}

// The component manager peeks at the same header through the same layout.
TEST(ComponentFileGolden, FileManagerReadsTheHandMadeFilesHeader) {
  const std::string golden = testing::ReadFileBytes(testing::TestDataPath("common/files/bracket.cmp"));
  FileHeaderInfo info;
  ASSERT_TRUE(ParseComponentHeaderInfo(golden, info));
  EXPECT_EQ(info.plateType, 3);
  std::string description = "Bracket plate with five holes";
  description.resize(kChoiceDescriptionLength, ' ');
  EXPECT_EQ(info.description, description);
  const DefiningDesign design = ParseDefiningDesign(golden);
  EXPECT_EQ(design.drive, "c:");
  EXPECT_EQ(design.directory, "DES1");
  EXPECT_EQ(design.name, "bracket.des");
}

TEST(ComponentFileGolden, ReaderLoadsTheHandMadeFileFieldForField) {
  ReadBack r(testing::ReadFileBytes(testing::TestDataPath("common/files/bracket.cmp")));
  ASSERT_EQ(r.error, "");
  const Element* c = r.component;
  EXPECT_EQ(ComponentHeaderText(*c), "HDR-TEXT");
  EXPECT_EQ(c->cmp.plateType, 3);
  ASSERT_NE(c->cmp.description, nullptr);
  EXPECT_EQ(c->cmp.description->description, "Bracket plate with five holes");
  EXPECT_DOUBLE_EQ(c->cmp.area, 5000);
  EXPECT_DOUBLE_EQ(c->cmp.perimeter, 300);
  EXPECT_EQ(c->cmp.lowerLeft, (Point{0, 0}));
  EXPECT_EQ(c->cmp.upperRight, (Point{100, 50}));

  std::vector<Element*> chain = Chain(c);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(c->cmp.count, 2);
  const ComponentElemData& major = chain[0]->cmpElem;
  EXPECT_EQ(major.role, kRoleClosedMajor);
  EXPECT_EQ(major.leadIn.type, 123 | 0x100);
  EXPECT_DOUBLE_EQ(major.leadIn.angle, 1.5);
  EXPECT_EQ(major.leadIn.entry, (Point{0, 25}));
  EXPECT_DOUBLE_EQ(major.leadIn.length, 5);
  // The kerf character "-" of a closed major is its major direction
  // (clockwise), so the major is cut with side 1.
  EXPECT_EQ(major.leadIn.side, 1);
  EXPECT_EQ(major.leadOut.type, 131);
  EXPECT_EQ(major.leadOut.extension, 1);
  EXPECT_DOUBLE_EQ(major.leadOut.angle, 0.5);
  EXPECT_DOUBLE_EQ(major.leadOut.length, 4);
  EXPECT_DOUBLE_EQ(major.leadOut.overrun, 2);
  // The points the file does not hold are built again: the extended lead-in
  // starts outside the left edge, the overrun runs up the edge by 2 and the
  // lead-out leaves it outwards.
  EXPECT_NEAR(major.leadIn.pierce.x, -5 * std::sin(1.5), 1e-12);
  EXPECT_NEAR(major.leadIn.pierce.y, 25 - 5 * std::cos(1.5), 1e-12);
  EXPECT_EQ(major.leadIn.arcCentre, (Point{0, 0}));
  EXPECT_EQ(major.leadOut.exit, (Point{0, 27}));
  EXPECT_NEAR(major.leadOut.end.x, -4 * std::sin(0.5), 1e-12);
  EXPECT_NEAR(major.leadOut.end.y, 27 + 4 * std::cos(0.5), 1e-12);

  const Element* profile = major.target;
  EXPECT_EQ(profile->profile.flags, kProfileComplete);
  EXPECT_EQ(profile->profile.count, 4);
  EXPECT_DOUBLE_EQ(profile->profile.area, 5000);
  EXPECT_DOUBLE_EQ(profile->profile.perimeter, 300);
  EXPECT_EQ(profile->profile.users, 1);
  const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  int i = 0;
  for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next, ++i) {
    ASSERT_EQ(pe->pfElem.base->kind, kLineKind);
    EXPECT_EQ(pe->pfElem.base->line.start, corners[i]);
    EXPECT_EQ(pe->pfElem.destination, corners[(i + 1) % 4]);
    EXPECT_EQ(pe->pfElem.base->useCount, 1);
  }
  EXPECT_EQ(i, 4);

  const ComponentElemData& holes = chain[1]->cmpElem;
  EXPECT_EQ(holes.role, kRoleHoleSet);
  const Element* set = holes.target;
  EXPECT_EQ(set->set.params.setKind, kRandomSet);
  EXPECT_EQ(set->set.params.holeKind, kRoundHole);
  EXPECT_FLOAT_EQ(set->set.params.hole.round.diameter, 8);
  EXPECT_EQ(set->set.params.hole.round.markOnly, 0);
  EXPECT_EQ(set->set.users, 1);
  EXPECT_EQ(HolePositions(set), (std::vector<Point>{{10, 10}, {90, 10}, {10, 40}, {50, 25}}));
}

TEST(ComponentFileRoundTrip, WhatTheReaderBuiltIsWrittenBackTheSame) {
  const std::string golden = testing::ReadFileBytes(testing::TestDataPath("common/files/bracket.cmp"));
  ReadBack r(golden);
  ASSERT_EQ(r.error, "");
  const std::string again = BuildComponentFileBytes(r.doc.design, r.component);
  ASSERT_EQ(again.size(), golden.size());
  EXPECT_EQ(again[16 * componentfile::kRecordSize + 12], '-');  // the major's kerf character stays
  EXPECT_EQ(again, golden);
}

TEST(ComponentFileRoundTrip, SlotAndRectangleHolesKeepTheirAngles) {
  for (int kind : {kSlotHole, kRectangleHole}) {
    TestDesign doc;
    DesignDatabase& d = doc.design;
    Element* component = NewComponent(d);
    Element* profile = AddPolygonProfile(d, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    profile->profile.area = 5000;
    profile->profile.perimeter = 300;
    AddComponentElement(d, component, profile, kRoleClosedMajor);
    component->cmp.area = 5000;
    component->cmp.perimeter = 300;
    HoleSetParameterBlock block{};
    block.params.holeKind = static_cast<std::int8_t>(kind);
    block.params.hole.slot = {20, 10, 30, 0};
    if (kind == kRectangleHole) block.params.hole.rectangle = {12, 6, 0, 30, kSquareCorner, 0};
    Element* set = CreateHoleSetEntity(d, block);
    for (int i = 0; i < 4; ++i) CreateHoleElement(d, set, 20.0 + 20 * i, 25)->setElem.angle = 30;
    AddDrillProfileRecord(d, component, set);
    component->cmp.lowerLeft = {0, 0};
    component->cmp.upperRight = {100, 50};
    const std::string first = BuildComponentFileBytes(d, component);
    EXPECT_EQ(Layout(first), "L L C G G G G G H 93 91");

    ReadBack r(first);
    ASSERT_EQ(r.error, "");
    const Element* readSet = Chain(r.component)[1]->cmpElem.target;
    EXPECT_DOUBLE_EQ(readSet->set.first->setElem.angle, 30);
    EXPECT_EQ(BuildComponentFileBytes(r.doc.design, r.component), first);
  }
}

TEST(ComponentFileRoundTrip, CornerElementsKeepTheirKindThroughLoadAndSave) {
  for (int kind : {kFilletElem3Kind, kChamferElem2Kind}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    TestDesign doc;
    DesignDatabase& d = doc.design;
    Element* component = NewComponent(d);
    // A 100 x 50 plate whose corner at (100, 0) is rounded or cut by the
    // corner element.
    Element* profile = AppendElement(d, kProfileKind);
    AddProfileElement(d, profile, CreateLineTwoPoints(d, {0, 0}, {90, 0}, 1), {90, 0});
    Element* corner = nullptr;
    if (kind == kFilletElem3Kind) {
      Element* arc = AppendElement(d, kCircleKind);
      arc->circle = {1, 10, {90, 10}, {90, 0}, {100, 10}};
      corner = AddProfileElement(d, profile, arc, {100, 10}, 1, kind);
    } else {
      corner = AddProfileElement(d, profile, CreateLineTwoPoints(d, {90, 0}, {100, 10}, 1), {100, 10}, 1, kind);
    }
    ASSERT_NE(corner, nullptr);
    AddProfileElement(d, profile, CreateLineTwoPoints(d, {100, 10}, {100, 50}, 1), {100, 50});
    AddProfileElement(d, profile, CreateLineTwoPoints(d, {100, 50}, {0, 50}, 1), {0, 50});
    AddProfileElement(d, profile, CreateLineTwoPoints(d, {0, 50}, {0, 0}, 1), {0, 0});
    profile->profile.flags = kProfileComplete;
    RecomputeProfileMeasures(profile);
    AddComponentElement(d, component, profile, kRoleClosedMajor);
    component->cmp.upperRight = {100, 50};
    component->cmp.area = profile->profile.area;
    component->cmp.perimeter = profile->profile.perimeter;

    const std::string first = BuildComponentFileBytes(d, component);
    ReadBack once(first);
    ASSERT_EQ(once.error, "");
    const std::string second = BuildComponentFileBytes(once.doc.design, once.component);
    EXPECT_EQ(second, first) << "the corner mark survives the first save";
    ReadBack twice(second);
    ASSERT_EQ(twice.error, "");
    const Element* read = Chain(twice.component)[0]->cmpElem.target;
    EXPECT_EQ(read->profile.count, 5);
    EXPECT_DOUBLE_EQ(read->profile.area, Chain(once.component)[0]->cmpElem.target->profile.area);
  }
}

TEST(ComponentFileRoundTrip, ComponentsWithoutProfilesAreWrittenAsTheReaderTakesThem) {
  TestDesign doc;
  DesignDatabase& d = doc.design;
  Element* empty = NewComponent(d, "EMPTY");
  ReadBack nothing(BuildComponentFileBytes(d, empty));
  EXPECT_EQ(nothing.error, "");
  Element* holesOnly = NewComponent(d, "HOLES");
  HoleSetParameterBlock block{};
  block.params.holeKind = kRoundHole;
  block.params.hole.round.diameter = 8;
  Element* set = CreateHoleSetEntity(d, block);
  CreateHoleElement(d, set, 10, 10);
  CreateHoleElement(d, set, 30, 10);
  AddDrillProfileRecord(d, holesOnly, set);
  holesOnly->cmp.upperRight = {40, 20};
  const std::string bytes = BuildComponentFileBytes(d, holesOnly);
  ReadBack holes(bytes);
  ASSERT_EQ(holes.error, "");
  EXPECT_EQ(BuildComponentFileBytes(holes.doc.design, holes.component), bytes);
}

TEST(ComponentFileLayout, GeometryIsMeasuredFromTheCornerRoundedToASingle) {
  // A corner no single holds exactly: the bracket's golden file, at (10, 20),
  // cannot tell the rounded corner from the exact one.
  TestDesign doc;
  DesignDatabase& d = doc.design;
  Element* component = NewComponent(d);
  Element* profile = AddPolygonProfile(d, {{0.1, 0.2}, {100.1, 0.2}, {100.1, 50.2}, {0.1, 50.2}});
  AddComponentElement(d, component, profile, kRoleClosedMajor);
  component->cmp.lowerLeft = {0.1, 0.2};
  component->cmp.upperRight = {100.1, 50.2};
  const std::string bytes = BuildComponentFileBytes(d, component);
  const std::string second = Record(bytes, 19);  // the second corner
  EXPECT_EQ(Double(second, 2), 100.1 - static_cast<double>(0.1f));
  EXPECT_EQ(Double(second, 10), 0.2 - static_cast<double>(0.2f));
}

TEST(ComponentFileLayout, RecordsFollowTheDocumentedOrder) {
  struct Case {
    const char* what;
    std::vector<Point> holes;
    int holeKind;
    std::vector<double> angles;  // per hole (slots), empty: 0
    std::vector<int> excluded;   // 1-based
    std::string layout;
  };
  const Case cases[] = {
      {"no holes", {}, kRoundHole, {}, {}, "L L C G G G G G"},
      {"eight holes of one diameter", std::vector<Point>(8, Point{50, 25}), kRoundHole, {}, {},
       "L L C G G G G G H 93 93 92"},
      {"slots alternating between two angles", std::vector<Point>(4, Point{50, 25}), kSlotHole, {0, 45, 0, 45}, {},
       "L L C G G G G G H 91 H 91 H 91 H 91"},
      {"slots of one angle, the last two excluded", std::vector<Point>(5, Point{50, 25}), kSlotHole,
       {30, 30, 30, 30, 30}, {4, 5}, "L L C G G G G G H 93 90"},
      {"every hole excluded", std::vector<Point>(2, Point{50, 25}), kRoundHole, {}, {1, 2}, "L L C G G G G G 90"},
      {"slots of an angle a single cannot hold", std::vector<Point>(4, Point{50, 25}), kSlotHole,
       {0.1, 0.1, 0.1, 0.1}, {}, "L L C G G G G G H 91 H 91 H 91 H 91"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDesign doc;
    DesignDatabase& d = doc.design;
    Element* component = NewComponent(d);
    Element* profile = AddPolygonProfile(d, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    AddComponentElement(d, component, profile, kRoleClosedMajor);
    component->cmp.upperRight = {100, 50};
    component->cmp.area = profile->profile.area;
    component->cmp.perimeter = profile->profile.perimeter;
    if (!c.holes.empty()) {
      HoleSetParameterBlock block{};
      block.params.holeKind = static_cast<std::int8_t>(c.holeKind);
      block.params.hole.slot = {20, 10, 0, 0};
      if (c.holeKind == kRoundHole) block.params.hole.round = {8, 0, 0, 0, 0, 0, 0};
      Element* set = CreateHoleSetEntity(d, block);
      for (std::size_t i = 0; i < c.holes.size(); ++i) {
        Element* hole = CreateHoleElement(d, set, c.holes[i].x + static_cast<double>(i), c.holes[i].y);
        if (!c.angles.empty()) hole->setElem.angle = c.angles[i];
      }
      for (int index : c.excluded) GetSetHole(set, index)->setElem.excluded = 1;
      AddDrillProfileRecord(d, component, set);
    }
    const std::string bytes = BuildComponentFileBytes(d, component);
    EXPECT_EQ(Layout(bytes), c.layout);
    const std::vector<int> runs = Runs(bytes);
    EXPECT_EQ(runs[0], 15);
    EXPECT_EQ(runs[1], 22);
    const int records = static_cast<int>(bytes.size() / componentfile::kRecordSize);
    if (c.holes.empty()) {
      EXPECT_EQ(bytes.size(), 1100u);
      EXPECT_EQ(runs, (std::vector<int>{15, 22, 0, 0, 0, 0, 0, 0}));
      EXPECT_EQ(Single(Record(bytes, 17), 3), 22);
    } else {
      EXPECT_EQ(runs[4], 22);
      EXPECT_EQ(runs[5], records - 1);
    }
  }
}

TEST(ComponentFileLayout, SlotsWhoseAngleASingleCannotHoldReadBackAsOneSetPerHole) {
  TestDesign doc;
  DesignDatabase& d = doc.design;
  Element* component = NewComponent(d);
  AddComponentElement(d, component, AddPolygonProfile(d, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}), 1);
  component->cmp.upperRight = {100, 50};
  HoleSetParameterBlock block{};
  block.params.holeKind = kSlotHole;
  block.params.hole.slot = {20, 10, 0, 0};
  Element* set = CreateHoleSetEntity(d, block);
  for (int i = 0; i < 4; ++i) CreateHoleElement(d, set, 10.0 + 20 * i, 25)->setElem.angle = 0.1;
  AddDrillProfileRecord(d, component, set);
  component->cmp.lowerLeft = {0, 0};  // hole positions are written relative to it

  ReadBack r(BuildComponentFileBytes(d, component));
  ASSERT_EQ(r.error, "");
  std::vector<Element*> chain = Chain(r.component);
  ASSERT_EQ(chain.size(), 5u);
  for (int i = 1; i <= 4; ++i) {
    const Element* s = chain[static_cast<std::size_t>(i)]->cmpElem.target;
    EXPECT_EQ(chain[static_cast<std::size_t>(i)]->cmpElem.role, kRoleHoleSet);
    EXPECT_EQ(HolePositions(s), (std::vector<Point>{{10.0 + 20 * (i - 1), 25}}));
    EXPECT_FLOAT_EQ(s->set.params.hole.slot.angle, 0.1f);
  }
}

TEST(ComponentFileRuns, MajorLineMarkedAndMinorProfilesKeepTheirRoles) {
  struct Case {
    std::vector<std::int8_t> roles;
    std::vector<int> runs;  // first-run end, minor start, minor end, line start, line end
  };
  // Each square profile takes 8 records: three lead records, four lines and the closing record.
  const Case cases[] = {
      {{1, -2}, {30, 0, 0, 23, 30}},
      {{1, -1}, {22, 23, 30, 0, 0}},
      {{1, -2, -1, -1}, {30, 31, 46, 23, 30}},
  };
  for (const Case& c : cases) {
    TestDesign doc;
    DesignDatabase& d = doc.design;
    Element* component = NewComponent(d);
    double x = 0;
    for (std::int8_t role : c.roles) {
      AddComponentElement(d, component, AddPolygonProfile(d, {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}}), role);
      x += 20;
    }
    component->cmp.upperRight = {x, 10};
    const std::string bytes = BuildComponentFileBytes(d, component);
    const std::vector<int> runs = Runs(bytes);
    EXPECT_EQ((std::vector<int>{runs[1], runs[2], runs[3], runs[6], runs[7]}), c.runs);

    ReadBack r(bytes);
    ASSERT_EQ(r.error, "");
    std::vector<std::int8_t> roles;
    for (Element* e : Chain(r.component)) roles.push_back(e->cmpElem.role);
    EXPECT_EQ(roles, c.roles);
  }
}

TEST(ComponentFileRoundTrip, OpenProfilesAndClockwiseArcsComeBackAsWritten) {
  TestDesign doc;
  DesignDatabase& d = doc.design;
  Element* component = NewComponent(d);
  // Open: point, line, point.
  Element* open = AppendElement(d, kProfileKind);
  Element* p0 = AppendElement(d, kPointKind);
  p0->point.position = {0, 0};
  Element* p1 = AppendElement(d, kPointKind);
  p1->point.position = {40, 0};
  AddProfileElement(d, open, p0, {0, 0});
  AddProfileElement(d, open, CreateLineTwoPoints(d, {0, 0}, {40, 0}, 1), {40, 0});
  AddProfileElement(d, open, p1, {40, 0});
  open->profile.flags = kProfileComplete | kProfileOpen;
  AddComponentElement(d, component, open, kRoleClosedMajor)->cmpElem.leadIn.side = -1;
  // Closed: a line and a clockwise half circle back.
  Element* closed = AppendElement(d, kProfileKind);
  AddProfileElement(d, closed, CreateLineTwoPoints(d, {0, 20}, {40, 20}, 1), {40, 20});
  Element* arc = AppendElement(d, kCircleKind);
  arc->circle = {1, 20, {20, 20}, {0, 20}, {40, 20}};
  AddProfileElement(d, closed, arc, {0, 20}, -1);
  closed->profile.flags = kProfileComplete;
  AddComponentElement(d, component, closed, kRoleMinor)->cmpElem.leadIn.side = 1;
  component->cmp.upperRight = {40, 40};

  const std::string bytes = BuildComponentFileBytes(d, component);
  EXPECT_EQ(Layout(bytes), "L L C G G G L L C G G G");
  EXPECT_EQ(Record(bytes, 17)[12], '-');                 // open, side -1
  EXPECT_EQ(Double(Record(bytes, 25), 42), -20.0);       // clockwise arc: negative radius
  EXPECT_EQ(Record(bytes, 23)[12], '+');                 // closed minor: side 1 x role -1 < 0

  ReadBack r(bytes);
  ASSERT_EQ(r.error, "");
  std::vector<Element*> chain = Chain(r.component);
  ASSERT_EQ(chain.size(), 2u);
  const Element* o = chain[0]->cmpElem.target;
  EXPECT_EQ(o->profile.flags, kProfileComplete | kProfileOpen);
  EXPECT_EQ(o->profile.count, 3);
  EXPECT_EQ(o->profile.first->pfElem.base->kind, kPointKind);
  EXPECT_EQ(o->profile.last->pfElem.base->point.position, (Point{40, 0}));
  EXPECT_EQ(chain[0]->cmpElem.leadIn.side, -1);
  const Element* c = chain[1]->cmpElem.target;
  EXPECT_EQ(c->profile.flags, kProfileComplete);
  const Element* a = c->profile.last;
  EXPECT_EQ(a->pfElem.direction, -1);
  EXPECT_EQ(a->pfElem.base->circle.centre, (Point{20, 20}));
  EXPECT_DOUBLE_EQ(a->pfElem.base->circle.radius, 20);
  EXPECT_EQ(a->pfElem.base->circle.start, (Point{0, 20}));  // the points swapped for construction
  EXPECT_EQ(a->pfElem.destination, (Point{0, 20}));
  EXPECT_EQ(chain[1]->cmpElem.leadIn.side, 1);
}

// A geometry macro's list leaves an open profile ending on its line or arc,
// with no point element at either end. Marked beside a closed outline, it
// is written ended by point records, as the open profiles fixed at points
// are, and reads back as that profile, once more ended by points.
TEST(ComponentFileRoundTrip, OpenProfilesEndingOnALineOrArcReadBackEndedByPoints) {
  struct Case {
    const char* name;
    bool arc;  // a line, then a quarter circle on
    const char* layout;
    Point end;
  };
  const Case cases[] = {
      {"a line", false, "L L C G G G G G L L C G G G", {200, 20}},
      {"a line into an arc", true, "L L C G G G G G L L C G G G G", {120, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDesign doc;
    DesignDatabase& d = doc.design;
    Element* component = NewComponent(d);
    AddComponentElement(d, component, AddPolygonProfile(d, {{0, 0}, {400, 0}, {400, 150}, {0, 150}}),
                        kRoleClosedMajor);
    Element* open = AppendElement(d, kProfileKind);
    const Point lineEnd = c.arc ? Point{100, 20} : Point{200, 20};
    AddProfileElement(d, open, CreateLineTwoPoints(d, {20, 20}, lineEnd, 1), lineEnd);
    if (c.arc) {
      Element* arc = AppendElement(d, kCircleKind);
      arc->circle = {1, 20, {100, 40}, {100, 20}, {120, 40}};
      AddProfileElement(d, open, arc, c.end);
    }
    open->profile.startPoint = {20, 20};
    open->profile.flags = kProfileComplete | kProfileOpen;
    AddComponentElement(d, component, open, kRoleLineMarked);
    component->cmp.upperRight = {400, 150};

    const std::string bytes = BuildComponentFileBytes(d, component);
    EXPECT_EQ(Layout(bytes), c.layout);
    ReadBack r(bytes);
    ASSERT_EQ(r.error, "");
    const std::vector<Element*> chain = Chain(r.component);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->cmpElem.role, kRoleLineMarked);
    const ProfileData& read = chain[1]->cmpElem.target->profile;
    EXPECT_EQ(read.flags, kProfileComplete | kProfileOpen);
    EXPECT_EQ(read.count, c.arc ? 4 : 3);
    ASSERT_EQ(read.first->pfElem.base->kind, kPointKind);
    ASSERT_EQ(read.last->pfElem.base->kind, kPointKind);
    EXPECT_EQ(read.first->pfElem.base->point.position, (Point{20, 20}));
    EXPECT_EQ(read.last->pfElem.base->point.position, c.end);
    EXPECT_EQ(read.first->next->pfElem.destination, lineEnd);
    // Saved again, the profile read is the same records.
    EXPECT_EQ(Layout(BuildComponentFileBytes(r.doc.design, r.component)), c.layout);
  }
}

// Older layouts built record by record: one header block, elements from
// record 8; below version 2 the code is an MBF double of type x 1000; below
// version 1 no lead-out record, below 0 no lead-in record.
std::string OlderFile(int version, char units) {
  auto single = [](double v) {
    float f = static_cast<float>(v);
    char out[4] = {};
    IeeeToMbfSingle(&f, out);
    return std::string(out, 4);
  };
  auto dbl = [](double v) {
    char out[8] = {};
    IeeeToMbfDouble(&v, out);
    return std::string(out, 8);
  };
  auto rec = [](std::string body) {
    body.resize(componentfile::kRecordSize, ' ');
    return body;
  };
  std::vector<std::string> records;
  if (version >= 0) records.push_back(rec("081" + std::string(8, '\0') + "\x7b" + std::string(1, '\0')));
  if (version >= 1) records.push_back(rec("081" + std::string(8, '\0') + "\x83"));
  records.push_back(rec("081" + single(0) + single(0) + "C+" + single(50) + single(30)));
  const Point pts[] = {{0, 0}, {10, 0}, {10, 5}, {0, 0}};
  const int types[] = {2, 2, 2, 1};
  for (int i = 0; i < 4; ++i) {
    std::string code = version >= 2 ? std::string(1, static_cast<char>(types[i])) + std::string(7, '\0')
                                    : dbl(types[i] * 1000.0);
    records.push_back(rec("09" + dbl(pts[i].x) + dbl(pts[i].y) + code + dbl(0) + dbl(0) + dbl(0)));
  }
  const int last = 7 + static_cast<int>(records.size());
  std::string header(350, ' ');
  header.replace(0, 3, "011");
  header.replace(100, 2, "03");
  header.replace(102, 6, "OLDONE");
  header[196] = static_cast<char>(version & 0xFF);
  header[197] = static_cast<char>((version >> 8) & 0xFF);
  header[202] = units;
  header.replace(256, 4, single(10));
  header.replace(264, 4, single(5));
  header.replace(300, 2, "07");
  std::string runs = single(8) + single(last);
  for (int i = 0; i < 8; ++i) runs += single(0);
  header.replace(302, runs.size(), runs);
  std::string out = header;
  for (const std::string& r : records) out += r;
  return out;
}

TEST(ComponentFileVersions, OlderLayoutsAndInchFilesLoad) {
  struct Case {
    int version;
    char units;
    double scale;
    int leadInType;
    int leadOutType;
  };
  const Case cases[] = {
      {2, 'M', 1.0, 123, 131}, {1, 'M', 1.0, 123, 131}, {0, 'M', 1.0, 123, 133},
      {-1, 'M', 1.0, 0, 133},  {2, 'I', 25.4, 123, 131},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " " + c.units);
    ReadBack r(OlderFile(c.version, c.units));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.component->cmp.description->description, "OLDONE");
    std::vector<Element*> chain = Chain(r.component);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0]->cmpElem.leadIn.type, c.leadInType);
    EXPECT_EQ(chain[0]->cmpElem.leadOut.type, c.leadOutType);
    // "+" on a closed major: anticlockwise major direction, side -1.
    EXPECT_EQ(chain[0]->cmpElem.leadIn.side, -1);
    const Element* profile = chain[0]->cmpElem.target;
    ASSERT_EQ(profile->profile.count, 3);
    EXPECT_EQ(profile->profile.first->pfElem.base->line.end, (Point{10 * c.scale, 0}));
    EXPECT_EQ(profile->profile.last->pfElem.destination, (Point{0, 0}));
    // Measured from the geometry read, not taken from the count record.
    EXPECT_NEAR(profile->profile.area, 25 * c.scale * c.scale, 1e-6);
  }
}

TEST(ComponentFilePreCut, PiecesFollowTheMajorProfileWithRoleFour) {
  TestDesign doc;
  DesignDatabase& d = doc.design;
  Element* component = NewComponent(d);
  Element* major = AddPolygonProfile(d, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  major->profile.first->next->pfElem.preCut = 1;  // one run of pre-cut elements: one piece
  Element* ce = AddComponentElement(d, component, major, kRoleMajorWithPreCut);
  ce->cmpElem.leadIn.side = 1;
  Element* piece = AppendElement(d, kProfileKind);
  Element* a = AppendElement(d, kPointKind);
  a->point.position = {100, 0};
  Element* b = AppendElement(d, kPointKind);
  b->point.position = {100, 50};
  AddProfileElement(d, piece, a, {100, 0});
  AddProfileElement(d, piece, CreateLineTwoPoints(d, {100, 0}, {100, 50}, 1), {100, 50});
  AddProfileElement(d, piece, b, {100, 50});
  piece->profile.flags = kProfileComplete | kProfileOpen;
  piece->profile.perimeter = 50;
  Element* pieceElem = AddComponentElement(d, component, piece, kRoleOpenMajorPiece);
  pieceElem->cmpElem.sense = -1;
  pieceElem->cmpElem.leadIn.type = 124;
  pieceElem->cmpElem.leadOut.type = 132;
  AddComponentElement(d, component, AddPolygonProfile(d, {{40, 20}, {60, 20}, {60, 30}, {40, 30}}), kRoleMinor);
  component->cmp.upperRight = {100, 50};

  const std::string bytes = BuildComponentFileBytes(d, component);
  EXPECT_EQ(Record(bytes, 25)[12], '-');  // the piece's sense
  ReadBack r(bytes);
  ASSERT_EQ(r.error, "");
  std::vector<Element*> chain = Chain(r.component);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0]->cmpElem.role, kRoleMajorWithPreCut);
  EXPECT_EQ(chain[0]->cmpElem.sense, 1);
  EXPECT_EQ(chain[0]->cmpElem.leadIn.type, 124);  // the first piece's leads
  EXPECT_EQ(chain[0]->cmpElem.leadOut.type, 132);
  EXPECT_EQ(chain[1]->cmpElem.role, kRoleOpenMajorPiece);
  EXPECT_EQ(chain[1]->cmpElem.sense, -1);
  EXPECT_EQ(chain[1]->cmpElem.leadIn.side, chain[0]->cmpElem.leadIn.side);
  EXPECT_EQ(chain[1]->cmpElem.target->hidden, 1u);
  // What is cut: the piece and the minor profile.
  EXPECT_DOUBLE_EQ(r.component->cmp.perimeter, 50 + 60);
  EXPECT_EQ(chain[2]->cmpElem.role, kRoleMinor);
  EXPECT_EQ(chain[0]->cmpElem.target->profile.first->next->pfElem.preCut, 1u);
}

TEST(ComponentFileRefusal, DamagedFilesAreRefusedAndLeaveTheDesignAsItWas) {
  const std::string good = [] {
    TestDesign doc;
    BuildBracket(doc.design);
    return BuildComponentFileBytes(doc.design, doc.design.first);
  }();
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto withDouble = [&](std::size_t offset, double value) {
    std::string b = good;
    IeeeToMbfDouble(&value, &b[offset]);
    return b;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"cut inside the header", good.substr(0, 300)},
      {"cut inside the elements", good.substr(0, 19 * componentfile::kRecordSize)},
      {"cut inside the hole records", good.substr(0, 24 * componentfile::kRecordSize)},
      {"unknown version", [&] {
         std::string b = good;
         b[196] = 9;
         return b;
       }()},
      {"geometry record of an unknown type", [&] {
         std::string b = good;
         b[19 * componentfile::kRecordSize + 18] = 7;
         return b;
       }()},
      {"count record replaced", [&] {
         std::string b = good;
         b[16 * componentfile::kRecordSize + 11] = 'X';
         return b;
       }()},
      {"run end beyond the file", [&] {
         std::string b = good;
         float f = 900;
         IeeeToMbfSingle(&f, &b[306]);
         return b;
       }()},
      {"record number not whole", [&] {
         std::string b = good;
         float f = 22.5f;
         IeeeToMbfSingle(&f, &b[306]);
         return b;
       }()},
      {"arc without a radius", [&] {
         std::string b = good;
         b[18 * componentfile::kRecordSize + 18] = 3;
         return b;
       }()},
      {"foreign tag among the holes", [&] {
         std::string b = good;
         b[23 * componentfile::kRecordSize] = 'Z';
         return b;
       }()},
      // The closing record moved off the outline's start: the outline no
      // longer closes, and the part would keep only its holes.
      {"outline that does not close", withDouble(21 * componentfile::kRecordSize + 2, 50)},
      {"coordinate beyond a million millimetres", withDouble(18 * componentfile::kRecordSize + 2, 1000001)},
      {"coordinate below the smallest normal single", withDouble(18 * componentfile::kRecordSize + 10, 5e-39)},
      {"hole beyond a million millimetres", withDouble(23 * componentfile::kRecordSize + 2, -2e6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataTree tree;
    testing::WriteFileBytes(tree.ComponentFile("BRACKET.cmp"), c.bytes);
    TestDesign doc;
    Element* component = NewComponent(doc.design);
    const int count = doc.design.elementCount;
    doc.messages.answers = {IDABORT};
    EXPECT_EQ(ReadComponentFile(doc.design, component, doc.context), 0);
    ASSERT_EQ(doc.messages.boxes.size(), 1u);
    EXPECT_EQ(doc.messages.boxes[0].text, "Can't open file\nc:\\nest\\user\\prod\\PROD1\\comp\\BRACKET.cmp");
    EXPECT_EQ(doc.messages.boxes[0].caption, "Design");
    EXPECT_EQ(doc.messages.boxes[0].style, MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL);
    EXPECT_EQ(doc.design.elementCount, count);
    EXPECT_EQ(doc.design.first, component);
    EXPECT_EQ(doc.design.last, component);
    EXPECT_EQ(component->cmp.first, nullptr);
  }
}

TEST(ComponentFileOpen, AnswersToTheOpenFailureDecideWhatHappens) {
  DataTree tree;
  const std::string good = [] {
    TestDesign doc;
    BuildBracket(doc.design);
    return BuildComponentFileBytes(doc.design, doc.design.first);
  }();
  // Design program: Retry and Ignore open again, Abort gives up.
  {
    TestDesign doc;
    Element* component = NewComponent(doc.design, "MISSING");
    doc.messages.answers = {IDRETRY, IDIGNORE, IDABORT};
    EXPECT_EQ(ReadComponentFile(doc.design, component, doc.context), 0);
    EXPECT_EQ(doc.messages.boxes.size(), 3u);
    testing::WriteFileBytes(tree.ComponentFile("OTHER.cmp"), good);
    component->name = "OTHER";
    doc.messages.boxes.clear();
    EXPECT_EQ(ReadComponentFile(doc.design, component, doc.context), 1);
    EXPECT_TRUE(doc.messages.boxes.empty());
    EXPECT_EQ(component->cmp.count, 2);
  }
  // Nesting program: the LOADCOMPERR answers.
  struct Case {
    std::vector<int> answers;
    int questions;
    bool ignoreAllAfter;
  };
  const Case cases[] = {
      {{kLoadComponentRetry, kLoadComponentIgnore}, 2, false},
      {{kLoadComponentCancel}, 1, false},
      {{kLoadComponentIgnoreAll}, 1, true},
  };
  for (const Case& c : cases) {
    TestDesign doc;
    doc.context.nestingProgram = true;
    std::vector<std::string> asked;
    std::deque<int> answers(c.answers.begin(), c.answers.end());
    doc.context.loadComponentError = [&](const std::string& text) {
      asked.push_back(text);
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
    Element* missing = NewComponent(doc.design, "MISSING");
    EXPECT_EQ(ReadComponentFile(doc.design, missing, doc.context), 0);
    EXPECT_EQ(static_cast<int>(asked.size()), c.questions);
    EXPECT_EQ(asked[0], "Can't open file\nc:\\nest\\user\\prod\\PROD1\\comp\\MISSING.cmp");
    EXPECT_EQ(doc.context.ignoreAllComponentErrors, c.ignoreAllAfter);
    // After Ignore All a second unreadable component fails without a question.
    if (c.ignoreAllAfter) {
      EXPECT_EQ(ReadComponentFile(doc.design, NewComponent(doc.design, "GONE"), doc.context), 0);
      EXPECT_EQ(asked.size(), 1u);
    }
    EXPECT_TRUE(doc.messages.boxes.empty());
  }
}

TEST(ComponentFileSave, AbortInTheOpenBoxGivesUpAndRetryTriesAgain) {
  DataTree tree;
  TestDesign doc;
  Element* component = BuildBracket(doc.design);
  component->directory = "NOPROD";  // no such production folder
  doc.messages.answers = {IDRETRY, IDABORT};
  EXPECT_EQ(WriteComponentFile(doc.design, component, doc.context), 0);
  ASSERT_EQ(doc.messages.boxes.size(), 2u);
  EXPECT_EQ(doc.messages.boxes[0].text, "Can't open file\nc:\\nest\\user\\prod\\NOPROD\\comp\\BRACKET.cmp");
  EXPECT_EQ(doc.messages.boxes[0].caption, "Save Component");
  EXPECT_EQ(doc.messages.boxes[0].style, MB_ABORTRETRYIGNORE | MB_ICONSTOP);

  // A name that would leave the data tree is never made into a path.
  component->directory = "..";
  doc.messages.answers = {IDABORT};
  EXPECT_EQ(WriteComponentFile(doc.design, component, doc.context), 0);
  EXPECT_FALSE(std::filesystem::exists(tree.driveC() / "nest" / "user" / "prod" / "comp"));
}

}  // namespace
}  // namespace korv
