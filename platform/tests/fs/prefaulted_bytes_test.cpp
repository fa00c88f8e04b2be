#include "platform/fs/prefaulted_bytes.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(PrefaultedBytes, KeepsItsBytesAsItGrowsAndShrinksAndWhenItCannotGrow) {
  PrefaultedBytes room;
  ASSERT_TRUE(room.Resize(10));
  const std::string first = "0123456789";
  first.copy(room.data(), first.size());

  // Past its room: the bytes move into a larger mapping.
  ASSERT_TRUE(room.Resize(3 * 4096 + 1));
  EXPECT_EQ(room.view().substr(0, 10), first);
  room.data()[3 * 4096] = 'z';

  // Shrunk and grown again inside its room: nothing moves.
  const char* before = room.data();
  ASSERT_TRUE(room.Resize(4));
  ASSERT_TRUE(room.Resize(3 * 4096 + 1));
  EXPECT_EQ(room.data(), before);
  EXPECT_EQ(room.view().substr(0, 4), "0123");

  // Memory that cannot be had leaves the room as it was.
  errno = 0;
  EXPECT_FALSE(room.Resize(SIZE_MAX));
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(room.size(), 3u * 4096 + 1);
  EXPECT_EQ(room.view().substr(0, 10), first);

  PrefaultedBytes moved = std::move(room);
  EXPECT_EQ(room.size(), 0u);
  EXPECT_EQ(moved.view().substr(0, 10), first);
}

}  // namespace
}  // namespace korv
