// The byte-exact word-address tapes read by an interpreter written apart
// from this code: LinuxCNC's stand-alone RS-274 interpreter (`rs274`, from
// the Debian package linuxcnc-uspace), after the word-for-word mapping of
// rs274_words.h. Every move it makes must end where the nest's cutting path
// ends, arcs about the same centre in the same sense, rapids as rapids.
//
// Without the interpreter the test is skipped, unless KORV_REQUIRE_RS274=1
// asks for it: then its absence fails the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nest/tests/postproc/dialects/golden_tapes.h"
#include "nest/tests/postproc/dialects/rs274_words.h"
#include "platform/process/process.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using testing::Golden;
using testing::GoldenTapeTest;
using testing::kGoldens;
using testing::PathMove;

std::optional<std::filesystem::path> FindRs274() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / "rs274";
    if (!folder.empty() && std::filesystem::exists(candidate)) return candidate;
  }
  return std::nullopt;
}

struct InterpretedMove {
  bool arc = false;
  bool feed = false;
  Point end;
  Point centre;
  int direction = 0;  // arcs: +1 counter-clockwise, -1 clockwise
};

// The numbers between the parentheses of a canonical call.
std::vector<double> Arguments(const std::string& line) {
  std::vector<double> values;
  std::size_t at = line.find('(');
  const std::size_t end = line.rfind(')');
  while (at != std::string::npos && at < end) {
    values.push_back(std::strtod(line.c_str() + at + 1, nullptr));
    at = line.find(',', at + 1);
  }
  return values;
}

// The interpreter's moves from its canonical calls; `ended` tells whether
// it reached the program end.
std::vector<InterpretedMove> ReadCanon(const std::string& canon, bool& ended) {
  std::vector<InterpretedMove> moves;
  ended = false;
  std::stringstream lines(canon);
  std::string line;
  Point at{0, 0};
  while (std::getline(lines, line)) {
    ended |= line.find("PROGRAM_END()") != std::string::npos;
    const bool traverse = line.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    const bool feed = line.find("STRAIGHT_FEED(") != std::string::npos;
    const bool arc = line.find("ARC_FEED(") != std::string::npos;
    if (!traverse && !feed && !arc) continue;
    const std::vector<double> v = Arguments(line);
    if (v.size() < (arc ? 5u : 2u)) continue;
    InterpretedMove m;
    m.arc = arc;
    m.feed = !traverse;
    m.end = {v[0], v[1]};
    if (arc) {
      m.centre = {v[2], v[3]};
      m.direction = v[4] > 0 ? 1 : -1;
    } else if (std::hypot(m.end.x - at.x, m.end.y - at.y) < 1e-6) {
      continue;  // a block that moves nowhere
    }
    at = m.end;
    moves.push_back(m);
  }
  return moves;
}

bool IsIncremental(const Golden& g) { return g.cutMode == 2; }

TEST_F(GoldenTapeTest, WordAddressTapesReadByAnRs274InterpreterGiveTheCuttingPath) {
  const std::optional<std::filesystem::path> rs274 = FindRs274();
  if (!rs274) {
    const char* require = std::getenv("KORV_REQUIRE_RS274");
    if (require != nullptr && std::string(require) == "1") {
      FAIL() << "rs274 is not installed (Debian package linuxcnc-uspace), and KORV_REQUIRE_RS274=1 asks for it";
    }
    GTEST_SKIP() << "rs274 is not installed (Debian package linuxcnc-uspace)";
  }
  testing::TempDir dir;
  for (const Golden& g : kGoldens) {
    // The laser tape has no incremental word: nothing tells a reader that
    // its mode-2 blocks are increments.
    if (!testing::IsWordAddressKind(g.kind) || (g.kind == kLaserKind && IsIncremental(g))) continue;
    SCOPED_TRACE(g.name);
    std::vector<PathMove> path;
    Produce(g, &path);
    const std::string tape =
        testing::ReadFileBytes(testing::TestDataPath(std::string("nest/postproc/dialects/") + g.name + ".tap"));
    ASSERT_FALSE(tape.empty());
    const std::string program = testing::MapTapeForRs274(tape);
    const std::filesystem::path input = dir / (std::string(g.name) + ".ngc");
    const std::filesystem::path output = dir / (std::string(g.name) + ".canon");
    testing::WriteFileBytes(input, program);
    std::string error;
    std::optional<ChildProcess> child = StartProgram(*rs274, {"-g", input.string(), output.string()}, &error);
    ASSERT_TRUE(child.has_value()) << error;
    std::string why;
    const WaitResult done = testing::WaitForToolToEnd(*child, why);
    ASSERT_EQ(done.status, WaitStatus::kExited) << why;
    EXPECT_EQ(done.exitCode, 0) << "the interpreter refused the program:\n" << program;
    bool ended = false;
    const std::vector<InterpretedMove> moves = ReadCanon(testing::ReadFileBytes(output), ended);
    EXPECT_TRUE(ended) << "the interpreter stopped before the end:\n" << program;
    // A tape that sets its origin (G92) is read in plate coordinates; an
    // incremental one without it starts from the interpreter's zero.
    const bool setsOrigin = program.find("G92") != std::string::npos;
    const Point shift = IsIncremental(g) && !setsOrigin ? testing::GoldenRun::kOrigin : Point{0, 0};
    ASSERT_EQ(moves.size(), path.size()) << program;
    for (std::size_t i = 0; i < path.size(); ++i) {
      SCOPED_TRACE(i);
      const PathMove& p = path[i];
      const InterpretedMove& m = moves[i];
      EXPECT_EQ(m.arc, p.arc);
      EXPECT_EQ(m.feed, p.cut);
      EXPECT_NEAR(m.end.x + shift.x, p.end.x, 0.01);
      EXPECT_NEAR(m.end.y + shift.y, p.end.y, 0.01);
      if (p.arc) {
        EXPECT_NEAR(m.centre.x + shift.x, p.centre.x, 0.01);
        EXPECT_NEAR(m.centre.y + shift.y, p.centre.y, 0.01);
        EXPECT_EQ(m.direction, p.direction);
      }
    }
  }
}

}  // namespace
}  // namespace korv
