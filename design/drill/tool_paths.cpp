/*
 * Orders the lead holes of each region tool so that the travel between them is short.
 * OptimiseToolPaths prices possible start holes with a nearest-neighbour path, builds the path
 * again from the cheapest, may improve it by moving single holes, and links the result into the
 * holes. The paths are chained: the first starts at the job's datum and each later one where the
 * last drilled path ended, so the order of regions and tools matters. The searches work on indices
 * into a distance table, not on the holes.
 */
#include "design/drill/tool_paths.h"

#include <vector>

#include "common/geom/numeric.h"
#include "common/model/tolerances.h"

namespace korv {

namespace {

// The lead holes of one region tool with every distance between them and
// the start and end points worked out once: the searches below price the
// same pairs over and over.
class PathContext {
 public:
  // Points 0 to n - 1 are the leads in hole-list order, n is the start and n + 1 the end. With 3
  // leads the table is 5 by 5, From() is 3 and End() is 4. Without an end the start only fills the
  // place, and the end's row and column are zeroed below.
  PathContext(RegionTool* rt, Point from, const Point* end) : hasEnd_(end != nullptr) {
    for (JobHole* h = rt->first; h != nullptr; h = h->next) {
      if (h->slave == 0) leads_.push_back(h);
    }
    n_ = static_cast<int>(leads_.size());
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(n_) + 2);
    for (JobHole* h : leads_) points.push_back(h->position);
    points.push_back(from);
    points.push_back(end != nullptr ? *end : from);
    const int size = n_ + 2;
    d_.assign(static_cast<std::size_t>(size) * size, 0.0);
    for (int a = 0; a < size; ++a) {
      for (int b = a + 1; b < size; ++b) {
        const double distance = PointDistance(points[a], points[b]);
        d_[a * size + b] = distance;
        d_[b * size + a] = distance;
      }
    }
    // Without an end point nothing is paid after the last hole.
    if (!hasEnd_) {
      for (int a = 0; a < size; ++a) {
        d_[a * size + End()] = 0;
        d_[End() * size + a] = 0;
      }
    }
  }
  int Count() const { return n_; }
  int From() const { return n_; }
  int End() const { return n_ + 1; }
  double D(int a, int b) const { return d_[static_cast<std::size_t>(a) * (n_ + 2) + b]; }
  JobHole* Lead(int i) const { return leads_[i]; }
  int IndexOf(const JobHole* h) const {
    for (int i = 0; i < n_; ++i) {
      if (leads_[i] == h) return i;
    }
    return -1;
  }

 private:
  bool hasEnd_;
  int n_ = 0;
  std::vector<JobHole*> leads_;
  std::vector<double> d_;
};

// Nearest neighbour from `start` (-1: from the hole nearest the start
// point); the first hole in hole-list order wins on equal distances.
double NearestNeighbour(const PathContext& c, int start, std::vector<int>& order) {
  // Example with leads at X = 1, -2 and 4 on one line, from 0 and no end: 1 is nearest (1), -2 and
  // 4 are then both 3 away and -2 is first in the list, and 4 costs 6 more, 10 in all.
  const int n = c.Count();
  order.clear();
  std::vector<char> visited(static_cast<std::size_t>(n), 0);
  double cost = 0;
  int last = c.From();
  if (start >= 0) {
    visited[start] = 1;
    order.push_back(start);
    cost = c.D(c.From(), start);
    last = start;
  }
  while (static_cast<int>(order.size()) < n) {
    int nearest = -1;
    double best = 0;
    for (int i = 0; i < n; ++i) {
      if (visited[i] != 0) continue;
      const double d = c.D(last, i);
      if (nearest < 0 || d < best) {
        nearest = i;
        best = d;
      }
    }
    visited[nearest] = 1;
    order.push_back(nearest);
    cost += best;
    last = nearest;
  }
  if (!order.empty()) cost += c.D(order.back(), c.End());
  return cost;
}

// Moves single holes to the cheapest gap while that saves at least
// 0.0005 mm; every insertion is priced at its true distances.
double Improve(const PathContext& c, std::vector<int>& order, double cost, bool restart) {
  if (c.Count() < 2 || order.empty()) return cost;
  const int from = c.From();
  const int end = c.End();
  bool moved = true;
  while (moved) {
    moved = false;
    int k = 0;
    while (k < static_cast<int>(order.size())) {
      const int length = static_cast<int>(order.size());
      const int h = order[k];
      const int p = k > 0 ? order[k - 1] : from;
      const int n = k + 1 < length ? order[k + 1] : end;
      // The cost with h taken out and its neighbours joined. In the path 1, -2, 4 from 0, h = 1
      // gives 10 - 1 - 3 + 2 = 8. The gap between -2 and 4 then gives 8 - 6 + 3 + 3 = 8, so that
      // move saves 2.
      const double removal = cost - c.D(p, h) - c.D(h, n) + c.D(p, n);
      double bestCost = 0;
      // -2 means no gap yet, since -1 is the gap before the first hole.
      int bestGap = -2;
      for (int j = -1; j < length; ++j) {
        const int q = j < 0 ? from : order[j];
        const int r = j + 1 < length ? order[j + 1] : end;
        // The two gaps beside h vanish with it; putting it back there changes nothing.
        if (q == h || r == h) continue;
        const double with = removal - c.D(q, r) + c.D(q, h) + c.D(h, r);
        if (bestGap == -2 || with < bestCost) {
          bestCost = with;
          bestGap = j;
        }
      }
      // The margin also makes the loop end: each move lowers the cost by more than the tolerance,
      // so rounding cannot send holes to and fro.
      if (bestGap != -2 && bestCost < cost - kCoincidenceTolerance) {
        order.erase(order.begin() + k);
        // Gaps are numbered as before the erase, and what lay past k has slid down by one. Gap 2
        // with k = 0 turns A B C D into B C A D; gap 0 with k = 3 gives A D B C.
        const int insertAt = bestGap < k ? bestGap + 1 : bestGap;
        order.insert(order.begin() + insertAt, h);
        cost = bestCost;
        moved = true;
        if (restart) {
          k = 0;
          continue;
        }
        // Go on with the hole that followed h before the move.
        k = insertAt <= k ? k + 1 : k;
        continue;
      }
      ++k;
    }
  }
  return cost;
}

// Clears the links of slaves as well, so nothing of an earlier path remains. An empty order leaves
// an empty path.
void Link(RegionTool* rt, const PathContext& c, const std::vector<int>& order) {
  for (JobHole* h = rt->first; h != nullptr; h = h->next) h->pathNext = h->pathPrev = nullptr;
  rt->pathHead = rt->pathTail = nullptr;
  for (int index : order) {
    JobHole* h = c.Lead(index);
    h->pathPrev = rt->pathTail;
    (rt->pathTail != nullptr ? rt->pathTail->pathNext : rt->pathHead) = h;
    rt->pathTail = h;
  }
}

std::vector<int> CurrentOrder(const RegionTool* rt, const PathContext& c) {
  std::vector<int> order;
  for (JobHole* h = rt->pathHead; h != nullptr; h = h->pathNext) {
    const int index = c.IndexOf(h);
    if (index >= 0) order.push_back(index);
  }
  return order;
}

}  // namespace

// A start that is not a lead falls back to the hole nearest `from`.
double BuildNearestNeighbourPath(RegionTool* rt, JobHole* start, Point from, const Point* end) {
  PathContext c(rt, from, end);
  std::vector<int> order;
  const double cost = NearestNeighbour(c, start != nullptr ? c.IndexOf(start) : -1, order);
  Link(rt, c, order);
  for (int i = 0; i < c.Count(); ++i) c.Lead(i)->visited = 1;
  return cost;
}

// `cost` must be the present path's cost for the same `from` and `end`: Improve only adds and
// subtracts differences and does not sum the path anew.
double ImprovePathByInsertion(RegionTool* rt, double cost, Point from, const Point* end, bool restart) {
  if (rt->holeCount - rt->slaveCount < 2 || rt->pathHead == nullptr) return cost;
  PathContext c(rt, from, end);
  std::vector<int> order = CurrentOrder(rt, c);
  cost = Improve(c, order, cost, restart);
  Link(rt, c, order);
  return cost;
}

namespace {

// everyStart improves each trial path before its start is priced, improveChosen improves the path
// built from the chosen start, and restart is handed on to Improve.
struct LevelSwitches {
  bool everyStart;
  bool improveChosen;
  bool restart;
};

LevelSwitches SwitchesFor(int level) {
  switch (level) {
    case 1:
      return {false, false, false};
    case 2:
      return {false, true, false};
    case 3:
      return {false, true, true};
    case 4:
      return {true, true, false};
    default:
      return {true, true, true};
  }
}

// Only sums the travel in hole-list order; the path links are not touched.
void KeepCollectedOrder(DrillJob& job) {
  for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) t->pathLength = 0;
  Point previous = job.datum;
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    for (RegionTool* rt = r->first; rt != nullptr; rt = rt->next) {
      double travel = 0;
      for (JobHole* h = rt->first; h != nullptr; h = h->next) {
        if (h->slave != 0) continue;
        travel += PointDistance(previous, h->position);
        previous = h->position;
      }
      rt->pathCost = travel;
      rt->tool->pathLength += travel;
    }
  }
}

}  // namespace

void OptimiseToolPaths(DrillJob& job, int level) {
  if (level < 1 || level > 5) {
    KeepCollectedOrder(job);
    return;
  }
  const LevelSwitches s = SwitchesFor(level);
  for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) t->pathLength = 0;
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    for (RegionTool* rt = r->first; rt != nullptr; rt = rt->next) {
      for (JobHole* h = rt->first; h != nullptr; h = h->next) {
        h->visited = 0;
        // A start that is not tried keeps this value and is passed over in the choice below.
        h->cost = kUnsetHoleCost;
      }
    }
  }
  Point previous = job.datum;
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    for (RegionTool* rt = r->first; rt != nullptr; rt = rt->next) {
      PathContext c(rt, previous, nullptr);
      if (c.Count() == 0) {
        rt->pathHead = rt->pathTail = nullptr;
        rt->pathCost = 0;
        continue;
      }
      std::vector<int> order;
      if (rt->holeCount <= kEveryStartLimit) {
        for (int i = 0; i < c.Count(); ++i) {
          double cost = NearestNeighbour(c, i, order);
          if (s.everyStart) cost = Improve(c, order, cost, s.restart);
          c.Lead(i)->cost = cost;
        }
      } else {
        // The start is the hole nearest the previous position, whatever the
        // improvement then does to the path.
        double cost = NearestNeighbour(c, -1, order);
        // Taken before Improve, which may bring another hole to the front.
        const int nearest = order.front();
        if (s.everyStart) cost = Improve(c, order, cost, s.restart);
        c.Lead(nearest)->cost = cost;
      }
      int start = -1;
      for (int i = 0; i < c.Count(); ++i) {
        if (c.Lead(i)->cost >= kUnsetHoleCost) continue;
        if (start < 0 || c.Lead(i)->cost < c.Lead(start)->cost) start = i;
      }
      if (start < 0) {
        rt->pathHead = rt->pathTail = nullptr;
        rt->pathCost = 0;
        continue;
      }
      // `order` holds the last start tried, not the cheapest, so the path is built again.
      double cost = NearestNeighbour(c, start, order);
      if (s.improveChosen) cost = Improve(c, order, cost, s.restart);
      Link(rt, c, order);
      rt->pathCost = cost;
      rt->tool->pathLength += cost;
      previous = rt->pathTail->position;
    }
  }
}

}  // namespace korv
