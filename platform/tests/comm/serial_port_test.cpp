#include "platform/comm/serial_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

// Points the Windows directory at a private folder for one test.
class WindowsDirectoryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("KORVALINE_WINDIR")) saved_ = old, hadOld_ = true;
    setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) setenv("KORVALINE_WINDIR", saved_.c_str(), 1);
    else unsetenv("KORVALINE_WINDIR");
  }
  testing::TempDir dir_;
  std::string saved_;
  bool hadOld_ = false;
};

using SerialDevicePathTest = WindowsDirectoryFixture;

TEST_F(SerialDevicePathTest, MapInTheWindowsDirectoryNamesTheDeviceOfEachPort) {
  testing::WriteFileBytes(dir_ / "drives.map",
                          "C:=/srv/korvaline/c\r\n"
                          "com1 = /dev/ttyUSB0\r\n"
                          "COM2=relative/tty\n"
                          "COM12=/dev/pts/7\n");
  struct Case {
    int port;
    const char* path;
  } cases[] = {
      {1, "/dev/ttyUSB0"},
      {2, "/dev/ttyS1"},  // a relative device is no mapping
      {3, "/dev/ttyS2"},
      {12, "/dev/pts/7"},
      {0, ""},
      {256, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(SerialDevicePath(c.port), c.path);
  }
}

TEST_F(SerialDevicePathTest, WithoutAMapEveryPortIsTheHostsSerialDevice) {
  EXPECT_EQ(SerialDevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(SerialDevicePath(4), "/dev/ttyS3");
}

TEST(SerialPortNameTest, ReadsThePortNumberOfADeviceName) {
  struct Case {
    const char* name;
    int port;
  } cases[] = {{"COM1", 1}, {"com4:", 4}, {"\\\\.\\COM2", 2}, {"COM255", 255}, {"COM256", 0},
               {"COM0", 0}, {"LPT1", 0},  {"COM", 0},         {"COM1x", 0},    {"../COM1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseSerialPortName(c.name), c.port);
  }
}

TEST(SerialDeviceTest, OpeningAMissingDeviceTellsSoByNumber) {
  SerialDevice device;
  int number = 0;
  std::string error;
  EXPECT_FALSE(device.OpenPath("/nonexistent/ttyS9", &number, &error));
  EXPECT_EQ(number, kSerialNoDevice);
  EXPECT_FALSE(device.OpenPath("/dev/null", &number, &error)) << "not a serial device";
  EXPECT_EQ(number, kSerialNoDevice);
  EXPECT_FALSE(device.Open("LPT1", &number, &error));
  EXPECT_EQ(number, kSerialNoDevice);
}

TEST(MarkedInputDecoderTest, TakesTheDriversErrorMarksOutOfTheData) {
  struct Case {
    std::vector<std::string> chunks;
    std::string data;
    std::vector<int> marks;
  } cases[] = {
      {{"plain"}, "plain", {}},
      {{"a\xFF\xFF" "b"}, "a\xFF" "b", {}},                   // a real 0xFF arrives doubled
      {{std::string("a\xFF\x00\x00" "b", 5)}, "ab", {0}},    // break
      {{std::string("a\xFF\x00" "Cb", 5)}, "ab", {'C'}},     // damaged byte
      {{"a\xFF", std::string("\x00\x00" "b", 3)}, "ab", {0}},  // mark split over two reads
      {{"a\xFF", "\xFF" "b"}, "a\xFF" "b", {}},
      {{"a\xFF", std::string("\x00", 1), "Zb"}, "ab", {'Z'}},
  };
  for (const Case& c : cases) {
    MarkedInputDecoder decoder;
    std::string data;
    std::vector<int> marks;
    for (const std::string& chunk : c.chunks) decoder.Decode(chunk, &data, [&](unsigned char b) { marks.push_back(b); });
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(decoder.pending, 0);
  }
}

}  // namespace
}  // namespace korv
