// Device output against a peer on a pseudo-terminal pair that the drive map
// names as COM10: the test reads the raw bytes the post-processor sends.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/device/tape_frames.h"
#include "nest/postproc/tape_device.h"
#include "nest/tests/postproc/post_fixture.h"
#include "platform/testing/pty_pair.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;

// Runs the post-processor against one end of the terminal pair and reads the other. A test calls
// UseLine to choose and configure the device, Opened to get through the dialog and open the
// output, and Received to collect what has arrived. Device 1 gets the punch's leader, trailer and
// dot letters; device 0 gets the bare lines.
class DeviceOutputTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    const testing::PtyPair pair = testing::OpenPtyPair();
    master_ = pair.master;
    ASSERT_GE(master_, 0);
    // Must be in place before the output is opened, since that is when COM10 is looked up. C: is
    // listed as well because the tape file goes to a drive path.
    testing::WriteFileBytes(install.windowsDir() / "drives.map",
                            "C:=" + install.driveC().string() + "\nCOM10=" + pair.device + "\n");
    ProgramConfiguration().user.PostProcess.ToPsion = true;
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp fails, and then there is no descriptor to
    // close.
    if (master_ >= 0) close(master_);
    PostTest::TearDown();
  }
  // Device `device` on the settings text.
  void UseLine(int device, const std::string& settings) {
    SiteSettings& site = ProgramConfiguration().site;
    site.CurrentDevice = device;
    SerialLineSettings& line = site.CommLines[static_cast<std::size_t>(device)];
    line.Settings = settings;
    // Only the text after the first colon is parsed, so a bad device name passes here and is
    // refused when the output is opened.
    ASSERT_TRUE(BuildCommDCB(settings.substr(settings.find(':') + 1), &line.dcb));
  }
  std::unique_ptr<RecordingPost> Opened(const std::string& section, int expectOpen = 1) {
    auto pp = Post(section);
    // Answers the options dialog: it asks for a tape file and returns 1 for accepted. The tape
    // path and the opening below follow from that choice.
    ui.options = [](NestPostProcessor& p) {
      p.output.tapeFile = 1;
      return 1;
    };
    EXPECT_EQ(pp->RunOptionsDialog(), 1);
    pp->BuildTapePath(header->drive, header->directory);
    EXPECT_EQ(pp->OpenTapeOutput(), expectOpen);
    return pp;
  }
  // Whatever the peer has received.
  std::string Received() {
    std::string got;
    char buffer[4096];
    // Polls 50 times with a pause of 1 ms and does not stop at the first silence, so a test that
    // expects nothing has also waited for late bytes.
    for (int i = 0; i < 50; ++i) {
      ssize_t n;
      while ((n = read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
      // EAGAIN only means that nothing has arrived yet; another error, such as EIO once the far
      // end is closed, ends the wait.
      if (n < 0 && errno != EAGAIN) break;
      usleep(1000);
    }
    return got;
  }
  tcflag_t LineFlags() {
    termios tio{};
    // Both ends of a pseudo-terminal share one set of line settings, so the master shows what was
    // applied to the device.
    EXPECT_EQ(tcgetattr(master_, &tio), 0);
    return tio.c_cflag;
  }
  int master_ = -1;
};

TEST_F(DeviceOutputTest, TheDeviceGetsEveryLineButTheHeaderWithSoftwareParity) {
  UseLine(0, "COM10:9600,e,7,1");
  auto pp = Opened("StartCode=AC,B\r\nEndCode=M30\r\n");
  // Mode 2 is even parity and mode 1, in the next test, odd. The parity bit is put into bit 7 by
  // the program, so the line itself runs with 8 bits and no parity while the output is open.
  EXPECT_EQ(pp->parityMode, 2);
  const DCB& applied = ProgramConfiguration().site.CommLines[0].dcb;
  EXPECT_EQ(applied.ByteSize, 8);
  EXPECT_EQ(applied.Parity, kNoParity);
  EXPECT_EQ(LineFlags() & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(LineFlags() & PARENB, 0u);
  pp->StartProgram();
  EXPECT_EQ(Received(), "A\xC3\x8D\n") << "AC and its line end; the header lines stay on the tape file";
  pp->WriteEndCode();
  // The device runs one line behind the calls: B is part of the start code but arrives with
  // WriteEndCode, and M30 arrives with EndProgram.
  EXPECT_EQ(Received(), "B\x8D\n");
  pp->EndProgram();
  EXPECT_EQ(Received(), "M30\x8D\n") << "M and 3 have four ones, 0 two";
  EXPECT_EQ(applied.ByteSize, 7) << "the configured settings are back";
  EXPECT_EQ(applied.Parity, kEvenParity);
  EXPECT_EQ(Tape(), "-P1234 PLATE7 . RGT\r\n***  3000, 1500, 1\r\nAC\r\nB\r\nM30\r\n");
}

TEST_F(DeviceOutputTest, AnAbandonedRunLeavesTheConfiguredSettingsForTheNext) {
  UseLine(0, "COM10:9600,o,7,1");
  {
    auto pp = Opened("StartCode=A\r\n");
    pp->StartProgram();
    pp->WriteTapeLine("B", 1);
    // Cleanup takes the place of EndProgram and has to put the 7-bit settings back. The line B,
    // still waiting at this point, is not sent.
    pp->Cleanup();
  }
  const DCB& line = ProgramConfiguration().site.CommLines[0].dcb;
  EXPECT_EQ(line.ByteSize, 7);
  EXPECT_EQ(line.Parity, kOddParity);
  EXPECT_EQ(Received(), "\xC1\r\x8A") << "odd parity: A and LF get bit 7, CR (three ones) does not";
  auto again = Opened("StartCode=A\r\n");
  EXPECT_EQ(again->parityMode, 1);
  EXPECT_EQ(ProgramConfiguration().site.CommLines[0].dcb.ByteSize, 8);
}

TEST_F(DeviceOutputTest, ThePunchGetsItsLeaderAndTrailer) {
  UseLine(1, "COM10:9600,n,8,1");
  SiteSettings& site = ProgramConfiguration().site;
  site.GntLeaderLen = 2;
  site.GntExtraLen = 1;
  site.GntTrailerLen = 3;
  auto pp = Opened("StartCode=G90\r\nEndCode=NONE\r\nNoTapeHeader=1\r\n");
  pp->StartProgram();
  pp->WriteEndCode();
  pp->EndProgram();
  pp->Cleanup();
  // One unit of length is ten zero bytes: leader 2 plus extra 1 make 30, and trailer 3 makes 30.
  // The count is passed to the constructor because a literal would end at its first zero.
  EXPECT_EQ(Received(), std::string(30, '\0') + "G90\r\n" + std::string(30, '\0'))
      << "leader and extra leader, the line, the trailer; no header without the man-readable option";
  EXPECT_EQ(ProgramConfiguration().site.CommLines[1].dcb.ByteSize, 8);
}

// The frames a text makes in dot letters.
std::string DotLetters(const std::string& text) {
  struct Collect : TapeFrameWriter {
    int WriteTapeBytes(const char* bytes, int count) override {
      frames.append(bytes, static_cast<std::size_t>(count));
      return 1;
    }
    std::string frames;
  } collect;
  // The expected frames come from the common routine itself, so the test checks where the header
  // stands on the tape and not the shape of its letters.
  OutputTapeString(collect, text);
  return collect.frames;
}

TEST_F(DeviceOutputTest, ThePunchSpellsTheHeaderInDotLettersWhenAsked) {
  UseLine(1, "COM10:9600,n,8,1");
  SiteSettings& site = ProgramConfiguration().site;
  site.GntLeaderLen = 1;
  site.GntExtraLen = 1;
  site.GntManReadables = 1;
  auto pp = Opened("StartCode=G90\r\nNoTapeHeader=1\r\n");
  pp->StartProgram();
  pp->EndProgram();
  const std::string header = "-P1234 PLATE7 . RGT";
  EXPECT_EQ(Received(), std::string(10, '\0') + DotLetters(header) + std::string(10, '\0') + "G90\r\n");
  EXPECT_EQ(DotLetters("P").size(), 6u);
  EXPECT_EQ(Tape(), "G90\r\n") << "the header stays off a tape without header";
}

TEST_F(DeviceOutputTest, ANameThatIsNotASerialPortIsRefused) {
  // The second name contains COM10 and the third is a device path, but neither has the plain port
  // form, so the drive map does not help them.
  const char* names[] = {"LPT1:9600,n,8,1", "\\\\.\\COM10:9600,n,8,1", "/dev/ttyS0:9600,n,8,1"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    UseLine(0, name);
    ui.ForgetTold();
    auto pp = Opened("", 0);
    EXPECT_EQ(ui.Told(), std::vector<std::string>{"Open Tape File|The device identifier is invalid or unsupported."});
  }
}

TEST_F(DeviceOutputTest, TheNetworkedPunchGetsAPrivateTemporaryFile) {
  UseLine(1, "COM10:9600,n,8,1");
  ProgramConfiguration().site.NetworkTapePunch = 1;
  auto pp = Opened("StartCode=C\r\n");
  ASSERT_NE(pp->Device(), nullptr);
  const std::string name = pp->Device()->tempFileName();
  EXPECT_EQ(pp->deviceThroughTempFile, 1);
  pp->StartProgram();
  pp->EndProgram();
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_GT(std::filesystem::path(name).filename().string().size(), 3u) << "kvx and a unique part";
  // The line is configured without parity, yet the file has it: C (0x43, three ones) becomes 0xC3
  // and CR becomes 0x8D.
  EXPECT_EQ(testing::ReadFileBytes(name), std::string(10, '\0') + "\xC3\x8D\n")
      << "the punch's blank stretch after the header, then the line in even parity";
  EXPECT_EQ(Received(), "");
  pp->Cleanup();
  // The file is still there after EndProgram, and the test deletes it itself once it has been
  // checked.
  std::filesystem::remove(name);
}

}  // namespace
}  // namespace korv
