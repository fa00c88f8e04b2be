/*
 * Checks the message given when the Windows folder holds none of the files that mark an
 * installation. KORVALINE_WINDIR points at a fresh temporary folder for each test and is unset
 * afterwards. A result without text means an installation was found; otherwise the text names the
 * folder, the file at issue and the variable to set.
 */
#include "platform/fs/installation_check.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace korv {
namespace {

using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

class InstallationCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("KORVALINE_WINDIR", win_.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("KORVALINE_WINDIR"); }
  TempDir win_;
};

TEST_F(InstallationCheckTest, AnEmptyWindowsFolderIsNamedWithTheFileItLacks) {
  auto text = MissingInstallationText({"dedever32.ini", "zovazer.ini"});
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(win_.path().string()), std::string::npos) << *text;
  EXPECT_NE(text->find("dedever32.ini"), std::string::npos) << *text;
  EXPECT_NE(text->find("KORVALINE_WINDIR"), std::string::npos) << *text;
}

// One of the named files is enough, and it need not be the first in the list.
TEST_F(InstallationCheckTest, AnyNamedFileInAnyCaseIsAnInstallation) {
  WriteFileBytes(win_ / "ZOVAZER.INI", "");
  EXPECT_FALSE(MissingInstallationText({"dedever32.ini", "zovazer.ini"}));
}

TEST_F(InstallationCheckTest, AFolderOfTheFilesNameIsNoInstallation) {
  std::filesystem::create_directory(win_ / "dedever32.ini");
  EXPECT_TRUE(MissingInstallationText({"dedever32.ini"}));
}

// A pipe, a device or a folder of the file's name is no installation, and
// the text names what was met there rather than a file that is missing.
TEST_F(InstallationCheckTest, SomethingThatIsNoFileIsNamedAsSuch) {
  const std::string tail = ".\nSet KORVALINE_WINDIR to the windows folder of an installation.";
  // With nothing there, only the first name asked for is reported.
  EXPECT_EQ(MissingInstallationText({"dedever32.ini", "zovazer.ini"}),
            "No installation was found in " + win_.path().string() + ": it holds no dedever32.ini" + tail);
  for (const testing::FileStandIn& standIn : testing::FileStandIns()) {
    if (standIn.unreadable) continue;
    SCOPED_TRACE(standIn.name);
    standIn.place(win_ / "ZOVAZER.INI");
    // The second name is now reported instead of the first, since something stands there, and it
    // is spelt as the caller gave it, not as ZOVAZER.INI on disk.
    EXPECT_EQ(MissingInstallationText({"dedever32.ini", "zovazer.ini"}),
              "No installation was found in " + win_.path().string() + ": its zovazer.ini is not a file" + tail);
  }
}

}  // namespace
}  // namespace korv
