#include "platform/fs/win_path.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korv {
namespace {

using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

// Drive C with a data tree whose folders the host spells in mixed case, and
// drive D; each drive's current folder starts at its root (the process
// keeps them from one case to the next), and the current drive is C.
class WinPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KORVALINE_WINDIR", win_.path().c_str(), 1);
    WriteFileBytes(win_ / "drives.map", "C:=" + c().string() + "\nD:=" + d().string() + "\n");
    std::filesystem::create_directories(comp());
    std::filesystem::create_directories(d() / "Data");
    std::filesystem::create_directories(c() / "dup");
    std::filesystem::create_directories(c() / "DUP");
    WriteFileBytes(comp() / "a.cmp", "x");
    WriteFileBytes(win_ / "dedever32.ini", "");
    ASSERT_TRUE(SetCurrentDirectory("d:\\"));
    ASSERT_TRUE(SetCurrentDirectory("c:\\"));
  }
  std::filesystem::path c() const { return drives_ / "c"; }
  std::filesystem::path d() const { return drives_ / "d"; }
  std::filesystem::path comp() const { return c() / "nest" / "USER" / "prod" / "X" / "Comp"; }

  TempDir win_;
  TempDir drives_;
};

TEST_F(WinPathTest, ResolvesEveryComponentWithoutRegardToCase) {
  struct Case {
    const char* winPath;
    std::filesystem::path host;
  };
  const Case cases[] = {
      {"c:\\NEST\\user\\PROD\\x\\comp\\A.CMP", comp() / "a.cmp"},
      {"C:/nest/user/prod/x/comp/a.cmp", comp() / "a.cmp"},
      {"c:\\nest\\user\\prod\\x\\comp\\New.Cmp", comp() / "New.Cmp"},  // a new file keeps the caller's case
      {"c:\\nest\\NewDir\\Sub\\File.txt", c() / "nest" / "NewDir" / "Sub" / "File.txt"},
      {"c:\\nest\\user\\..\\USER\\.\\prod\\\\x", c() / "nest" / "USER" / "prod" / "X"},
      {"c:\\", c()},
      {"c:\\dup", c() / "dup"},  // the exact spelling wins over another case
      {"c:\\Dup", c() / "DUP"},  // else the first in byte order
      {"D:\\data", d() / "Data"},
      {"c:\\nest \\user.\\prod\\x\\comp\\A.CMP  ", comp() / "a.cmp"},  // trailing blanks and dots dropped
      {"\\NEST", c() / "nest"},  // the root of the current drive
      {"nest\\user", c() / "nest" / "USER"},
  };
  for (const Case& c : cases) {
    PathError error = PathError::Invalid;
    EXPECT_EQ(ResolveWinPath(c.winPath, &error), c.host) << c.winPath;
    EXPECT_EQ(error, PathError::None) << c.winPath;
  }
}

// The host names its files in UTF-8; a program's path may be UTF-8 too, or
// written in the Windows code page (a job line of a Windows PC). Only "A"
// to "Z" fold: every other byte of a name is matched as it stands.
TEST_F(WinPathTest, NamesOutsideAsciiAreMatchedByteForByte) {
  const std::filesystem::path prod = c() / "nest" / "USER" / "prod";
  const std::filesystem::path tape = prod / "B\xC3\xBCgel" / "TAPE";  // "Bügel" in UTF-8
  std::filesystem::create_directories(tape);
  WriteFileBytes(tape / "\xC3\x98RESUND.TAP", "t");               // "ØRESUND.TAP"
  std::filesystem::create_directories(prod / "\xC3\x8Atre");         // "Être"
  std::filesystem::create_directories(c() / "Caf\xE9");             // a name in the code page's bytes
  struct Case {
    std::string winPath;
    std::filesystem::path host;
  };
  const Case cases[] = {
      {"c:\\nest\\user\\prod\\B\xC3\xBCgel\\tape\\\xC3\x98RESUND.TAP", tape / "\xC3\x98RESUND.TAP"},
      {"c:\\NEST\\USER\\PROD\\b\xC3\xBCGEL\\TAPE\\\xC3\x98resund.tap", tape / "\xC3\x98RESUND.TAP"},
      // Windows-1252: the whole path is read in the code page when the host's
      // UTF-8 names then reach further, a new file's name too.
      {"c:\\nest\\USER\\PROD\\B\xFCgel\\TAPE\\\xD8resund.TAP", tape / "\xC3\x98RESUND.TAP"},
      {"c:\\nest\\user\\prod\\b\xFCgel\\tape\\N\xE9.tap", tape / "N\xC3\xA9.tap"},
      // A folder named in the code page's own bytes is found as they stand.
      {"c:\\CAF\xE9", c() / "Caf\xE9"},
      // U with acute is not E with circumflex, nor u with diaeresis its capital.
      {"c:\\nest\\user\\prod\\\xC3\x9Atre", prod / "\xC3\x9Atre"},
      {"c:\\nest\\user\\prod\\B\xC3\x9Cgel", prod / "B\xC3\x9Cgel"},
  };
  for (const Case& c : cases) {
    PathError error = PathError::Invalid;
    EXPECT_EQ(ResolveWinPath(c.winPath, &error), c.host) << c.winPath;
    EXPECT_EQ(error, PathError::None) << c.winPath;
  }
}

TEST_F(WinPathTest, RefusesPathsThatLeaveTheDriveOrHoldBadNames) {
  struct Case {
    std::string winPath;
    PathError error;
  };
  const Case cases[] = {
      {"c:\\..\\etc\\passwd", PathError::OutsideRoot},
      {"c:\\nest\\..\\..\\x", PathError::OutsideRoot},
      {"..", PathError::OutsideRoot},
      {"q:\\x", PathError::NoSuchDrive},
      {"c:\\a*b", PathError::Invalid},
      {"c:\\nest\\a?.cmp", PathError::Invalid},
      {"c:\\a|b", PathError::Invalid},
      {"c:\\a:b", PathError::Invalid},
      {"c:\\a\"b", PathError::Invalid},
      {"c:\\a\tb", PathError::Invalid},
      {std::string("c:\\a\0b", 6), PathError::Invalid},
      {"\\\\server\\share\\x", PathError::Invalid},
      {"", PathError::Invalid},
      {"1:\\x", PathError::Invalid},
      {"c:\\nest\\...\\x", PathError::Invalid},
      {"c:\\ \\x", PathError::Invalid},
  };
  for (const Case& c : cases) {
    PathError error = PathError::None;
    EXPECT_EQ(ResolveWinPath(c.winPath, &error), std::nullopt) << c.winPath;
    EXPECT_EQ(error, c.error) << c.winPath;
  }
}

TEST_F(WinPathTest, RelativePathsFollowTheCurrentDriveAndFolder) {
  EXPECT_EQ(GetCurrentDirectory(), "C:\\");
  ASSERT_TRUE(SetCurrentDirectory("c:\\NEST\\user\\prod\\x"));
  EXPECT_EQ(GetCurrentDrive(), 'C');
  EXPECT_EQ(GetCurrentDirectory(), "C:\\nest\\USER\\prod\\X");  // as the host spells it
  EXPECT_EQ(ResolveWinPath("comp\\A.cmp"), comp() / "a.cmp");
  EXPECT_EQ(ResolveWinPath("c:comp\\A.cmp"), comp() / "a.cmp");
  EXPECT_EQ(ResolveWinPath("..\\..\\prod"), c() / "nest" / "USER" / "prod");
  EXPECT_EQ(ResolveWinPath("c:"), c() / "nest" / "USER" / "prod" / "X");

  // Failures change nothing.
  EXPECT_FALSE(SetCurrentDirectory("c:\\nest\\missing"));
  EXPECT_FALSE(SetCurrentDirectory("comp\\a.cmp"));
  EXPECT_FALSE(SetCurrentDirectory("c:\\..\\.."));
  EXPECT_FALSE(SetCurrentDrive('Q'));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\nest\\USER\\prod\\X");

  // Each drive keeps its own current folder.
  ASSERT_TRUE(SetCurrentDrive('d'));
  EXPECT_EQ(GetCurrentDirectory(), "D:\\");
  ASSERT_TRUE(SetCurrentDirectory("DATA"));
  EXPECT_EQ(GetCurrentDirectory(), "D:\\Data");
  EXPECT_EQ(ResolveWinPath("c:comp"), comp());
  ASSERT_TRUE(SetCurrentDirectory("c:"));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\nest\\USER\\prod\\X");
  ASSERT_TRUE(SetCurrentDrive('D'));
  EXPECT_EQ(GetCurrentDirectory(), "D:\\Data");
}

// A drive the map names a folder for that is not there, or that the map
// does not name, is said as the cause of a path on it failing, the drive
// spelt as the path spells it; a drive that is there says nothing.
TEST_F(WinPathTest, SaysWhenAPathsDriveIsNotThere) {
  const std::filesystem::path gone = drives_ / "n";
  WriteFileBytes(win_ / "drives.map",
                 "C:=" + c().string() + "\nD:=" + d().string() + "\nN:=" + gone.string() + "\n");
  const std::string map = (win_ / "drives.map").string();
  const struct {
    const char* winPath;
    std::string text;
  } cases[] = {
      {"n:\\nest\\network\\user1\\nestuser.ini", "Drive n: is mapped to " + gone.string() + ", which is not there."},
      {"N:\\VENDRAKE\\SYSTEM\\JOBQUEUE.DAT", "Drive N: is mapped to " + gone.string() + ", which is not there."},
      {"n:", "Drive n: is mapped to " + gone.string() + ", which is not there."},
      {"q:\\tapes\\a.tap", "Drive q: is not in the drive map " + map + "."},
      {"c:\\nest\\missing\\a.des", ""},
      {"comp\\a.cmp", ""},  // the current drive, C
      {"\\\\server\\share\\a", ""},
  };
  for (const auto& k : cases) EXPECT_EQ(DriveProblemText(k.winPath), k.text) << k.winPath;
  ASSERT_TRUE(SetCurrentDrive('d'));
  std::filesystem::remove_all(d());
  EXPECT_EQ(DriveProblemText("data\\a.dat"), "Drive D: is mapped to " + d().string() + ", which is not there.");
  std::filesystem::create_directories(d() / "Data");
  ASSERT_TRUE(SetCurrentDrive('c'));
}

// A system error about a file is said with the file's drive path.
TEST_F(WinPathTest, SaysAHostPathAsTheDrivePathItCameFrom) {
  const std::filesystem::path host = c() / "nest" / "jobqueue.dat";
  EXPECT_EQ(SaidAsWinPath("cannot lock " + host.string() + ".lck: Permission denied; " + host.string(), host,
                          "c:\\nest\\jobqueue.dat"),
            "cannot lock c:\\nest\\jobqueue.dat.lck: Permission denied; c:\\nest\\jobqueue.dat");
  EXPECT_EQ(SaidAsWinPath("no such file", host, "c:\\nest\\jobqueue.dat"), "no such file");
}

TEST_F(WinPathTest, ResolvesNamesBelowAHostFolder) {
  EXPECT_EQ(ResolveUnder(win_.path(), "DEDEVER32.INI"), win_ / "dedever32.ini");
  EXPECT_EQ(ResolveUnder(win_.path(), "jobqueue.ini"), win_ / "jobqueue.ini");
  PathError error = PathError::None;
  EXPECT_EQ(ResolveUnder(win_.path(), "..\\x", &error), std::nullopt);
  EXPECT_EQ(error, PathError::OutsideRoot);
  EXPECT_EQ(ResolveUnder(win_.path(), "c:\\x", &error), std::nullopt);
  EXPECT_EQ(error, PathError::Invalid);
}

}  // namespace
}  // namespace korv
