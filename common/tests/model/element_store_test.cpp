#include "common/model/element_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "common/model/design_database.h"

namespace korv {
namespace {

// Every kind a record is made of, the short ones and a few whole ones.
constexpr int kKinds[] = {0,         kPointKind,    kLineKind,       kCircleKind,     kProfileElemKind,
                          kTextKind, kFilletElemKind, kChamferElem2Kind, kProfileKind, kNestElemKind,
                          kComponentKind, kSetKind};

// A byte pattern that tells records apart.
unsigned char PatternByte(std::uint32_t tag, std::size_t at) { return static_cast<unsigned char>(tag * 31 + at); }

void Stamp(Element& e, std::uint32_t tag) {
  for (std::size_t i = 0; i < KindDataBytes(e.kind); ++i) e.kindBytes[i] = PatternByte(tag, i);
  e.number = tag;
}

bool Stamped(const Element& e, std::uint32_t tag) {
  if (e.number != tag) return false;
  for (std::size_t i = 0; i < KindDataBytes(e.kind); ++i) {
    if (e.kindBytes[i] != PatternByte(tag, i)) return false;
  }
  return true;
}

bool DataZero(const Element& e) {
  for (std::size_t i = 0; i < e.RoomBytes(); ++i) {
    if (e.kindBytes[i] != 0) return false;
  }
  return true;
}

// Records made and freed at random against a map of the live ones: each
// is fresh when made (header as a default record's, data zero, room for
// its kind), no two overlap (each keeps its own stamp while the others are
// written), and once all are freed the store keeps at most one block per
// slot size.
TEST(ElementStoreTest, RandomMakesAndFreesKeepRecordsApart) {
  ElementStore store;
  std::map<Element*, std::uint32_t> live;
  std::mt19937 random(71);
  std::uint32_t nextTag = 1;
  for (int step = 0; step < 60000; ++step) {
    const bool make = live.empty() || random() % 100 < (step < 40000 ? 60 : 30);
    if (make) {
      const int kind = kKinds[random() % std::size(kKinds)];
      Element* e = store.Make(kind);
      ASSERT_EQ(live.count(e), 0u);
      EXPECT_EQ(e->kind, kind);
      EXPECT_EQ(e->activeIndex, -1);
      EXPECT_EQ(e->next, nullptr);
      EXPECT_TRUE(e->text.empty());
      ASSERT_GE(e->RoomBytes(), KindDataBytes(kind));
      ASSERT_TRUE(DataZero(*e));
      Stamp(*e, nextTag);
      live[e] = nextTag++;
    } else {
      auto it = live.begin();
      std::advance(it, static_cast<long>(random() % live.size()));
      ASSERT_TRUE(Stamped(*it->first, it->second)) << "record " << it->second << " was overwritten";
      ElementStore::Free(it->first);
      live.erase(it);
    }
  }
  EXPECT_EQ(store.LiveRecords(), live.size());
  for (const auto& [e, tag] : live) EXPECT_TRUE(Stamped(*e, tag));
  for (const auto& [e, tag] : live) ElementStore::Free(e);
  EXPECT_EQ(store.LiveRecords(), 0u);
  EXPECT_LE(store.Blocks(), static_cast<std::size_t>(ElementStore::kSlotClasses));
}

// The kinds a drawing holds in bulk get records of their kind data only;
// every other kind the whole union.
TEST(ElementStoreTest, BulkKindsGetShortRecords) {
  ElementStore store;
  const struct {
    int kind;
    std::size_t room;
  } cases[] = {
      {kPointKind, sizeof(PointData)},          {kLineKind, sizeof(LineData)},
      {kCircleKind, sizeof(CircleData)},        {kTextKind, sizeof(TextData)},
      {kProfileElemKind, sizeof(ProfileElemData)}, {kChamferElemKind, sizeof(ProfileElemData)},
      {kProfileKind, kKindDataSize},            {kNestElemKind, kKindDataSize},
      {0, kKindDataSize},
  };
  for (const auto& c : cases) {
    Element* e = store.Make(c.kind);
    EXPECT_EQ(e->RoomBytes(), c.room) << "kind " << c.kind;
    ElementStore::Free(e);
  }
}

// A record some code kept past its document stays valid, and goes when it
// is freed.
TEST(ElementStoreTest, RecordOutlivesItsStore) {
  Element* kept = nullptr;
  {
    ElementStore store;
    for (int i = 0; i < 100; ++i) ElementStore::Free(store.Make(kLineKind));
    kept = store.Make(kLineKind);
    kept->line.start = {1, 2};
    kept->text = "a text long enough to live on the heap";
  }
  EXPECT_EQ(kept->line.start, (Point{1, 2}));
  EXPECT_EQ(kept->text, "a text long enough to live on the heap");
  ElementStore::Free(kept);
}

// The document makes and frees its records through its store, and a
// cleared document holds none.
TEST(ElementStoreTest, DocumentRecordsLiveInItsStore) {
  DesignDatabase design;
  ConstructDesign(design);
  for (int i = 0; i < 5000; ++i) AppendElement(design, i % 2 == 0 ? kLineKind : kCircleKind);
  EXPECT_EQ(design.store.LiveRecords(), 5000u);
  ClearDesign(design);
  EXPECT_EQ(design.store.LiveRecords(), 0u);
}

// Copies take the kind's data and leave the rest of the union zero; a
// short record keeps its own room whatever is copied into it.
TEST(ElementStoreTest, CopiesTakeTheKindDataOnly) {
  ElementStore store;
  Element* line = store.Make(kLineKind);
  line->line.start = {3, 4};
  line->line.end = {5, 6};
  line->name = "L";

  Element scratch;
  std::memset(scratch.kindBytes, 0xAB, sizeof scratch.kindBytes);
  scratch = *line;
  EXPECT_EQ(scratch.kind, kLineKind);
  EXPECT_EQ(scratch.dataRoom, 0);
  EXPECT_EQ(scratch.line.end, (Point{5, 6}));
  EXPECT_EQ(scratch.name, "L");
  for (std::size_t i = sizeof(LineData); i < kKindDataSize; ++i) ASSERT_EQ(scratch.kindBytes[i], 0) << i;

  const Element copy(*line);
  EXPECT_EQ(copy.line.start, (Point{3, 4}));

  scratch.line.start = {7, 8};
  *line = scratch;
  EXPECT_EQ(line->line.start, (Point{7, 8}));
  EXPECT_EQ(line->RoomBytes(), sizeof(LineData));
  ElementStore::Free(line);
}

TEST(ElementStoreDeathTest, ALargerKindIsNeverCopiedIntoAShortRecord) {
  ElementStore store;
  Element* point = store.Make(kPointKind);
  Element nest;
  nest.kind = kNestKind;
  EXPECT_DEATH(*point = nest, "element record of 16 data bytes given a kind 8 record");
  ElementStore::Free(point);
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer a read past a short record's kind data, or of a
// freed record, is reported as on the heap.
TEST(ElementStoreDeathTest, SanitizerSeesPastAShortRecordAndFreedRecords) {
  ElementStore store;
  Element* point = store.Make(kPointKind);
  Element* line = store.Make(kLineKind);
  volatile double sink = 0;
  EXPECT_DEATH(sink = point->line.end.x, "AddressSanitizer");
  ElementStore::Free(line);
  EXPECT_DEATH(sink = line->line.start.x, "AddressSanitizer");
  (void)sink;
  ElementStore::Free(point);
}
#endif

}  // namespace
}  // namespace korv
