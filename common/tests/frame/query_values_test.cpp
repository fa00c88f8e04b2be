/*
 * Checks the texts the query dialogs show for points, lengths, angles, drawn elements, components,
 * hole sets and placed items. A query returns a list of fields, each with a control id, a text and
 * a show flag, and the helpers turn that list into maps so a test can ask for one row by its id.
 * QueryContext carries what the element alone does not tell: the container, the picked hole and
 * whether drilling is available. A query is not purely a read, since querying a component also
 * refreshes its stored area and perimeter.
 */
#include "common/frame/query/query_values.h"

#include <gtest/gtest.h>

#include <map>

#include "common/component/component.h"
#include "common/model/containers.h"
#include "common/tests/frame/frame_fixtures.h"

namespace korv::testing {
namespace {

// If two fields share an id, the later text wins. Looking up an id that no field has gives an
// empty string, so a missing row fails against a non-empty expected text.
std::map<int, std::string> Texts(const QueryFields& fields) {
  std::map<int, std::string> out;
  for (const QueryField& f : fields) out[f.id] = f.text;
  return out;
}

// Looking up an absent id gives false, the same as a hidden row; a test that must tell the two
// apart asks count() instead.
std::map<int, bool> Shown(const QueryFields& fields) {
  std::map<int, bool> out;
  for (const QueryField& f : fields) out[f.id] = f.show;
  return out;
}

TEST(QueryValuesTest, PointToPoint) {
  struct Case {
    Point a, b;
    const char* dx;
    const char* dy;
    const char* length;
    const char* angle;
  };
  // From (0, 0) to (3, 4) the angle is atan(4/3) = 53.130 degrees. Swapping the points flips the
  // sign of both differences but not of the length, and the angle becomes 180 + 53.130 = 233.130,
  // so directions below the x axis are shown as positive angles.
  const Case cases[] = {
      {{0, 0}, {3, 4}, "3.000 mm", "4.000 mm", "5.000 mm", "53.130 \xB0"},
      {{3, 4}, {0, 0}, "-3.000 mm", "-4.000 mm", "5.000 mm", "233.130 \xB0"},
  };
  for (const Case& c : cases) {
    auto t = Texts(QueryPointToPointFields(c.a, c.b));
    EXPECT_EQ(t[1203], c.dx);
    EXPECT_EQ(t[1204], c.dy);
    EXPECT_EQ(t[1205], c.length);
    EXPECT_EQ(t[1206], c.angle);
  }
  EXPECT_EQ(Texts(QueryPointToPointFields({0, 0}, {3, 4}))[1201], "(0.000, 0.000)");
}

// The minus sign goes only when rounding leaves nothing but zeros: -1e-9 shows as 0.000, while
// -0.001 still has a digit at three decimals and keeps its sign. -10.0004 loses its last digit but
// stays negative.
TEST(QueryValuesTest, NoValueIsShownAsNegativeZero) {
  struct Case {
    std::string shown;
    const char* expected;
  };
  // A hole at 90 degrees on a pitch circle about the origin lies a hair
  // left of it.
  const double hair = -1e-9;
  FrameDoc doc;
  // The move runs from (10, 20) to just left of x = 10 at y = 5, so its x difference rounds to
  // zero and its y difference is 5 - 20 = -15. Move lengths show two decimals, which is a separate
  // format from QueryLength's three.
  Element* move = AppendElement(doc.design, kIcmKind);
  move->icm.start = {10, 20};
  move->icm.end = {10 + hair, 5};
  const Case cases[] = {
      {QueryPoint({hair, 125}), "(0.000, 125.000)"},
      {QueryPoint({-134, hair}), "(-134.000, 0.000)"},
      {QueryLength(hair), "0.000 mm"},
      {QueryLength(-0.0), "0.000 mm"},
      {QueryLength(-0.001), "-0.001 mm"},
      {QueryLength(-10.0004), "-10.000 mm"},
      {QueryAngleDegrees(hair), "0.000 \xB0"},
      {Texts(QueryElementFields(doc.PointAt(hair, hair), {}))[1201], "(0.000, 0.000)"},
      {Texts(QueryElementFields(move, {}))[1203], "0.00 mm"},
      {Texts(QueryElementFields(move, {}))[1204], "-15.00 mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(QueryValuesTest, SimpleElements) {
  FrameDoc doc;
  Element* point = doc.PointAt(-1, 0);
  Element* endless = CreateLineTwoPoints(doc.design, {0, 5}, {10, 5}, 0);
  Element* segment = doc.Line(1, 1, 4, 5);
  Element* arc = doc.Arc(0, 0, 10, 0, 90);
  Element* circle = doc.Circle(0, 0, 10);
  struct Case {
    const char* name;
    Element* element;
    const char* templateName;
    int id;
    const char* text;
  };
  // An id means something only together with its template: 1203 is the start of a segment, the
  // length of an arc and the perimeter of a circle. The segment spans 3 by 4, hence length 5; the
  // quarter arc of radius 10 measures 10 * pi / 2 = 15.708; the full circle gives 2 * pi * 10 =
  // 62.832 and pi * 100 = 314.159.
  const Case cases[] = {
      {"point position", point, "POINT", 1201, "(-1.000, 0.000)"},
      {"point magnitude and angle", point, "POINT", 1202, "(1.000, 180.000)"},
      {"endless line distance", endless, "LINEINF", 1201, "5.000 mm"},
      {"endless line angle", endless, "LINEINF", 1202, "0.000 \xB0"},
      {"segment start", segment, "LINESEG", 1203, "(1.000, 1.000)"},
      {"segment x length", segment, "LINESEG", 1205, "3.000 mm"},
      {"segment length", segment, "LINESEG", 1207, "5.000 mm"},
      {"arc length", arc, "ARC", 1203, "15.708 mm"},
      {"arc finish angle", arc, "ARC", 1208, "90.000 \xB0"},
      {"circle perimeter", circle, "CIRCLE", 1203, "62.832 mm"},
      {"circle area", circle, "CIRCLE", 1204, "314.159 mm\xB2"},
      {"circle radius", circle, "CIRCLE", 1202, "10.000 mm"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(QueryTemplateFor(c.element), c.templateName) << c.name;
    EXPECT_EQ(Texts(QueryElementFields(c.element, {}))[c.id], c.text) << c.name;
  }
  EXPECT_EQ(QueryTemplateFor(doc.Text(0, 0, 1, 1)), nullptr) << "texts have no dialog";
}

TEST(QueryValuesTest, ComponentQueryRefreshesStoredMeasuresAndHidesModuleRows) {
  FrameDoc doc;
  Element* component = CreateComponent(doc.design, "C", "PROD", "PART", "A part", 0);
  Element* major = doc.Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  CreateComponentElement(doc.design, component, major, kRoleClosedMajor, nullptr, nullptr);
  // The stored measures are zeroed so that the 200 and 60 checked below can come only from the
  // query working them out from the 20 by 10 boundary.
  component->cmp.area = 0;
  component->cmp.perimeter = 0;
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {20, 10};
  QueryContext context;
  auto fields = QueryElementFields(component, context);
  EXPECT_DOUBLE_EQ(component->cmp.area, 200);
  EXPECT_DOUBLE_EQ(component->cmp.perimeter, 60);
  auto t = Texts(fields);
  EXPECT_EQ(t[1201], "PART");
  EXPECT_EQ(t[1203], "A part");
  EXPECT_EQ(t[1204], "(20.000, 10.000)");
  EXPECT_EQ(t[1205], "200 mm\xB2");
  EXPECT_EQ(t[1215], "60.000 mm");
  EXPECT_EQ(t[1216], "1");
  auto shown = Shown(fields);
  for (int id : {1217, 1218, 1219, 1260, 1220, 1261, 1265, 1225}) EXPECT_FALSE(shown[id]) << id;
  // The same component is queried again with only this flag changed, so the rows that appear now
  // depend on it alone. Row 1217 also needs something in the part to report and stays hidden.
  context.drillingAvailable = true;
  shown = Shown(QueryElementFields(component, context));
  for (int id : {1260, 1220, 1261, 1221, 1262, 1263, 1264, 1224, 1265, 1225}) EXPECT_TRUE(shown[id]) << id;
  EXPECT_FALSE(shown[1217]) << "no line marking in the part";
}

TEST(QueryValuesTest, HoleSetRowsFollowTheSetAndHoleTypes) {
  FrameDoc doc;
  Element* set = doc.HoleSet({{10, 10}, {20, 10}, {30, 10}});
  set->set.first->setElem.excluded = 1;
  QueryContext context;
  auto fields = QueryElementFields(set, context);
  std::vector<std::pair<std::string, std::string>> rows;
  // Fields come in pairs, a label and then its value, and the label's show flag decides for both.
  // The bound i + 1 keeps the value index inside the list.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].show) rows.push_back({fields[i].text, fields[i + 1].text});
  }
  // The whole list is compared, so a missing, extra or moved row fails. The Min and Max texts are
  // copied from the result, which means only their labels and places are tested, and the size
  // checks keep those lookups in range. The point position and angle are empty because no hole is
  // picked yet.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"Set Type:", "Random"},          {"Total Points:", "3"},
      {"Excluded Points:", "1"},        {"Included Points:", "2"},
      {"Set Origin:", "Datum"},         {"Base Pos X,Y:", "(0.000, 0.000)"},
      {"Min X,Y:", rows.size() > 6 ? rows[6].second : ""},
      {"Max X,Y:", rows.size() > 7 ? rows[7].second : ""},
      {"Based on Points:", "0"},        {"Based on Circles:", "0"},
      {"Point Type:", "Hole"},          {"Point X,Y:", ""},
      {"Point Angle:", ""},             {"Mark Only:", "No"},
      {"Nominal Diameter:", "2.000 mm"}, {"Tapped:", "No"},
      {"Countersink:", "No"},
  };
  EXPECT_EQ(rows, expected);
  context.pickedHole = set->set.last;
  auto t = Texts(QueryElementFields(set, context));
  EXPECT_EQ(t[1311], "(30.000, 10.000)") << "the picked hole's position";
}

TEST(QueryValuesTest, PlacedItemsAndMoves) {
  FrameDoc doc;
  Element* component = CreateComponent(doc.design, "C", "PROD", "PART", "", 0);
  Element* major = doc.Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  CreateComponentElement(doc.design, component, major, kRoleClosedMajor, nullptr, nullptr);
  Element* nest = AppendElement(doc.design, kNestKind);
  // AppendToContainer is given only the design, so the nest is made the current container before
  // place is called.
  doc.design.container = nest;
  auto place = [&](Element* definition, Point at, double angle, std::int8_t mirror) {
    Element* instance = AllocateElement(doc.design, kNestElemKind);
    instance->nestElem.definition = definition;
    instance->nestElem.position = at;
    instance->nestElem.angle = angle;
    instance->nestElem.mirror = mirror;
    instance->nestElem.upperRightOffset = {20, 10};
    AppendToContainer(doc.design, instance);
    ++nest->nest.count;
    return instance;
  };
  // Angles are stored in radians, so pi / 2 shows as 90 degrees, and a mirror of -1 reads "Yes"
  // where 1 reads "No". Its quantity is "1 of 2": the component is placed directly twice, and
  // neither the placed group nor the group's own member, which also refers to this component, is
  // counted.
  Element* first = place(component, {100, 50}, 3.141592654 / 2, -1);
  place(component, {200, 50}, 0, 1);
  Element* group = AppendElement(doc.design, kGroupKind);
  group->name = "G";
  group->directory = "GRP";
  group->group.flagC = 1;
  // The member and the move below are allocated but not appended to the container; the test links
  // the member into the group by hand and frees both itself at the end.
  Element* member = AllocateElement(doc.design, kNestElemKind);
  member->nestElem.definition = component;
  group->group.first = group->group.last = member;
  Element* placedGroup = place(group, {300, 60}, 0, 1);
  Element* move = AllocateElement(doc.design, kIcmKind);
  move->icm.start = {1, 2};
  move->icm.end = {4, 6};
  // The stored direction matches the move from (1, 2) to (4, 6): 3 / 5 = 0.6 and 4 / 5 = 0.8.
  move->icm.cos = 0.6;
  move->icm.sin = 0.8;
  move->icm.feed = 1;

  QueryContext context;
  context.container = nest;
  struct Case {
    const char* name;
    Element* element;
    const char* templateName;
    int id;
    std::string text;
  };
  // Precision depends on the dialog: positions show three decimals for a placed component, one for
  // a placed group and two for a move.
  const Case cases[] = {
      {"placed position", first, "QUERY1", 1226, "(100.000, 50.000)"},
      {"placed angle", first, "QUERY1", 1227, "90.000 \xB0"},
      {"placed mirror", first, "QUERY1", 1228, "Yes"},
      {"placed quantity", first, "QUERY1", 1229, "1 of 2"},
      {"placed perimeter", first, "QUERY1", 1215, "60 mm"},
      {"placed size", first, "QUERY1", 1204, "(20.000, 10.000)"},
      {"group name", placedGroup, "QUERYGROUP", 1201, "G"},
      {"group members", placedGroup, "QUERYGROUP", 1230, "1"},
      {"group position", placedGroup, "QUERYGROUP", 1226, "(300.0, 60.0)"},
      {"group size", placedGroup, "QUERYGROUP", 1204, "(20.0, 10.0)"},
      {"group own path", placedGroup, "QUERYGROUP", 1231, "Yes"},
      {"group not mirrored", placedGroup, "QUERYGROUP", 1228, "No"},
      {"move start", move, "ICM", 1201, "(1.00, 2.00)"},
      {"move length", move, "ICM", 1205, "5.00 mm"},
      {"move y", move, "ICM", 1204, "4.00 mm"},
      {"move angle", move, "ICM", 1206, "53.130 \xB0"},
      {"move feed", move, "ICM", 1207, "Feed"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(QueryTemplateFor(c.element), c.templateName) << c.name;
    EXPECT_EQ(Texts(QueryElementFields(c.element, context))[c.id], c.text) << c.name;
  }
  auto shown = Shown(QueryElementFields(first, context));
  EXPECT_EQ(shown.count(1264), 0u) << "the placed dialog has no Sets row";
  move->icm.feed = 0;
  EXPECT_EQ(Texts(QueryElementFields(move, context))[1207], "Rapid");
  const std::string weight = Texts(QueryElementFields(first, context))[1210];
  EXPECT_EQ(weight.substr(weight.size() - 3), " kg");
  // The group lets go of its member before the record is freed, so its list does not point at
  // freed memory.
  group->group.first = group->group.last = nullptr;
  FreeElementRecord(doc.design, member);
  FreeElementRecord(doc.design, move);
  doc.design.container = nullptr;
}

}  // namespace
}  // namespace korv::testing
