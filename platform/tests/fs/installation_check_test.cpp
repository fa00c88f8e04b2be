#include "platform/fs/installation_check.h"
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

TEST_F(InstallationCheckTest, AnyNamedFileInAnyCaseIsAnInstallation) {
  WriteFileBytes(win_ / "ZOVAZER.INI", "");
  EXPECT_FALSE(MissingInstallationText({"dedever32.ini", "zovazer.ini"}));
}

TEST_F(InstallationCheckTest, AFolderOfTheFilesNameIsNoInstallation) {
  std::filesystem::create_directory(win_ / "dedever32.ini");
  EXPECT_TRUE(MissingInstallationText({"dedever32.ini"}));
}

}  // namespace
}  // namespace korv
