#include "platform/fs/regular_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

// Each of these would stop a reader: a pipe blocks its open until a writer
// comes, a device never ends, a folder has nothing to read. None is opened.
TEST(RegularFileTest, OnlyARegularFileOpens) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir.path() / "TAPE.TAP", "N1\r\n");
  ASSERT_EQ(mkfifo((dir.path() / "PIPE.TAP").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "FOLDER.TAP");
  std::filesystem::create_symlink(dir.path() / "TAPE.TAP", dir.path() / "LINK.TAP");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "ZERO.TAP");
  struct Case {
    std::filesystem::path path;
    bool opens;
    bool notRegular;
    int error;
  } cases[] = {
      {dir.path() / "TAPE.TAP", true, false, 0},
      {dir.path() / "LINK.TAP", true, false, 0},
      {dir.path() / "PIPE.TAP", false, true, 0},
      {dir.path() / "FOLDER.TAP", false, true, 0},
      {"/dev/zero", false, true, 0},
      {dir.path() / "ZERO.TAP", false, true, 0},
      {dir.path() / "GONE.TAP", false, false, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    RegularFileOpen opened = OpenRegularFile(c.path);
    EXPECT_EQ(static_cast<bool>(opened), c.opens);
    EXPECT_EQ(opened.notRegular, c.notRegular);
    EXPECT_EQ(opened.error, c.error);
    EXPECT_EQ(IsRegularFileNow(c.path), c.opens);
    if (opened) {
      char bytes[8] = {};
      EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, opened.file), 4u);
      EXPECT_EQ(std::string(bytes), "N1\r\n");
      std::fclose(opened.file);
    }
  }
}

}  // namespace
}  // namespace korv
