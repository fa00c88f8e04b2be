/*
 * Checks how the program's settings are read at start and written back at exit, against real files
 * in a temporary installation. ReadConfiguration() fills the process-wide ProgramConfiguration()
 * from the configuration file, then nest.ini, then the user's nestuser.ini, whose folder depends
 * on values from the first two. WriteConfiguration() compares memory with what was read and writes
 * only the differences, so a test has to read first, then change memory or the files, then write.
 * Warning boxes are caught in a list, and a test can check that none appeared.
 */
#include "common/program/scoped_install.h"
#include "common/settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/settings/own_ini.h"
#include "common/settings/settings_ui.h"
#include "common/settings/user_settings.h"
#include "common/tests/settings/test_install.h"
#include "platform/profile/profile.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

// ProgramConfiguration() outlives a test and nothing here resets it, so each test calls
// ReadConfiguration() before it looks at a value. A new test that skips this would see what the
// test before it left in memory.
class SettingsTest : public ::testing::Test {
 protected:
  // Copies the fixture installation: the configuration file into the
  // Windows directory and the data tree onto drive C.
  void InstallFixture() {
    const auto from = TestDataPath("common/settings/install");
    std::filesystem::copy(from / "windows", install.windowsDir(), std::filesystem::copy_options::recursive);
    // overwrite_existing lets the fixture replace a file that is already on drive C; without it
    // std::filesystem::copy reports an error for an existing target. The Windows folder is copied
    // without that option, so it must not yet hold a file of the same name.
    std::filesystem::copy(from / "c", install.driveC(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::path NestIni() const { return install.driveC() / "nest" / "system" / "nest.ini"; }
  std::filesystem::path UserIni() const {
    return install.driveC() / "netroot" / "network" / "user2" / "nestuser.ini";
  }
  void WriteConfig(const std::string& text) { WriteFileBytes(install.windowsDir() / "dedever32.ini", text); }

  korv::testing::TestInstall install;
  // Must stay declared before settingsUi. Members are destroyed in reverse order, so the recorder
  // that appends to this list is removed while the list still exists.
  std::vector<std::string> warnings;
  // The warnings are recorded for the test's length.
  ScopedInstall<SettingsUi> settingsUi{
      &SetSettingsUi, SettingsUi{[this](HWND, std::string_view text) { warnings.emplace_back(text); }, {}}};
};

// Absent files are a normal start: every value falls back to its default and no warning is raised.
// The paths expected below are themselves derived, from the default drive c:, the root \nest and
// user number 1.
TEST_F(SettingsTest, WithoutAnyFileEverySettingHasItsDefault) {
  ReadConfiguration();
  const Configuration& c = ProgramConfiguration();
  EXPECT_EQ(c.system.NestHomeDrive, "c:");
  EXPECT_EQ(c.system.NestRootDir, "\\nest");
  EXPECT_EQ(c.system.VodoZedworkRootDir, "\\nest");
  EXPECT_EQ(c.system.CommonResourceLibrary, "Kelvane.DLL");
  EXPECT_EQ(c.system.MinOffsetArcLength, 0.25);
  EXPECT_TRUE(c.system.SkeletonCutting);
  EXPECT_FALSE(c.system.LowPowerCutting);
  EXPECT_EQ(c.system.RemoteDrive, "");
  EXPECT_EQ(c.userSettingsFile, "c:\\nest\\network\\user1\\nestuser.ini");
  EXPECT_EQ(c.system.NetworkIniFile, "c:\\nest\\system\\vodozed.ini");
  EXPECT_EQ(c.system.JobQueueFile, "c:\\nest\\system\\jobqueue.dat");
  EXPECT_FALSE(c.system.JobQueueFileExists);
  EXPECT_EQ(c.site.UserNumber, 1);
  EXPECT_EQ(c.site.UserName, "Unknown User");
  EXPECT_EQ(c.site.ActiveEntities, 256);
  EXPECT_EQ(c.site.CommLines[0].Settings, "COM1:1200,n,8,1");
  EXPECT_EQ(c.site.CommLines[0].dcb.BaudRate, 1200);
  EXPECT_TRUE(c.site.CommLines[0].dcb.fInX);  // "Xon" by default
  EXPECT_EQ(c.site.CommLines[1].Settings, "COM1:1200,n,8,1");
  EXPECT_TRUE(c.site.CommLines[1].dcb.fOutX);
  EXPECT_EQ(c.site.GntExtraLen, 1);
  EXPECT_TRUE(warnings.empty());

  const UserSettings& u = c.user;
  EXPECT_EQ(u.CurrentDesignDir, "root");
  EXPECT_EQ(u.CurrentProdDrive, "c:");
  EXPECT_EQ(u.GravityField, 5);
  EXPECT_EQ(u.DelayForMove, 1);
  EXPECT_EQ(u.InitTextSize, 12);
  EXPECT_EQ(u.PostProcess.Start, kChoiceRight);
  EXPECT_EQ(u.DrillPostProcess.LastPP, 1);
  EXPECT_TRUE(u.DrillPostProcess.ToJobqueue) << "a new site queues its drilling tapes";
  EXPECT_EQ(u.Nest.Clearance, 10);
  EXPECT_EQ(u.Nest.PrePiercingThickness, 50);
  EXPECT_EQ(u.PlateAdjust.Vertical, kChoiceTop);
  EXPECT_EQ(u.PlateAdjust.Horizontal, kChoiceRight);
  EXPECT_EQ(u.Dimensions.ArrowAngle, 30);
  EXPECT_EQ(u.Dimensions.NoDecPlaces, 1);
  EXPECT_EQ(u.DirectionArrow.angleDegrees, 90);
  // The offset comes from half the arrow's angle: 90 degrees gives 10 * cos(45 degrees), about
  // 7.07. The rounded pi matters here: with full precision the result would differ by about 7e-10,
  // well outside the tolerance of 1e-12, so the settings code and this line must use the same
  // constant.
  EXPECT_NEAR(u.DirectionArrow.dx, 10 * std::cos(3.141592654 / 4), 1e-12);
  EXPECT_EQ(u.AutoProfile.Tolerance, 0.5);
  EXPECT_TRUE(u.Toolbar.Harbisol && u.Toolbar.Vendrake && u.Toolbar.Tooltips);
  EXPECT_EQ(u.SDLOption.TextSize, 80);
  EXPECT_TRUE(u.RecentDesignFiles[0].empty());
  for (int i = 0; i < kColourCount; ++i) EXPECT_EQ(u.Colours[static_cast<size_t>(i)], DefaultColour(i)) << i;
  // Red is in the lowest byte and blue in the highest: 127 is 7F and 191 is BF, so 127,191,191
  // reads BF BF 7F from the left.
  EXPECT_EQ(u.Colours[0], 0xBFBF7Fu);  // 127,191,191
}

// The fixture's values mostly differ from the defaults, so a key that was not read shows up as its
// default: MinOffsetArcLength is 0.4 here and 0.25 without a file.
TEST_F(SettingsTest, ReadsEveryGroupFromItsFile) {
  InstallFixture();
  ReadConfiguration();
  const Configuration& c = ProgramConfiguration();
  EXPECT_EQ(c.system.VodoZedworkRootDir, "\\netroot");
  EXPECT_EQ(c.system.NestExeDir, "bin");
  EXPECT_EQ(c.system.Debug, 1);
  EXPECT_EQ(c.system.MinOffsetArcLength, 0.4);
  EXPECT_EQ(c.system.PrinterFont, "Courier New");
  EXPECT_EQ(c.system.RemoteDrive, "x:");
  EXPECT_EQ(c.system.PlotLineWidth, 0.3);
  EXPECT_TRUE(c.system.LowPowerPiercing);
  EXPECT_FALSE(c.system.LowPowerCutting);  // 2 is not 1
  EXPECT_TRUE(c.system.SkeletonCutting);   // absent
  // Joins values from two files: the work root \netroot of the configuration file and the user
  // number 2 of nest.ini. The user file can therefore be located only after both have been read.
  EXPECT_EQ(c.userSettingsFile, "c:\\netroot\\network\\user2\\nestuser.ini");

  EXPECT_EQ(c.site.UserName, "Ann Smith");
  EXPECT_EQ(c.site.ActiveEntities, 512);
  EXPECT_EQ(c.site.CommLines[0].dcb.BaudRate, 9600);
  EXPECT_EQ(c.site.CommLines[0].dcb.Parity, kEvenParity);
  EXPECT_FALSE(c.site.CommLines[0].dcb.fInX);
  EXPECT_EQ(c.site.CommLines[1].dcb.BaudRate, 4800);
  EXPECT_TRUE(c.site.CommLines[1].dcb.fInX);
  EXPECT_EQ(c.site.GntTrailerLen, 40);
  EXPECT_EQ(c.site.NetworkedPunchPort, "LPT1:");
  EXPECT_TRUE(warnings.empty());

  const UserSettings& u = c.user;
  EXPECT_EQ(u.CurrentDesignDir, "brackets");
  EXPECT_EQ(u.CurrentDxfDir, "c:\\dxf\\in");
  EXPECT_EQ(u.RecentDesignFiles[1], "c:..\\root..\\part1.des");
  EXPECT_TRUE(u.RecentDesignFiles[2].empty());
  EXPECT_EQ(u.GravityField, 7.5);
  EXPECT_EQ(u.PostProcess.Start, kChoiceLeft);
  EXPECT_TRUE(u.PostProcess.Verify);
  EXPECT_EQ(u.DrillPostProcess.Optimisation, 4);
  EXPECT_EQ(u.Nest.Clearance, 12.5);
  EXPECT_TRUE(u.Nest.TracePlateOutline);
  EXPECT_EQ(u.PlateAdjust.Vertical, kChoiceLower);
  EXPECT_EQ(u.PlateAdjust.Horizontal, kChoiceLeft);
  EXPECT_EQ(u.Dimensions.TextSize, 20);
  EXPECT_EQ(u.Directions.ArrowAngle, 60);
  // Red 200 is C8 in the lowest byte, with green 10 and blue 10 as 0A above it.
  EXPECT_EQ(u.Colours[static_cast<size_t>(ColourIndex::Active)], 0x0A0AC8u);
  EXPECT_FALSE(u.Toolbar.Vendrake);
  EXPECT_TRUE(u.SDLOption.Show3D);
}

// A start reads each settings file once, however many keys it takes from it
// and however large the file is: a site's configuration file of thousands
// of sections was read again for every key, and a start took seconds.
TEST_F(SettingsTest, AStartReadsEachSettingsFileOnce) {
  InstallFixture();
  std::string extra;
  // The extra sections are put in front of the fixture's own text, so a reader has to get past all
  // 4000 before it finds a key it wants.
  for (int i = 0; i < 4000; ++i) extra += "[Extra" + std::to_string(i) + "]\r\nValue=" + std::to_string(i) + "\r\n";
  std::int64_t total = 0;
  for (const std::filesystem::path& file : {install.windowsDir() / "dedever32.ini", NestIni(), UserIni()}) {
    WriteFileBytes(file, extra + ReadFileBytes(file));
    total += static_cast<std::int64_t>(std::filesystem::file_size(file));
  }
  // The count covers the whole process, so it is taken after the files have been prepared; the
  // test's own ReadFileBytes calls would otherwise be added to the start's reading.
  const std::int64_t before = korv::testing::ProcessBytesRead();
  ReadConfiguration();
  const std::int64_t read = korv::testing::ProcessBytesRead() - before;
  EXPECT_GE(read, total);
  // The lower bound shows that the files were read to their end. The upper one leaves room for
  // small reads besides them, while going through all three files twice would already come to 2 *
  // total.
  EXPECT_LT(read, total + total / 2);
  // The keys after the extra sections are read all the same.
  const Configuration& c = ProgramConfiguration();
  EXPECT_EQ(c.system.NestExeDir, "bin");
  EXPECT_EQ(c.site.UserName, "Ann Smith");
  EXPECT_EQ(c.user.CurrentDesignDir, "brackets");
}

TEST_F(SettingsTest, AStartAndExitThatChangeNothingLeaveTheFilesAsTheyWere) {
  InstallFixture();
  const std::string config = ReadFileBytes(install.windowsDir() / "dedever32.ini");
  const std::string nest = ReadFileBytes(NestIni());
  const std::string user = ReadFileBytes(UserIni());
  ReadConfiguration();
  std::string error;
  ASSERT_TRUE(WriteConfiguration(&error)) << error;
  EXPECT_EQ(ReadFileBytes(install.windowsDir() / "dedever32.ini"), config);
  EXPECT_EQ(ReadFileBytes(NestIni()), nest);
  EXPECT_EQ(ReadFileBytes(UserIni()), user);

  // Changed settings reach only their own lines; keys that are never
  // written keep their text whatever happens in memory.
  UserSettings& u = ProgramConfiguration().user;
  u.GravityField = 3;
  u.PostProcess.Start = kChoiceRight;
  // This change and the next two are to settings that are read but not written back, so the
  // expected text below has no replacement for them.
  u.Nest.TracePlateOutline = false;
  u.Nest.PrePiercingThickness = 1;
  u.Dimensions.TextSize = 99;
  // The entry is stored in lower case and goes in front: job8's file becomes File1 and the former
  // File1 moves down to File2.
  AddRecentFile(u.RecentNestFiles, "C:", "Job8", "N2.NST");
  ProgramConfiguration().site.CommLines[0].dcb.fInX = true;
  ASSERT_TRUE(WriteConfiguration(&error)) << error;
  std::string expected = user;
  // ASSERT_NE leaves only the lambda, not the test. A text that is not found marks the test as
  // failed, and the replacements after it still run.
  auto replace = [&expected](const std::string& from, const std::string& to) {
    size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("GravityField=7.5", "GravityField=3");
  replace("Start=Left", "Start=Right");
  replace("File1=c:..\\job7..\\n1.nst\r\n", "File1=c:..\\job8..\\n2.nst\r\nFile2=c:..\\job7..\\n1.nst\r\n");
  EXPECT_EQ(ReadFileBytes(UserIni()), expected);
  std::string expectedNest = nest;
  expectedNest.replace(expectedNest.find("FlowControl=None"), 16, "FlowControl=Xon");
  EXPECT_EQ(ReadFileBytes(NestIni()), expectedNest);
}

// Another program (the system manager, the other CAD program) saves
// settings while this one runs: at exit this program writes only what it
// changed since it read them, into the files as they are now. A key both
// changed takes the last writer's value; the rest of the other save stays.
TEST_F(SettingsTest, WhatAnotherProgramSavedWhileThisOneRanStaysAtExit) {
  InstallFixture();
  ReadConfiguration();
  const std::pair<const char*, const char*> theirs[] = {
      {"NestCheck", "1"}, {"AllowKerfProg", "0"}, {"Clearance", "4"}, {"HoldDragRestrict", "0"}};
  // Written straight to the files after this program has read them, so its memory still holds the
  // older values. Those count as unchanged and must not be written over the new ones at exit.
  for (const auto& [key, value] : theirs) ASSERT_TRUE(WritePrivateProfileString("Nest", key, value, UserIni()));
  // The one key that both sides change: 2 here, 3 in memory below. This program writes last, so 3
  // is expected.
  ASSERT_TRUE(WritePrivateProfileString("Mouse", "GravityField", "2", UserIni()));
  ASSERT_TRUE(WritePrivateProfileString("Toolbar", "Vendrake", "1", UserIni()));
  ASSERT_TRUE(WritePrivateProfileString("Comms", "CurrentDevice", "5", NestIni()));

  Configuration& mine = ProgramConfiguration();
  mine.user.GravityField = 3;
  mine.user.Toolbar.Harbisol = false;
  mine.user.AutoProfile.Tolerance = 0.75;
  AddRecentFile(mine.user.RecentDesignFiles, "c:", "frames", "f1.des");
  mine.site.GntExtraLen = 4;
  std::string error;
  ASSERT_TRUE(WriteConfiguration(&error)) << error;

  // Reading again replaces the values in memory, so the checks below see what the files hold after
  // both saves.
  ReadConfiguration();
  const Configuration& c = ProgramConfiguration();
  EXPECT_TRUE(c.user.Nest.NestCheck);
  EXPECT_FALSE(c.user.Nest.AllowKerfProg);
  EXPECT_EQ(c.user.Nest.Clearance, 4);
  EXPECT_FALSE(c.user.Nest.HoldDragRestrict);
  EXPECT_TRUE(c.user.Toolbar.Vendrake);
  EXPECT_EQ(c.site.CurrentDevice, 5);
  EXPECT_EQ(c.user.GravityField, 3) << "both changed it: the last writer's value stands";
  EXPECT_FALSE(c.user.Toolbar.Harbisol);
  EXPECT_EQ(c.user.AutoProfile.Tolerance, 0.75);
  EXPECT_EQ(c.user.RecentDesignFiles[0], "c:..\\frames..\\f1.des");
  // part1.des was the second entry of the fixture's list; the new f1.des at the front has moved it
  // to the third.
  EXPECT_EQ(c.user.RecentDesignFiles[2], "c:..\\root..\\part1.des");
  EXPECT_EQ(c.site.GntExtraLen, 4);
}

TEST_F(SettingsTest, ConfigurationFileFallsBackToItsOlderName) {
  WriteFileBytes(install.windowsDir() / "zovazer.ini", "[system]\r\nNestRootDir=\\old\r\n");
  ReadConfiguration();
  EXPECT_EQ(ProgramConfiguration().system.NestRootDir, "\\old");

  // A configuration file that cannot be opened for writing counts as missing.
  WriteConfig("[system]\r\nNestRootDir=\\new\r\n");
  // Without the write permission the file can still be read, yet it is passed over for the older
  // name. This step needs an account that permission bits bind; root could open the file for
  // writing all the same and would get \new.
  std::filesystem::permissions(install.windowsDir() / "dedever32.ini", std::filesystem::perms::owner_read);
  ReadConfiguration();
  EXPECT_EQ(ProgramConfiguration().system.NestRootDir, "\\old");
  std::filesystem::permissions(install.windowsDir() / "dedever32.ini", std::filesystem::perms::owner_all);
  ReadConfiguration();
  EXPECT_EQ(ProgramConfiguration().system.NestRootDir, "\\new");
}

TEST_F(SettingsTest, SystemKeysAndTheirRules) {
  struct Case {
    const char* remote;
    const char* expected;
  };
  // A letter followed by a colon is taken in either case and stored in lower case, and what
  // follows the colon is dropped: q:\data gives q:. Without the colon only a small letter counts,
  // so x gives x: but X gives no remote drive, as does a digit.
  const Case remotes[] = {{"x", "x:"}, {"x:", "x:"}, {"q:\\data", "q:"}, {"X:", "x:"},
                          {"X", ""},   {"1:", ""},   {"", ""}};
  for (const Case& r : remotes) {
    WriteConfig(std::string("[system]\r\nRemoteDrive=") + r.remote + "\r\n");
    ReadConfiguration();
    EXPECT_EQ(ProgramConfiguration().system.RemoteDrive, r.expected) << r.remote;
  }

  // Section and key names are matched without regard to case, as [SYSTEM] and nestrootdir show.
  WriteConfig("[SYSTEM]\r\nnestrootdir=\\shop\r\nJobQueueFile=c:\\q\\jobs.dat\r\nSkeletonCutting=0\r\n");
  std::filesystem::create_directories(install.driveC() / "shop" / "system");
  std::filesystem::create_directories(install.driveC() / "q");
  WriteFileBytes(install.driveC() / "q" / "jobs.dat", "");
  // nest.ini is looked for under the root just configured, \shop, not under the default \nest. Its
  // two zeros are out of range and are replaced by the defaults, 1 and 256; the user folder then
  // follows the corrected number and is user1.
  WriteFileBytes(install.driveC() / "shop" / "system" / "nest.ini",
                 "[UserInfo]\r\nUserNumber=0\r\n[Database]\r\nActiveEntities=0\r\n");
  ReadConfiguration();
  const Configuration& c = ProgramConfiguration();
  EXPECT_EQ(c.system.VodoZedworkRootDir, "\\shop");  // absent: the root just read
  EXPECT_FALSE(c.system.SkeletonCutting);
  EXPECT_TRUE(c.system.JobQueueFileExists);
  EXPECT_EQ(c.site.UserNumber, 1);
  EXPECT_EQ(c.site.ActiveEntities, 256);
  EXPECT_EQ(c.userSettingsFile, "c:\\shop\\network\\user1\\nestuser.ini");
}

// The post-processors offer the job queue whenever the site keeps one: a
// queue file they cannot write is theirs to report when they write the
// entry, not a reason to leave the queue out without a word.
TEST_F(SettingsTest, TheJobQueueIsOfferedWheneverSomethingIsInItsPlace) {
  const std::filesystem::path queue = install.driveC() / "nest" / "system" / "jobqueue.dat";
  std::filesystem::create_directories(queue.parent_path());
  std::filesystem::remove_all(queue);
  ReadConfiguration();
  EXPECT_FALSE(ProgramConfiguration().system.JobQueueFileExists) << "no file";
  WriteFileBytes(queue, "[System]\r\nFileVersion=1\r\n");
  ReadConfiguration();
  EXPECT_TRUE(ProgramConfiguration().system.JobQueueFileExists) << "a file";
  for (const korv::testing::FileStandIn& standIn : korv::testing::UnwritableStandIns("[System]\r\n")) {
    std::filesystem::remove_all(queue);
    standIn.place(queue);
    ReadConfiguration();
    EXPECT_TRUE(ProgramConfiguration().system.JobQueueFileExists) << standIn.name;
  }
  std::filesystem::remove_all(queue);
}

TEST_F(SettingsTest, SerialLinesAndTheirFlowControl) {
  const auto nestIni = install.driveC() / "nest" / "system" / "nest.ini";
  struct Case {
    const char* flow;
    bool on;
    const char* switched;  // line 2's flow control written when switched the other way
  };
  const Case cases[] = {{"Xon", true, "None"},    {"XONXOFF", true, "None"}, {"x", true, "None"},
                        {"None", false, "Xon"}, {"hardware", false, "Xon"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flow);
    WriteFileBytes(nestIni, std::string("[Comms]\r\nBaudRate=9600\r\nPort=COM3\r\nParity=Even\r\nStopBits=2\r\n"
                                        "DataBits=7\r\nFlowControl=") + c.flow + "\r\n");
    ReadConfiguration();
    const SiteSettings& s = ProgramConfiguration().site;
    // With no Settings key the text is put together from the single keys as port, baud rate,
    // parity, data bits and stop bits; Even is shortened to e.
    EXPECT_EQ(s.CommLines[0].Settings, "COM3:9600,e,7,2");
    EXPECT_EQ(s.CommLines[0].dcb.fInX, c.on);
    EXPECT_EQ(s.CommLines[0].dcb.fOutX, c.on);
    // [Comms1] absent: line 2 repeats line 1, flow control included.
    EXPECT_EQ(s.CommLines[1].Settings, s.CommLines[0].Settings);
    EXPECT_EQ(s.CommLines[1].dcb.fInX, c.on);
    // Unchanged, a flow control keeps the file's text; switched, line 2's
    // is written in the program's words.
    ASSERT_TRUE(WriteConfiguration());
    char text[32];
    ASSERT_GT(ReadIniValueFromText(ReadFileBytes(nestIni), "Comms", "FlowControl", "", text, sizeof text), 0);
    EXPECT_STREQ(text, c.flow);
    EXPECT_EQ(ReadIniValueFromText(ReadFileBytes(nestIni), "Comms1", "FlowControl", "", text, sizeof text), 0);
    // Only fInX is switched and fOutX keeps its value, so the word written follows fInX.
    ProgramConfiguration().site.CommLines[1].dcb.fInX = !c.on;
    ASSERT_TRUE(WriteConfiguration());
    ASSERT_GT(ReadIniValueFromText(ReadFileBytes(nestIni), "Comms1", "FlowControl", "", text, sizeof text), 0);
    EXPECT_STREQ(text, c.switched);
  }
  EXPECT_TRUE(warnings.empty());

  WriteFileBytes(nestIni, "[Comms]\r\nSettings=COM1:fast,n,8,1\r\n[Comms1]\r\nSettings=1200,n,8,1\r\nFlowControl=Xon\r\n");
  ReadConfiguration();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Error in BuildCommDCB");
  EXPECT_TRUE(ProgramConfiguration().site.CommLines[1].dcb.fInX);
  EXPECT_EQ(FormatCommSettings("COM1", 1200, 'n', 8, 1.0f), "COM1:1200,n,8,1");
}

TEST_F(SettingsTest, UserValuesAreCorrectedAsTheyAreRead) {
  const auto userIni = install.driveC() / "nest" / "network" / "user1" / "nestuser.ini";
  std::filesystem::create_directories(userIni.parent_path());
  WriteFileBytes(userIni,
                 "[Mouse]\r\nGravityField=0.2\r\nDelayForMove=-5\r\n[Display]\r\nInitTextSize=0\r\n"
                 "[PostProcess]\r\nStart=LEFT\r\n[Nest]\r\nClearance=-3\r\nPrePiercingThickness=-1\r\n"
                 "[Colours]\r\nElement=300,-4\r\nProfile=\r\n"
                 "[Recent Design File List]\r\nFile1=C:..\\ROOT..\\A.DES\r\nFile3=c:..\\root..\\c.des\r\n");
  ReadConfiguration();
  const UserSettings& u = ProgramConfiguration().user;
  // Values below a setting's minimum are raised to it rather than replaced by the default: 0.2
  // becomes 1, where a missing key would give 5.
  EXPECT_EQ(u.GravityField, 1.0);
  EXPECT_EQ(u.DelayForMove, 0);
  EXPECT_EQ(u.InitTextSize, 1);
  EXPECT_EQ(u.PostProcess.Start, kChoiceLeft);
  EXPECT_EQ(u.Nest.Clearance, 0);
  EXPECT_EQ(u.Nest.PrePiercingThickness, 0);
  // Each part is limited to 0 to 255 and a missing part counts as 0, so 300,-4 gives 255, 0, 0.
  EXPECT_EQ(u.Colours[0], 0x0000FFu);  // red 255, green 0, blue 0
  EXPECT_EQ(u.Colours[1], 0u);
  EXPECT_EQ(u.RecentDesignFiles[0], "c:..\\root..\\a.des");
  // A missing File2 leaves its own place empty; File3 does not move up to fill it.
  EXPECT_TRUE(u.RecentDesignFiles[1].empty());
  // Left as read, the start side keeps the file's spelling; chosen anew,
  // it is written in the program's.
  ASSERT_TRUE(WriteConfiguration());
  EXPECT_NE(ReadFileBytes(userIni).find("Start=LEFT\r\n"), std::string::npos);
  WriteFileBytes(userIni, "[PostProcess]\r\nStart=right\r\n");
  ReadConfiguration();
  ProgramConfiguration().user.PostProcess.Start = kChoiceLeft;
  ASSERT_TRUE(WriteConfiguration());
  // The whole file is compared, so this also shows that settings still at their defaults are not
  // added to it.
  EXPECT_EQ(ReadFileBytes(userIni), "[PostProcess]\r\nStart=Left\r\n");
}

TEST_F(SettingsTest, AFailedWriteIsReported) {
  // The user folder does not exist: the profile functions do not make it.
  ReadConfiguration();
  std::string error;
  // With nothing to write the missing user folder is not noticed, and the call succeeds.
  EXPECT_TRUE(WriteConfiguration(&error)) << "nothing changed, nothing to write: " << error;
  ProgramConfiguration().user.GravityField = 3;
  ProgramConfiguration().site.CurrentDevice = 2;
  EXPECT_FALSE(WriteConfiguration(&error));
  EXPECT_NE(error.find("nestuser.ini"), std::string::npos);
  // The two changes belong to different files. The user file fails and is named in the error, and
  // the site's change is still written to nest.ini.
  EXPECT_TRUE(std::filesystem::exists(install.driveC() / "nest" / "system" / "nest.ini"));
}

}  // namespace
}  // namespace korv
