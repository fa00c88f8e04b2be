#include "platform/fs/whole_file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

// A file of 100,000 bytes (more than one piece of the comparison) compared
// with bytes held elsewhere: alike, one byte short, one byte over, one byte
// changed past the first piece; and its head read and then the whole.
TEST(WholeFileRead, ADescriptorIsComparedWithBytesHeldElsewhereInPieces) {
  testing::TempDir dir;
  std::string content;
  for (int i = 0; content.size() < 100000; ++i) content += std::to_string(i) + ",";
  content.resize(100000);
  testing::WriteFileBytes(dir / "file", content);
  const int fd = ::open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);

  EXPECT_TRUE(DescriptorHolds(fd, content));
  EXPECT_FALSE(DescriptorHolds(fd, content.substr(0, 99999)));
  EXPECT_FALSE(DescriptorHolds(fd, content + "!"));
  std::string changed = content;
  changed[70000] = '#';
  EXPECT_FALSE(DescriptorHolds(fd, changed));

  std::string bytes;
  ASSERT_EQ(ReadDescriptorHead(fd, 203, bytes), 0);
  EXPECT_EQ(bytes, content.substr(0, 203));
  ASSERT_EQ(ReadWholeDescriptor(fd, bytes), 0);
  EXPECT_EQ(bytes, content);
  ::close(fd);

  // A pipe, which cannot be read at a place, is never taken for the bytes.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  EXPECT_FALSE(DescriptorHolds(pipe[0], ""));
  ::close(pipe[0]);
  ::close(pipe[1]);
}

}  // namespace
}  // namespace korv
