#include "design/drill/tool_paths.h"

#include "common/geom/numeric.h"
#include "common/geom/tolerances.h"

namespace korv {

namespace {

double Distance(Point a, Point b) { return PointDistance(a, b); }

// The cost of travelling to an optional end: nothing when there is none.
double ToEnd(Point p, const Point* end) { return end != nullptr ? Distance(p, *end) : 0.0; }

int LeadCount(const RegionTool* rt) { return rt->holeCount - rt->slaveCount; }

void Unlink(RegionTool* rt, JobHole* h) {
  (h->pathPrev != nullptr ? h->pathPrev->pathNext : rt->pathHead) = h->pathNext;
  (h->pathNext != nullptr ? h->pathNext->pathPrev : rt->pathTail) = h->pathPrev;
  h->pathNext = h->pathPrev = nullptr;
}

// Links h between q and r (q null: before the head; r null: after the tail).
void LinkBetween(RegionTool* rt, JobHole* h, JobHole* q, JobHole* r) {
  h->pathPrev = q;
  h->pathNext = r;
  (q != nullptr ? q->pathNext : rt->pathHead) = h;
  (r != nullptr ? r->pathPrev : rt->pathTail) = h;
}

}  // namespace

double BuildNearestNeighbourPath(RegionTool* rt, JobHole* start, Point from, const Point* end) {
  for (JobHole* h = rt->first; h != nullptr; h = h->next) {
    h->visited = 0;
    h->pathNext = h->pathPrev = nullptr;
  }
  rt->pathHead = rt->pathTail = nullptr;
  double cost = 0;
  Point last = from;
  if (start != nullptr) {
    start->visited = 1;
    rt->pathHead = rt->pathTail = start;
    cost = Distance(from, start->position);
    last = start->position;
  }
  for (;;) {
    JobHole* nearest = nullptr;
    double best = 0;
    for (JobHole* h = rt->first; h != nullptr; h = h->next) {
      if (h->slave != 0 || h->visited != 0) continue;
      const double d = Distance(last, h->position);
      if (nearest == nullptr || d < best) {
        nearest = h;
        best = d;
      }
    }
    if (nearest == nullptr) break;
    cost += best;
    nearest->visited = 1;
    LinkBetween(rt, nearest, rt->pathTail, nullptr);
    last = nearest->position;
  }
  if (rt->pathTail != nullptr) cost += ToEnd(rt->pathTail->position, end);
  return cost;
}

double ImprovePathByInsertion(RegionTool* rt, double cost, Point from, const Point* end, bool restart) {
  if (LeadCount(rt) < 2 || rt->pathHead == nullptr) return cost;
  bool moved = true;
  while (moved) {
    moved = false;
    JobHole* h = rt->pathHead;
    while (h != nullptr) {
      JobHole* successor = h->pathNext;
      JobHole* p = h->pathPrev;
      JobHole* n = h->pathNext;
      const Point pp = p != nullptr ? p->position : from;
      // Without h the path runs from its predecessor straight to its
      // successor, or ends at the predecessor (then at the end point).
      double removal = cost - Distance(pp, h->position);
      if (n != nullptr) {
        removal += -Distance(h->position, n->position) + Distance(pp, n->position);
      } else {
        removal += -ToEnd(h->position, end) + ToEnd(pp, end);
      }
      double bestCost = 0;
      JobHole* bestQ = nullptr;
      JobHole* bestR = nullptr;
      bool found = false;
      // Gaps (q, r): q null stands for the start point, r null for the end.
      JobHole* q = nullptr;
      JobHole* r = rt->pathHead;
      for (;;) {
        if (q != h && r != h) {
          const Point qp = q != nullptr ? q->position : from;
          double with;
          if (r != nullptr) {
            with = removal - Distance(qp, r->position) + Distance(qp, h->position) + Distance(h->position, r->position);
          } else {
            with = removal - ToEnd(qp, end) + Distance(qp, h->position) + ToEnd(h->position, end);
          }
          if (!found || with < bestCost) {
            found = true;
            bestCost = with;
            bestQ = q;
            bestR = r;
          }
        }
        if (r == nullptr) break;
        q = r;
        r = r->pathNext;
      }
      if (found && bestCost < cost - kCoincidenceTolerance) {
        Unlink(rt, h);
        LinkBetween(rt, h, bestQ, bestR);
        cost = bestCost;
        moved = true;
        if (restart) break;
      }
      h = successor;
    }
  }
  return cost;
}

namespace {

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

void KeepCollectedOrder(DrillJob& job) {
  for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) t->pathLength = 0;
  Point previous = job.datum;
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    for (RegionTool* rt = r->first; rt != nullptr; rt = rt->next) {
      double travel = 0;
      for (JobHole* h = rt->first; h != nullptr; h = h->next) {
        if (h->slave != 0) continue;
        travel += Distance(previous, h->position);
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
        h->cost = kUnsetHoleCost;
      }
    }
  }
  Point previous = job.datum;
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    for (RegionTool* rt = r->first; rt != nullptr; rt = rt->next) {
      if (rt->holeCount <= kEveryStartLimit) {
        for (JobHole* h = rt->first; h != nullptr; h = h->next) {
          if (h->slave != 0) continue;
          double cost = BuildNearestNeighbourPath(rt, h, previous, nullptr);
          if (s.everyStart) cost = ImprovePathByInsertion(rt, cost, previous, nullptr, s.restart);
          h->cost = cost;
        }
      } else {
        double cost = BuildNearestNeighbourPath(rt, nullptr, previous, nullptr);
        // The start is the hole nearest the previous position, whatever the
        // improvement then does to the path.
        JobHole* nearest = rt->pathHead;
        if (s.everyStart) cost = ImprovePathByInsertion(rt, cost, previous, nullptr, s.restart);
        if (nearest != nullptr) nearest->cost = cost;
      }
      JobHole* start = nullptr;
      for (JobHole* h = rt->first; h != nullptr; h = h->next) {
        if (h->slave != 0 || h->cost >= kUnsetHoleCost) continue;
        if (start == nullptr || h->cost < start->cost) start = h;
      }
      if (start == nullptr) {
        rt->pathHead = rt->pathTail = nullptr;
        rt->pathCost = 0;
        continue;
      }
      double cost = BuildNearestNeighbourPath(rt, start, previous, nullptr);
      if (s.improveChosen) cost = ImprovePathByInsertion(rt, cost, previous, nullptr, s.restart);
      rt->pathCost = cost;
      rt->tool->pathLength += cost;
      previous = rt->pathTail->position;
    }
  }
}

}  // namespace korv
