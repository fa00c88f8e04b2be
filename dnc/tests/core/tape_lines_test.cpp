// Whether a file holds a line the server would send a machine: the test an
// output filter's result must pass before it is sent.
#include <gtest/gtest.h>

#include "dnc/core/tape_lines.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

TEST(TapeLinesTest, AFileHoldsATapeLineWhenALineThatIsSentHasText) {
  struct Case {
    const char* bytes;
    bool holds;
  } cases[] = {
      {"", false},
      {"\r\n", false},
      {"\r\n  \r\n\t\r\n", false},
      {"* a comment\r\n*\r\n", false},
      {"*\"\r\n", false},                   // the marker alone, sent as an empty line
      {"- a heading\r\n* note\r\n", false},  // skipped before the first line sent
      {"N1\r\n", true},
      {"N1", true},  // without a line end
      {"*!STOP\r\n", true},
      {"*\"N1\r\n", true},
      {"* note\r\n\r\nN1\r\n", true},
      {"\r\n- sent after a line\r\n", true},
      {"-only\r\nN1\r\n", true},
  };
  korv::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    korv::testing::WriteFileBytes(dir.path() / "t.tap", c.bytes);
    EXPECT_EQ(HoldsTapeLine(dir.path() / "t.tap"), c.holds);
  }
  EXPECT_FALSE(HoldsTapeLine(dir.path() / "missing.tap"));
  EXPECT_FALSE(HoldsTapeLine(dir.path()));
}

}  // namespace
}  // namespace korv::dnctest
