// How a load takes its memory: a tape of many moves makes its entities in
// blocks, not one by one from the heap (each fresh heap page a page fault of
// its own cost a tape of 2 million moves seconds). The heap allocations
// this test program makes are counted by its own operator new.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "platform/text/c_locale.h"
#include "tapetools/tests/tape/tape_test_helpers.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace korv {
namespace {

// A NUM tape of 20,000 straight moves, the torch switched on and off
// around every 100 of them: loaded, freed and loaded again (the second load
// in the room the first gave back), each load comes out whole with a few
// hundred heap allocations at most.
TEST(TapeLoadAllocations, ATapeOfManyMovesMakesItsEntitiesInBlocks) {
  constexpr int kMoves = 20000;
  std::string text = "N1 G71\r\n";
  for (int i = 0; i < kMoves; ++i) {
    if (i % 100 == 0) text += "M70\r\n";
    text += FormatC("G1 X%d.5 Y%d%s\r\n", i % 1000, i / 1000, i % 100 == 99 ? " M71" : "");
  }
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    allocations = 0;
    counting = true;
    testing::Loaded loaded = testing::LoadTape(text);
    counting = false;
    EXPECT_EQ(loaded.dialect, kDialectNum);
    ASSERT_GT(loaded.entities.size(), static_cast<std::size_t>(kMoves));
    EXPECT_EQ(testing::Describe(*loaded.entities.back()), "line (998.5,19)-(999.5,19) rgb 0,0,0 style 0 width 2 kerf 0");
    EXPECT_LT(allocations.load(), 500);
  }
}

}  // namespace
}  // namespace korv
