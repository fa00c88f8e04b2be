// What ezdxf makes of a DXF file (dxf_corpus.py) held against what the DXF
// reader put into a design: every expected entity must be matched by one
// element, and no element may be left over. Loose arcs that approximate an
// ellipse must start and end on it, and a part of one must pass its
// halfway point (not the rest of the ellipse between the same ends).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "platform/process/process.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

// Debian's interpreter, the one python3-ezdxf installs into.
inline constexpr char kDebianPython[] = "/usr/bin/python3";

// Runs dxf_corpus.py with the arguments; false (and a test failure) when it
// does not end well.
inline bool RunCorpusScript(const std::vector<std::string>& arguments) {
  const std::filesystem::path script =
      std::filesystem::path(KORV_SOURCE_DIR) / "design/tests/exchange/dxf_corpus.py";
  std::vector<std::string> args{script.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::string error;
  auto child = StartProgram(kDebianPython, args, &error);
  if (!child) {
    ADD_FAILURE() << "cannot start " << kDebianPython << ": " << error;
    return false;
  }
  std::string why;
  const WaitResult result = testing::WaitForToolToEnd(*child, why);
  const bool ok = result.status == WaitStatus::kExited && result.exitCode == 0;
  EXPECT_TRUE(ok) << "dxf_corpus.py failed (is python3-ezdxf installed?) " << why;
  return ok;
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

struct ExpectedEntity {
  std::string kind;
  std::vector<double> numbers;
  std::string text;
};

inline ExpectedEntity ParseExpected(const std::string& line) {
  std::istringstream in(line);
  ExpectedEntity e;
  in >> e.kind;
  std::size_t count = 0;
  if (e.kind == "POINT") count = 2;
  if (e.kind == "LINE") count = 4;
  if (e.kind == "ARC") count = 7;
  if (e.kind == "CIRCLE") count = 3;
  if (e.kind == "ELLIPSE") count = 12;
  if (e.kind == "TEXT") count = 4;
  if (e.kind == "MTEXT") count = 3;
  if (e.kind == "CLOSED") count = 1;
  for (std::size_t i = 0; i < count; ++i) {
    double v = 0;
    in >> v;
    e.numbers.push_back(v);
  }
  if (e.kind == "TEXT" || e.kind == "MTEXT") {
    std::getline(in, e.text);
    if (!e.text.empty() && e.text[0] == ' ') e.text.erase(0, 1);
  }
  return e;
}

struct Tolerances {
  double point = 1e-6;
  double centre = 1e-6;  // arc centres and radii
};

inline bool Near(const Point& p, double x, double y, double tolerance) {
  return std::fabs(p.x - x) <= tolerance && std::fabs(p.y - y) <= tolerance;
}

// How far a point lies off the ellipse (centre, major axis vector, ratio),
// roughly in millimetres.
inline double OffEllipse(const Point& p, const std::vector<double>& n) {
  const double a = std::hypot(n[2], n[3]);
  const double b = a * n[4];
  const double ux = n[2] / a, uy = n[3] / a;
  const double dx = p.x - n[0], dy = p.y - n[1];
  const double u = (dx * ux + dy * uy) / a;
  const double v = (-dx * uy + dy * ux) / b;
  return std::fabs(std::sqrt(u * u + v * v) - 1.0) * b;
}

// How far a point lies from an arc running counter-clockwise from its
// start to its end: from its circle within its sweep, else from its nearer
// end.
inline double OffArc(const Point& p, const CircleData& c) {
  auto angle = [&](const Point& q) { return std::atan2(q.y - c.centre.y, q.x - c.centre.x); };
  auto turn = [](double from, double to) {
    const double d = std::fmod(to - from, 2 * M_PI);
    return d < 0 ? d + 2 * M_PI : d;
  };
  const double from = angle(c.start);
  if (turn(from, angle(p)) <= turn(from, angle(c.end))) {
    return std::fabs(std::hypot(p.x - c.centre.x, p.y - c.centre.y) - c.radius);
  }
  return std::min(std::hypot(p.x - c.start.x, p.y - c.start.y), std::hypot(p.x - c.end.x, p.y - c.end.y));
}

// A text element's insertion point: its top-left corner less its height
// across its direction.
inline Point TextInsertion(const Element& e) {
  const TextData& t = e.textData;
  return {t.position.x + t.height * std::sin(t.angle), t.position.y - t.height * std::cos(t.angle)};
}

inline std::string WithParagraphCodes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\P";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

inline double AngleApart(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 2 * M_PI);
  return std::min(d, 2 * M_PI - d);
}

// Matches the design's elements against the expectations; returns the
// closed-outline count the expectations name (0 when none).
inline int ExpectSameGeometry(const DesignDatabase& design, const std::vector<std::string>& lines,
                              const Tolerances& tol = {}) {
  std::vector<const Element*> elements;
  for (const Element* e = design.first; e != nullptr; e = e->next) elements.push_back(e);
  std::vector<bool> used(elements.size(), false);
  std::vector<ExpectedEntity> ellipses;
  int closed = 0;
  auto claim = [&](auto matches) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!used[i] && matches(*elements[i])) {
        used[i] = true;
        return true;
      }
    }
    return false;
  };
  for (const std::string& line : lines) {
    const ExpectedEntity x = ParseExpected(line);
    const std::vector<double>& n = x.numbers;
    bool found = true;
    if (x.kind == "POINT") {
      found = claim([&](const Element& e) { return e.kind == kPointKind && Near(e.point.position, n[0], n[1], tol.point); });
    } else if (x.kind == "LINE") {
      found = claim([&](const Element& e) {
        return e.kind == kLineKind && Near(e.line.start, n[0], n[1], tol.point) && Near(e.line.end, n[2], n[3], tol.point);
      });
    } else if (x.kind == "ARC") {
      found = claim([&](const Element& e) {
        const CircleData& c = e.circle;
        return e.kind == kCircleKind && c.arc != 0 && Near(c.centre, n[0], n[1], tol.centre) &&
               std::fabs(c.radius - n[2]) <= tol.centre && Near(c.start, n[3], n[4], tol.point) &&
               Near(c.end, n[5], n[6], tol.point);
      });
    } else if (x.kind == "CIRCLE") {
      found = claim([&](const Element& e) {
        const CircleData& c = e.circle;
        return e.kind == kCircleKind && c.arc == 0 && Near(c.centre, n[0], n[1], tol.centre) &&
               std::fabs(c.radius - n[2]) <= tol.centre;
      });
    } else if (x.kind == "TEXT") {
      found = claim([&](const Element& e) {
        return e.kind == kTextKind && e.text == x.text && Near(TextInsertion(e), n[0], n[1], tol.point) &&
               AngleApart(e.textData.angle, n[2]) <= 1e-6 && std::fabs(e.textData.height - n[3]) <= tol.point;
      });
    } else if (x.kind == "MTEXT") {
      found = claim([&](const Element& e) {
        return e.kind == kTextKind && WithParagraphCodes(e.text) == x.text &&
               Near(e.textData.position, n[0], n[1], tol.point) && std::fabs(e.textData.height - n[2]) <= tol.point;
      });
    } else if (x.kind == "ELLIPSE") {
      ellipses.push_back(x);
    } else if (x.kind == "CLOSED") {
      closed = static_cast<int>(n[0]);
    } else {
      ADD_FAILURE() << "unexpected entity in the expectations: " << line;
    }
    EXPECT_TRUE(found) << "nothing imported for " << line;
  }
  // The arcs left over belong to the ellipses.
  for (const ExpectedEntity& x : ellipses) {
    const std::vector<double>& n = x.numbers;
    int arcs = 0;
    bool start = false, end = false;
    double offHalfway = INFINITY;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const Element& e = *elements[i];
      if (used[i] || e.kind != kCircleKind || e.circle.arc == 0) continue;
      if (OffEllipse(e.circle.start, n) > tol.point || OffEllipse(e.circle.end, n) > tol.point) continue;
      used[i] = true;
      ++arcs;
      for (const Point& p : {e.circle.start, e.circle.end}) {
        start = start || Near(p, n[6], n[7], tol.point);
        end = end || Near(p, n[8], n[9], tol.point);
      }
      offHalfway = std::min(offHalfway, OffArc({n[10], n[11]}, e.circle));
    }
    // Eight arcs at least go round a whole one.
    EXPECT_GE(arcs, n[5] != 0 ? 8 : 1) << "ellipse at " << n[0] << " " << n[1];
    if (n[5] == 0) {
      EXPECT_TRUE(start && end) << "partial ellipse at " << n[0] << " " << n[1];
      // The arcs keep within a few hundredths of the major half-axis of the
      // ellipse between their ends (of a flat one too); the rest of it lies
      // far off.
      EXPECT_LE(offHalfway, 0.05 * std::hypot(n[2], n[3])) << "partial ellipse at " << n[0] << " " << n[1];
    }
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (used[i]) continue;
    const Element& e = *elements[i];
    ADD_FAILURE() << "element of kind " << int(e.kind) << " not expected"
                  << (e.kind == kLineKind ? " (line from " + std::to_string(e.line.start.x) + " " +
                                                std::to_string(e.line.start.y) + ")"
                      : e.kind == kCircleKind ? " (arc about " + std::to_string(e.circle.centre.x) + " " +
                                                    std::to_string(e.circle.centre.y) + ")"
                                              : "");
  }
  return closed;
}

}  // namespace korv::testing
