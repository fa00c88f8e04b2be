#pragma once
// Cutting paths made from a seed, for the round-trip tests of the suite's
// writers: each writer's tape or file is read back by the suite's own
// reader and held to the path it was given. Every point lies on a grid of
// tenths of a millimetre, so that the coarsest tape holds it as given.
#include <cmath>
#include <random>
#include <vector>

namespace korv::testing {

// One move in plate millimetres: a rapid traverse to a cut's start, a line
// or an arc about its centre. An out-of-round arc's end lies off the circle
// about its centre by half a millimetre or more (a reader makes it through
// both ends, its radius the mean of the two); a full circle ends where it
// starts.
struct PlannedMove {
  bool arc = false;
  double sx = 0, sy = 0, ex = 0, ey = 0, cx = 0, cy = 0;
  bool clockwise = false;
  bool outOfRound = false;
  bool rapid = false;
};

// What a path is made of.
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

struct GeneratedCuts {
  std::vector<PlannedMove> moves;  // from the origin
  int outOfRound = 0;              // how many arcs are
};

// Cuts on a plate of `width` x `height` mm from the origin: a rapid to
// each cut's start, then its moves. Radii stay under `maxRadius`.
inline GeneratedCuts GenerateCuts(std::mt19937& random, ProgramShape shape, double width = 2000,
                                  double height = 1000, double maxRadius = 300) {
  auto tenths = [&random](double from, double to) {
    const int a = static_cast<int>(std::lround(from * 10)), b = static_cast<int>(std::lround(to * 10));
    return static_cast<double>(a + static_cast<int>(random() % static_cast<unsigned>(b - a + 1))) / 10;
  };
  auto chance = [&random](int in) { return random() % static_cast<unsigned>(in) == 0; };
  GeneratedCuts p;
  double x = 0, y = 0;
  // A move of no length is no move: none is made.
  auto line = [&](double ex, double ey, bool rapid) {
    if (ex == x && ey == y) return;
    PlannedMove m{false, x, y, ex, ey};
    m.rapid = rapid;
    p.moves.push_back(m);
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
    p.moves.push_back({true, x, y, ex, ey, cx, cy, clockwise, off != 0});
    if (off != 0) ++p.outOfRound;
    x = ex;
    y = ey;
  };
  auto hole = [&] {
    // A hole from a point on its edge, its centre anywhere around.
    const double r = tenths(5, std::fmin(50, maxRadius));
    const double angle = static_cast<double>(random() % 360) * std::acos(-1.0) / 180;
    const double i = std::round(-r * std::cos(angle) * 10) / 10, j = std::round(-r * std::sin(angle) * 10) / 10;
    if (std::hypot(i, j) < 1) return;
    line(tenths(0, width), tenths(0, height), true);
    arc(i, j, true, chance(2), 0);
  };
  const double reach = std::fmin(maxRadius, std::fmin(width, height) / 3);
  if (shape == ProgramShape::CircleAlone) {
    while (p.moves.empty()) hole();
  } else if (shape == ProgramShape::HolesOnly) {
    for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) hole();
  } else {
    const int cuts = 1 + static_cast<int>(random() % 3);
    for (int cut = 0; cut < cuts; ++cut) {
      line(tenths(0, width), tenths(0, height), true);
      const int count = 1 + static_cast<int>(random() % 6);
      for (int n = 0; n < count; ++n) {
        const int kind = shape == ProgramShape::ArcsOnly ? 1 + static_cast<int>(random() % 2)
                                                         : static_cast<int>(random() % 4);
        if (kind == 0) {
          line(x + tenths(-reach, reach), y + tenths(-reach, reach), false);
          continue;
        }
        double i = 0, j = 0;
        while (std::hypot(i, j) < 5 || std::hypot(i, j) > reach) {
          i = tenths(-reach, reach);
          j = tenths(-reach, reach);
        }
        double off = 0;
        if (shape == ProgramShape::OutOfRound && kind != 3 && (p.outOfRound == 0 || chance(2))) {
          off = (chance(2) ? 1 : -1) * tenths(0.5, 3);
          if (std::hypot(i, j) + off < 5) off = -off;
        }
        arc(i, j, kind == 3, kind == 1 || (kind == 3 && chance(2)), off);
      }
    }
    // Holes after the arcs out of round: each is where its path puts it.
    if (shape == ProgramShape::OutOfRound) {
      for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) hole();
    }
  }
  // A rare draw finds no end off its circle: the path is drawn again.
  if (shape == ProgramShape::OutOfRound && p.outOfRound == 0) {
    return GenerateCuts(random, shape, width, height, maxRadius);
  }
  return p;
}

}  // namespace korv::testing
