/*
 * Runs a TapeDeviceOutput through Open, WriteHeader, WriteLine and Finish, and compares the exact
 * bytes that reach a pseudo terminal or an image file. The output changes the dcb of the caller's
 * SiteSettings while it is open, so the tests read that dcb during and after its life, and inner
 * blocks mark where its destructor runs. CurrentDevice picks the entry in CommLines, and the gnt
 * lengths decide how much blank tape surrounds the text. Failures to open are judged by what the
 * scripted message sink recorded.
 */
#include "common/device/tape_device.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/pseudo_terminal.h"
#include "platform/testing/scripted_message_sink.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

// A settings text that does not parse fails the test here, but the line is still returned.
SerialLineSettings Line(const std::string& text) {
  SerialLineSettings line;
  line.Settings = text;
  EXPECT_TRUE(BuildCommDCB(text, &line.dcb));
  return line;
}

// Works out the expected parity apart from the code under test: mode 1 makes the number of ones
// odd, mode 2 even, and other modes change nothing. 'M' is 0x4D with four ones, so mode 1 gives
// 0xCD and mode 2 leaves it.
std::string WithParity(std::string text, int mode) {
  for (char& c : text) {
    int ones = __builtin_popcount(static_cast<unsigned char>(c));
    if ((mode == 1 && ones % 2 == 0) || (mode == 2 && ones % 2 == 1)) c = static_cast<char>(c | 0x80);
  }
  return text;
}

// The length is given because the frames contain zero bytes, at which a plain C string would end.
// Each group of six is one character of "-P12": five columns and a blank.
const std::string kP12Frames("\x10\x10\x10\x10\x10\0\x7F\x09\x09\x09\x06\0\x44\x42\x7F\x40\x40\0\x42\x61\x51\x49\x46\0",
                             24);

TEST(TapeDeviceSerialTest, APsionWithOddParityGetsLinesWithTheirParityBitWhileTheLineRunsEightBitsWithout) {
  testing::PseudoTerminal pty(7);
  ASSERT_TRUE(pty.ok());
  SiteSettings site;
  site.CurrentDevice = 0;
  site.CommLines[0] = Line("COM7:9600,o,7,2");
  testing::ScriptedMessageSink messages;
  messages.FailUnscripted(IDABORT);
  {
    TapeDeviceOutput device(site, &messages);
    ASSERT_EQ(device.Open(), 1);
    EXPECT_FALSE(device.ThroughImage());
    EXPECT_EQ(device.ParityMode(), 1);
    // Parity is put into bit 7 by software, so the line must carry all eight bits and add no
    // parity of its own.
    EXPECT_EQ(site.CommLines[0].dcb.ByteSize, 8);
    EXPECT_EQ(site.CommLines[0].dcb.Parity, kNoParity);
    device.WriteHeader("-P12 PLATE.TAP");  // nothing: the Psion takes no leader
    device.WriteLine("N10 G90");
    device.WriteLine("M30");
    EXPECT_EQ(pty.ReadAvailable(), WithParity("N10 G90\r\nM30\r\n", 1));
    device.RestoreSettings();
    EXPECT_EQ(site.CommLines[0].dcb.ByteSize, 7);
    EXPECT_EQ(site.CommLines[0].dcb.Parity, kOddParity);
    // With the settings already back, Finish must still work, and it sends this device no trailer.
    device.Finish();
    EXPECT_EQ(pty.ReadAvailable(100), "");
  }
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_TRUE(messages.warnings.empty());
}

TEST(TapeDeviceSerialTest, ARunEndedEarlyPutsTheSettingsBackAndALineWithoutParityIsLeftAlone) {
  testing::PseudoTerminal pty(7);
  ASSERT_TRUE(pty.ok());
  SiteSettings site;
  site.CommLines[0] = Line("COM7:9600,e,7,1");
  {
    // Neither RestoreSettings nor Finish is called, so leaving the block must put the settings
    // back.
    TapeDeviceOutput device(site, nullptr);
    ASSERT_EQ(device.Open(), 1);
    EXPECT_EQ(site.CommLines[0].dcb.ByteSize, 8);
  }
  EXPECT_EQ(site.CommLines[0].dcb.ByteSize, 7);
  EXPECT_EQ(site.CommLines[0].dcb.Parity, kEvenParity);

  // Eight data bits with parity: raised to at most 8, and back to 8.
  site.CommLines[0] = Line("COM7:9600,o,8,1");
  {
    TapeDeviceOutput device(site, nullptr);
    ASSERT_EQ(device.Open(), 1);
    EXPECT_EQ(site.CommLines[0].dcb.ByteSize, 8);
    EXPECT_EQ(site.CommLines[0].dcb.Parity, kNoParity);
  }
  EXPECT_EQ(site.CommLines[0].dcb.ByteSize, 8);
  EXPECT_EQ(site.CommLines[0].dcb.Parity, kOddParity);

  site.CommLines[0] = Line("COM7:1200,n,8,1");
  TapeDeviceOutput device(site, nullptr);
  ASSERT_EQ(device.Open(), 1);
  EXPECT_EQ(device.ParityMode(), 0);
  EXPECT_EQ(site.CommLines[0].dcb.ByteSize, 8);
  // The literal is split because a hex escape takes in every hex digit that follows, and 'A' is
  // one. With parity mode 0 the set bit 7 of 0xC1 must pass unchanged.
  device.WriteLine("\xC1" "A");
  EXPECT_EQ(pty.ReadAvailable(), "\xC1" "A\r\n");
}

TEST(TapeDeviceSerialTest, ThePunchOnASerialLineGetsLeaderDotLettersBlankStretchLinesAndTrailer) {
  testing::PseudoTerminal pty(2);
  ASSERT_TRUE(pty.ok());
  SiteSettings site;
  site.CurrentDevice = 1;
  site.CommLines[1] = Line("COM2:4800,e,7,1");
  // The lengths count in tens of frames: 2, 1 and 3 give the 20, 10 and 30 zero bytes expected
  // below.
  site.GntLeaderLen = 2;
  site.GntManReadables = 1;
  site.GntExtraLen = 1;
  site.GntTrailerLen = 3;
  TapeDeviceOutput device(site, nullptr);
  ASSERT_EQ(device.Open(), 1);
  device.WriteHeader("-P12");
  device.WriteLine("X1");
  device.Finish();
  // Only the text lines get parity. 'X' is 0x58 with three ones and becomes 0xD8, while the letter
  // column 0x10 stays as it is although its single one is odd.
  const std::string expected =
      std::string(20, '\0') + kP12Frames + std::string(10, '\0') + WithParity("X1\r\n", 2) + std::string(30, '\0');
  EXPECT_EQ(pty.ReadAvailable(), expected);
}

TEST(TapeDeviceSerialTest, WithoutReadableHeadersTheLeaderAndBlankStretchFollowEachOther) {
  testing::PseudoTerminal pty(2);
  ASSERT_TRUE(pty.ok());
  SiteSettings site;
  site.CurrentDevice = 1;
  site.CommLines[1] = Line("COM2:4800,n,8,1");
  site.GntLeaderLen = 0;
  site.GntExtraLen = 2;
  TapeDeviceOutput device(site, nullptr);
  ASSERT_EQ(device.Open(), 1);
  device.WriteHeader("-P12");
  EXPECT_EQ(pty.ReadAvailable(), std::string(20, '\0'));
}

TEST(TapeDeviceSerialTest, ADeviceThatCannotBeOpenedIsReportedAndTheRunAbandoned) {
  testing::PseudoTerminal pty(7);
  const std::filesystem::path map = pty.windowsDirectory() / "drives.map";
  // The entry is appended to the map's present contents, so that COM9 leads to a path that cannot
  // be opened.
  testing::WriteFileBytes(map, testing::ReadFileBytes(map) + "COM9=/nonexistent/tty9\r\n");
  SiteSettings site;
  site.CommLines[0] = Line("COM9:9600,n,8,1");
  testing::ScriptedMessageSink messages;
  messages.FailUnscripted(IDABORT);
  TapeDeviceOutput device(site, &messages);
  // An unopenable serial line makes Open return 0 and gives a warning, not a box with a choice.
  EXPECT_EQ(device.Open(), 0);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(messages.warnings, std::vector<std::string>{kDeviceInvalidText});
}

// Points the host's temporary folder somewhere for one test.
class TempFolderFixture : public ::testing::Test {
 protected:
  // Call it once per test: a second call would save the first test folder as the old value. The
  // old text is copied before setenv, which may invalidate the pointer from getenv.
  void Use(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old, had_ = true;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  // A variable that was not set before is removed again, since an empty TMPDIR is not the same as
  // none.
  void TearDown() override {
    if (had_) setenv("TMPDIR", saved_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  std::string saved_;
  bool had_ = false;
};

using TapeDeviceImageTest = TempFolderFixture;

TEST_F(TapeDeviceImageTest, TheNetworkedPunchImageHoldsLeaderHeaderLinesWithEvenParityAndTrailer) {
  testing::TempDir tmp;
  Use(tmp.path());
  SiteSettings site;
  site.CurrentDevice = 1;
  site.NetworkTapePunch = 1;
  site.CommLines[1] = Line("COM2:4800,o,7,1");  // not used by the image
  site.GntLeaderLen = 2;
  site.GntManReadables = 1;
  site.GntExtraLen = 1;
  site.GntTrailerLen = 1;
  std::filesystem::path image;
  {
    TapeDeviceOutput device(site, nullptr);
    ASSERT_EQ(device.Open(), 1);
    EXPECT_TRUE(device.ThroughImage());
    // Even parity holds for the image although the line settings ask for odd.
    EXPECT_EQ(device.ParityMode(), 2);
    // The path is kept because the image is read after the device is gone.
    image = device.ImagePath();
    EXPECT_EQ(image.parent_path(), tmp.path());
    EXPECT_EQ(image.filename().string().rfind("kvx", 0), 0u);
    EXPECT_EQ(std::filesystem::status(image).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    device.WriteHeader("-P12 PLATE.TAP");
    device.WriteLine("G90");
    device.WriteLine("M30");
    device.Finish();
  }
  // The image route leaves the serial line's settings untouched.
  EXPECT_EQ(site.CommLines[1].dcb.ByteSize, 7);
  EXPECT_EQ(testing::ReadFileBytes(image),
            testing::ReadFileBytes(testing::TestDataPath("common/device/networked_punch/image.bin")));
  std::filesystem::remove(image);
}

TEST_F(TapeDeviceImageTest, EachRunGetsAFreshImageAndADeviceNumberBeyondThePunchUsesOneToo) {
  testing::TempDir tmp;
  Use(tmp.path());
  SiteSettings site;
  site.CurrentDevice = 4;
  // Both outputs are open at the same time, so a shared image name would mix their runs.
  TapeDeviceOutput first(site, nullptr), second(site, nullptr);
  ASSERT_EQ(first.Open(), 1);
  ASSERT_EQ(second.Open(), 1);
  EXPECT_TRUE(first.ThroughImage());
  EXPECT_NE(first.ImagePath(), second.ImagePath());
  first.WriteHeader("-P1");  // no leader: only the punch takes one
  first.WriteLine("A");
  first.Finish();
  // Even parity turns CR, 0x0D with three ones, into 0x8D. 'A' and LF have two ones each and stay.
  EXPECT_EQ(testing::ReadFileBytes(first.ImagePath()), "A\x8D\x0A");
}

TEST_F(TapeDeviceImageTest, AnImageThatCannotBeMadeIsRetriedAndAbortDropsTheDeviceButNotTheRun) {
  testing::TempDir tmp;
  // The folder is never created, so each attempt to make the image fails.
  Use(tmp.path() / "missing");
  SiteSettings site;
  site.CurrentDevice = 1;
  site.NetworkTapePunch = 1;
  testing::ScriptedMessageSink messages;
  messages.FailUnscripted(IDABORT);
  // Retry and Ignore both lead to another attempt and only Abort ends them, hence three boxes.
  messages.answers = {IDRETRY, IDIGNORE, IDABORT};
  TapeDeviceOutput device(site, &messages);
  // Open returns 1 although no device is open, so the caller carries on and the calls below must
  // cope without one.
  EXPECT_EQ(device.Open(), 1);
  EXPECT_FALSE(device.IsOpen());
  ASSERT_EQ(messages.boxes.size(), 3u);
  EXPECT_EQ(messages.CaptionsAndTexts(": ")[0],
            std::string(kOpenGntTempFileCaption) + ": Can't open file\n" + (tmp.path() / "missing" / "kvxXXXXXX").string());
  device.WriteHeader("-P1");
  device.WriteLine("A");
  device.Finish();
}

}  // namespace
}  // namespace korv
