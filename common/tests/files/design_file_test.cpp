/*
 * Checks that designs survive being written and read back, and that bad, old, held or unwritable
 * files are handled without harm to the design or the file on disk. Most format tests build a
 * design in memory, turn it into bytes with BuildDesignFileBytes, load those into a second design
 * and compare the bytes that one gives. The disk tests go through SaveDesignFile and
 * LoadDesignFile with a DesignDataFile, which keeps the file open after success, so it has to be
 * closed before another design or process can open the same file. Boxes and status lines are
 * collected in the TestDesign and compared as text.
 */
#include "common/files/design_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/files/component_file.h"
#include "common/files/design_file_layout.h"
#include "common/files/record_fields.h"
#include "common/holes/hole_set.h"
#include "common/settings/settings.h"
#include "files_fixtures.h"
#include "platform/fs/windows_dir.h"
#include "platform/process/process.h"
#include "platform/testing/started_program.h"
#include "platform/testing/write_fault_sweep.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

using testing::AddComponentElement;
using testing::AddPolygonProfile;
using testing::BuildBracket;
using testing::DataTree;
using testing::TestDesign;

// Copies the four bytes instead of casting the pointer, because the header's numbers sit at odd
// offsets such as 23, 27 and 31. The bytes are taken in the host's order, and the caller must make
// sure that offset + 4 lies within the string.
std::int32_t I32At(const std::string& b, std::size_t offset) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// Joins the two bytes of a record's kind, low byte first. They go through unsigned char because a
// plain char of 0x80 or more could be negative and would then set the high bits of the result.
int KindAt(const std::string& b, std::size_t record) {
  return static_cast<unsigned char>(b[designfile::kHeaderSize + record * designfile::kRecordSize]) |
         static_cast<unsigned char>(b[designfile::kHeaderSize + record * designfile::kRecordSize + 1]) << 8;
}

// Goes through whole records only; a tail shorter than a record is ignored. Continuation records
// are listed too, so a record that holds only text shows its first two characters as a kind: "xx"
// reads as 0x7878.
std::vector<int> Kinds(const std::string& b) {
  std::vector<int> out;
  for (std::size_t r = 0; designfile::kHeaderSize + (r + 1) * designfile::kRecordSize <= b.size(); ++r) out.push_back(KindAt(b, r));
  return out;
}

// A design holding every kind a design file stores.
void BuildEveryKind(DesignDatabase& d) {
  // The fields mostly get values that differ from zero, so that one lost in saving or loading
  // changes the bytes when the loaded design is written again.
  Element* point = AppendElement(d, kPointKind);
  point->point.position = {-5, 7.25};
  point->hidden = 1;
  Element* line = CreateLineTwoPoints(d, {0, 0}, {30, 40}, 0);
  // No profile lies on this line. A load counts the uses again from the links, so the count must
  // already be 0 here for the rewritten bytes to match the saved ones.
  line->useCount = 0;
  Element* arc = AppendElement(d, kCircleKind);
  // A quarter circle of radius 12.5 about (3, 4): it runs from (15.5, 4), straight to the right of
  // the centre, to (3, 16.5), straight above it.
  arc->circle = {1, 12.5, {3, 4}, {15.5, 4}, {3, 16.5}};
  Element* triangle = AddPolygonProfile(d, {{0, 0}, {100, 0}, {0, 80}});
  // Area and perimeter are set by hand to fit the corners: 100 * 80 / 2 = 4000, and 100 + 80 +
  // 128.06 for the sloping side = 308.06.
  triangle->profile.area = 4000;
  triangle->profile.perimeter = 308.06;
  triangle->profile.first->next->pfElem.preCut = 1;
  triangle->profile.last->pfElem.cornerSize = 2.5;

  Element* bracket = BuildBracket(d);
  bracket->cmp.description->cmpDesc.drillDatum = {1.5, 2.5};
  bracket->cmp.description->cmpDesc.flagByte = 7;
  Element* major = bracket->cmp.first;
  major->cmpElem.leadIn.pierce = {5, 45};
  major->cmpElem.leadIn.arcCentre = {7, 45};
  // This exit differs from the lead-in's points on purpose. A load keeps it only because the
  // lead-out has its overrun set; without one the exit would be replaced by the lead-in's entry
  // point.
  major->cmpElem.leadOut.exit = {10, 45.5};
  major->cmpElem.leadOut.arcCentre = {8, 44};
  major->cmpElem.sense = -1;

  Element* text = AppendElement(d, kTextKind);
  // Too long for one text record, so the text has to be split over several and joined again by the
  // load.
  text->text = std::string(300, 'T');
  text->textData.position = {50, 60};
  text->textData.angle = 0.25;
  text->textData.height = 5;

  Element* dimLine = AppendElement(d, kDimLineKind);
  dimLine->dimLine = {{0, 0}, {30, 0}, {15, 10}, 30, {1, 0}, {}};
  Element* dimRadius = AppendElement(d, kDimRadiusKind);
  dimRadius->dimRadius = {{3, 4}, {10, 10}, 12.5, {0.6, 0.8}, {}, 0};
  Element* dimDiameter = AppendElement(d, kDimDiameterKind);
  dimDiameter->dimRadius = {{3, 4}, {-10, 10}, 25, {-0.6, 0.8}, {}, 0};
  Element* dimAngle = AppendElement(d, kDimAngleKind);
  dimAngle->dimAngle = {{20, 20}, {0, 0}, {30, 0}, {0, 30}, 25, 90, {}};

  Element* grid = AppendElement(d, kSetKind);
  grid->set.basePoint = {200, 100};
  grid->set.params.setKind = kGridSet;
  // Three by two holes with pitches of 20 and 10 along directions of 0 and 90 degrees, from the
  // base point (200, 100). Hole 2 is then excluded, before the holes are generated, so that the
  // flag reaches the hole itself.
  grid->set.params.set.grid = {3, 2, 20, 10, 0, 90, 0};
  grid->set.params.holeKind = kSlotHole;
  grid->set.params.hole.slot = {12, 6, 45, 1};
  grid->set.excluded[0] = 2;
  GenerateSetHoles(d, grid);

  Element* random = AppendElement(d, kSetKind);
  random->set.params.setKind = kRandomSet;
  random->set.params.holeKind = kRectangleHole;
  random->set.params.hole.rectangle = {10, 6, 1, 30, kRadiusCorner, 0};
  Element* p = AppendElement(d, kPointKind);
  p->point.position = {300, 10};
  Element* c = AppendElement(d, kCircleKind);
  c->circle = {0, 4, {320, 10}, {324, 10}, {324, 10}};
  // The two holes of this set come from a point and from a circle. Unlike the holes of the grid
  // they can't be worked out from set parameters, so they have to be stored, each with the
  // geometry of its source.
  AddSetHole(d, nullptr, random, 0, p->point.position, 0, p);
  AddSetHole(d, nullptr, random, 0, c->circle.centre, 0, c);
}

// The design of testdata/common/files/shapes.des (see make_shapes_des.py
// beside it): a point, a rectangle profile on four lines, a circle, a text.
void BuildShapes(DesignDatabase& d) {
  d.name = "shapes.des";
  d.dimensionStyle = {3.5, 1, 2, 2.5, 15, 2};
  Element* point = AppendElement(d, kPointKind);
  point->point.position = {5, 7.25};
  point->hidden = 1;
  const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  // The direction of each side, in the order of the corners: right, up, left, down, which runs
  // round the rectangle counterclockwise.
  const Point directions[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // cosine, sine
  Element* lines[4] = {};
  for (int i = 0; i < 4; ++i) {
    const Point a = corners[i];
    const Point b = corners[(i + 1) % 4];
    const double c = directions[i].x;
    const double s = directions[i].y;
    lines[i] = AppendElement(d, kLineKind);
    // The three lengths are the line's signed distance from the origin and the positions of its
    // two ends along its own direction. For the second side, from (100, 0) to (100, 50) with
    // cosine 0 and sine 1, they are -100, 0 and 50.
    lines[i]->line = {1, a.y * c - a.x * s, a.x * c + a.y * s, b.x * c + b.y * s, s, c, a, b};
  }
  Element* profile = AppendElement(d, kProfileKind);
  // Each profile element names the line it lies on and the corner where that line ends, so the
  // last one leads back to (0, 0) and closes the profile.
  for (int i = 0; i < 4; ++i) testing::AddProfileElement(d, profile, lines[i], corners[(i + 1) % 4]);
  Element* third = profile->profile.first->next->next;
  third->pfElem.preCut = 1;
  third->pfElem.cornerSize = 2.5;
  ProfileData& p = profile->profile;
  p.flags = kProfileComplete;
  // The box, area and perimeter are filled in by hand to match the corners: 100 * 50 = 5000 and 2
  // * (100 + 50) = 300.
  p.upperRight = {100, 50};
  p.area = 5000;
  p.perimeter = 300;
  Element* circle = AppendElement(d, kCircleKind);
  circle->circle = {0, 12.5, {50, 25}, {62.5, 25}, {62.5, 25}};
  Element* text = AppendElement(d, kTextKind);
  text->text = "Bracket";
  text->textData.position = {10, 60};
  text->textData.angle = 0.25;
  text->textData.height = 5;
}

// Compares with a file that was not made by the writer under test. A mistake made alike in writing
// and reading would pass a round trip, but not this comparison.
TEST(DesignFileGolden, WriterProducesTheHandMadeFileAndReadsItBack) {
  const std::string golden = testing::ReadFileBytes(testing::TestDataPath("common/files/shapes.des"));
  // Twelve elements give thirteen records: a point, four lines, four profile elements, a profile,
  // a circle and a text, plus one more record for the characters of the text.
  ASSERT_EQ(golden.size(), designfile::kHeaderSize + 13 * designfile::kRecordSize);
  const ViewWindow view{-10, -10, 110, 60};
  TestDesign doc;
  BuildShapes(doc.design);
  EXPECT_EQ(BuildDesignFileBytes(doc.design, view), golden);

  TestDesign loaded;
  loaded.design.name = "shapes.des";
  ASSERT_EQ(LoadDesignFileBytes(loaded.design, golden, loaded.context), "");
  EXPECT_EQ(BuildDesignFileBytes(loaded.design, loaded.context.view), golden);
}

// Saves to disk, loads into a second design and writes that again; equal bytes show that the
// stored fields came back. The checks after that follow the pointers and the values worked out on
// loading, which equal bytes alone would not show.
TEST(DesignFile, EveryKindSavesAndLoadsFieldIdentical) {
  DataTree tree;
  TestDesign doc;
  BuildEveryKind(doc.design);
  doc.context.view = {-10, -20, 400, 300};
  doc.design.dimensionStyle = {3.5, 1, 2, 2.5, 15, 2};
  DesignDataFile dataFile;
  ASSERT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 1);
  // A successful save clears the modified mark, leaves the file open in dataFile and then saves
  // the design's components, which is why the component's status line comes last.
  EXPECT_EQ(doc.design.modified, 0);
  EXPECT_TRUE(dataFile.IsOpen());
  EXPECT_EQ(doc.status.texts.front(), "File saved as c:\\nest\\user\\design\\DES1\\geometry\\bracket.des");
  EXPECT_EQ(doc.status.texts.back(), "Saving component BRACKET");
  EXPECT_TRUE(std::filesystem::exists(tree.ComponentFile("BRACKET.cmp")));
  const std::string saved = testing::ReadFileBytes(tree.DesignFile("bracket.des"));
  // Without this the second design could not open the file, since a held design file refuses a
  // second open even within the same process.
  dataFile.Close();

  TestDesign other;
  // Given a value before the load, so that the later check on the units tests what the load does
  // and not what a new design starts with.
  other.design.units = 1;
  std::vector<ViewWindow> zooms;
  // Records the calls in place of a real zoom. The load is expected to ask for one zoom, to the
  // view that was saved with the design.
  other.context.zoomToWindow = [&](const ViewWindow& v) { zooms.push_back(v); };
  DesignDataFile otherFile;
  ASSERT_EQ(LoadDesignFile(other.design, otherFile, other.context), 1);
  EXPECT_EQ(other.status.texts, std::vector<std::string>{"File DES1\\bracket.des loaded."});
  EXPECT_EQ(other.design.modified, 0);
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_EQ(zooms[0].right, 400);
  EXPECT_EQ(other.design.units, kUnitsMillimetres);
  EXPECT_EQ(other.design.dimensionStyle.arrowAngle, 15);
  EXPECT_EQ(other.design.numberFormat, "%.2f");
  EXPECT_EQ(other.design.setCount, 3);

  // Written again, the loaded design gives the same bytes: every stored field
  // came back.
  EXPECT_EQ(BuildDesignFileBytes(other.design, other.context.view), saved);
  // Saved again through the file it holds, the same bytes, and still held.
  other.design.modified = 1;
  // The load holds the file as a save does. Saving now has to replace the content of a file that
  // this same object has open, and still hold the file afterwards.
  EXPECT_TRUE(otherFile.IsOpen());
  ASSERT_EQ(SaveDesignFile(other.design, otherFile, other.context), 1);
  EXPECT_EQ(testing::ReadFileBytes(tree.DesignFile("bracket.des")), saved);
  EXPECT_TRUE(otherFile.IsOpen());

  // Links came back as pointers to the right records.
  Element* e = other.design.first;
  EXPECT_EQ(e->kind, kPointKind);
  EXPECT_EQ(e->hidden, 1u);
  std::vector<int> kinds;
  Element* triangle = nullptr;
  Element* component = nullptr;
  Element* grid = nullptr;
  Element* random = nullptr;
  for (; e != nullptr; e = e->next) {
    kinds.push_back(e->kind);
    // The bracket brings a profile of its own later in the list, so only the first profile found
    // is taken as the triangle.
    if (e->kind == kProfileKind && triangle == nullptr) triangle = e;
    if (e->kind == kComponentKind) component = e;
    if (e->kind == kSetKind && e->set.params.setKind == kGridSet) grid = e;
    // The component uses a hole set too, with a user count of 1. Asking for no users leaves the
    // free set made from a point and a circle.
    if (e->kind == kSetKind && e->set.params.setKind == kRandomSet && e->set.users == 0) random = e;
  }
  ASSERT_NE(triangle, nullptr);
  EXPECT_EQ(triangle->profile.count, 3);
  EXPECT_EQ(triangle->profile.first->pfElem.base->kind, kLineKind);
  EXPECT_EQ(triangle->profile.first->pfElem.base->useCount, 1);
  EXPECT_EQ(triangle->profile.first->next->pfElem.preCut, 1u);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(ComponentHeaderText(*component), "HDR-TEXT");
  EXPECT_EQ(component->cmp.description->cmpDesc.flagByte, 7);
  EXPECT_EQ(component->cmp.description->description, "Bracket plate with five holes");
  EXPECT_EQ(component->cmp.first->cmpElem.target->kind, kProfileKind);
  EXPECT_EQ(component->cmp.last->cmpElem.target->kind, kSetKind);
  EXPECT_EQ(component->cmp.last->cmpElem.target->set.users, 1);
  EXPECT_EQ(component->cmp.first->cmpElem.leadOut.exit, (Point{10, 45.5}));  // overrun set: kept
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(CountSetHoles(grid), 6);
  EXPECT_EQ(GetSetHole(grid, 2)->setElem.excluded, 1);
  // Hole 4 lies two pitches of 20 along and one of 10 up from the base point: 200 + 40 = 240 and
  // 100 + 10 = 110. The tolerance allows for rounding when the positions are worked out again.
  EXPECT_NEAR(GetSetHole(grid, 4)->setElem.position.x, 240, 1e-6);
  EXPECT_NEAR(GetSetHole(grid, 4)->setElem.position.y, 110, 1e-6);
  ASSERT_NE(random, nullptr);
  ASSERT_EQ(CountSetHoles(random), 2);
  EXPECT_EQ(random->set.first->setElem.geometryKind, kPointSourceHole);
  EXPECT_EQ(random->set.last->setElem.geometryKind, kCircleSourceHole);
  EXPECT_DOUBLE_EQ(random->set.last->setElem.geometry.circle.radius, 4);
  // Rebuilt from the set's own block: the rectangle's angle, its box.
  EXPECT_DOUBLE_EQ(random->set.first->setElem.angle, 30);
  // The second hole is centred at x = 320, so a box that takes in the hole's size, and not just
  // its centre, must reach beyond that.
  EXPECT_GT(random->set.upperRight.x, 320);
}

// Checks the raw numbers in the file. Element numbers are positions in the order of writing, and
// an element that takes several records still takes only one number, so record positions and
// element numbers agree only while there are no continuation records.
TEST(DesignFile, NumbersAndRecordsFollowTheDocumentedOrder) {
  // Empty design: -1, -1, 0 and no records.
  {
    TestDesign doc;
    const std::string b = BuildDesignFileBytes(doc.design, {});
    ASSERT_EQ(b.size(), designfile::kHeaderSize);
    EXPECT_EQ(I32At(b, 23), -1);
    EXPECT_EQ(I32At(b, 27), -1);
    EXPECT_EQ(I32At(b, 31), 0);
    EXPECT_EQ(b[69], 4);
    TestDesign other;
    // Something for the load to remove: a load replaces the content of the design, so an empty
    // file must leave it empty instead of adding nothing to what is there.
    AppendElement(other.design, kPointKind);
    ASSERT_EQ(LoadDesignFileBytes(other.design, b, other.context), "");
    EXPECT_EQ(other.design.first, nullptr);
    EXPECT_EQ(other.design.elementCount, 0);
  }
  // A profile of three lines: seven numbers, the profile elements before the
  // profile, which names them first and last.
  {
    TestDesign doc;
    AddPolygonProfile(doc.design, {{0, 0}, {10, 0}, {0, 10}});
    const std::string b = BuildDesignFileBytes(doc.design, {});
    EXPECT_EQ(I32At(b, 31), 7);
    EXPECT_EQ(Kinds(b), (std::vector<int>{4, 4, 4, 5, 2, 2, 2}));
    const std::size_t profile = designfile::kHeaderSize + 3 * designfile::kRecordSize;
    EXPECT_EQ(I32At(b, profile + 2), 3);
    EXPECT_EQ(I32At(b, profile + 20), 0);
    EXPECT_EQ(I32At(b, profile + 24), 2);
    EXPECT_EQ(I32At(b, designfile::kHeaderSize + 20), 4);  // the first profile element lies on the first line
  }
  // A component: description, component elements (two records for a profile,
  // one for a hole set), then its two records; a text of 300 characters
  // needs three text records; a grid set is one record and its holes are
  // numbered after everything else, unwritten.
  {
    TestDesign doc;
    DesignDatabase& d = doc.design;
    BuildBracket(d);
    Element* text = AppendElement(d, kTextKind);
    text->text = std::string(300, 'x');
    Element* grid = AppendElement(d, kSetKind);
    grid->set.params.setKind = kRectangularSet;
    grid->set.params.set.rectangular = {10, 5, 0, 0};
    GenerateSetHoles(d, grid);
    const std::string b = BuildDesignFileBytes(d, {});
    // Text records hold the text: their first two bytes read "xx".
    EXPECT_EQ(Kinds(b), (std::vector<int>{21, 7, 24, 7, 6, 6, 4, 4, 4, 4, 5, 2, 2, 2, 2, 28, 28, 28, 28, 28, 27, 14,
                                          0x7878, 0x7878, 0x7878, 27}));
    // 26 records hold 21 numbered elements. The other five are the second record of the profile's
    // component element, the second record of the component and the three text records.
    EXPECT_EQ(I32At(b, 31), 21);
    // The four holes of the last set take the numbers 21 to 24, after the stored elements, which
    // makes 25 in memory although the file counts only 21.
    EXPECT_EQ(d.elementCount, 25);
    EXPECT_EQ(grid->set.first->number, 21u);
    EXPECT_EQ(b.size(), designfile::kHeaderSize + 26 * designfile::kRecordSize);

    TestDesign other;
    ASSERT_EQ(LoadDesignFileBytes(other.design, b, other.context), "");
    Element* last = other.design.last;
    ASSERT_EQ(last->kind, kSetKind);
    // The file holds none of these holes; the load makes them again from the set's parameters.
    EXPECT_EQ(CountSetHoles(last), 4);
    EXPECT_EQ(other.design.last->prev->text, std::string(300, 'x'));
  }
}

// Older files built record by record: a 133-byte header, 118-byte records.
class LegacyFile {
 public:
  // The version goes into the header only. The caller has to lay out the records to suit it, since
  // the fields of components differ between versions.
  explicit LegacyFile(int version) : version_(version) {}
  // Starts a record and puts its number and links aside for Build. The reference points into a
  // vector that may move when it grows, so a record must be filled in before the next Add or
  // AddRaw.
  RecordBuilder& Add(int kind, int number, int next, int prev, int useCount = 0) {
    records_.emplace_back(designfile::legacy::kRecordSize);
    RecordBuilder& r = records_.back();
    r.At(0).U8(static_cast<std::uint8_t>(kind));
    r.At(1).I16(static_cast<std::int16_t>(useCount));
    pending_.push_back({number, next, prev});
    return r;
  }
  // Adds a continuation record, which has no number or links; its last six bytes belong to its
  // data. The number -2 marks it for Build, and the entry keeps pending_ in step with records_.
  void AddRaw(RecordBuilder r) {
    records_.push_back(std::move(r));
    pending_.push_back({-2, 0, 0});
  }
  // Writes the header and then the records in the order they were added. The count is that of
  // numbered elements, so continuation records must be left out of it.
  std::string Build(int first, int last, int count) {
    RecordBuilder h(designfile::legacy::kHeaderSize);
    h.At(29).I16(static_cast<std::int16_t>(first));
    h.At(31).I16(static_cast<std::int16_t>(last));
    h.At(33).I16(static_cast<std::int16_t>(count));
    h.At(67).I16(164);
    // The version stands at offset 69 in the old header and in the new one alike, so it can be
    // read before it is known which layout the rest of the file has.
    h.At(69).I16(static_cast<std::int16_t>(version_));
    h.At(71).F64(2.5);
    std::string out = h.Finish();
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (pending_[i].number != -2) {
        // The last six bytes of a record hold its own number and those of the next and previous
        // elements. The links are signed because -1 ends a list.
        records_[i].At(112).U16(static_cast<std::uint16_t>(pending_[i].number));
        records_[i].At(114).I16(static_cast<std::int16_t>(pending_[i].next));
        records_[i].At(116).I16(static_cast<std::int16_t>(pending_[i].prev));
      }
      out += records_[i].Finish();
    }
    return out;
  }

 private:
  // What Build writes at the end of the record with the same index in records_.
  struct Links {
    int number, next, prev;
  };
  int version_;
  std::vector<RecordBuilder> records_;
  std::vector<Links> pending_;
};

// Builds a small design in the layout of version 1, 2 or 3: a triangle, a component that uses it,
// a text and a circular hole set. Version 1 has no description and no lead-out record. Without the
// description, each number from the component element on is one lower.
std::string LegacyDesign(int version) {
  LegacyFile f(version);
  const Point corners[] = {{0, 0}, {10, 0}, {0, 10}};
  const bool v1 = version == 1;
  // Numbers 0 to 6 are the lines, profile elements and profile in every version. Later versions
  // give 7 to the description, so the set at the end is number 10 in version 1 and 11 otherwise.
  const int cmpElem = v1 ? 7 : 8;
  const int component = v1 ? 8 : 9;
  const int text = component + 1;
  const int set = text + 1;
  // Lines 0 to 2, in the design list, with a use count that is wrong on purpose.
  for (int i = 0; i < 3; ++i) {
    RecordBuilder& r = f.Add(kLineKind, i, i < 2 ? i + 1 : 6, i > 0 ? i - 1 : -1, 7);
    BinaryWriter& w = r.At(5);
    w.U8(1);
    // Five doubles left at zero. The loaded line is checked by its end points, which follow them.
    w.Zeros(40);
    w.F64(corners[i].x);
    w.F64(corners[i].y);
    w.F64(corners[(i + 1) % 3].x);
    w.F64(corners[(i + 1) % 3].y);
  }
  for (int i = 0; i < 3; ++i) {
    // The elements chain as 3, 4, 5 with -1 at both ends, and each lies on the line with its own
    // index, 0 to 2.
    RecordBuilder& r = f.Add(kProfileElemKind, 3 + i, i < 2 ? 4 + i : -1, i > 0 ? 2 + i : -1);
    r.At(5).I16(static_cast<std::int16_t>(i));
    r.At(7).I8(1);
    r.At(8).F64(corners[(i + 1) % 3].x);
    r.At(16).F64(corners[(i + 1) % 3].y);
  }
  RecordBuilder& profile = f.Add(kProfileKind, 6, component, 2);
  // First and last element, then users and number of elements. The two links must match the chain
  // 3 to 5, and the count its length of three.
  profile.At(5).I16(3);
  profile.At(7).I16(5);
  profile.At(9).I16(1);
  profile.At(11).I16(3);
  profile.At(13).U8(1);
  // The area of the triangle: 10 * 10 / 2.
  profile.At(94).F64(50);
  if (!v1) {
    RecordBuilder& desc = f.Add(kComponentDescKind, 7, -1, -1);
    desc.At(5).FixedText("Old part", 90);
    desc.At(95).U8(1);
    desc.At(96).F64(4);
  }
  RecordBuilder& ce = f.Add(kComponentElemKind, cmpElem, -1, -1);
  // The target is number 6, the profile, which makes this a component element that has a lead-out
  // record after it from version 2 on.
  ce.At(5).I16(6);
  ce.At(7).I8(1);
  ce.At(8).F64(0);   // entry point
  ce.At(16).F64(5);
  ce.At(56).U16(123);
  ce.At(58).F64(3);  // length
  ce.At(74).I8(1);
  ce.At(75).I8(1);
  if (!v1) {
    // The lead-out record gives a type and a length but no overrun, so the exit has to come from
    // the entry point (0, 5) of the lead-in. It follows its component element directly, as it has
    // no number by which it could be found.
    RecordBuilder out(designfile::legacy::kRecordSize);
    out.At(0).U8(24);
    out.At(5 + 32).U8(131);
    out.At(5 + 34).F64(2);
    f.AddRaw(std::move(out));
  }
  RecordBuilder& cmp = f.Add(kComponentKind, component, text, 6);
  cmp.At(5).FixedText("c:", 3);
  cmp.At(8).FixedText("PROD1", 13);
  cmp.At(21).FixedText("OLDPART", 28);
  // First and last component element are the same one, as the component has only one.
  cmp.At(49).I16(static_cast<std::int16_t>(cmpElem));
  cmp.At(51).I16(static_cast<std::int16_t>(cmpElem));
  // From version 2 on the number of the description stands at offset 53 and moves the fields after
  // it up by two bytes: 53 becomes 55, 71 becomes 73 and 103 becomes 105.
  if (v1) {
    cmp.At(53).I16(1);
    cmp.At(71).F64(10);
    cmp.At(103).I16(2);
  } else {
    cmp.At(53).I16(7);
    cmp.At(55).I16(1);
    cmp.At(73).F64(10);
    cmp.At(105).I16(2);
  }
  RecordBuilder& t = f.Add(kTextKind, text, set, component);
  // One text record follows, and it holds nothing but characters from its first byte on.
  t.At(5).I16(1);
  t.At(7).F64(1);
  t.At(31).F64(4);
  RecordBuilder body(designfile::legacy::kRecordSize);
  body.At(0).FixedText("Old text", 9);
  f.AddRaw(std::move(body));
  // The last element of the list. Its holes are not stored: four of them, 90 degrees apart on a
  // radius of 50, are to be made from these parameters by the load.
  RecordBuilder& s = f.Add(kSetKind, set, -1, text);
  s.At(5).F64(100);
  s.At(21).I8(kCircularSet);
  s.At(22).F32(50);   // radius
  s.At(26).F32(0);    // start angle
  s.At(30).F32(90);   // angular pitch
  s.At(34).I16(4);    // quantity
  s.At(36).U8(1);     // origin at the centre
  s.At(43).I8(kRoundHole);
  s.At(44).F32(6);
  s.At(108).I16(-1);
  s.At(110).I16(-1);
  return f.Build(0, set, set + 1);
}

// Each kind of hole set and of hole keeps its parameters at the record's
// offsets 37 (set) and 59 (hole), in its own field order, and reads them
// back. The values are chosen so their single-precision bytes are plain.
TEST(DesignFile, EverySetAndHoleKindKeepsItsParameterBytes) {
  // The expected bytes are written in hexadecimal, two digits for each byte, and their length
  // decides how much of each block is compared.
  struct Case {
    const char* name;
    void (*fill)(HoleSetParams&);
    const char* setBytes;
    const char* holeBytes;
  };
  const Case cases[] = {
      {"rectangular set of round holes",
       [](HoleSetParams& p) {
         p.setKind = kRectangularSet;
         // Three floats and one byte: 1 is stored low byte first as 0000803f, 2 as 00000040 and
         // 0.5 as 0000003f, and the 3 as 03. Values like these have no rounding that could blur
         // the comparison.
         p.set.rectangular = {1, 2, 0.5f, 3};
         p.holeKind = kRoundHole;
         p.hole.round = {2, 4, 0.5f, 1, 0, 1, 0};
       },
       "0000803f000000400000003f03", "00000040000080400000003f010001"},
      {"circular set of slots",
       [](HoleSetParams& p) {
         p.setKind = kCircularSet;
         p.set.circular = {5, 1, 2, 0.5f, 1};
         p.holeKind = kSlotHole;
         p.hole.slot = {1, 2, 0.5f, 1};
       },
       "05000000803f000000400000003f01", "0000803f000000400000003f01"},
      {"linear set of rectangles",
       [](HoleSetParams& p) {
         p.setKind = kLinearSet;
         p.set.linear = {4, 2, 0.5f, 2};
         p.holeKind = kRectangleHole;
         p.hole.rectangle = {1, 2, 0.5f, 4, 2, 1};
       },
       "0400000000400000003f02", "0000803f000000400000003f000080400201"},
      {"grid of points",
       [](HoleSetParams& p) {
         p.setKind = kGridSet;
         p.set.grid = {3, 2, 1, 2, 0.5f, 4, 1};
         p.holeKind = kPointHoles;
         p.hole.points = 1;
       },
       "030002000000803f000000400000003f0000804001", "01"},
  };
  auto hex = [](std::string_view bytes) {
    std::string out;
    // The loop variable is unsigned so that a byte such as 0x80 prints as 80. As a negative char
    // it would be widened and print as ffffff80.
    for (unsigned char c : bytes) out += FormatC("%02x", c);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDesign doc;
    Element* set = AppendElement(doc.design, kSetKind);
    set->set.basePoint = {10, 20};
    c.fill(set->set.params);
    const std::string bytes = BuildDesignFileBytes(doc.design, {});
    // The set is the only element, so its record comes right after the header. The view stays
    // valid because bytes lives until the end of the loop.
    const std::string_view record = std::string_view(bytes).substr(designfile::kHeaderSize, designfile::kRecordSize);
    const std::string setHex = c.setBytes;
    const std::string holeHex = c.holeBytes;
    EXPECT_EQ(hex(record.substr(37, setHex.size() / 2)), setHex);
    EXPECT_EQ(hex(record.substr(59, holeHex.size() / 2)), holeHex);

    TestDesign loaded;
    ASSERT_EQ(LoadDesignFileBytes(loaded.design, bytes, loaded.context), "");
    ASSERT_NE(loaded.design.first, nullptr);
    EXPECT_EQ(loaded.design.first->set.params.setKind, set->set.params.setKind);
    EXPECT_EQ(loaded.design.first->set.params.holeKind, set->set.params.holeKind);
    // Covers the fields that the two hexadecimal pieces leave out.
    EXPECT_EQ(BuildDesignFileBytes(loaded.design, {}), bytes);
  }
}

// Loads the same small design in each old layout. What an old version does not store must get a
// fixed value, so the expected description and lead-out depend on the version.
TEST(DesignFileVersions, OlderVersionsLoad) {
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE("version " + std::to_string(version));
    TestDesign doc;
    ASSERT_EQ(LoadDesignFileBytes(doc.design, LegacyDesign(version), doc.context), "");
    std::vector<Element*> list;
    for (Element* e = doc.design.first; e != nullptr; e = e->next) list.push_back(e);
    // Three lines, the profile, the component, the text and the set. Profile elements, component
    // element and description belong to their owners and must not turn up in the design list.
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0]->line.end, (Point{10, 0}));
    // Use counts are counted again from the profiles, whatever the file says.
    EXPECT_EQ(list[0]->useCount, 1);
    const Element* profile = list[3];
    EXPECT_EQ(profile->profile.count, 3);
    EXPECT_EQ(profile->profile.first->pfElem.base, list[0]);
    EXPECT_EQ(profile->profile.last->pfElem.destination, (Point{0, 0}));
    const Element* component = list[4];
    EXPECT_EQ(component->name, "OLDPART");
    EXPECT_EQ(component->directory, "PROD1");
    EXPECT_EQ(component->cmp.upperRight.x, 10);
    EXPECT_EQ(component->cmp.plateType, 2);
    ASSERT_NE(component->cmp.description, nullptr);
    EXPECT_EQ(component->cmp.description->description, version == 1 ? "No Description" : "Old part");
    const ComponentElemData& ce = component->cmp.first->cmpElem;
    EXPECT_EQ(ce.target, profile);
    EXPECT_EQ(ce.leadIn.type, 123);
    EXPECT_EQ(ce.leadIn.entry, (Point{0, 5}));
    EXPECT_DOUBLE_EQ(ce.leadIn.length, 3);
    EXPECT_EQ(ce.leadOut.type, version == 1 ? 133 : 131);
    EXPECT_DOUBLE_EQ(ce.leadOut.length, version == 1 ? 0 : 2);
    // A lead-out record without overrun takes the lead-in's entry point.
    EXPECT_EQ(ce.leadOut.exit, (Point{0, 5}));
    EXPECT_EQ(list[5]->text, "Old text");
    const Element* set = list[6];
    EXPECT_EQ(CountSetHoles(set), 4);
    // The first hole is at angle 0 on the radius of 50, so its x is that of the centre plus the
    // radius: 100 + 50 = 150.
    EXPECT_NEAR(set->set.first->setElem.position.x, 150, 1e-9);
    EXPECT_DOUBLE_EQ(doc.design.dimensionStyle.textSize, 2.5);
  }
}

// Turns each old design into the current layout, loads that and writes it again. Different bytes
// would mean that the first load left a value which the next one changes, so that a design would
// alter by being opened and saved.
TEST(DesignFileVersions, OlderVersionsSaveTheSameTwice) {
  // The lead-out an old file does not store gets the exit a reload gives it.
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE("version " + std::to_string(version));
    TestDesign first;
    ASSERT_EQ(LoadDesignFileBytes(first.design, LegacyDesign(version), first.context), "");
    const std::string once = BuildDesignFileBytes(first.design, {});
    TestDesign second;
    ASSERT_EQ(LoadDesignFileBytes(second.design, once, second.context), "");
    EXPECT_EQ(BuildDesignFileBytes(second.design, {}), once);
  }
}

// Sets a 32-bit field of every record of a kind (the design's own records).
void PatchEveryRecord(std::string& b, int kind, std::size_t offset, std::int32_t value) {
  for (std::size_t r = 0; designfile::kHeaderSize + (r + 1) * designfile::kRecordSize <= b.size(); ++r) {
    // Offset counts from the start of the record, and its four bytes must lie within it. A
    // continuation record that carries the same kind, such as the second one of a component, is
    // changed as well.
    if (KindAt(b, r) == kind) std::memcpy(&b[designfile::kHeaderSize + r * designfile::kRecordSize + offset], &value, 4);
  }
}

// Falsifies the use and user counts in a good file and expects the load to ignore them, both in
// the values it leaves and in how the design can be cleared afterwards.
TEST(DesignFileCounts, CountsAreTakenFromTheLinksNotTheFile) {
  TestDesign source;
  BuildBracket(source.design);
  std::string bytes = BuildDesignFileBytes(source.design, {});
  // Geometry said unused, the profile and the set said to have no users, and
  // records that nothing uses said in use: clearing such a design freed
  // records still linked, or waited for ever on the ones said in use.
  PatchEveryRecord(bytes, kLineKind, 14, 0);
  PatchEveryRecord(bytes, kProfileKind, 28, 0);
  PatchEveryRecord(bytes, kSetKind, 77, 0);
  PatchEveryRecord(bytes, kProfileKind, 14, 3);
  PatchEveryRecord(bytes, kComponentKind, 14, 2);
  PatchEveryRecord(bytes, kSetKind, 14, 1);
  TestDesign doc;
  ASSERT_EQ(LoadDesignFileBytes(doc.design, bytes, doc.context), "");
  int lines = 0;
  for (Element* e = doc.design.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      // Each of the four lines carries one profile element, so it is used once. The profile and
      // the set are counted as users by the component instead, and their use counts stay 0.
      EXPECT_EQ(e->useCount, 1);
      ++lines;
    } else {
      EXPECT_EQ(e->useCount, 0) << "kind " << int(e->kind);
    }
    if (e->kind == kProfileKind) {
      EXPECT_EQ(e->profile.users, 1);
    }
    if (e->kind == kSetKind) {
      EXPECT_EQ(e->set.users, 1);
    }
  }
  EXPECT_EQ(lines, 4);
  // Clearing ends with an empty list only if the counts agree with the links, so this tries out
  // the recounted values and not just their look.
  ResetDesign(doc.design);
  EXPECT_EQ(doc.design.first, nullptr);
}

// Each case spoils one field of a good file. It then checks that the load throws, shows one box,
// lets go of the file and leaves no half-loaded design behind.
TEST(DesignFileRefusal, UnknownVersionsAndBrokenFilesAreRefused) {
  DataTree tree;
  TestDesign source;
  AddPolygonProfile(source.design, {{0, 0}, {10, 0}, {0, 10}});
  const std::string good = BuildDesignFileBytes(source.design, {});
  // Works on a copy, so that each case has just one fault. The version is a field of two bytes and
  // is patched with size 2, which leaves the field after it alone.
  auto patched = [&](std::size_t offset, std::int32_t value, int size = 4) {
    std::string b = good;
    std::memcpy(&b[offset], &value, static_cast<std::size_t>(size));
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool leavesEmpty;  // an unknown version empties the design
  };
  const std::size_t rec = designfile::kHeaderSize;
  const Case cases[] = {
      {"version 5", patched(69, 5, 2), true},
      {"version 0", patched(69, 0, 2), true},
      {"shorter than a header", good.substr(0, 100), false},
      {"count beyond the file", patched(31, 8), false},
      {"negative count", patched(31, -3), false},
      {"records cut short", good.substr(0, good.size() - 10), false},
      {"link beyond the count", patched(rec + 6, 40), false},
      {"list running in a circle", patched(rec + 2 * designfile::kRecordSize + 6, 0), false},
      {"profile element on a profile", patched(rec + 3 * designfile::kRecordSize + 20, 6), false},
      {"number given twice", patched(rec + designfile::kRecordSize + 2, 0), false},
      {"unknown kind", patched(rec, 99, 2), false},
      {"profile count not its chain", patched(rec + 3 * designfile::kRecordSize + 32, 2), false},
      {"first element beyond the file", patched(23, 40), false},
      {"last element beyond the file", patched(27, 40), false},
      {"no elements but a first one", patched(31, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes(tree.DesignFile("bracket.des"), c.bytes);
    TestDesign doc;
    // Shows what became of the design: after a refusal this same element must still be the only
    // one, unless an unknown version has emptied the design.
    Element* kept = AppendElement(doc.design, kPointKind);
    doc.design.modified = 0;
    DesignDataFile dataFile;
    EXPECT_THROW(LoadDesignFile(doc.design, dataFile, doc.context), DesignFileError);
    ASSERT_EQ(doc.messages.boxes.size(), 1u);
    EXPECT_EQ(doc.messages.boxes[0].text, "File not of Korvaline format");
    EXPECT_EQ(doc.messages.boxes[0].caption, "Design");
    EXPECT_EQ(doc.messages.boxes[0].style, MB_ICONEXCLAMATION | MB_TASKMODAL);
    EXPECT_FALSE(dataFile.IsOpen());
    if (c.leavesEmpty) {
      EXPECT_EQ(doc.design.first, nullptr);
    } else {
      EXPECT_EQ(doc.design.first, kept);
      EXPECT_EQ(doc.design.last, kept);
    }
    EXPECT_EQ(doc.design.name, "bracket.des");
  }
  // A missing file raises the exception with the open error and shows nothing.
  TestDesign doc;
  doc.design.name = "missing.des";
  DesignDataFile dataFile;
  try {
    LoadDesignFile(doc.design, dataFile, doc.context);
    ADD_FAILURE() << "no exception";
  } catch (const DesignFileError& e) {
    // The error tells the caller why the file could not be opened. As the load itself shows no box
    // in this case, telling the user is left to the caller.
    EXPECT_EQ(e.error(), OpenError::NotFound);
  }
  EXPECT_TRUE(doc.messages.boxes.empty());
}

// The design file and its components are saved separately: failure of the first is reported and
// makes the result 0, but the components are still written.
TEST(DesignFileSave, AFailedSaveSaysSoAndKeepsTheDesignModified) {
  DataTree tree;
  TestDesign doc;
  BuildBracket(doc.design);
  doc.design.directory = "NODES";  // no such design folder
  DesignDataFile dataFile;
  EXPECT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 0);
  EXPECT_EQ(doc.design.modified, 1);
  EXPECT_FALSE(dataFile.IsOpen());
  EXPECT_EQ(doc.status.texts, (std::vector<std::string>{"Can't open c:\\nest\\user\\design\\NODES\\geometry\\bracket.des!",
                                                        "Saving component BRACKET"}));
  ASSERT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(doc.messages.boxes[0].text,
            "Can't open c:\\nest\\user\\design\\NODES\\geometry\\bracket.des!\n"
            "The folder c:\\nest\\user\\design\\NODES\\geometry does not exist.");
  EXPECT_EQ(doc.messages.boxes[0].caption, "Design");
  EXPECT_EQ(doc.messages.boxes[0].style, MB_OK | MB_ICONSTOP);
  // The components are saved all the same.
  EXPECT_TRUE(std::filesystem::exists(tree.ComponentFile("BRACKET.cmp")));

  // A name that would climb out of the data tree builds no path.
  doc.status.texts.clear();
  // The path still appears in the message as the user would read it, but the save has to fail
  // before it comes to a file.
  doc.design.directory = "..";
  EXPECT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 0);
  EXPECT_EQ(doc.design.modified, 1);
  EXPECT_EQ(doc.status.texts.front(), "Can't open c:\\nest\\user\\design\\..\\geometry\\bracket.des!");
}

// The box of a save that failed says why after the documented text, and,
// for a folder the user did not choose, where it came from: the design
// folder of the user settings, with the installation's home drive when
// that is another drive. The status line keeps the documented text alone.
TEST(DesignFileSave, TheBoxSaysWhyAndWhereAFolderTheUserDidNotChooseCameFrom) {
  DataTree tree;
  Configuration& config = ProgramConfiguration();
  // The messages quote this path as it stands, so the settings file itself need not exist for the
  // test.
  config.userSettingsFile = "n:\\nest\\network\\user1\\nestuser.ini";
  const std::string map = (WindowsDirectory() / "drives.map").string();
  // Puts drive n: into the map with a folder that is missing. It has to be done before the cases
  // are set up, because the expected text names that folder.
  const std::string notMounted = tree.MapMissingDrive('n').string();
  struct Case {
    const char* name;
    const char* drive;
    const char* homeDrive;
    bool fromSettings;
    std::string box;
  };
  const Case cases[] = {
      {"chosen by the user", "c:", "c:", false,
       "Can't open c:\\nest\\user\\design\\NODES\\geometry\\bracket.des!\n"
       "The folder c:\\nest\\user\\design\\NODES\\geometry does not exist."},
      {"from the user settings", "c:", "c:", true,
       "Can't open c:\\nest\\user\\design\\NODES\\geometry\\bracket.des!\n"
       "The folder c:\\nest\\user\\design\\NODES\\geometry does not exist.\n"
       "The design folder c: NODES comes from the user settings n:\\nest\\network\\user1\\nestuser.ini. "
       "Choose the drive and folder in File/Save As."},
      {"from the user settings, the data on another drive", "C:", "n:", true,
       "Can't open C:\\nest\\user\\design\\NODES\\geometry\\bracket.des!\n"
       "The folder C:\\nest\\user\\design\\NODES\\geometry does not exist.\n"
       "The design folder C: NODES comes from the user settings n:\\nest\\network\\user1\\nestuser.ini; "
       "this installation's home drive is n:. Choose the drive and folder in File/Save As."},
      {"a drive the map does not name", "q:", "c:", false,
       "Can't open q:\\nest\\user\\design\\NODES\\geometry\\bracket.des!\nDrive q: is not in the drive map " +
           map + "."},
      // The drive not mounted is the cause, before where the folder came from.
      {"from the user settings, on a drive that is not there", "n:", "n:", true,
       "Can't open n:\\nest\\user\\design\\NODES\\geometry\\bracket.des!\n"
       "Drive n: is mapped to " + notMounted + ", which is not there.\n"
       "The design folder n: NODES comes from the user settings n:\\nest\\network\\user1\\nestuser.ini. "
       "Choose the drive and folder in File/Save As."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDesign doc;
    BuildBracket(doc.design);
    doc.design.drive = c.drive;
    doc.design.directory = "NODES";
    doc.design.folderFromSettings = c.fromSettings;
    // The configuration is shared by the whole program, so each case sets the home drive again
    // instead of relying on what the case before it left.
    config.system.NestHomeDrive = c.homeDrive;
    DesignDataFile dataFile;
    EXPECT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 0);
    ASSERT_FALSE(doc.messages.boxes.empty());  // the components may say more
    EXPECT_EQ(doc.messages.boxes[0].text, c.box);
    ASSERT_FALSE(doc.status.texts.empty());
    // The status line must equal the box up to its first line break, which leaves out the reason
    // and the origin of the folder.
    EXPECT_EQ(doc.status.texts.front(), c.box.substr(0, c.box.find('\n')));
  }
}

// A save whose write fails at any step, the first save of a new design or
// one over its old file, leaves the file as it was (no file at all for a new
// design), keeps the design modified and says so in a box; a save cut short
// at any step leaves the old file (or none) or the new one whole.
TEST(DesignFileSave, AFailedOrCutShortSaveLeavesTheOldFileOrNone) {
  DataTree tree;
  const std::filesystem::path file = tree.DesignFile("bracket.des");
  const std::string cantOpen = "Can't open c:\\nest\\user\\design\\DES1\\geometry\\bracket.des!";
  // A design without components: the design file is its only write.
  auto build = [](DesignDatabase& design) { AddPolygonProfile(design, {{0, 0}, {10, 0}, {0, 10}}); };
  TestDesign newer;
  build(newer.design);
  const std::string newBytes = BuildDesignFileBytes(newer.design, {});
  TestDesign older;
  AppendElement(older.design, kPointKind);
  const std::string oldBytes = BuildDesignFileBytes(older.design, {});
  for (const bool firstSave : {true, false}) {
    testing::SharedFileWriter writer;
    writer.name = firstSave ? "first save of a design" : "save over a design";
    writer.folder = file.parent_path();
    // Puts the folder back to its state before a save: no file for a first save, the one-point
    // design otherwise. The file is removed first, so nothing from an earlier attempt is left.
    writer.writeOld = [&] {
      std::filesystem::remove(file);
      if (!firstSave) testing::WriteFileBytes(file, oldBytes);
    };
    writer.writeNew = [&] {
      TestDesign doc;
      build(doc.design);
      DesignDataFile dataFile;
      const int result = SaveDesignFile(doc.design, dataFile, doc.context);
      // A reported failure must have its full effect: the design still modified, one status line,
      // and one box that starts with the same text and goes on with the reason.
      if (result == 0) {
        EXPECT_EQ(doc.design.modified, 1);
        EXPECT_EQ(doc.status.texts, (std::vector<std::string>{cantOpen}));
        EXPECT_EQ(doc.messages.boxes.size(), 1u);
        for (const testing::SinkBox& box : doc.messages.boxes) {
          EXPECT_EQ(box.text.substr(0, box.text.find('\n')), cantOpen);
          EXPECT_NE(box.text.find("\nWriting it failed: "), std::string::npos) << box.text;
          EXPECT_EQ(box.caption, "Design");
          EXPECT_EQ(box.style, MB_OK | MB_ICONSTOP);
        }
      }
      return result == 1;
    };
    // Tells which version is on disk after a save that failed or was cut short. A missing file
    // counts as the old state only for a first save; when there was a file before, its loss is
    // neither version, and so is any mixture of bytes.
    writer.load = [&] {
      if (!std::filesystem::exists(file)) {
        return firstSave ? testing::FoundVersion::kOld : testing::FoundVersion::kNeither;
      }
      const std::string bytes = testing::ReadFileBytes(file);
      if (bytes == newBytes) return testing::FoundVersion::kNew;
      return !firstSave && bytes == oldBytes ? testing::FoundVersion::kOld : testing::FoundVersion::kNeither;
    };
    const testing::WriteFaultFigures figures = testing::SweepWriteFaults(writer);
    // The number of steps is fixed here for both kinds of save, so a change in how the file is
    // written shows up even when no fault is found.
    EXPECT_EQ(figures.steps, 6);
    EXPECT_EQ(figures.faults, 0);
  }
}

// The design on screen holds its file; marked read-only meanwhile, it is
// not written over: the save says it cannot open the file, the file keeps
// its bytes and the design stays modified.
TEST(DesignFileSave, AHeldDesignMarkedReadOnlyIsNotWrittenOver) {
  DataTree tree;
  TestDesign doc;
  BuildBracket(doc.design);
  DesignDataFile dataFile;
  ASSERT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 1);
  ASSERT_TRUE(dataFile.IsOpen());
  const std::filesystem::path file = tree.DesignFile("bracket.des");
  const std::string before = testing::ReadFileBytes(file);
  // The file is already open in dataFile when its permissions change, so the open handle alone
  // would not tell the save that writing is no longer wanted.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  // Makes the design differ from the file, so that an unwanted write would show in the bytes
  // compared below.
  AddPolygonProfile(doc.design, {{0, 0}, {10, 0}, {0, 10}});
  doc.design.modified = 1;
  EXPECT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 0);
  ASSERT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(doc.messages.boxes[0].text,
            "Can't open c:\\nest\\user\\design\\DES1\\geometry\\bracket.des!\nWriting it failed: Permission denied.");
  EXPECT_EQ(testing::ReadFileBytes(file), before);
  EXPECT_EQ(doc.design.modified, 1);
  dataFile.Close();
}

// Runs design_file_holder as a second process that keeps the file open. While it does, this
// process can neither save nor load the design; once it has ended, the same save succeeds.
TEST(DesignFileSave, ADesignHeldByAnotherProcessCannotBeSaved) {
  DataTree tree;
  TestDesign doc;
  BuildBracket(doc.design);
  DesignDataFile dataFile;
  ASSERT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 1);
  const std::string before = testing::ReadFileBytes(tree.DesignFile("bracket.des"));
  // Held: a second open of this process is refused too.
  SharedFile probe;
  // The probe asks only to read and lets others read and write, so the refusal comes from the way
  // the design holds its file and not from what the probe asks for.
  EXPECT_FALSE(probe.Open(tree.DesignFile("bracket.des"), FileAccess::Read, FileShare::ReadWrite,
                          FileDisposition::OpenExisting));
  EXPECT_EQ(probe.error(), OpenError::SharingViolation);
  // Lets go of the file so that the other process can open it; otherwise its load would fail and
  // it would end with code 3 without creating the ready file.
  dataFile.Close();

  // The two files are the signals between the processes: the holder creates the first when it has
  // the design open, and ends when it sees the second.
  const auto ready = tree.driveC() / "ready";
  const auto stop = tree.driveC() / "stop";
  std::string error;
  std::optional<ChildProcess> child = StartProgram(testing::BinDir() / "design_file_holder",
                                                   {std::getenv("KORVALINE_WINDIR"), ready.string(), stop.string()},
                                                   &error);
  ASSERT_TRUE(child) << error;
  // The save must not be tried before the holder has the file, or it would succeed and the test
  // would fail by chance.
  const std::string why = testing::WaitForProgramTo(child->pid, [&] { return std::filesystem::exists(ready); });
  ASSERT_TRUE(std::filesystem::exists(ready)) << why;

  doc.design.modified = 1;
  EXPECT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 0);
  ASSERT_EQ(doc.messages.boxes.size(), 1u);
  EXPECT_EQ(doc.messages.boxes[0].text, "File is already in use by another user");
  EXPECT_EQ(doc.messages.boxes[0].caption, "Design");
  EXPECT_EQ(doc.messages.boxes[0].style, MB_ICONSTOP);
  EXPECT_EQ(doc.design.modified, 1);
  EXPECT_FALSE(dataFile.IsOpen());

  // Loading it in this process fails with the sharing violation as well.
  TestDesign other;
  DesignDataFile otherFile;
  try {
    LoadDesignFile(other.design, otherFile, other.context);
    ADD_FAILURE() << "no exception";
  } catch (const DesignFileError& e) {
    EXPECT_EQ(e.error(), OpenError::SharingViolation);
  }

  // Ends the holder in good time; it would otherwise stop by itself only after 30 seconds.
  testing::WriteFileBytes(stop, "");
  std::string hung;
  WaitResult done = testing::WaitForStartedProgramToEnd(*child, hung);
  if (done.status == WaitStatus::kTimedOut) WaitForProgram(*child, 0, true);
  EXPECT_EQ(done.status, WaitStatus::kExited) << hung;
  // Code 0 means that the holder had loaded the design; it returns 2 for a wrong number of
  // arguments and 3 when the load failed.
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_EQ(testing::ReadFileBytes(tree.DesignFile("bracket.des")), before);
  // The refused save did no lasting harm: the design can be saved with the same objects as soon as
  // the file is free.
  EXPECT_EQ(SaveDesignFile(doc.design, dataFile, doc.context), 1);
}

// A design or component file whose header is refused is refused without
// its body being read, however large it is: a zero-filled file of 138 MB
// took seconds and several times its size in memory to be refused.
TEST(PartFileHeaders, AFileRefusedByItsHeaderIsNotReadFurther) {
  // The two kinds of file differ in path, in the way they are read and in the box they show, so
  // each case brings its own functions for these.
  struct Case {
    const char* what;
    const char* box;
    std::function<std::filesystem::path(const DataTree&)> file;
    std::function<void(TestDesign&)> read;
  };
  const Case cases[] = {
      {"design file", "File not of Korvaline format",
       [](const DataTree& tree) { return tree.DesignFile("bracket.des"); },
       [](TestDesign& doc) {
         DesignDataFile dataFile;
         EXPECT_THROW(LoadDesignFile(doc.design, dataFile, doc.context), DesignFileError);
       }},
      {"component file", "Can't open file\nc:\\nest\\user\\prod\\PROD1\\comp\\BRACKET.cmp",
       [](const DataTree& tree) { return tree.ComponentFile("BRACKET.cmp"); },
       [](TestDesign& doc) {
         // The box of a component file offers a choice, and this is the answer it gets. The read
         // then ends with 0 instead of an exception.
         doc.messages.answers = {IDABORT};
         EXPECT_EQ(ReadComponentFile(doc.design, testing::NewComponent(doc.design), doc.context), 0);
       }},
  };
  constexpr std::size_t kFileBytes = 8 << 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataTree tree;
    testing::WriteFileBytes(c.file(tree), std::string(kFileBytes, '\0'));
    TestDesign doc;
    // The counter is for the whole process, so it is read just before and just after the call,
    // when the file has been written and the design set up.
    const std::int64_t before = testing::ProcessBytesRead();
    c.read(doc);
    // The file has 8 MB and the limit is 64 KB, which leaves room for the header and some
    // buffering but not for reading the body.
    EXPECT_LT(testing::ProcessBytesRead() - before, 64 * 1024);
    ASSERT_EQ(doc.messages.boxes.size(), 1u);
    EXPECT_EQ(doc.messages.boxes[0].text, c.box);
  }
}

}  // namespace
}  // namespace korv
