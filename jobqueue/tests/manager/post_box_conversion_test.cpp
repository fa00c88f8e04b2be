// The post box pass on fixture folders and the queue file conversion.
#include <gtest/gtest.h>

#include "jobqueue/manager/post_box.h"
#include "jobqueue/manager/queue_conversion.h"
#include "jobqueue/tests/manager/manager_fixture.h"

namespace korv {
namespace {

using testing::WriteFileBytes;

TEST(PostBoxJobName, MachineRules) {
  PostBoxMachine padded;
  padded.numeric = true;
  padded.pad = true;
  PostBoxMachine plain;
  struct Case {
    const char* file;
    const PostBoxMachine* machine;
    int64_t max;
    const char* job;
  } cases[] = {
      {"1234.TAP", &padded, 99999999, "00001234"},
      {"A12.TAP", &padded, 99999999, ""},
      {"6000.NC", &padded, 5000, ""},
      {"123456789.TAP", &plain, 99999999, ""},
      {"x.tap", &plain, 99999999, "X"},
      {".tap", &plain, 99999999, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PostBoxJobName(c.file, *c.machine, c.max), c.job) << c.file;
}

using PostBoxTest = testing::ManagerFixture;

TEST_F(PostBoxTest, FilesBecomeJobsAndRefusedOnesStay) {
  auto box = c_ / "postbox";
  std::filesystem::create_directories(box / "BURNY");
  std::filesystem::create_directories(c_ / "cnc" / "laser");
  std::filesystem::create_directories(c_ / "laserbox");
  WriteFileBytes(box / "maclist.ini",
                 "[MachineList]\r\nMac1=BURNY\r\nMac2=c:\\laserbox\r\nMac3=MISSING\r\n"
                 "[BURNY]\r\nKorvalineDir=job7\r\nProgIDNumeric=1\r\nProgIDPad=1\r\n"
                 "[c:\\laserbox]\r\nKorvalineDir=c:\\cnc\\laser\r\nJobQName=Laser\r\n");
  WriteFileBytes(box / "BURNY" / "1234.TAP", "%1234\n");
  WriteFileBytes(box / "BURNY" / "A12.TAP", "%A12\n");
  WriteFileBytes(c_ / "laserbox" / "x.tap", "%x\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  JobQueueConfig config;
  config.transactionLogging = -1;
  JobQueueStore store(config);
  ProcessPostBox(store, "c:\\postbox", nullptr);

  EXPECT_EQ(testing::ReadFileBytes(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "1234.TAP"), "%1234\n");
  EXPECT_EQ(testing::ReadFileBytes(c_ / "cnc" / "laser" / "x.tap"), "%x\n");
  EXPECT_FALSE(std::filesystem::exists(box / "BURNY" / "1234.TAP"));
  EXPECT_TRUE(std::filesystem::exists(box / "BURNY" / "A12.TAP"));
  EXPECT_FALSE(std::filesystem::exists(c_ / "laserbox" / "x.tap"));
  EXPECT_EQ(QueueText(),
            "[System]\r\nFileVersion=1\r\n\r\n[BURNY]\r\n"
            "00001234=c:\\vendrake\\user\\prod\\job7\\tape\\1234.TAP, 0,261213093015\r\n\r\n"
            "[Laser]\r\nX=c:\\cnc\\laser\\x.tap, 0,261213093015\r\n")
      << QueueText();
  EXPECT_NE(LogText().find("(JQM) Processing Post Box Job,"), std::string::npos);
}

TEST(QueueConversion, Version0TextKeepsTheQueuesAndStampsTheJobs) {
  const std::string input =
      "[System]\r\nFileVersion=0\r\n\r\n[Burny]\r\n"
      "J1=c:\\vendrake\\user\\prod\\D1\\tape\\a.tap, 0\r\n"
      "J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,NAME3\r\n"
      "; a comment\r\n\r\n[Old]\r\nJ9=c:\\x.tap, 0\r\n";
  EXPECT_EQ(ConvertVersion0Text(input, {"Burny", "Laser"}, "261213093015", nullptr),
            "[Burny]\r\n"
            "J1=c:\\vendrake\\user\\prod\\D1\\tape\\a.tap, 0,261213093015\r\n"
            "J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,261213093015,NAME3\r\n"
            "\r\n");
}

using ConversionStartTest = testing::ManagerFixture;

TEST_F(ConversionStartTest, StartUpConvertsAVersion0File) {
  Settings("[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  Queue("[System]\r\n\r\n[Burny]\r\nJ1=c:\\vendrake\\user\\prod\\job7\\tape\\a.tap, 0\r\n[Old]\r\nJ9=c:\\x.tap, 0\r\n");
  Start();
  EXPECT_EQ(QueueText(),
            "[Burny]\r\nJ1=c:\\vendrake\\user\\prod\\job7\\tape\\a.tap, 0,261213093015\r\n\r\n\r\n"
            "[System]\r\nFileVersion=1\r\n")
      << QueueText();
  EXPECT_EQ(form_->lstJobs.ListCount(), 1);
  EXPECT_TRUE(driver_.Failures().empty());
}

TEST_F(ConversionStartTest, AMissingFileBecomesAnEmptyVersion1File) {
  Settings("[QueueNames]\r\nBurny=1\r\n");
  Start();
  EXPECT_EQ(QueueText(), "\r\n[System]\r\nFileVersion=1\r\n") << QueueText();
}

}  // namespace
}  // namespace korv
