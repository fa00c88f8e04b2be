// The inter-component moves on small nests of 100 x 50 parts: which gaps
// get a move, which rapid is marked as leading into feed, Clear, every way
// the Feed toggle treats a chain and a following group with leads, the
// Edit ICM modes with their drops and splits, and the stop marker.
#include "nest/path/move_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/sequence/cutting_sequence_ends.h"
#include "common/model/cutting_sequence.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

std::string Kinds(const Element* header) {
  std::string out;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kPlateKind: out += 'P'; break;
      case kIcmKind: out += e->icm.feed != 0 ? 'f' : 'r'; break;
      case kNestElemKind: out += 'N'; break;
      case kStartKind: out += 'S'; break;
      case kStopKind: out += 'T'; break;
      default: out += '?'; break;
    }
  }
  return out;
}

// Start points that tell the variants apart on a placed group: the
// variant's number times 10 above the group's position.
class VariantStarts : public CuttingSequenceServices {
 public:
  Point GetElementStartPoint(Element* e, int variant) override {
    if (IsGroupInstance(e)) return {e->nestElem.position.x, e->nestElem.position.y + 10.0 * variant};
    return CuttingSequenceServices::GetElementStartPoint(e, variant);
  }
};

class MoveCommandsTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    previous_ = SetSequenceServices(&starts_);
    header_ = NewNest(design_, "m.nst");
    component_ = Component(design_, "a.cmp", false);
  }
  void TearDown() override {
    SetSequenceServices(previous_);
    NestFilesTest::TearDown();
  }
  Element* Part(double x, double y, std::uint8_t enslaved = 0, std::uint8_t archived = 0) {
    return CreatePlacedInstance(design_, component_, {x, y}, 0, 1, enslaved, archived, 0);
  }
  Element* GroupWithLeads(double x, double y) {
    Element* group = CreateGroupDefinition(design_, "c:", "job1", "g.grp", "", 0);
    group->group.flagC = 1;
    return CreatePlacedInstance(design_, group, {x, y}, 0, 1, 0, 0, 0);
  }
  Element* Move(double x, double y, std::uint8_t feed = 0) { return CreateInterCutMove(design_, x, y, feed); }

  VariantStarts starts_;
  SequenceServices* previous_ = nullptr;
  Element* header_ = nullptr;
  Element* component_ = nullptr;
};

TEST_F(MoveCommandsTest, MissingMovesOnlyJoinNeighboursWithoutOne) {
  Element* a = Part(100, 100);
  Part(300, 100, 0, 1);  // archived
  Element* b = Part(500, 100);
  Move(700, 100);
  Element* c = Part(700, 100);
  Part(900, 100, 1, 0);  // enslaved
  const int before = header_->nest.count;
  InsertMissingMoves(nullptr, design_);
  EXPECT_EQ(Kinds(header_), "PNNrNrNN");
  EXPECT_EQ(header_->nest.count, before + 1);
  const Element* added = b->prev;
  ASSERT_EQ(added->kind, kIcmKind);
  EXPECT_EQ(added->icm.start.x, Sequence().GetElementEndPoint(a).x);
  EXPECT_EQ(added->icm.end.x, Sequence().GetElementStartPoint(b, 0).x);
  (void)c;
}

TEST_F(MoveCommandsTest, ChainFlagsMarkOnlyTheRapidLeadingIntoFeed) {
  struct Case {
    const char* name;
    std::uint8_t firstFeed, secondFeed;
    std::uint8_t firstMark, secondMark;
  };
  const Case cases[] = {
      {"rapid, feed, part", 0, 1, 1, 0},
      {"feed, rapid, part", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    header_ = NewNest(design_, "m.nst");
    component_ = Component(design_, "a.cmp", false);
    Part(100, 100);
    Element* first = Move(200, 300, c.firstFeed);
    Element* second = Move(300, 100, c.secondFeed);
    Part(300, 100);
    first->icm.leadsIntoFeed = 1;
    second->icm.leadsIntoFeed = 1;
    UpdateMoveChainFlags(header_->nest.last);
    EXPECT_EQ(first->icm.leadsIntoFeed, c.firstMark);
    EXPECT_EQ(second->icm.leadsIntoFeed, c.secondMark);
  }
}

TEST_F(MoveCommandsTest, ClearLeavesOneRapidPerGap) {
  Element* a = Part(100, 100);
  a->nestElem.chain = 1;
  Move(200, 300, 1);
  Move(250, 300, 1);
  Move(300, 100, 1);
  Element* b = Part(300, 100);
  Move(900, 900, 1);
  ClearMoves(design_);
  EXPECT_EQ(Kinds(header_), "PNrNr");
  EXPECT_EQ(a->nestElem.chain, 0);
  const Element* joined = b->prev;
  EXPECT_EQ(joined->icm.start.x, Sequence().GetElementEndPoint(a).x);
  EXPECT_EQ(joined->icm.start.y, Sequence().GetElementEndPoint(a).y);
  EXPECT_EQ(joined->icm.end.x, Sequence().GetElementStartPoint(b, 0).x);
  EXPECT_EQ(joined->icm.end.y, Sequence().GetElementStartPoint(b, 0).y);
  EXPECT_DOUBLE_EQ(joined->icm.t2 - joined->icm.t1, std::hypot(joined->icm.end.x - joined->icm.start.x,
                                                                joined->icm.end.y - joined->icm.start.y));
  EXPECT_EQ(header_->nest.last->icm.end.x, 900);
}

// Each move i runs from node i to a stale end of its own, so that a new end
// shows which point it was set to: 'k' kept, 'n' the next move's start,
// '0', '1', '-' the group's start variants 0, 1 and -1.
struct ToggleCase {
  const char* name;
  char before;      // 'N' placed part, 'S' start marker, 'P' the plate
  bool groupAfter;  // a group with leads follows, else a part
  const char* feeds;
  int chained;      // chain byte of the part before
  int toggled;
  const char* feedsAfter;
  int chainAfter;   // -1: not a part
  const char* ends;
};

TEST_F(MoveCommandsTest, FeedToggleTreatsEveryKindOfChain) {
  const ToggleCase cases[] = {
      {"chained, last re-pointed", 'N', true, "FF", 1, 1, "FR", 0, "k0"},
      {"chained, other keeps end", 'N', true, "FF", 1, 0, "RF", 0, "kk"},
      {"becomes all feed", 'N', true, "RF", 0, 0, "FF", 1, "nk"},
      {"single becomes feed", 'N', true, "R", 0, 0, "F", 1, "0"},
      {"before the rapid", 'N', true, "RR", 0, 0, "FR", 0, "kk"},
      {"is the rapid", 'N', true, "RFR", 0, 2, "RFF", 0, "0k1"},
      {"after the rapid", 'N', true, "RRF", 0, 2, "RRR", 0, "kn0"},
      {"part after, to feed", 'N', false, "R", 0, 0, "F", 1, "k"},
      {"part after, to rapid", 'N', false, "FR", 0, 0, "RR", 0, "kk"},
      {"marker, all feed", 'S', true, "RF", 0, 0, "FF", -1, "n-"},
      {"marker, all feed at last", 'S', true, "FR", 0, 1, "FF", -1, "kk"},
      {"marker, last to rapid", 'S', true, "RF", 0, 1, "RR", -1, "n-"},
      {"marker, last to feed", 'S', true, "RR", 0, 1, "RF", -1, "-1"},
      {"marker, inner to feed", 'S', true, "RRR", 0, 1, "RFR", -1, "kn-"},
      {"marker, inner to rapid", 'S', true, "RFR", 0, 1, "RRR", -1, "knk"},
      {"marker, inner to rapid before feed", 'S', true, "RFF", 0, 1, "RRF", -1, "n-1"},
      {"marker, single move", 'S', true, "R", 0, 0, "F", -1, "k"},
      {"after the plate", 'P', true, "RR", 0, 0, "FR", -1, "kk"},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.name);
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    header_ = NewNest(design_, "m.nst");
    component_ = Component(design_, "a.cmp", false);
    Element* before = nullptr;
    if (c.before == 'N') {
      before = Part(100, 100);
      before->nestElem.chain = static_cast<std::int8_t>(c.chained);
    } else if (c.before == 'S') {
      before = CreateStartMarkerElement(design_, {100, 100}, 5);
    }
    const std::string feeds = c.feeds;
    std::vector<Element*> moves;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
      Element* m = Move(0, 0, feeds[i] == 'F' ? 1 : 0);
      m->icm.start = {200.0 + 100 * i, 400};
      m->icm.end = {250.0 + 100 * i, 7};
      UpdateSegmentNormalForm(m);
      moves.push_back(m);
    }
    Element* after = c.groupAfter ? GroupWithLeads(900, 100) : Part(900, 100);
    ToggleMoveFeed(nullptr, design_, moves[static_cast<std::size_t>(c.toggled)]);
    std::string feedsAfter;
    std::string ends;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      feedsAfter += moves[i]->icm.feed != 0 ? 'F' : 'R';
      const Point end = moves[i]->icm.end;
      char code = '?';
      if (end.x == 250.0 + 100 * i && end.y == 7) {
        code = 'k';
      } else if (i + 1 < moves.size() && end.x == moves[i + 1]->icm.start.x && end.y == moves[i + 1]->icm.start.y) {
        code = 'n';
      } else if (end.x == 900 && end.y == 100) {
        code = '0';
      } else if (end.x == 900 && end.y == 110) {
        code = '1';
      } else if (end.x == 900 && end.y == 90) {
        code = '-';
      }
      ends += code;
      // Every changed end has its line data brought up to date.
      EXPECT_NEAR(moves[i]->icm.t2, moves[i]->icm.cos * end.x + moves[i]->icm.sin * end.y, 1e-9);
    }
    EXPECT_EQ(feedsAfter, c.feedsAfter);
    EXPECT_EQ(ends, c.ends);
    if (c.chainAfter >= 0) {
      EXPECT_EQ(before->nestElem.chain, c.chainAfter);
    }
    (void)after;
  }
}

// With a highlight pen the toggled move shows highlighted while the toggle
// runs and normally at its end; every other move whose end changes is
// highlighted before it changes.
TEST_F(MoveCommandsTest, FeedToggleHighlightsTheMovesItChanges) {
  struct Sink : DrawSink {
    void DrawElement(DesignDatabase&, Element& element, PenRef pen) override { drawn.push_back({&element, pen}); }
    PenRef ErasePen() const override { return &erase; }
    void DrawMarkerCircle(const Point&, bool) override {}
    std::vector<std::pair<Element*, PenRef>> drawn;
    int erase = 0;
  } sink;
  const int highlight = 0;
  // "is the rapid": toggling the last rapid re-points the first rapid too.
  Element* before = Part(100, 100);
  before->nestElem.chain = 0;
  std::vector<Element*> moves;
  for (int i = 0; i < 3; ++i) {
    Element* m = Move(0, 0, i == 1 ? 1 : 0);
    m->icm.start = {200.0 + 100 * i, 400};
    m->icm.end = {250.0 + 100 * i, 7};
    UpdateSegmentNormalForm(m);
    moves.push_back(m);
  }
  GroupWithLeads(900, 100);
  ToggleMoveFeed(&sink, design_, moves[2], &highlight);
  ASSERT_FALSE(sink.drawn.empty());
  EXPECT_EQ(sink.drawn.front(), std::make_pair(moves[2], static_cast<PenRef>(&highlight)));
  EXPECT_EQ(sink.drawn.back(), std::make_pair(moves[2], kPenByState));
  // The first rapid changed its end: highlighted, erased, drawn normally.
  std::vector<PenRef> first;
  for (const auto& [element, pen] : sink.drawn) {
    if (element == moves[0]) first.push_back(pen);
  }
  EXPECT_EQ(first, (std::vector<PenRef>{&highlight, sink.ErasePen(), kPenByState}));
  // Without a pen nothing is highlighted.
  Sink plain;
  ToggleMoveFeed(&plain, design_, moves[2]);
  for (const auto& [element, pen] : plain.drawn) EXPECT_NE(pen, static_cast<PenRef>(&highlight));
}

// A toggle that chains or unchains the part before the moves moves the
// start of the part after them, where its cut-order number stands: that
// part is erased as it was (unchained) and drawn as it now is (chained).
TEST_F(MoveCommandsTest, AFeedToggleThatChainsDrawsThePartAfterAgain) {
  struct Call {
    Element* element;
    bool erase;
    int chainBefore;  // the chain of the part before the moves, as it was drawn
  };
  struct Sink : DrawSink {
    void DrawElement(DesignDatabase&, Element& element, PenRef pen) override {
      calls.push_back({&element, pen == ErasePen(), before->nestElem.chain});
    }
    PenRef ErasePen() const override { return &erase; }
    void DrawMarkerCircle(const Point&, bool) override {}
    Element* before = nullptr;
    std::vector<Call> calls;
    int erase = 0;
  } sink;
  Element* before = Part(100, 100);
  before->nestElem.chain = 0;
  Element* rapid = Move(0, 0);
  rapid->icm.start = {200, 400};
  rapid->icm.end = {250, 7};
  UpdateSegmentNormalForm(rapid);
  Element* after = Part(900, 100);
  sink.before = before;
  ToggleMoveFeed(&sink, design_, rapid);
  ASSERT_EQ(before->nestElem.chain, 1);
  std::vector<std::pair<bool, int>> afterCalls;
  for (const Call& call : sink.calls) {
    if (call.element == after) afterCalls.push_back({call.erase, call.chainBefore});
  }
  EXPECT_EQ(afterCalls, (std::vector<std::pair<bool, int>>{{true, 0}, {false, 1}}));
  // Toggled back, unchained: erased chained, drawn unchained.
  sink.calls.clear();
  ToggleMoveFeed(&sink, design_, rapid);
  ASSERT_EQ(before->nestElem.chain, 0);
  afterCalls.clear();
  for (const Call& call : sink.calls) {
    if (call.element == after) afterCalls.push_back({call.erase, call.chainBefore});
  }
  EXPECT_EQ(afterCalls, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 0}}));
}

TEST_F(MoveCommandsTest, EditModesFollowWhereTheMoveIsPicked) {
  const double t = 1.0;
  // plate, lead move, part a, two rapids with a joint, part b, a trailing move.
  Element* lead = Move(100, 100);
  lead->icm.start = {10, 10};
  UpdateSegmentNormalForm(lead);
  Part(100, 100);
  Element* first = Move(200, 300);
  Element* second = Move(300, 100);
  Part(300, 100);
  Element* trailing = Move(600, 100);
  struct Case {
    const char* name;
    Element* move;
    Point pick;
    int mode;
  };
  const Case cases[] = {
      {"middle", first, {(first->icm.start.x + 200) / 2, (first->icm.start.y + 300) / 2}, kEditSplit},
      {"joint at a move's start", second, {200.5, 299.5}, kEditJointBefore},
      {"joint at a move's end", first, {200, 299.2}, kEditJointAfter},
      {"end of the list", trailing, {599.5, 100}, kEditEnd},
      {"after the plate", lead, {10.5, 10.5}, kEditStart},
      {"start next to a part", first, first->icm.start, kEditSplit},
      {"off the line", first, {250, 250}, -1},
      {"past the end", trailing, {603, 100}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseMoveEditMode(c.move, c.pick, t), c.mode);
  }
}

TEST_F(MoveCommandsTest, ReleasesSplitMoveOrDropJoints) {
  const double t = 1.0;
  Part(100, 100);
  Element* first = Move(200, 300, 1);
  Element* second = Move(300, 100, 1);
  Element* b = Part(300, 100);
  const Point start = first->icm.start;

  // Picked in the middle and let go away from the line: split in two, both
  // at feed.
  const Point middle{(start.x + 200) / 2, (start.y + 300) / 2};
  ASSERT_EQ(BeginMoveEdit(design_, middle, t), first);
  EXPECT_EQ(MoveEdit().mode, kEditSplit);
  EXPECT_EQ(MovesAffectedByEdit(), std::vector<Element*>{first});
  const int count = header_->nest.count;
  FinishMoveEdit(nullptr, design_, {50, 400}, t);
  EXPECT_EQ(Kinds(header_), "PNfffN");
  EXPECT_EQ(header_->nest.count, count + 1);
  Element* piece = first->next;
  EXPECT_EQ(first->icm.end.x, 50);
  EXPECT_EQ(piece->icm.start.x, 50);
  EXPECT_EQ(piece->icm.end.x, 200);
  EXPECT_EQ(piece->icm.end.y, 300);
  EXPECT_EQ(design_.modified, 1);

  // The joint before `second` dragged onto the far end of the move before
  // it: the two become one.
  ASSERT_EQ(BeginMoveEdit(design_, {200.3, 299.6}, t), second);
  EXPECT_EQ(MoveEdit().mode, kEditJointBefore);
  EXPECT_EQ(MovesAffectedByEdit(), (std::vector<Element*>{second, piece}));  // the joint of the two
  FinishMoveEdit(nullptr, design_, {50.4, 399.7}, t);
  EXPECT_EQ(Kinds(header_), "PNffN");
  EXPECT_EQ(second->icm.start.x, 50);
  EXPECT_EQ(second->icm.start.y, 400);
  EXPECT_EQ(b->prev, second);

  // A joint moved to empty space takes both moves with it.
  ASSERT_EQ(BeginMoveEdit(design_, {50, 400}, t), second);
  EXPECT_EQ(MoveEdit().mode, kEditJointBefore);
  FinishMoveEdit(nullptr, design_, {60, 500}, t);
  EXPECT_EQ(first->icm.end.y, 500);
  EXPECT_EQ(second->icm.start.y, 500);

  // Released at the move's own start: no zero-length piece.
  ASSERT_EQ(BeginMoveEdit(design_, {(start.x + 60) / 2, (start.y + 500) / 2}, t), first);
  FinishMoveEdit(nullptr, design_, {start.x + 0.5, start.y - 0.5}, t);
  EXPECT_EQ(Kinds(header_), "PNffN");

  // Nothing near: nothing is taken.
  EXPECT_EQ(BeginMoveEdit(design_, {2000, 1400}, t), nullptr);
  FinishMoveEdit(nullptr, design_, {2000, 1400}, t);
  EXPECT_EQ(Kinds(header_), "PNffN");
}

TEST_F(MoveCommandsTest, AnEndAloneFollowsTheRelease) {
  const double t = 1.0;
  Part(100, 100);
  Element* trailing = Move(600, 100);
  const Point start = trailing->icm.start;
  ASSERT_EQ(BeginMoveEdit(design_, {600, 100}, t), trailing);
  EXPECT_EQ(MoveEdit().mode, kEditEnd);
  FinishMoveEdit(nullptr, design_, {700, 50}, t);
  EXPECT_EQ(trailing->icm.end.x, 700);
  // Let go on the move itself: only redrawn.
  ASSERT_EQ(BeginMoveEdit(design_, {700, 50}, t), trailing);
  FinishMoveEdit(nullptr, design_, {start.x + 0.5, start.y}, t);
  EXPECT_EQ(Kinds(header_), "PNr");
  EXPECT_EQ(trailing->icm.end.x, 700);
}

TEST_F(MoveCommandsTest, StopMarkerJoinsTheSequenceUnlessOnlyThePlateIsThere) {
  program_.nextCuttingOrder = 4;
  Element* alone = CreateStopMarker(design_, {50, 60}, 5);
  EXPECT_EQ(Kinds(header_), "PT");
  EXPECT_EQ(alone->order, 4u);
  Part(100, 100);
  Element* marker = CreateStopMarker(design_, {700, 80}, 5);
  EXPECT_EQ(Kinds(header_), "PTNrT");
  EXPECT_EQ(marker->order, 5u);
  EXPECT_EQ(marker->prev->icm.end.x, 700);
  EXPECT_EQ(marker->prev->icm.end.y, 80);
}

}  // namespace
}  // namespace korv::testing
