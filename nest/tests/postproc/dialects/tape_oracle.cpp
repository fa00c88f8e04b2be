#include "nest/tests/postproc/dialects/tape_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "common/model/lead_types.h"
#include "common/settings/settings.h"
#include "nest/model/nest_model.h"
#include "nest/tests/postproc/dialects/dialect_readings.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::testing {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// ---- Strokes.

Point Add(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
double Distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double Normalised(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}
double AngleOf(const Point& p, const Point& c) { return std::atan2(p.y - c.y, p.x - c.x); }
double Radius(const Stroke& s) { return Distance(s.start, s.centre); }
bool Whole(const Stroke& s) { return s.arc && Distance(s.start, s.end) < 1e-6; }
// The angle an arc turns through, in its own direction.
double Sweep(const Stroke& s) {
  if (Whole(s)) return kTwoPi;
  return Normalised((s.direction < 0 ? -1 : 1) * (AngleOf(s.end, s.centre) - AngleOf(s.start, s.centre)));
}
// How far round the arc from its start p lies, in its direction.
double OffsetOn(const Stroke& s, const Point& p) {
  return Normalised((s.direction < 0 ? -1 : 1) * (AngleOf(p, s.centre) - AngleOf(s.start, s.centre)));
}
double Length(const Stroke& s) { return s.arc ? Radius(s) * Sweep(s) : Distance(s.start, s.end); }
// The point `along` mm from the start.
Point PointAt(const Stroke& s, double along) {
  if (!s.arc) {
    const double l = Length(s);
    const double t = l > 0 ? along / l : 0;
    return {s.start.x + (s.end.x - s.start.x) * t, s.start.y + (s.end.y - s.start.y) * t};
  }
  const double r = Radius(s);
  const double a = AngleOf(s.start, s.centre) + (s.direction < 0 ? -1 : 1) * along / r;
  return {s.centre.x + r * std::cos(a), s.centre.y + r * std::sin(a)};
}
// The smallest and largest x the stroke reaches.
void XRange(const Stroke& s, double& lo, double& hi) {
  lo = std::min(s.start.x, s.end.x);
  hi = std::max(s.start.x, s.end.x);
  if (!s.arc) return;
  const double r = Radius(s);
  const double sweep = Sweep(s);
  if (OffsetOn(s, {s.centre.x + r, s.centre.y}) <= sweep) hi = s.centre.x + r;
  if (OffsetOn(s, {s.centre.x - r, s.centre.y}) <= sweep) lo = s.centre.x - r;
}

std::string Where(const Point& p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.3f, %.3f)", p.x, p.y);
  return text;
}

// ---- Stretches along a line.

struct Span {
  double lo;
  double hi;
};

std::vector<Span> Union(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (!out.empty() && s.lo <= out.back().hi) {
      out.back().hi = std::max(out.back().hi, s.hi);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// The stretches of [lo, hi] no span covers.
std::vector<Span> Gaps(const std::vector<Span>& spans, double lo, double hi) {
  std::vector<Span> gaps;
  double at = lo;
  for (const Span& s : Union(spans)) {
    if (s.lo > at) gaps.push_back({at, std::min(s.lo, hi)});
    at = std::max(at, s.hi);
    if (at >= hi) break;
  }
  if (at < hi) gaps.push_back({at, hi});
  return gaps;
}

// The stretches more spans cover than `shared` allow: two where none is
// shared, three where one other profile runs along the same stretch.
std::vector<Span> Doubles(const std::vector<Span>& spans, const std::vector<Span>& shared) {
  struct Event {
    double at;
    int step;
  };
  std::vector<Event> events;
  for (const Span& s : spans) {
    events.push_back({s.lo, 1});
    events.push_back({s.hi, -1});
  }
  for (const Span& s : shared) {
    events.push_back({s.lo, -1});
    events.push_back({s.hi, 1});
  }
  std::sort(events.begin(), events.end(),
            [](const Event& a, const Event& b) { return a.at < b.at || (a.at == b.at && a.step < b.step); });
  std::vector<Span> out;
  int depth = 0;
  double from = 0;
  for (const Event& e : events) {
    if (depth >= 2 && e.at > from) out.push_back({from, e.at});
    depth += e.step;
    from = e.at;
  }
  return out;
}

// ---- A tape move lying on a nest stroke.

// Where the move runs along the stroke: the stretch of the move (mm from
// its start) and the stretch of the stroke (mm from the stroke's start).
struct Overlap {
  Span onMove;
  Span onStroke;
};

void LineOnLine(const Stroke& m, const Stroke& s, double tol, std::vector<Overlap>& out) {
  const double length = Length(s);
  if (length <= 0) return;
  const Point u{(s.end.x - s.start.x) / length, (s.end.y - s.start.y) / length};
  auto across = [&](const Point& p) { return std::fabs((p.x - s.start.x) * u.y - (p.y - s.start.y) * u.x); };
  if (across(m.start) > tol || across(m.end) > tol) return;
  const double ta = (m.start.x - s.start.x) * u.x + (m.start.y - s.start.y) * u.y;
  const double tb = (m.end.x - s.start.x) * u.x + (m.end.y - s.start.y) * u.y;
  const double lo = std::max(0.0, std::min(ta, tb));
  const double hi = std::min(length, std::max(ta, tb));
  if (hi <= lo) return;
  const double m0 = std::fabs(lo - ta), m1 = std::fabs(hi - ta);
  out.push_back({{std::min(m0, m1), std::max(m0, m1)}, {lo, hi}});
}

// A straight move that stands for a stretch of the arc: both ends on it and
// the arc between them no farther from the chord than a chord may be.
void ChordOnArc(const Stroke& m, const Stroke& s, double tol, double chordHeight, std::vector<Overlap>& out) {
  if (chordHeight <= 0) return;
  const double r = Radius(s);
  if (std::fabs(Distance(m.start, s.centre) - r) > tol || std::fabs(Distance(m.end, s.centre) - r) > tol) return;
  const double chord = Distance(m.start, m.end);
  if (chord >= 2 * r) return;
  const double sag = r - std::sqrt(r * r - chord * chord / 4);
  if (sag > chordHeight + tol) return;
  const double sweep = Sweep(s);
  const double turn = 2 * std::asin(chord / (2 * r));
  double a = OffsetOn(s, m.start), b = OffsetOn(s, m.end);
  if (a > b) std::swap(a, b);
  const double slack = tol / r;
  if (std::fabs((b - a) - turn) <= slack && b <= sweep + slack) {
    out.push_back({{0, chord}, {a * r, std::min(b, sweep) * r}});
  } else if (Whole(s) && std::fabs((kTwoPi - (b - a)) - turn) <= slack) {
    out.push_back({{0, chord}, {b * r, kTwoPi * r}});
    out.push_back({{0, chord}, {0, a * r}});
  }
}

void ArcOnArc(const Stroke& m, const Stroke& s, double tol, std::vector<Overlap>& out) {
  const double r = Radius(s);
  if (Distance(m.centre, s.centre) > tol || std::fabs(Radius(m) - r) > tol || r <= 0) return;
  const double sweepM = Sweep(m);
  const double sweepS = Sweep(s);
  const bool same = (m.direction < 0) == (s.direction < 0);
  // Where on the stroke the move's stretch begins, in the stroke's direction.
  const double from = OffsetOn(s, same ? m.start : m.end);
  for (const double o : {from, from - kTwoPi}) {
    const double lo = std::max(0.0, o), hi = std::min(sweepS, o + sweepM);
    if (hi <= lo) continue;
    const Span onMove = same ? Span{(lo - o) * r, (hi - o) * r} : Span{(o + sweepM - hi) * r, (o + sweepM - lo) * r};
    out.push_back({onMove, {lo * r, hi * r}});
  }
}

std::vector<Overlap> Overlaps(const Stroke& m, const Stroke& s, double tol, double chordHeight) {
  std::vector<Overlap> out;
  if (!m.arc && !s.arc) {
    LineOnLine(m, s, tol, out);
  } else if (!m.arc && s.arc) {
    ChordOnArc(m, s, tol, chordHeight, out);
  } else if (m.arc && s.arc) {
    ArcOnArc(m, s, tol, out);
  }
  return out;
}

// ---- Distances to a part's steel.

double PointSegment(const Point& q, const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l = dx * dx + dy * dy;
  const double t = l > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / l, 0.0, 1.0) : 0.0;
  return std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy);
}

double PointStroke(const Point& q, const Stroke& s) {
  if (!s.arc) return PointSegment(q, s.start, s.end);
  const double r = Radius(s);
  const double d = Distance(q, s.centre);
  if (d > 0 && OffsetOn(s, q) <= Sweep(s)) return std::fabs(d - r);
  return std::min(Distance(q, s.start), Distance(q, s.end));
}

bool SegmentsCross(const Point& a, const Point& b, const Point& c, const Point& d) {
  auto side = [](const Point& p, const Point& q, const Point& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  return ((s1 > 0) != (s2 > 0)) && ((s3 > 0) != (s4 > 0));
}

double SegmentStroke(const Point& a, const Point& b, const Stroke& s) {
  double best = std::min(PointStroke(a, s), PointStroke(b, s));
  if (!s.arc) {
    if (SegmentsCross(a, b, s.start, s.end)) return 0;
    return std::min({best, PointSegment(s.start, a, b), PointSegment(s.end, a, b)});
  }
  best = std::min({best, PointSegment(s.start, a, b), PointSegment(s.end, a, b)});
  // The segment's point nearest the centre, and where it meets the circle.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  if (l2 <= 0) return best;
  const double t = std::clamp(((s.centre.x - a.x) * dx + (s.centre.y - a.y) * dy) / l2, 0.0, 1.0);
  best = std::min(best, PointStroke({a.x + t * dx, a.y + t * dy}, s));
  const double r = Radius(s);
  const double fx = a.x - s.centre.x, fy = a.y - s.centre.y;
  const double bq = 2 * (fx * dx + fy * dy), cq = fx * fx + fy * fy - r * r;
  const double disc = bq * bq - 4 * l2 * cq;
  if (disc >= 0) {
    for (const double root : {(-bq - std::sqrt(disc)) / (2 * l2), (-bq + std::sqrt(disc)) / (2 * l2)}) {
      if (root < 0 || root > 1) continue;
      const Point p{a.x + root * dx, a.y + root * dy};
      if (OffsetOn(s, p) <= Sweep(s)) return 0;
    }
  }
  return best;
}

// Whether the point lies in the steel between a part's closed contours
// (counted across all of them, holes included); arcs followed by chords
// of a fiftieth of a radian.
bool InsideSteel(const Point& q, const std::vector<Stroke>& contour) {
  bool inside = false;
  auto edge = [&](const Point& a, const Point& b) {
    if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  };
  for (const Stroke& s : contour) {
    if (!s.arc) {
      edge(s.start, s.end);
      continue;
    }
    const int steps = std::max(1, static_cast<int>(std::ceil(Sweep(s) / 0.02)));
    Point previous = s.start;
    for (int k = 1; k <= steps; ++k) {
      const Point next = k == steps ? s.end : PointAt(s, Length(s) * k / steps);
      edge(previous, next);
      previous = next;
    }
  }
  return inside;
}

double SegmentSteel(const Point& a, const Point& b, const std::vector<Stroke>& part) {
  double best = std::numeric_limits<double>::infinity();
  for (const Stroke& s : part) best = std::min(best, SegmentStroke(a, b, s));
  if (best > 0 && InsideSteel({(a.x + b.x) / 2, (a.y + b.y) / 2}, part)) return 0;
  return best;
}

double PointSteel(const Point& q, const std::vector<Stroke>& part) {
  double best = std::numeric_limits<double>::infinity();
  for (const Stroke& s : part) best = std::min(best, PointStroke(q, s));
  if (best > 0 && InsideSteel(q, part)) return 0;
  return best;
}

// ---- The skeleton's lines.

struct SkeletonLine {
  bool constantX;  // the set across the plate's X extent
  double at;       // its x or y
  double from;     // its extent along it
  double to;
};

std::vector<SkeletonLine> SkeletonLinesOf(const NestCuts& nest) {
  std::vector<SkeletonLine> lines;
  const SkeletonParameters& p = nest.skeletonParameters;
  const double c = p.externalClearance;
  auto set = [&](std::uint8_t flags, std::int32_t quantity, double size, double extent, double across, bool constantX) {
    if ((flags & kSkeletonSetOn) == 0) return;
    double spacing = 0;
    long n = 0;
    if ((flags & kSkeletonBySize) != 0) {
      if (!(size > 0)) return;
      spacing = size;
      n = static_cast<long>(std::min(extent / size, 1e5));
    } else {
      if (quantity <= 0) return;
      n = quantity;
      spacing = extent / (quantity + 1.0);
    }
    for (long i = 1; i <= n; ++i) lines.push_back({constantX, i * spacing, c, across - c});
  };
  set(p.horizontalFlags, p.horizontalQuantity, p.horizontalSize, nest.plateX, nest.plateY, true);
  set(p.verticalFlags, p.verticalQuantity, p.verticalSize, nest.plateY, nest.plateX, false);
  return lines;
}

Point OnSkeletonLine(const SkeletonLine& line, double v) {
  return line.constantX ? Point{line.at, v} : Point{v, line.at};
}

// A part's steel with its box.
struct NearPart {
  const std::vector<Stroke>* strokes;
  Point low;
  Point high;
};

// The parts whose steel comes within `reach` of the line, with their boxes.
std::vector<NearPart> PartsNear(const NestCuts& nest, const SkeletonLine& line, double reach) {
  std::vector<NearPart> near;
  for (const std::vector<Stroke>& part : nest.steel) {
    Point low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    Point high{-low.x, -low.y};
    for (const Stroke& s : part) {
      double a, b;
      XRange(s, a, b);
      low.x = std::min(low.x, a);
      high.x = std::max(high.x, b);
      // The y range: the x range of the stroke turned a quarter.
      Stroke turned = s;
      turned.start = {s.start.y, -s.start.x};
      turned.end = {s.end.y, -s.end.x};
      turned.centre = {s.centre.y, -s.centre.x};
      XRange(turned, a, b);
      low.y = std::min(low.y, a);
      high.y = std::max(high.y, b);
    }
    const double lo = line.constantX ? low.x : low.y, hi = line.constantX ? high.x : high.y;
    if (line.at >= lo - reach && line.at <= hi + reach) {
      near.push_back({&part, {low.x - reach, low.y - reach}, {high.x + reach, high.y + reach}});
    }
  }
  return near;
}

// The stretches of the line at least the internal clearance from every
// part's steel: where its pieces may be cut.
std::vector<Span> FreeStretches(const NestCuts& nest, const SkeletonLine& line) {
  const double clearance = std::max(0.0, nest.skeletonParameters.internalClearance);
  const std::vector<NearPart> parts = PartsNear(nest, line, clearance + 1);
  auto free = [&](double v) {
    const Point q = OnSkeletonLine(line, v);
    for (const NearPart& part : parts) {
      if (q.x < part.low.x || q.x > part.high.x || q.y < part.low.y || q.y > part.high.y) continue;
      if (PointSteel(q, *part.strokes) < clearance) return false;
    }
    return true;
  };
  auto edge = [&](double a, double b) {
    const bool freeAtA = free(a);
    for (int i = 0; i < 40; ++i) {
      const double m = (a + b) / 2;
      (free(m) == freeAtA ? a : b) = m;
    }
    return (a + b) / 2;
  };
  std::vector<Span> stretches;
  const double step = 1;
  double v = line.from;
  bool was = free(v);
  double start = v;
  while (v < line.to) {
    const double next = std::min(line.to, v + step);
    const bool now = free(next);
    if (now != was) {
      const double at = edge(v, next);
      if (was) stretches.push_back({start, at});
      start = at;
      was = now;
    }
    v = next;
  }
  if (was) stretches.push_back({start, line.to});
  return stretches;
}

// ---- Reading the tape.

enum class MoveKind { kRapid, kCut, kMark };

struct PlateMove {
  Stroke stroke;
  MoveKind kind;
  int pass;  // -1 where neither the tape nor the windows say
};

struct PlatePierce {
  Point at;
  int pass;
  std::size_t nextMove;  // the first move after it
};

// A feed move as the reader draws it with the tool on, at full power
// (black) or low power (blue): a feed move with the process off (Farley
// writes its moves back into the clamp window as G01) cuts nothing.
bool IsCutAttribute(const CAttribute& a) {
  if (a.AStyle != kStyleSolid || a.AWidth != 2) return false;
  return a.AColour == Rgb(0, 0, 0) || a.AColour == Rgb(0, 0, 255);
}
bool IsMarkAttribute(const CAttribute& a) { return a.AColour == Rgb(191, 191, 191); }

// The block of a line with its block number left off.
std::string Block(std::string line, bool wordAddress) {
  line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
  if (wordAddress && !line.empty() && line[0] == 'N') {
    std::size_t at = 1;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) != 0) ++at;
    line.erase(0, at);
  }
  return line;
}

// Whether a word-address tape holds the word G91.
bool SaysIncremental(const std::string& tape) {
  for (std::size_t at = tape.find("G91"); at != std::string::npos; at = tape.find("G91", at + 1)) {
    if (at + 3 == tape.size() || std::isdigit(static_cast<unsigned char>(tape[at + 3])) == 0) return true;
  }
  return false;
}

int ExpectedPasses(const NestCuts& nest) {
  int passes = 1;
  if (!(nest.clampIncrement > 0)) return passes;
  for (double s = 0; s + nest.clampIncrement < nest.plateX; s += nest.clampIncrement) ++passes;
  return passes;
}

class TapeCheck {
 public:
  TapeCheck(const NestCuts& nest, int kind, int cutMode)
      : nest_(nest), reading_(ReadingOf(kind)), cutMode_(cutMode) {}

  std::vector<std::string> Run(const std::string& tape) {
    if (reading_ == nullptr) return {"no row in kDialectReadings for the dialect"};
    tol_ = reading_->wordAddress ? 0.01 : 0.1;
    if (!Read(tape)) return faults_;
    CheckWindows();
    CheckCuts();
    CheckProfiles();
    CheckSkeleton();
    CheckPierces();
    return faults_;
  }

 private:
  bool Relative() const { return !reading_->wordAddress || cutMode_ == 2; }

  bool Read(const std::string& tape) {
    const bool reclamping = ExpectedPasses(nest_) > 1;
    if (Relative() && reading_->wordAddress && !SaysIncremental(tape)) {
      faults_.push_back("the incremental tape never says G91");
      return false;
    }
    if (reclamping && reading_->reclampBlock == nullptr && Relative()) {
      faults_.push_back("an incremental tape that marks no reclamp cannot be read in plate coordinates");
      return false;
    }
    knowsPasses_ = reading_->reclampBlock != nullptr;
    const TapeEntityList entities = ReadTapeEntities(tape, reading_->reader);

    // Where each block that may be a reclamp falls among the entities.
    std::vector<std::size_t> marks;
    for (std::size_t at = 0; at < tape.size();) {
      std::size_t end = tape.find('\n', at);
      end = end == std::string::npos ? tape.size() : end + 1;
      std::string line = tape.substr(at, end - at);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      const std::string block = Block(line, reading_->wordAddress);
      if (at > 0 && knowsPasses_ && block == reading_->reclampBlock) {
        marks.push_back(ReadTapeEntities(tape.substr(0, end), reading_->reader).size());
      }
      at = end;
    }

    const Point base = Relative() ? nest_.origin : Point{0, 0};
    int pass = 0;
    double readerShift = 0;
    std::vector<bool> stopped(nest_.stops.size(), false);
    Point tool = nest_.origin;
    std::size_t nextMark = 0;
    auto plate = [&](const CPoint& p) {
      return Point{p.X + base.x + pass * nest_.clampIncrement - readerShift, p.Y + base.y};
    };
    for (std::size_t i = 0; i <= entities.size(); ++i) {
      bool shiftLine = false;
      while (nextMark < marks.size() && marks[nextMark] == i) {
        ++nextMark;
        // A program stop where the tool stands on a stop marker that has
        // not stopped it in this pass is the marker's.
        bool markerStop = false;
        if (!reading_->wordAddress) {
          for (std::size_t k = 0; k < nest_.stops.size() && !markerStop; ++k) {
            if (!stopped[k] && Distance(nest_.stops[k], tool) <= 2 * tol_) markerStop = stopped[k] = true;
          }
        }
        if (markerStop) continue;
        ++pass;
        tool.x += nest_.clampIncrement;
        std::fill(stopped.begin(), stopped.end(), false);
        shiftLine = reading_->readerShiftsAtReclamp;
      }
      if (i == entities.size()) break;
      const TapeEntity* entity = entities[i].get();
      if (shiftLine) {
        if (const auto* line = dynamic_cast<const CLine*>(entity)) {
          readerShift += line->LEnd.X - line->LStart.X;
          continue;
        }
      }
      PlateMove move;
      move.pass = knowsPasses_ ? pass : -1;
      CAttribute attribute;
      if (const auto* line = dynamic_cast<const CLine*>(entity)) {
        if (line->Length() < 1e-6) continue;
        move.stroke = {false, plate(line->LStart), plate(line->LEnd), {}, 0};
        attribute = line->LAttribute;
      } else if (const auto* arc = dynamic_cast<const CArc*>(entity)) {
        move.stroke = {true, plate(arc->AStart), plate(arc->AEnd), plate(arc->ACentre), arc->ADirection == 1 ? -1 : 1};
        attribute = arc->AAttribute;
      } else if (const auto* pierce = dynamic_cast<const CPierce*>(entity)) {
        pierces_.push_back({plate(pierce->PPoint), move.pass, moves_.size()});
        continue;
      } else {
        continue;
      }
      move.kind = IsMarkAttribute(attribute)  ? MoveKind::kMark
                  : IsCutAttribute(attribute) ? MoveKind::kCut
                                              : MoveKind::kRapid;
      tool = move.stroke.end;
      moves_.push_back(move);
    }
    if (!knowsPasses_ && reclamping) InferPasses();
    if (knowsPasses_ && pass + 1 != ExpectedPasses(nest_)) {
      faults_.push_back("the tape clamps the plate in " + std::to_string(pass + 1) + " positions, the nest needs " +
                        std::to_string(ExpectedPasses(nest_)));
    }
    return true;
  }

  // A tape that marks no reclamp and names places on the plate (Farley's
  // absolute tapes) does not say where a clamp position begins, so its
  // moves are put in positions as the windows allow: the positions follow
  // one another, each move lies in the window of its own, and only the
  // rapid that opens a position may come from where the one before left the
  // tool. A pierce belongs to the position of the move after it.
  void InferPasses() {
    const int last = ExpectedPasses(nest_) - 1;
    const double travel = nest_.clampIncrement;
    auto holds = [&](int p, double lo, double hi) { return lo >= p * travel - tol_ && hi <= (p + 1) * travel + tol_; };
    int pass = 0;
    for (PlateMove& m : moves_) {
      double lo, hi;
      XRange(m.stroke, lo, hi);
      int p = pass;
      while (p <= last && !holds(p, lo, hi)) ++p;
      if (p > last && m.kind == MoveKind::kRapid) {
        p = pass + 1;
        while (p <= last && !holds(p, m.stroke.end.x, m.stroke.end.x)) ++p;
      }
      if (p > last) {
        faults_.push_back("a move from " + Where(m.stroke.start) + " to " + Where(m.stroke.end) + " in clamp position " +
                          std::to_string(pass + 1) + " lies in no clamp window from there on");
        p = pass;
      }
      m.pass = pass = p;
    }
    for (PlatePierce& p : pierces_) p.pass = p.nextMove < moves_.size() ? moves_[p.nextMove].pass : pass;
  }

  void CheckWindows() {
    if (!(nest_.clampIncrement > 0) || !knowsPasses_) return;
    for (const PlateMove& m : moves_) {
      double lo, hi;
      XRange(m.stroke, lo, hi);
      const double left = m.pass * nest_.clampIncrement;
      const double right = left + nest_.clampIncrement;
      if (lo < left - tol_ || hi > right + tol_) {
        faults_.push_back("a move to " + Where(m.stroke.end) + " in clamp position " + std::to_string(m.pass + 1) +
                          " leaves the window from x " + std::to_string(left) + " to " + std::to_string(right));
      }
    }
  }

  void CheckCuts() {
    coverage_.resize(nest_.profiles.size());
    coverageByOwnCuts_.resize(nest_.profiles.size());
    for (std::size_t p = 0; p < nest_.profiles.size(); ++p) {
      coverage_[p].resize(nest_.profiles[p].strokes.size());
      coverageByOwnCuts_[p].resize(nest_.profiles[p].strokes.size());
    }
    skeletonLines_ = nest_.skeleton ? SkeletonLinesOf(nest_) : std::vector<SkeletonLine>{};
    skeletonCut_.resize(skeletonLines_.size());
    for (const PlateMove& m : moves_) {
      if (m.kind != MoveKind::kCut) continue;
      const double length = Length(m.stroke);
      std::vector<Span> onNest;
      std::vector<Span> onAllowed;
      for (const Stroke& s : nest_.allowed) {
        for (const Overlap& o : Overlaps(m.stroke, s, tol_, nest_.chordHeight)) onAllowed.push_back(o.onMove);
      }
      // A cut the nest asks for twice (a feed move along a part's edge)
      // is not the tape's doing.
      const std::vector<Span> offAllowed = Gaps(onAllowed, 0, length);
      const bool alongAllowed = std::all_of(offAllowed.begin(), offAllowed.end(),
                                            [this](const Span& gap) { return gap.hi - gap.lo <= 2 * tol_; });
      for (std::size_t p = 0; p < nest_.profiles.size(); ++p) {
        const auto& strokes = nest_.profiles[p].strokes;
        for (std::size_t j = 0; j < strokes.size(); ++j) {
          for (const Overlap& o : Overlaps(m.stroke, strokes[j], tol_, nest_.chordHeight)) {
            onNest.push_back(o.onMove);
            coverage_[p][j].push_back(o.onStroke);
            if (!alongAllowed) coverageByOwnCuts_[p][j].push_back(o.onStroke);
          }
        }
      }
      onNest.insert(onNest.end(), onAllowed.begin(), onAllowed.end());
      // A straight cut along a skeleton line counts for the line wherever
      // it runs, across a hole's lead as well.
      const int line = m.stroke.arc ? -1 : SkeletonLineOf(m.stroke.start, m.stroke.end);
      if (line >= 0) {
        const SkeletonLine& l = skeletonLines_[static_cast<std::size_t>(line)];
        const double va = l.constantX ? m.stroke.start.y : m.stroke.start.x;
        const double vb = l.constantX ? m.stroke.end.y : m.stroke.end.x;
        skeletonCut_[static_cast<std::size_t>(line)].push_back({std::min(va, vb), std::max(va, vb)});
      }
      for (const Span& gap : Gaps(onNest, 0, length)) {
        if (gap.hi - gap.lo <= 2 * tol_) continue;
        const Point a = PointAt(m.stroke, gap.lo), b = PointAt(m.stroke, gap.hi);
        if (line < 0) {
          faults_.push_back("a cut from " + Where(a) + " to " + Where(b) + " in clamp position " +
                            std::to_string(m.pass + 1) + " is no part of the nest");
        } else {
          CheckClearance(a, b);
        }
      }
    }
  }

  // The skeleton line the straight stretch lies on, within its ends; -1
  // for none.
  int SkeletonLineOf(const Point& a, const Point& b) const {
    for (std::size_t k = 0; k < skeletonLines_.size(); ++k) {
      const SkeletonLine& line = skeletonLines_[k];
      const double ua = line.constantX ? a.x : a.y, ub = line.constantX ? b.x : b.y;
      if (std::fabs(ua - line.at) > tol_ || std::fabs(ub - line.at) > tol_) continue;
      const double va = line.constantX ? a.y : a.x, vb = line.constantX ? b.y : b.x;
      if (std::min(va, vb) < line.from - tol_ || std::max(va, vb) > line.to + tol_) continue;
      return static_cast<int>(k);
    }
    return -1;
  }

  // A skeleton piece keeps the internal clearance from every part's steel.
  void CheckClearance(const Point& a, const Point& b) {
    const double clearance = nest_.skeletonParameters.internalClearance;
    for (const std::vector<Stroke>& part : nest_.steel) {
      const double d = SegmentSteel(a, b, part);
      if (d < clearance - tol_) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", d);
        faults_.push_back("a skeleton piece from " + Where(a) + " to " + Where(b) + " comes within " + text +
                          " of a part's steel");
        return;
      }
    }
  }

  void CheckProfiles() {
    for (std::size_t p = 0; p < nest_.profiles.size(); ++p) {
      const OracleProfile& profile = nest_.profiles[p];
      double doubled = 0;
      for (std::size_t j = 0; j < profile.strokes.size(); ++j) {
        const Stroke& s = profile.strokes[j];
        for (const Span& gap : Gaps(coverage_[p][j], 0, Length(s))) {
          if (gap.hi - gap.lo <= 2 * tol_) continue;
          faults_.push_back(profile.name + " is not cut from " + Where(PointAt(s, gap.lo)) + " to " +
                            Where(PointAt(s, gap.hi)));
        }
        // Where another profile runs along this one, the tape cuts it once
        // for each.
        std::vector<Span> shared;
        for (std::size_t q = 0; q < nest_.profiles.size(); ++q) {
          if (q == p) continue;
          for (const Stroke& other : nest_.profiles[q].strokes) {
            for (const Overlap& o : Overlaps(s, other, tol_, 0)) shared.push_back(o.onMove);
          }
        }
        for (const Span& twice : Doubles(coverageByOwnCuts_[p][j], shared)) {
          if (twice.hi - twice.lo > 2 * tol_) doubled += twice.hi - twice.lo;
        }
      }
      if (doubled > profile.overrun + 2 * tol_) {
        faults_.push_back(profile.name + " is cut twice over " + std::to_string(doubled) + " mm");
      }
    }
  }

  void CheckSkeleton() {
    const double minimum = nest_.skeletonParameters.minimumLength;
    for (std::size_t k = 0; k < skeletonLines_.size(); ++k) {
      const SkeletonLine& line = skeletonLines_[k];
      for (const Span& piece : FreeStretches(nest_, line)) {
        if (piece.hi - piece.lo < std::max(minimum - 1e-4, 4 * tol_)) continue;
        for (const Span& gap : Gaps(skeletonCut_[k], piece.lo, piece.hi)) {
          if (gap.hi - gap.lo <= 2 * tol_) continue;
          faults_.push_back("the skeleton piece from " + Where(OnSkeletonLine(line, piece.lo)) + " to " +
                            Where(OnSkeletonLine(line, piece.hi)) + " is not cut from " +
                            Where(OnSkeletonLine(line, gap.lo)) + " to " + Where(OnSkeletonLine(line, gap.hi)));
        }
      }
    }
  }

  // Every pierce cuts or marks something before the next one (a pierce
  // sequence lights the tool twice where it stands), and where a clamp
  // line stops a cut, the tool is lit there again only in another pass: a
  // pierce leaves a crater in the steel, on a part's edge a notch.
  void CheckPierces() {
    for (std::size_t k = 0; k < pierces_.size(); ++k) {
      const PlatePierce& p = pierces_[k];
      const PlatePierce* next = k + 1 < pierces_.size() ? &pierces_[k + 1] : nullptr;
      const std::size_t end = next != nullptr ? next->nextMove : moves_.size();
      bool works = next != nullptr && next->nextMove == p.nextMove && Distance(next->at, p.at) <= tol_;
      for (std::size_t i = p.nextMove; i < end && !works; ++i) works = moves_[i].kind != MoveKind::kRapid;
      const std::string where = Where(p.at) + " in clamp position " + std::to_string(p.pass + 1);
      if (!works) faults_.push_back("a pierce at " + where + " cuts nothing");
      if (p.nextMove == 0 || !OnClampLine(p.at.x)) continue;
      const PlateMove& before = moves_[p.nextMove - 1];
      if (before.kind != MoveKind::kRapid && before.pass == p.pass && Distance(before.stroke.end, p.at) <= tol_) {
        faults_.push_back("the cut that stops at " + where + " on a clamp line is pierced again there");
      }
    }
  }

  bool OnClampLine(double x) const {
    if (!(nest_.clampIncrement > 0)) return false;
    const double line = std::round(x / nest_.clampIncrement) * nest_.clampIncrement;
    return line > 0 && line < nest_.plateX && std::fabs(x - line) <= tol_;
  }

  const NestCuts& nest_;
  const DialectReading* reading_;
  int cutMode_;
  double tol_ = 0.01;
  bool knowsPasses_ = false;
  std::vector<PlateMove> moves_;
  std::vector<PlatePierce> pierces_;
  // Per profile and stroke: where the cuts ran along it, and (apart) those
  // of them that ran along a feed move or lead of the nest as well.
  std::vector<std::vector<std::vector<Span>>> coverage_;
  std::vector<std::vector<std::vector<Span>>> coverageByOwnCuts_;
  std::vector<SkeletonLine> skeletonLines_;
  std::vector<std::vector<Span>> skeletonCut_;
  std::vector<std::string> faults_;
};

// ---- Reading the nest.

Stroke Line(const Point& a, const Point& b) { return {false, a, b, {}, 0}; }
Stroke WholeCircle(const Point& through, const Point& centre) { return {true, through, through, centre, 1}; }

// A profile's strokes in the coordinates its elements hold.
std::vector<Stroke> ProfileStrokes(const Element* profile) {
  std::vector<Stroke> strokes;
  const ProfileData& p = profile->profile;
  if (p.first == nullptr) return strokes;
  const bool open = (p.flags & kProfileOpen) != 0 || p.last == nullptr;
  Point a = open ? p.startPoint : p.last->pfElem.destination;
  for (const Element* e = p.first; e != nullptr; e = e->next) {
    const Point b = e->pfElem.destination;
    const Element* base = e->pfElem.base;
    if (base != nullptr && base->kind == kLineKind) {
      strokes.push_back(Line(a, b));
    } else if (base != nullptr && base->kind == kCircleKind) {
      strokes.push_back({true, a, b, base->circle.centre, e->pfElem.direction >= 0 ? 1 : -1});
    }
    a = b;
    if (e == p.last) break;
  }
  return strokes;
}

// Where a part's own coordinates lie on the plate. A placed part's own
// origin lies at its position; a mirrored part (mirror byte negative) is
// its own shape reflected in its own x axis, and the part is then turned
// counter-clockwise by its angle. (The mirror command negates the byte and
// sets the angle to pi - angle: the part is reflected left to right about
// its position.) Held as where the own x and y axes go.
struct Placement {
  Point origin;
  Point xAxis{1, 0};
  Point yAxis{0, 1};

  static Placement Of(const Point& position, double angle, bool mirrored) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double m = mirrored ? -1 : 1;
    return {position, {c, s}, {-s * m, c * m}};
  }
  Point Vector(const Point& v) const { return {xAxis.x * v.x + yAxis.x * v.y, xAxis.y * v.x + yAxis.y * v.y}; }
  Point At(const Point& p) const { return Add(origin, Vector(p)); }
  bool Mirrors() const { return xAxis.x * yAxis.y - xAxis.y * yAxis.x < 0; }
  // A part placed inside this one (a group's member), by its own placement
  // in the group's coordinates.
  Placement Inside(const Placement& inner) const {
    return {At(inner.origin), Vector(inner.xAxis), Vector(inner.yAxis)};
  }
  // This placement's turn and mirror moved to `point` of its coordinates.
  Placement MovedTo(const Point& point) const { return {At(point), xAxis, yAxis}; }
  Stroke Place(const Stroke& s) const {
    return {s.arc, At(s.start), At(s.end), At(s.centre), Mirrors() ? -s.direction : s.direction};
  }
};

void AddLeadIn(const LeadInRecord& lead, const Placement& at, std::vector<Stroke>& allowed) {
  const int kind = lead.type & 0xFF;
  if (kind == kLeadInLine) allowed.push_back(Line(at.At(lead.pierce), at.At(lead.entry)));
  if (IsArcLeadIn(kind)) allowed.push_back(WholeCircle(at.At(lead.pierce), at.At(lead.arcCentre)));
}

void AddLeadOut(const LeadOutRecord& lead, const Placement& at, std::vector<Stroke>& allowed) {
  if (lead.type == kLeadOutLine) allowed.push_back(Line(at.At(lead.exit), at.At(lead.end)));
  if (IsArcLeadOut(lead.type)) allowed.push_back(WholeCircle(at.At(lead.exit), at.At(lead.arcCentre)));
}

bool IsSteelRole(int role) {
  return role == kRoleClosedMajor || role == kRoleMajorWithPreCut || role == kRoleOpenMajorPiece || role == kRoleMinor;
}

bool LiesInItsOwnOrientation(const Element* definition) {
  if (definition->kind == kGroupKind) {
    return std::fabs(definition->group.angle) < 0.0005 && definition->group.mirror > 0;
  }
  return std::fabs(definition->cmp.angle) < 0.0005 && definition->cmp.mirror > 0;
}

class NestReading {
 public:
  NestReading(NestCuts& cuts, const PartShapes& shapes) : cuts_(cuts), shapes_(shapes) {}

  // A placed component; a member of a group cut along its own path has its
  // holes cut, the path standing for its outline. The instance's own leads
  // lie at `leadsAt`.
  void Component(const PartShape& shape, const Placement& place, const Placement& leadsAt, const LeadInRecord& ownIn,
                 const LeadOutRecord& ownOut, bool cut, bool outlineCut = true) {
    std::vector<Stroke> steel;
    for (const ShapeProfile& own : shape.profiles) {
      if (!IsSteelRole(own.role)) continue;
      std::vector<Stroke> strokes;
      for (const Stroke& s : own.strokes) strokes.push_back(place.Place(s));
      steel.insert(steel.end(), strokes.begin(), strokes.end());
      if (!cut || own.role == kRoleMajorWithPreCut || (own.role != kRoleMinor && !outlineCut)) continue;
      OracleProfile profile;
      profile.name = "the " + std::string(own.role == kRoleMinor ? "inner" : "outer") + " profile through " +
                     (strokes.empty() ? Where(place.origin) : Where(strokes.front().start));
      profile.strokes = std::move(strokes);
      profile.overrun = own.leadOut.overrun;
      AddLeadIn(own.leadIn, place, cuts_.allowed);
      AddLeadOut(own.leadOut, place, cuts_.allowed);
      if (own.role != kRoleMinor && IsLeadInType(ownIn.type & 0xFF)) {
        AddLeadIn(ownIn, leadsAt, cuts_.allowed);
        AddLeadOut(ownOut, leadsAt, cuts_.allowed);
        profile.overrun = std::max(profile.overrun, ownOut.overrun);
      }
      cuts_.profiles.push_back(std::move(profile));
    }
    cuts_.steel.push_back(std::move(steel));
  }

  void Placed(const Element* instance, bool cut) {
    const NestElemData& n = instance->nestElem;
    const PartShape* shape = shapes_.Find(n.definition);
    if (shape == nullptr) return;
    const Placement place = Placement::Of(n.position, n.angle, n.mirror < 0);
    if (n.definition->kind == kComponentKind) {
      // The instance's own leads are held as it lies on the plate.
      Component(*shape, place, Placement::Of(n.position, 0, false), n.leadIn, n.leadOut, cut);
    } else {
      Group(*shape, place, cut);
    }
  }

  void Group(const PartShape& shape, const Placement& place, bool cut) {
    for (const GroupMemberShape& m : shape.members) {
      const PartShape* member = shapes_.Find(m.definition);
      if (member == nullptr) continue;
      // A member's own leads are held in the group's coordinates.
      Component(*member, place.Inside(Placement::Of(m.position, m.angle, m.mirrored)), place.MovedTo(m.position),
                m.leadIn, m.leadOut, cut, !shape.ownPath);
    }
    if (!cut || !shape.ownPath) return;
    OracleProfile run;
    auto close = [&] {
      if (!run.strokes.empty()) {
        run.name = "the path of the group at " + Where(place.origin);
        cuts_.profiles.push_back(std::move(run));
      }
      run = OracleProfile{};
    };
    for (const GroupPathData& d : shape.path) {
      if (d.flag1 == 0) {
        close();
        continue;
      }
      if (d.segmentType == 3) {
        run.strokes.push_back(place.Place({true, d.start, d.end, d.centre, d.dFlag < 0 ? -1 : 1}));
      } else {
        run.strokes.push_back(place.Place(Line(d.start, d.end)));
      }
    }
    close();
  }

 private:
  NestCuts& cuts_;
  const PartShapes& shapes_;
};

}  // namespace

void PartShapes::Keep(const Element* definition) {
  if (definition == nullptr || shapes_.count(definition) != 0) return;
  if (definition->kind != kComponentKind && definition->kind != kGroupKind) return;
  if (!LiesInItsOwnOrientation(definition)) {
    ADD_FAILURE() << definition->name.str() << " lies turned or mirrored: keep its shape before it is placed so";
  }
  PartShape& shape = shapes_[definition];
  if (definition->kind == kComponentKind) {
    for (const Element* ce = definition->cmp.first; ce != nullptr; ce = ce->next) {
      if (ce->kind != kComponentElemKind || ce->cmpElem.target == nullptr) continue;
      if (ce->cmpElem.target->kind != kProfileKind) continue;
      shape.profiles.push_back(
          {ce->cmpElem.role, ProfileStrokes(ce->cmpElem.target), ce->cmpElem.leadIn, ce->cmpElem.leadOut});
    }
    return;
  }
  const GroupData& g = definition->group;
  shape.ownPath = g.flagC != 0;
  for (const Element* m = g.first; m != nullptr; m = m->next) {
    if (m->kind != kNestElemKind || m->nestElem.definition == nullptr) continue;
    if (m->nestElem.definition->kind != kComponentKind) continue;
    const NestElemData& n = m->nestElem;
    shape.members.push_back({n.definition, n.position, n.angle, n.mirror < 0, n.leadIn, n.leadOut});
  }
  for (const Element* s = g.pathFirst; s != nullptr; s = s->next) shape.path.push_back(s->groupPath);
  for (const GroupMemberShape& m : shape.members) Keep(m.definition);
}

void PartShapes::KeepPlaced(const Element* header) {
  for (const Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) Keep(e->nestElem.definition);
  }
}

const PartShape* PartShapes::Find(const Element* definition) const {
  const auto found = shapes_.find(definition);
  return found == shapes_.end() ? nullptr : &found->second;
}

NestCuts NestCutsOf(Element* header, double clampIncrement, const Point& origin, bool loopRepeatsLast) {
  return NestCutsOf(header, PartShapes{}, clampIncrement, origin, loopRepeatsLast);
}

NestCuts NestCutsOf(Element* header, const PartShapes& kept, double clampIncrement, const Point& origin,
                    bool loopRepeatsLast) {
  PartShapes shapes = kept;
  shapes.KeepPlaced(header);
  NestCuts cuts;
  cuts.plateX = header->nest.size[0];
  cuts.plateY = header->nest.size[1];
  cuts.clampIncrement = clampIncrement;
  cuts.origin = origin;
  Element* lastPart = nullptr;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind && IsCuttableEntity(e)) lastPart = e;
  }
  NestReading reading(cuts, shapes);
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kNestElemKind:
        if (e->nestElem.definition != nullptr) {
          reading.Placed(e, IsCuttableEntity(e) && !(loopRepeatsLast && e == lastPart));
        }
        break;
      case kIcmKind:
        if (e->icm.feed != 0) cuts.allowed.push_back(Line(e->icm.start, e->icm.end));
        break;
      case kStopKind:
        if (e->marker.archived == 0) cuts.stops.push_back(e->marker.position);
        break;
      case kSkeletonKind:
        if (ProgramConfiguration().system.SkeletonCutting) {
          cuts.skeleton = true;
          cuts.skeletonParameters = e->skeleton;
        }
        break;
      default:
        break;
    }
  }
  return cuts;
}

TapeEntityList ReadTapeEntities(const std::string& tape, void (*reader)(TapeLoad&)) {
  TapeEntityList entities;
  TapeLoad load;
  load.tape = TextLineReader(tape);
  load.entities = &entities;
  std::string first;
  // The first header line is no block of any dialect.
  if (!ReadTapeLine(load, first) || first.empty() || first[0] != '-') load.tape.Seek(0);
  reader(load);
  return entities;
}

bool OracleReads(const std::string& tape, int kind, int cutMode, double clampIncrement) {
  const DialectReading* reading = ReadingOf(kind);
  if (reading == nullptr) return false;
  const bool relative = !reading->wordAddress || cutMode == 2;
  if (relative && reading->wordAddress && !SaysIncremental(tape)) return false;
  return !(clampIncrement > 0 && relative && reading->reclampBlock == nullptr);
}

std::vector<std::string> TapeFaults(const std::string& tape, int kind, int cutMode, const NestCuts& nest) {
  return TapeCheck(nest, kind, cutMode).Run(tape);
}

void ExpectTapeCutsNest(const std::string& tape, int kind, int cutMode, const NestCuts& nest) {
  for (const std::string& fault : TapeFaults(tape, kind, cutMode, nest)) ADD_FAILURE() << fault;
}

}  // namespace korv::testing
