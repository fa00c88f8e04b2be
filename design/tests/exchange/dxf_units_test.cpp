// The drawing's units: one part, 100 mm long, written in each unit
// $INSUNITS can name (its numbers divided by that unit's length), comes in
// as the same part in millimetres as the drawing written in millimetres,
// the lines, the circle, the text's place and height, directly and through
// a block; the box names the unit. A drawing that names no unit is read in
// millimetres, and one that marks itself imperial besides is said to be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "design/tests/exchange/dxf_reader_fixture.h"
#include "platform/text/c_locale.h"

namespace korv::testing {
namespace {

// The header's variables; none: the header leaves it out.
struct Header {
  std::optional<int> insunits;
  std::optional<int> measurement;
};

std::string Number(double value) { return FormatC("%.17g", value); }

// The part in units `mmPerUnit` millimetres long: a line 100 mm long from
// the origin, a circle of radius 10 at 50,25, a text 5 high at 10,40, and a
// block of a line and a text placed at 0,60.
std::string PartDrawing(const Header& header, double mmPerUnit) {
  const auto n = [mmPerUnit](double mm) { return Number(mm / mmPerUnit); };
  std::string dxf = "0\nSECTION\n2\nHEADER\n";
  if (header.measurement) dxf += "9\n$MEASUREMENT\n70\n" + std::to_string(*header.measurement) + "\n";
  if (header.insunits) dxf += "9\n$INSUNITS\n70\n" + std::to_string(*header.insunits) + "\n";
  dxf += "0\nENDSEC\n";
  dxf += "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n"
         "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n" + n(100) + "\n21\n0\n"
         "0\nTEXT\n8\n0\n10\n" + n(20) + "\n20\n" + n(5) + "\n40\n" + n(3.5) + "\n1\nIN BLOCK\n"
         "0\nENDBLK\n0\nENDSEC\n";
  dxf += "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n" + n(100) + "\n21\n0\n"
         "0\nCIRCLE\n8\n0\n10\n" + n(50) + "\n20\n" + n(25) + "\n40\n" + n(10) + "\n"
         "0\nTEXT\n8\n0\n10\n" + n(10) + "\n20\n" + n(40) + "\n40\n" + n(5) + "\n1\nPLATE\n"
         "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n" + n(60) + "\n"
         "0\nENDSEC\n0\nEOF\n";
  return dxf;
}

class DxfUnitsTableTest : public DxfReaderTest {
 protected:
  // Every number the design's lines, circles and texts hold, in order.
  std::vector<double> Numbers() const {
    std::vector<double> out;
    for (const Element* e = design_.first; e != nullptr; e = e->next) {
      if (e->kind == kLineKind) {
        out.insert(out.end(), {e->line.start.x, e->line.start.y, e->line.end.x, e->line.end.y});
      } else if (e->kind == kCircleKind) {
        out.insert(out.end(), {e->circle.centre.x, e->circle.centre.y, e->circle.radius});
      } else if (e->kind == kTextKind) {
        out.insert(out.end(), {e->textData.position.x, e->textData.position.y, e->textData.height});
      }
    }
    return out;
  }
  // Imports the drawing; its numbers, and the boxes it gave.
  std::vector<double> Import(const std::string& dxf) {
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportBytes(dxf), 1);
    return Numbers();
  }
  void ExpectSameNumbers(const std::vector<double>& got, const std::vector<double>& meant) {
    ASSERT_EQ(got.size(), meant.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], meant[i], 1e-9 * std::max(1.0, std::fabs(meant[i]))) << "number " << i;
    }
  }
};

TEST_F(DxfUnitsTableTest, EveryUnitComesInAsTheSamePartInMillimetres) {
  const std::vector<double> meant = Import(PartDrawing({4, std::nullopt}, 1.0));
  ASSERT_TRUE(boxes_.Texts().empty());
  // Two lines, a circle and two texts, the first line 100 long.
  ASSERT_EQ(meant.size(), 4u * 2 + 3 + 3 * 2);
  EXPECT_EQ(Of(kLineKind)[0]->line.end.x, 100.0);

  // Each unit's length from its definition.
  constexpr double kInch = 25.4, kFoot = 12 * kInch, kSurveyFoot = 1200.0 / 3937.0 * 1000.0;
  struct Case {
    int insunits;
    const char* name;  // none: read as millimetres, nothing said
    double mmPerUnit;
  };
  const Case cases[] = {
      {-1, nullptr, 1.0},
      {0, nullptr, 1.0},
      {1, "inches", kInch},
      {2, "feet", kFoot},
      {3, "miles", 5280 * kFoot},
      {4, nullptr, 1.0},
      {5, "centimetres", 10.0},
      {6, "metres", 1e3},
      {7, "kilometres", 1e6},
      {8, "microinches", kInch * 1e-6},
      {9, "mils", kInch * 1e-3},
      {10, "yards", 3 * kFoot},
      {11, "angstroms", 1e-7},
      {12, "nanometres", 1e-6},
      {13, "microns", 1e-3},
      {14, "decimetres", 1e2},
      {15, "decametres", 1e4},
      {16, "hectometres", 1e5},
      {17, "gigametres", 1e12},
      {18, "astronomical units", 149597870700.0 * 1e3},
      {19, "light years", 299792458.0 * 365.25 * 86400 * 1e3},
      {20, "parsecs", 149597870700.0 * 1e3 * 648000 / M_PI},
      {21, "US survey feet", kSurveyFoot},
      {22, "US survey inches", kSurveyFoot / 12},
      {23, "US survey yards", 3 * kSurveyFoot},
      {24, "US survey miles", 5280 * kSurveyFoot},
      {25, nullptr, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insunits);
    ExpectSameNumbers(Import(PartDrawing({c.insunits, std::nullopt}, c.mmPerUnit)), meant);
    if (c.name == nullptr) {
      EXPECT_TRUE(boxes_.Texts().empty());
    } else {
      ASSERT_EQ(boxes_.Texts().size(), 1u);
      const std::string said = "The drawing's units are " + std::string(c.name) + ": ";
      EXPECT_EQ(boxes_.Texts()[0].substr(0, said.size()), said);
    }
  }
}

// A drawing's numbers are millimetres unless its header names another unit,
// whatever $MEASUREMENT says; where $MEASUREMENT 0 marks a drawing of no
// unit imperial, its part may be drawn in inches and come in 25.4 times
// small, and the box says which unit was taken and why.
TEST_F(DxfUnitsTableTest, ADrawingOfNoUnitMarkedImperialIsReadInMillimetresAndSaidToBe) {
  const std::vector<double> meant = Import(PartDrawing({}, 1.0));
  ASSERT_TRUE(boxes_.Texts().empty());
  const std::string check = "; its $MEASUREMENT 0 marks it imperial - check its size.";
  struct Case {
    Header header;
    const char* said;  // none: nothing
  };
  const Case cases[] = {
      {{std::nullopt, 1}, nullptr},
      {{std::nullopt, 0}, "The drawing was read in millimetres: its header names no $INSUNITS"},
      {{0, 0}, "The drawing was read in millimetres: its header gives $INSUNITS 0, no unit"},
      {{0, 1}, nullptr},
      {{4, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "$INSUNITS " << c.header.insunits.value_or(-99) << ", $MEASUREMENT "
                                    << c.header.measurement.value_or(-99));
    ExpectSameNumbers(Import(PartDrawing(c.header, 1.0)), meant);
    const std::vector<std::string> said = c.said != nullptr ? std::vector<std::string>{c.said + check}
                                                            : std::vector<std::string>{};
    EXPECT_EQ(boxes_.Texts(), said);
  }
  // A drawing that names its unit says that unit alone.
  ExpectSameNumbers(Import(PartDrawing({1, 0}, 25.4)), meant);
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{
                "The drawing's units are inches: its sizes were converted to millimetres (times 25.4)."});
}

}  // namespace
}  // namespace korv::testing
