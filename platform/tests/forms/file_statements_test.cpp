// File statements by number, with the runtime's error numbers.
#include "platform/forms/runtime/file_statements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/testing/not_a_file.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

// Runs the numbered file statements against a scratch install whose folder c serves as drive c:,
// and checks both the error number a call returns and the bytes it leaves behind. The tests open a
// number, print or read through it and close it, while the test helpers look at the same file
// directly, so a mistake shared by writing and reading still shows. File numbers and open modes
// are state held in files_, so a number left open changes what later calls in that test return.
// Each test starts with a new fixture and no file open.
class FileStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "c" / "system");
  }
  testing::ScratchInstall dir_;
  RuntimeFiles files_;
};

TEST_F(FileStatementsTest, LinesGoOutWithCrLfAndComeBackWithoutTheirEnds) {
  int n = files_.FreeFile();
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(files_.Open("c:\\SYSTEM\\jobqueue.dat", FileMode::kOutput, n).ok());
  EXPECT_EQ(files_.FreeFile(), 2);
  ASSERT_TRUE(files_.PrintLine(n, "[Burny]").ok());
  ASSERT_TRUE(files_.PrintLine(n, "J1=c:\\a.tap, 0").ok());
  ASSERT_TRUE(files_.Close(n).ok());
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "c" / "system" / "jobqueue.dat"), "[Burny]\r\nJ1=c:\\a.tap, 0\r\n");
  // Append takes 3 although 1 is free again: a number need not come from FreeFile. The other
  // letter case must find the file already there, or the length below would be only 5.
  ASSERT_TRUE(files_.Open("c:\\system\\JOBQUEUE.DAT", FileMode::kAppend, 3).ok());
  files_.Print(3, "last\n");  // a bare LF ends a line too
  files_.Close(3);

  ASSERT_TRUE(files_.Open("c:\\system\\jobqueue.dat", FileMode::kInput, 2).ok());
  // 9 bytes for "[Burny]" with its CR LF, 16 for the J1 line with its own, and 5 for "last" with
  // the bare LF, which Print wrote unchanged: 30.
  EXPECT_EQ(files_.Lof(2), 30);
  std::vector<std::string> lines;
  std::string line;
  while (!files_.Eof(2)) {
    ASSERT_TRUE(files_.LineInput(2, &line).ok());
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"[Burny]", "J1=c:\\a.tap, 0", "last"}));
  // Reading on after Eof is an error of its own, not an empty line.
  EXPECT_EQ(files_.LineInput(2, &line).number, kErrInputPastEnd);
}

TEST_F(FileStatementsTest, FailuresGiveTheRuntimesNumbers) {
  struct Case {
    const char* path;
    FileMode mode;
    int number;
    int error;
  };
  // Every row must fail: an Open that succeeded would keep number 1 and spoil the rows after it. 0
  // and 256 lie just outside the valid range of 1 to 255.
  const Case cases[] = {
      {"c:\\system\\missing.dat", FileMode::kInput, 1, kErrFileNotFound},
      {"c:\\nofolder\\new.dat", FileMode::kOutput, 1, kErrPathNotFound},
      {"q:\\x.dat", FileMode::kInput, 1, kErrDeviceUnavailable},
      {"c:\\system", FileMode::kInput, 1, kErrPathFileAccess},
      {"c:\\system\\a.dat", FileMode::kOutput, 0, kErrBadFileNameOrNumber},
      {"c:\\system\\a.dat", FileMode::kOutput, 256, kErrBadFileNameOrNumber},
      // Marked read-only: refused for writing, to the superuser as well.
      {"c:\\system\\kept.dat", FileMode::kOutput, 1, kErrPermissionDenied},
      {"c:\\system\\kept.dat", FileMode::kAppend, 1, kErrPermissionDenied},
  };
  testing::WriteFileBytes(dir_ / "c" / "system" / "kept.dat", "kept\r\n");
  std::filesystem::permissions(dir_ / "c" / "system" / "kept.dat", std::filesystem::perms::owner_read);
  for (const Case& c : cases) EXPECT_EQ(files_.Open(c.path, c.mode, c.number).number, c.error) << c.path;
  // Opening for output empties a file, so the bytes still being there shows that the refusal came
  // first.
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "c" / "system" / "kept.dat"), "kept\r\n");
  ASSERT_TRUE(files_.Open("c:\\system\\kept.dat", FileMode::kInput, 6).ok());
  ASSERT_TRUE(files_.Close(6).ok());
  ASSERT_TRUE(files_.Open("c:\\system\\a.dat", FileMode::kOutput, 4).ok());
  // Number 4 stays open for output here. Using the number again and opening its file under another
  // number both give the same error, and the file is recognised in another letter case.
  EXPECT_EQ(files_.Open("c:\\system\\b.dat", FileMode::kOutput, 4).number, kErrFileAlreadyOpen);
  EXPECT_EQ(files_.Open("c:\\system\\A.DAT", FileMode::kInput, 5).number, kErrFileAlreadyOpen);
  std::string line;
  EXPECT_EQ(files_.LineInput(4, &line).number, kErrBadFileMode);
  EXPECT_EQ(files_.LineInput(9, &line).number, kErrBadFileNameOrNumber);
  // The loop below needs a.dat free of its writer and number 4 unused.
  files_.Close(4);
  // Readers may share a file; the numbers run out at 255.
  for (int n = 1; n <= RuntimeFiles::kMaxFiles; ++n) {
    ASSERT_TRUE(files_.Open("c:\\system\\a.dat", FileMode::kInput, n).ok()) << n;
  }
  // 0 means that no number is left, so callers must test for it before Open.
  EXPECT_EQ(files_.FreeFile(), 0);
  files_.CloseAll();
  EXPECT_EQ(files_.FreeFile(), 1);
}

// A named pipe, a device or a folder where a file is to be written or
// appended to is refused as a folder always was: the pipe does not hold the
// program waiting for a reader, and nothing goes into the device.
TEST_F(FileStatementsTest, WritingRefusesWhatIsNoFile) {
  const auto target = dir_ / "c" / "system" / "out.dat";
  for (testing::NotAFile kind : testing::kNotAFileKinds) {
    for (FileMode mode : {FileMode::kOutput, FileMode::kAppend}) {
      SCOPED_TRACE(std::string(testing::NotAFileName(kind)) + (mode == FileMode::kOutput ? ", output" : ", append"));
      testing::PlaceNotAFile(target, kind);
      int error = 0;
      EXPECT_FALSE(testing::WaitedOnPipeToWrite(target, [&] {
        // The error is carried out of the callback to be checked after it. Should the open
        // succeed, the line is written and the number closed, so that the next pass starts with
        // number 1 free.
        error = files_.Open("c:\\system\\out.dat", mode, 1).number;
        if (error == 0) {
          files_.PrintLine(1, "line");
          files_.Close(1);
        }
      }));
      EXPECT_EQ(error, kErrPathFileAccess);
    }
  }
}

TEST_F(FileStatementsTest, FileFunctions) {
  testing::WriteFileBytes(dir_ / "c" / "system" / "material.dat", "12345");
  std::int64_t length = 0;
  ASSERT_TRUE(FileLen("c:\\SYSTEM\\MATERIAL.DAT", &length).ok());
  EXPECT_EQ(length, 5);
  ASSERT_TRUE(MkDir("c:\\user").ok());
  EXPECT_EQ(MkDir("c:\\user").number, kErrPathFileAccess);
  // Only the last folder of a path is made: c:\a does not exist, so b cannot be.
  EXPECT_EQ(MkDir("c:\\a\\b").number, kErrPathNotFound);
  ASSERT_TRUE(FileCopy("c:\\system\\material.dat", "c:\\user\\MATERIAL.DAT").ok());
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "c" / "user" / "MATERIAL.DAT"), "12345");
  // A folder that still holds a file is not removed. The same call succeeds below, once Kill has
  // emptied the folder.
  EXPECT_EQ(RmDir("c:\\user").number, kErrPathFileAccess);
  ASSERT_TRUE(Kill("c:\\user\\material.dat").ok());
  EXPECT_EQ(Kill("c:\\user\\material.dat").number, kErrFileNotFound);
  ASSERT_TRUE(RmDir("c:\\user").ok());
  EXPECT_EQ(FileLen("c:\\gone.dat", &length).number, kErrFileNotFound);
}

}  // namespace
}  // namespace korv
