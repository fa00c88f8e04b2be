// Shared pieces of the machine-class tests: a class made by kind over the
// post-processor test installation, its tape kept in memory, and the lines
// written so far (the held-back one included).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv::testing {

class DialectTest : public PostTest {
 protected:
  // A class of `kind` with section PostProc1 read from `section`, bound to
  // the nest, its tape open, the tool at the origin in traverse.
  std::unique_ptr<NestPostProcessor> Make(int kind, int cutMode, const std::string& section = "") {
    WriteSection(section);
    auto pp = MakeDialectPostProcessor(kind, &ui, cutMode);
    pp->LoadSettings(0);
    pp->SetNest(header);
    pp->output.tapeFile = 1;
    pp->BuildTapePath(header->drive, header->directory);
    EXPECT_EQ(pp->OpenTapeOutput(), 1);
    pp->tool.outputMode = kModeTraverse;
    return pp;
  }

  // The lines written so far.
  static std::vector<std::string> Written(const NestPostProcessor& pp) {
    std::vector<std::string> lines;
    const std::string& bytes = pp.TapeBytes();
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t end = bytes.find("\r\n", at);
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    if (pp.tapeLineCount > 0) lines.push_back(pp.heldLine);
    return lines;
  }
};

}  // namespace korv::testing
