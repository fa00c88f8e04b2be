#include "platform/comm/comm_state.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

struct GoodText {
  const char* text;
  int baud, data;
  CommParity parity;
  CommStopBits stop;
  bool xon, cts;
  int port;  // 0: the text names none
};

TEST(BuildCommDCBTest, AcceptsTheSettingsTextsOfTheSettingsFiles) {
  const GoodText cases[] = {
      {"1200,n,8,1", 1200, 8, kNoParity, kOneStopBit, false, false, 0},
      {"COM1:9600,n,8,1", 9600, 8, kNoParity, kOneStopBit, false, false, 1},
      {"com2: 4800,E,7,2", 4800, 7, kEvenParity, kTwoStopBits, false, false, 2},
      {"9600,O,7,1", 9600, 7, kOddParity, kOneStopBit, false, false, 0},
      {"96,n,8,1", 9600, 8, kNoParity, kOneStopBit, false, false, 0},
      {"300,s,5,1.5", 300, 5, kSpaceParity, kOne5StopBits, false, false, 0},
      {"19200,m,8,2,x", 19200, 8, kMarkParity, kTwoStopBits, true, false, 0},
      {"2400,n,8,1,p", 2400, 8, kNoParity, kOneStopBit, false, true, 0},
      {"baud=9600 parity=N data=8 stop=1", 9600, 8, kNoParity, kOneStopBit, false, false, 0},
      {"COM3: baud=1200 parity=e data=7 stop=2 xon=on", 1200, 7, kEvenParity, kTwoStopBits, true, false, 3},
      {"COM12:115200,N,8,1", 115200, 8, kNoParity, kOneStopBit, false, false, 12},
  };
  for (const GoodText& c : cases) {
    SCOPED_TRACE(c.text);
    DCB dcb;
    // Flow control left on from before is switched off unless the text asks.
    dcb.fOutX = dcb.fInX = true;
    int port = 0;
    std::string error;
    ASSERT_TRUE(BuildCommDCB(c.text, &dcb, &error, &port)) << error;
    EXPECT_EQ(dcb.BaudRate, c.baud);
    EXPECT_EQ(dcb.ByteSize, c.data);
    EXPECT_EQ(dcb.Parity, c.parity);
    EXPECT_EQ(dcb.StopBits, c.stop);
    EXPECT_EQ(dcb.fOutX, c.xon);
    EXPECT_EQ(dcb.fInX, c.xon);
    EXPECT_EQ(dcb.fOutxCtsFlow, c.cts);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(dcb.XonChar, 17);
    EXPECT_EQ(dcb.XoffChar, 19);
  }
}

TEST(BuildCommDCBTest, RefusesTextsItCannotUnderstand) {
  const char* cases[] = {
      "",            "   ",           ",n,8,1",        "abc,n,8,1",         "9601,n,8,1",
      "9600,q,8,1",  "9600,n,9,1",    "9600,n,4,1",    "9600,n,8,3",        "9600,n,8,1.5",
      "9600,n,5,2",  "9600,n,8,1,z",  "9600,n,8,1,x,9", "COM:9600,n,8,1",   "COM0:9600,n,8,1",
      "COM1:",       "baud=9600 parity=N data=8 stop=1 speed=fast",        "baud=9600 xon=maybe",
      "baud 9600",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    DCB dcb;
    std::string error;
    EXPECT_FALSE(BuildCommDCB(text, &dcb, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(BuildCommDCBTest, FieldsLeftEmptyKeepTheirValueAndTheControlFormShowsThemAll) {
  DCB dcb;
  ASSERT_TRUE(BuildCommDCB("4800,e,7,1", &dcb));
  ASSERT_TRUE(BuildCommDCB("9600", &dcb));
  EXPECT_EQ(FormatControlSettings(dcb), "9600,E,7,1");
  ASSERT_TRUE(BuildCommDCB("300,n,5,1.5", &dcb));
  EXPECT_EQ(FormatControlSettings(dcb), "300,N,5,1.5");
}

}  // namespace
}  // namespace korv
