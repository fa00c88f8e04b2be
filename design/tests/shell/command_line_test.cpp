/*
 * Checks which command-line texts the design program takes as a file to open, by comparing the
 * result of DesignCommandLineFile with a table.
 */
#include <gtest/gtest.h>

#include <string>

#include "design/shell/startup.h"

namespace korv {
namespace {

TEST(DesignCommandLine, TakesOnlyShortTextsNamingADesign) {
  const std::string prefix = "c:\\nest\\user\\design\\parts\\geometry\\";
  struct Case {
    std::string line;
    // Empty where the text is refused. An accepted path comes back in lower case, as PLATE1.DES
    // does.
    std::string expected;
  } cases[] = {
      {"C:\\NEST\\USER\\DESIGN\\PARTS\\GEOMETRY\\PLATE1.DES", prefix + "plate1.des"},
      {"", ""},
      {"c:\\dxf\\in\\part.dxf", ""},
      // A substring test, not a test of the extension.
      {"c:\\a.design\\x.txt", "c:\\a.design\\x.txt"},
      {std::string(255, 'a') + ".des", std::string(255, 'a') + ".des"},  // 259 characters
      {std::string(256, 'a') + ".des", ""},                              // 260 characters
  };
  for (const Case& c : cases) EXPECT_EQ(DesignCommandLineFile(c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace korv
