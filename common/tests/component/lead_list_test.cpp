/*
 * Checks which shapes and pens DrawLeadList uses for the lead records chained to a placed element.
 * A painter that draws nothing notes each call in order, and the notes are compared with a table.
 * Each piece has its own x coordinate, from 1 to 6, so that a swapped or missing piece can be told
 * from the table.
 */
#include "common/component/lead_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korv {
namespace {

class RecordingPainter : public LeadListPainter {
 public:
  // Only the start point is kept, or the centre for arcs and circles, which is enough to tell
  // which piece was drawn.
  void Line(LeadPen pen, const Point& s, const Point&) override { calls.push_back({"line", pen, s}); }
  void Arc(LeadPen pen, const Point& c, double, const Point&, const Point&) override {
    calls.push_back({"arc", pen, c});
  }
  void Circle(LeadPen pen, const Point& c, double) override { calls.push_back({"circle", pen, c}); }
  struct Call {
    std::string shape;
    LeadPen pen;
    Point at;
  };
  std::vector<Call> calls;
};

TEST(LeadListTest, PiecesAndPens) {
  Element instance;
  instance.kind = kNestElemKind;
  // Four records with two pieces each would make eight calls; two pieces are hidden, which leaves
  // six. Within a record the lead-in comes before the lead-out, and a pen choice changes the
  // lead-in's pen only.
  LeadListRecord records[4];
  records[0].kindWord = 1;  // line pieces, first alternative pen
  records[0].penChoice[0] = 1;
  records[0].leadIn.start = {1, 0};
  records[0].leadOut.start = {2, 0};
  records[1].kindWord = 1;  // second alternative
  records[1].penChoice[1] = 1;
  records[1].leadIn.start = {3, 0};
  records[1].leadOutHidden = 1;
  records[2].kindWord = 0;  // an arc and a full circle
  records[2].leadIn.arc = 1;
  records[2].leadIn.centre = {4, 0};
  records[2].leadOut.centre = {5, 0};
  records[2].penChoice[0] = 1;  // pen choice applies to line pieces only
  records[3].kindWord = 1;
  records[3].leadInHidden = 1;
  records[3].leadOut.start = {6, 0};
  for (int i = 0; i < 4; ++i) {
    records[i].next = i < 3 ? &records[i + 1] : nullptr;
    records[i].prev = i > 0 ? &records[i - 1] : nullptr;
  }
  instance.nestElem.leadFirst = &records[0];
  instance.nestElem.leadLast = &records[3];
  RecordingPainter painter;
  DrawLeadList(painter, &instance);
  // The records are local and are destroyed before the instance, so its pointers to them are
  // cleared first.
  instance.nestElem.leadFirst = nullptr;
  instance.nestElem.leadLast = nullptr;
  struct Expected {
    const char* shape;
    LeadPen pen;
    double x;
  };
  const Expected expected[] = {
      {"line", LeadPen::LeadInAlternative, 1},
      {"line", LeadPen::LeadOut, 2},
      {"line", LeadPen::LeadInSecondAlternative, 3},
      {"arc", LeadPen::LeadIn, 4},
      {"circle", LeadPen::LeadOut, 5},
      {"line", LeadPen::LeadOut, 6},
  };
  ASSERT_EQ(painter.calls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(painter.calls[i].shape, expected[i].shape) << i;
    EXPECT_EQ(painter.calls[i].pen, expected[i].pen) << i;
    EXPECT_EQ(painter.calls[i].at.x, expected[i].x) << i;
  }
}

}  // namespace
}  // namespace korv
