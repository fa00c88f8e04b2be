#include "design/exchange/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "design/tests/exchange/file_size_limit.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Every ReadLine result until the end: the count and the text.
std::vector<std::pair<int, std::string>> ReadAll(TextFile& file, int size) {
  std::vector<std::pair<int, std::string>> out;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  for (int guard = 0; guard < 10000; ++guard) {
    int n = ReadLine(file, buffer.data(), size);
    out.emplace_back(n, n >= 0 ? std::string(buffer.data()) : std::string());
    if (n < 0) break;
  }
  return out;
}

// Every line end ends a line, whichever the file starts with: files
// edited on several systems change their line ends part-way, and a file
// converted twice ends its lines with CR CR LF or LF CR, each one line end.
TEST(TextFileRead, LinesEndAtEveryLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    int size;
    std::vector<std::pair<int, std::string>> lines;
  };
  const Case cases[] = {
      {"CR LF", "AB\r\nCD\r\n", 80, {{2, "AB"}, {2, "CD"}, {-1, ""}}},
      {"bare LF", "AB\nCD\n", 80, {{2, "AB"}, {2, "CD"}, {-1, ""}}},
      {"bare CR", "AB\rCD\r", 80, {{2, "AB"}, {2, "CD"}, {-1, ""}}},
      {"CR LF, then LF", "AB\r\nCD\nEF\n", 80, {{2, "AB"}, {2, "CD"}, {2, "EF"}, {-1, ""}}},
      {"LF, then CR LF", "AB\nCD\r\nEF", 80, {{2, "AB"}, {2, "CD"}, {2, "EF"}, {-1, ""}}},
      {"CR in an LF file", "AB\nC\rD\n", 80, {{2, "AB"}, {1, "C"}, {1, "D"}, {-1, ""}}},
      {"CR, then CR LF", "AB\rCD\r\nEF\r", 80, {{2, "AB"}, {2, "CD"}, {2, "EF"}, {-1, ""}}},
      // An over-long line keeps what fits; its rest is not the next line.
      {"over-long", "ABCDEFG\nHI\n", 4, {{3, "ABC"}, {2, "HI"}, {-1, ""}}},
      {"empty middle line", "A\r\n\r\nB\r\n", 80, {{1, "A"}, {0, ""}, {1, "B"}, {-1, ""}}},
      {"empty lines of mixed ends", "A\n\nB\r\rC\r\n\r\nD", 80,
       {{1, "A"}, {0, ""}, {1, "B"}, {0, ""}, {1, "C"}, {0, ""}, {1, "D"}, {-1, ""}}},
      {"CR CR LF", "AB\r\r\nCD\r\r\n", 80, {{2, "AB"}, {2, "CD"}, {-1, ""}}},
      {"LF CR", "AB\n\rCD\n\r", 80, {{2, "AB"}, {2, "CD"}, {-1, ""}}},
      {"an empty line of CR CR LF", "A\r\r\n\r\r\nB", 80, {{1, "A"}, {0, ""}, {1, "B"}, {-1, ""}}},
      {"an empty line of LF CR", "A\n\r\n\rB", 80, {{1, "A"}, {0, ""}, {1, "B"}, {-1, ""}}},
      {"CR CR without LF, an empty line", "A\r\rB\r\r", 80, {{1, "A"}, {0, ""}, {1, "B"}, {0, ""}, {-1, ""}}},
      {"three CRs and an LF", "A\r\r\r\nB", 80, {{1, "A"}, {0, ""}, {1, "B"}, {-1, ""}}},
      {"last line without end", "A\nB", 80, {{1, "A"}, {1, "B"}, {-1, ""}}},
      {"empty file", "", 80, {{-1, ""}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir / "in.txt", c.bytes);
    TextFile file;
    ASSERT_EQ(OpenTextFileHost(file, dir / "in.txt", kOpenRead), FileCause::None);
    EXPECT_EQ(file.fileSize, static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(ReadAll(file, c.size), c.lines);
    EXPECT_EQ(GetFilePosition(file), static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(GetPercentDone(file), 100);
  }
}

// A line longer than the reader takes is marked, so that its importer can
// say so; the lines around it are not.
TEST(TextFileRead, ALineCutShortIsMarked) {
  TempDir dir;
  WriteFileBytes(dir / "in.txt", "ABC\nABCD\nABCDEFG\r\nAB");
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir / "in.txt", kOpenRead), FileCause::None);
  char line[4];
  std::vector<std::pair<std::string, bool>> read;
  while (ReadLine(file, line, sizeof line) >= 0) read.emplace_back(line, file.lastLineCut);
  EXPECT_FALSE(file.lastLineCut);
  const std::vector<std::pair<std::string, bool>> expected = {
      {"ABC", false}, {"ABC", true}, {"ABC", true}, {"AB", false}};
  EXPECT_EQ(read, expected);
}

TEST(TextFileRead, LastLineAcrossTheBufferBoundaryComesWhole) {
  // Lines of 10 bytes up to 10230, then 30 bytes without an ending: the
  // last line starts in the first block and ends in the second.
  std::string bytes;
  while (bytes.size() < 10230) bytes += "123456789\n";
  ASSERT_EQ(bytes.size(), 10230u);
  const std::string last = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  bytes += last;
  TempDir dir;
  WriteFileBytes(dir / "big.txt", bytes);
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir / "big.txt", kOpenRead), FileCause::None);
  auto lines = ReadAll(file, 80);
  ASSERT_EQ(lines.size(), 1023u + 2u);
  EXPECT_EQ(lines[1022], std::make_pair(9, std::string("123456789")));
  EXPECT_EQ(lines[1023], std::make_pair(30, last));
  EXPECT_EQ(lines[1024].first, -1);
  EXPECT_EQ(file.lineCount, 1024);
}

TEST(TextFileRead, ALineEndSplitByTheBufferBoundaryEndsOneLine) {
  // Lines of 8 and their line end, after a first line that puts the
  // block's end (byte 10239) on each byte of a line end in turn but the
  // last: the rest of that line end starts the second block.
  for (const std::string end : {"\r\n", "\r\r\n", "\n\r"}) {
    for (std::size_t endByte = 0; endByte + 1 < end.size(); ++endByte) {
      SCOPED_TRACE(::testing::PrintToString(end) + " split after byte " + std::to_string(endByte));
      const std::size_t period = 8 + end.size();
      std::string bytes(9, 'A');
      // The first line's length makes byte 10239 the line end's byte
      // `endByte` of some later line.
      while ((kTextFileBufferSize - 1 - bytes.size() - end.size() - 8 - endByte) % period != 0) bytes += 'A';
      const std::string first = bytes;
      bytes += end;
      while (bytes.size() < kTextFileBufferSize) bytes += "12345678" + end;
      ASSERT_EQ(bytes[kTextFileBufferSize - 1], end[endByte]);
      bytes += "LAST" + end;
      TempDir dir;
      WriteFileBytes(dir / "split.txt", bytes);
      TextFile file;
      ASSERT_EQ(OpenTextFileHost(file, dir / "split.txt", kOpenRead), FileCause::None);
      const auto lines = ReadAll(file, 80);
      ASSERT_GT(lines.size(), 3u);
      EXPECT_EQ(lines.front(), std::make_pair(static_cast<int>(first.size()), first));
      for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
        ASSERT_EQ(lines[i], std::make_pair(8, std::string("12345678"))) << i;
      }
      EXPECT_EQ(lines[lines.size() - 2], std::make_pair(4, std::string("LAST")));
      EXPECT_EQ(lines.back().first, -1);
      EXPECT_EQ(GetFilePosition(file), static_cast<std::int64_t>(bytes.size()));
    }
  }
}

TEST(TextFileRead, SeekMakesAByteOfALaterBlockTheNextOneRead) {
  std::string bytes;
  std::vector<std::int64_t> starts;
  for (int i = 0; bytes.size() < 3 * kTextFileBufferSize; ++i) {
    starts.push_back(static_cast<std::int64_t>(bytes.size()));
    bytes += "line " + std::to_string(i) + "\r\n";
  }
  TempDir dir;
  WriteFileBytes(dir / "seek.txt", bytes);
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir / "seek.txt", kOpenRead), FileCause::None);
  char line[80];
  ASSERT_EQ(ReadLine(file, line, sizeof line), 6);
  // A line well inside the third block, then one in the second.
  for (std::size_t index : {std::size_t{2500}, std::size_t{1400}}) {
    ASSERT_LT(index, starts.size());
    SCOPED_TRACE(index);
    EXPECT_EQ(SeekTextFile(file, starts[index]), starts[index]);
    EXPECT_EQ(GetFilePosition(file), starts[index]);
    ASSERT_GT(ReadLine(file, line, sizeof line), 0);
    EXPECT_STREQ(line, ("line " + std::to_string(index)).c_str());
    ASSERT_GT(ReadLine(file, line, sizeof line), 0);
    EXPECT_STREQ(line, ("line " + std::to_string(index + 1)).c_str());
  }
  // Where a line ending in CR LF was read up to its CR, its LF is no line
  // of its own.
  SeekTextFile(file, starts[1400] - 1);
  ASSERT_GT(ReadLine(file, line, sizeof line), 0);
  EXPECT_STREQ(line, "line 1400");
  // Rewinding starts over, with the counters back at zero.
  RewindTextFile(file);
  EXPECT_EQ(GetFilePosition(file), 0);
  EXPECT_EQ(file.lineCount, 0);
  ASSERT_EQ(ReadLine(file, line, sizeof line), 6);
  EXPECT_STREQ(line, "line 0");
}

TEST(TextFileWrite, LinesEndWithCrLfAndTheCallersTextIsKept) {
  TempDir dir;
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir / "out.txt", kOpenCreate), FileCause::None);
  const std::string abc = "ABC";
  WriteLine(file, abc);
  EXPECT_EQ(abc, "ABC");
  EXPECT_EQ(GetFilePosition(file), 5);
  WriteLine(file, "D\n");
  WriteLine(file, "");
  EXPECT_EQ(file.lineCount, 3);
  CloseTextFile(file);
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "ABC\r\nD\r\n\r\n");

  // Opening an existing file for writing empties it.
  TextFile again;
  ASSERT_EQ(OpenTextFileHost(again, dir / "out.txt", kOpenCreate), FileCause::None);
  WriteLine(again, "ABC");
  CloseTextFile(again);
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "ABC\r\n");
}

TEST(TextFileWrite, AFailedWriteThrowsWithItsCause) {
  TempDir dir;
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir / "full.txt", kOpenCreate), FileCause::None);
  testing::FileSizeLimit limit(4);
  WriteLine(file, "AB");
  try {
    WriteLine(file, "CD");
    FAIL() << "a write past the limit was taken";
  } catch (const FileException& e) {
    EXPECT_EQ(e.cause, FileCause::DiskFull);
    EXPECT_EQ(e.fileName, (dir / "full.txt").string());
  }
  EXPECT_EQ(file.lineCount, 1);
  EXPECT_EQ(GetFilePosition(file), 4);
}

TEST(TextFileOpen, RefusedOpensTellTheirCause) {
  TempDir dir;
  WriteFileBytes(dir / "here.txt", "x\n");
  WriteFileBytes(dir / "readonly.txt", "x\n");
  std::filesystem::permissions(dir / "readonly.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_directories(dir / "folder.txt");
  SharedFile holder;
  ASSERT_TRUE(holder.Open(dir / "here.txt", FileAccess::Read, FileShare::None, FileDisposition::OpenExisting));
  struct Case {
    const char* name;
    std::filesystem::path path;
    int mode;
    FileCause cause;
  };
  const Case cases[] = {
      {"missing file", dir / "none.txt", kOpenRead, FileCause::FileNotFound},
      {"missing folder", dir / "nofolder" / "a.txt", kOpenRead, FileCause::BadPath},
      {"missing folder to write", dir / "nofolder" / "a.txt", kOpenCreate, FileCause::BadPath},
      {"a folder in the file's place", dir / "folder.txt", kOpenRead, FileCause::AccessDenied},
      {"read-only file to write", dir / "readonly.txt", kOpenCreate, FileCause::AccessDenied},
      {"held by another open", dir / "here.txt", kOpenRead, FileCause::SharingViolation},
      {"unknown mode", dir / "readonly.txt", 7, FileCause::Generic},
      // Written only to a regular file: a pipe would take what fits and then
      // hold the program, a device would swallow the drawing.
      {"a pipe to write", dir / "pipe.dxf", kOpenCreate, FileCause::AccessDenied},
      {"a device to write", dir / "device.dxf", kOpenCreate, FileCause::AccessDenied},
      {"a folder to write", dir / "folder.txt", kOpenCreate, FileCause::AccessDenied},
  };
  testing::PlaceNotAFile(dir / "pipe.dxf", testing::NotAFile::kPipe);
  testing::PlaceNotAFile(dir / "device.dxf", testing::NotAFile::kDevice);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile file;
    EXPECT_EQ(OpenTextFileHost(file, c.path, c.mode), c.cause);
    EXPECT_FALSE(IsTextFileOpen(file));
  }
  // A read-only file still reads.
  TextFile file;
  EXPECT_EQ(OpenTextFileHost(file, dir / "readonly.txt", kOpenRead), FileCause::None);
}

TEST(TextFileOpen, CauseStringsAndSystemErrors) {
  EXPECT_EQ(FileCauseStringId(FileCause::None), 0u);
  EXPECT_EQ(FileCauseStringId(FileCause::Generic), 0u);
  EXPECT_EQ(FileCauseStringId(FileCause::FileNotFound), 50380u);
  EXPECT_EQ(FileCauseStringId(FileCause::SharingViolation), 50470u);
  EXPECT_EQ(FileCauseStringId(FileCause::EndOfFile), 50500u);
  EXPECT_EQ(FileCauseOf(std::make_error_code(std::errc::no_space_on_device)), FileCause::DiskFull);
  EXPECT_EQ(FileCauseOf(std::make_error_code(std::errc::io_error)), FileCause::HardIo);
  EXPECT_EQ(FileCauseOf(std::error_code()), FileCause::None);
}

TEST(TextFilePercent, EmptyFileIsDoneAndPercentIsTruncated) {
  TempDir dir;
  WriteFileBytes(dir / "empty.txt", "");
  TextFile empty;
  ASSERT_EQ(OpenTextFileHost(empty, dir / "empty.txt", kOpenRead), FileCause::None);
  EXPECT_EQ(GetPercentDone(empty), 100);
  WriteFileBytes(dir / "three.txt", "A\nB\nC");
  TextFile three;
  ASSERT_EQ(OpenTextFileHost(three, dir / "three.txt", kOpenRead), FileCause::None);
  EXPECT_EQ(GetPercentDone(three), 0);
  char line[8];
  ReadLine(three, line, sizeof line);
  EXPECT_EQ(GetPercentDone(three), 40);
  ReadLine(three, line, sizeof line);
  EXPECT_EQ(GetPercentDone(three), 80);
  char path[8];
  GetFilePath(three, path, sizeof path);
  EXPECT_EQ(std::string(path), three.path.substr(0, 7));
}

}  // namespace
}  // namespace korv
