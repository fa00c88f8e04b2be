#include "platform/fs/named_file.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_install.h"

namespace korv {
namespace {

using korv::testing::ScratchInstall;
using korv::testing::WriteFileBytes;

// A share on drive C with two production folders; N: is the same share
// under another letter (as a workstation maps it) and S: its production
// folder alone. Inside the share a folder link leads to hangers and a file
// link to its tape; a copy of the tape has the same bytes but is another
// file.
class NamedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path prod = install_.Drive('C') / "vendrake" / "user" / "prod";
    std::filesystem::create_directories(prod / "hangers" / "tape");
    std::filesystem::create_directories(prod / "other" / "tape");
    WriteFileBytes(prod / "hangers" / "tape" / "HANGERS.TAP", "%\r\nN10\r\n");
    WriteFileBytes(prod / "hangers" / "tape" / "COPY.TAP", "%\r\nN10\r\n");
    WriteFileBytes(prod / "other" / "tape" / "HANGERS.TAP", "%\r\nN11\r\n");
    std::filesystem::create_directory_symlink(prod / "hangers", prod / "hanglink");
    std::filesystem::create_symlink("HANGERS.TAP", prod / "hangers" / "tape" / "ALIAS.TAP");
    install_.Map("N:", install_.Drive('C').string());
    install_.Map("S:", prod.string());
  }

  ScratchInstall install_{"C"};
};

struct Spelling {
  const char* path;
  bool same;
};

// Each spelling both ways, and through a matcher that sees them all, as a
// queue file's jobs are matched with a tape.
void ExpectSpellings(const char* reference, std::initializer_list<Spelling> spellings) {
  NamedFileMatcher matcher(reference);
  for (const Spelling& s : spellings) {
    EXPECT_EQ(NameSameFile(reference, s.path), s.same) << reference << " against " << s.path;
    EXPECT_EQ(NameSameFile(s.path, reference), s.same) << s.path << " against " << reference;
    EXPECT_EQ(matcher.Names(s.path), s.same) << reference << " matching " << s.path;
  }
}

TEST_F(NamedFileTest, EverySpellingOfATapeThatIsThereNamesIt) {
  ExpectSpellings("c:\\vendrake\\user\\prod\\hangers\\tape\\HANGERS.TAP",
                  {
                      {"C:\\VENDRAKE\\User\\PROD\\Hangers\\TAPE\\hangers.tap", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\..\\tape\\HANGERS.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\.\\HANGERS.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\\\HANGERS.TAP", true},
                      {"c:/vendrake/user/prod/hangers/tape/HANGERS.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\HANGERS.TAP. ", true},
                      {"n:\\vendrake\\user\\prod\\hangers\\tape\\HANGERS.TAP", true},
                      {"S:\\hangers\\tape\\HANGERS.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hanglink\\tape\\HANGERS.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\alias.tap", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\COPY.TAP", false},
                      {"c:\\vendrake\\user\\prod\\other\\tape\\HANGERS.TAP", false},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\HANGERS.TAPX", false},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\HANGERS", false},
                      {"q:\\vendrake\\user\\prod\\hangers\\tape\\HANGERS.TAP", false},
                      {"HANGERS.TAP", false},
                      {"", false},
                  });
}

// A post's new tape is one with the job that names it before it is written.
TEST_F(NamedFileTest, EverySpellingOfATapeNotWrittenYetNamesIt) {
  ExpectSpellings("c:\\vendrake\\user\\prod\\hangers\\tape\\N10.TAP",
                  {
                      {"C:\\Vendrake\\USER\\prod\\HANGERS\\tape\\n10.tap", true},
                      {"c:\\vendrake\\user\\prod\\other\\..\\hangers\\tape\\N10.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\\\tape\\.\\N10.TAP", true},
                      {"N:\\vendrake\\user\\prod\\hangers\\tape\\N10.TAP", true},
                      {"s:\\hangers\\tape\\N10.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hanglink\\tape\\n10.TAP", true},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\N100.TAP", false},
                      {"c:\\vendrake\\user\\prod\\other\\tape\\N10.TAP", false},
                      {"c:\\vendrake\\user\\prod\\hangers\\tape\\HANGERS.TAP", false},
                  });
  // A new folder, too: its names are matched as they will be found.
  ExpectSpellings("c:\\vendrake\\user\\prod\\NEW\\tape\\A.TAP",
                  {
                      {"c:\\vendrake\\user\\prod\\new\\TAPE\\a.tap", true},
                      {"N:\\VENDRAKE\\user\\prod\\New\\tape\\A.TAP", true},
                      {"c:\\vendrake\\user\\prod\\new\\tape\\B.TAP", false},
                  });
}

// Paths no program would open a tape by are one only as the same text.
TEST_F(NamedFileTest, APathOffTheDrivesIsOneOnlyAsTheSameText) {
  ExpectSpellings("q:\\tapes\\A.TAP", {{"Q:\\TAPES\\a.tap", true}, {"q:\\tapes\\.\\A.TAP", false}});
  EXPECT_FALSE(NamedFile("q:\\tapes\\A.TAP").OnDrives());
  EXPECT_FALSE(NamedFile("/etc/passwd").OnDrives());
  EXPECT_TRUE(NamedFile("c:\\vendrake\\x.tap").OnDrives());
}

}  // namespace
}  // namespace korv
