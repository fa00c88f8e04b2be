#pragma once
// Word-address cutting programs made from a seed, for the tests that hold
// the filter's ESSI, as the suite's readers read it back, to what the
// program means: each move on a grid of tenths of a millimetre, so that
// the tape holds it exactly.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/text/c_locale.h"

namespace korv::testing {

// One move of a word-address program, as it means it: a line, or an arc
// about its centre (I and J from the arc's start in either mode). An
// out-of-round arc's end lies off the circle about its centre by half a
// millimetre or more: a reader makes it through both ends.
struct PlannedMove {
  bool arc = false;
  double sx = 0, sy = 0, ex = 0, ey = 0, cx = 0, cy = 0;
  bool clockwise = false;
  bool outOfRound = false;
};

// What a program is made of.
enum class ProgramShape {
  Mixed,        // lines, arcs both ways and full circles
  HolesOnly,    // full circles, each cut on its own
  ArcsOnly,     // arcs both ways, no full circle
  CircleAlone,  // one full circle
  OutOfRound,   // mixed, some arcs out of round, and holes after them
};

inline constexpr ProgramShape kProgramShapes[] = {ProgramShape::Mixed, ProgramShape::HolesOnly,
                                                  ProgramShape::ArcsOnly, ProgramShape::CircleAlone,
                                                  ProgramShape::OutOfRound};

inline const char* ProgramShapeName(ProgramShape shape) {
  switch (shape) {
    case ProgramShape::Mixed: return "mixed";
    case ProgramShape::HolesOnly: return "holes only";
    case ProgramShape::ArcsOnly: return "arcs only";
    case ProgramShape::CircleAlone: return "a circle alone";
    case ProgramShape::OutOfRound: return "out-of-round arcs";
  }
  return "?";
}

struct GeneratedProgram {
  std::vector<std::string> lines;
  std::vector<PlannedMove> moves;
  int outOfRound = 0;  // how many arcs are
};

// A program of cuts in absolute (G90) or incremental (G91) words: a rapid
// to each cut, then its moves, the tool on (M4) and off (M3).
inline GeneratedProgram GenerateWordAddressProgram(std::mt19937& random, bool incremental, ProgramShape shape) {
  auto tenths = [&random](int from, int to) {
    return static_cast<double>(from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1))) / 10;
  };
  auto chance = [&random](int in) { return random() % static_cast<unsigned>(in) == 0; };
  GeneratedProgram p;
  p.lines = {"%", incremental ? "G91" : "G90"};
  double x = 0, y = 0;
  auto words = [&](double ex, double ey) {
    return incremental ? FormatC("X%.1f Y%.1f", ex - x, ey - y) : FormatC("X%.1f Y%.1f", ex, ey);
  };
  auto line = [&](double ex, double ey, bool rapid) {
    p.lines.push_back((rapid ? "G0 " : "G1 ") + words(ex, ey));
    p.moves.push_back({false, x, y, ex, ey});
    x = ex;
    y = ey;
  };
  // An arc from here about here + (i, j); full: back here, else to a point
  // at the radius, off it by `off` (at least half a millimetre when not 0).
  auto arc = [&](double i, double j, bool full, bool clockwise, double off) {
    const double cx = x + i, cy = y + j, r = std::hypot(i, j);
    double ex = x, ey = y;
    if (!full) {
      for (int tries = 0; tries < 100 && std::hypot(ex - x, ey - y) < 0.5; ++tries) {
        const double angle = static_cast<double>(random() % 3600) * std::acos(-1.0) / 1800;
        ex = std::round((cx + (r + off) * std::cos(angle)) * 10) / 10;
        ey = std::round((cy + (r + off) * std::sin(angle)) * 10) / 10;
      }
      if (std::hypot(ex - x, ey - y) < 0.5) return;
    }
    p.lines.push_back(FormatC("%s %s I%.1f J%.1f", clockwise ? "G2" : "G3", words(ex, ey).c_str(), i, j));
    p.moves.push_back({true, x, y, ex, ey, cx, cy, clockwise, off != 0});
    if (off != 0) ++p.outOfRound;
    x = ex;
    y = ey;
  };
  auto centreOffset = [&](double& i, double& j) {
    i = j = 0;
    while (std::hypot(i, j) < 5) {
      i = tenths(-3000, 3000);
      j = tenths(-3000, 3000);
    }
  };
  auto hole = [&] {
    // A hole from a point on its edge, its centre anywhere around.
    const double r = tenths(50, 500);
    const double angle = static_cast<double>(random() % 360) * std::acos(-1.0) / 180;
    const double i = std::round(-r * std::cos(angle) * 10) / 10, j = std::round(-r * std::sin(angle) * 10) / 10;
    if (std::hypot(i, j) < 1) return;
    line(tenths(0, 20000), tenths(0, 10000), true);
    p.lines.push_back("M4");
    arc(i, j, true, chance(2), 0);
    p.lines.push_back("M3");
  };
  if (shape == ProgramShape::CircleAlone) {
    hole();
    if (p.moves.empty()) hole();
  } else if (shape == ProgramShape::HolesOnly) {
    for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) hole();
  } else {
    const int cuts = 1 + static_cast<int>(random() % 3);
    for (int cut = 0; cut < cuts; ++cut) {
      line(tenths(0, 20000), tenths(0, 10000), true);
      p.lines.push_back("M4");
      const int count = 1 + static_cast<int>(random() % 6);
      for (int n = 0; n < count; ++n) {
        const int kind = shape == ProgramShape::ArcsOnly ? 1 + static_cast<int>(random() % 2)
                                                         : static_cast<int>(random() % 4);
        if (kind == 0) {
          line(x + tenths(-5000, 5000), y + tenths(-5000, 5000), false);
          continue;
        }
        double i = 0, j = 0;
        centreOffset(i, j);
        double off = 0;
        if (shape == ProgramShape::OutOfRound && kind != 3 && (p.outOfRound == 0 || chance(2))) {
          off = (chance(2) ? 1 : -1) * tenths(5, 30);
          if (std::hypot(i, j) + off < 5) off = -off;
        }
        arc(i, j, kind == 3, kind == 1 || (kind == 3 && chance(2)), off);
      }
      p.lines.push_back("M3");
    }
    // Holes after the arcs out of round: each is where its program puts it.
    if (shape == ProgramShape::OutOfRound) {
      for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) hole();
    }
  }
  p.lines.push_back("%");
  // A rare draw finds no end off its circle: the program is drawn again.
  if (shape == ProgramShape::OutOfRound && p.outOfRound == 0) return GenerateWordAddressProgram(random, incremental, shape);
  return p;
}

}  // namespace korv::testing
