/*
 * Assigns the holes of a job to up to three spindles so that few hits are needed. SetupSpindles
 * gives each tool its spindle numbers and separations and, with more than one spindle, calls
 * AllocateSpindles, which splits the holes of each region's tool into rows of equal Y. For every
 * row a fresh SpindleAllocator takes the candidates, Solve searches for groupings, and the lead
 * and member cursors read back the best. The results land in the job's holes as spindle number,
 * slave flag and nextInHit chain, so each allocation overwrites the one before.
 */
#include "design/drill/spindles.h"

#include <cmath>

#include "common/model/tolerances.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

int CeilDiv(int a, int b) { return a <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace

void SpindleAllocator::ConfigureSpindles(int spindles, double minimum, double maximum) {
  if (spindles < 1 || spindles > 3) return;
  spindles_ = spindles;
  min_ = minimum;
  max_ = maximum;
}

int SpindleAllocator::AddCandidate(double x, double y, JobHole* hole) {
  if (static_cast<int>(candidates_.size()) >= kMaxSpindleCandidates) return 0;
  Candidate c;
  c.x = x;
  c.y = y;
  c.hole = hole;
  candidates_.push_back(c);
  return 1;
}

// Lists for each hole, as lead, the partners it may take, fullest first, so that Solve tries the
// largest hits before smaller ones. The candidates must already be sorted by X. With three
// spindles, separations 80 to 300 and holes at 0, 100 and 200, the first hole gets both partners,
// then 100 alone, then 200 alone, then none.
void SpindleAllocator::BuildOptions() {
  const int n = static_cast<int>(candidates_.size());
  for (int i = 0; i < n; ++i) {
    Candidate& c = candidates_[i];
    c.options.clear();
    const double xi = c.x;
    int first = -1;
    int last = -1;
    if (spindles_ >= 2) {
      // A partner lies after the lead: a hole never partners itself.
      for (int j = i + 1; j < n; ++j) {
        if (candidates_[j].x - xi > min_ - kCoincidenceTolerance) {
          first = j;
          break;
        }
      }
      if (first >= 0) {
        // Sorted X lets the loop stop at the first hole out of reach. The farthest spindle reaches
        // one maximum per gap: 600 for three spindles at 300.
        for (int j = first; j < n && candidates_[j].x - xi < (spindles_ - 1) * max_ + kCoincidenceTolerance; ++j) last = j;
      }
    }
    if (first >= 0 && last >= first) {
      auto X = [&](int k) { return candidates_[k].x; };
      if (spindles_ == 3) {
        for (int p1 = first; p1 < last && X(p1) - xi < max_ + kCoincidenceTolerance; ++p1) {
          const double gap = X(p1) - xi;
          for (int p2 = p1 + 1; p2 <= last; ++p2) {
            const double spacing = X(p2) - X(p1);
            // All three spindles hit together only where the second gap repeats the first.
            if (spacing > gap - kCoincidenceTolerance && spacing < gap + kCoincidenceTolerance) {
              c.options.emplace_back(p1, p2);
              break;
            }
          }
        }
      }
      int p1 = first;
      for (; p1 <= last && X(p1) - xi < max_ + kCoincidenceTolerance; ++p1) c.options.emplace_back(p1, -1);
      // Holes past the maximum but within twice of it can be reached only by the third spindle, so
      // the search goes on where the pairs stopped; 450 with a maximum of 300 is such a hole.
      if (spindles_ == 3 && p1 <= last) {
        for (int p2 = p1; p2 <= last && X(p2) - xi < 2 * max_ + kCoincidenceTolerance; ++p2) {
          c.options.emplace_back(-1, p2);
        }
      }
    }
    c.options.emplace_back(-1, -1);  // the lead alone
  }
}

// Frees a lead and its partners. The partners start again at their first option, but the lead
// keeps its own, so that Solve can move on to the next one.
void SpindleAllocator::Undo(int index) {
  Candidate& c = candidates_[index];
  for (int p : {c.work.partner1, c.work.partner2}) {
    if (p < 0) continue;
    candidates_[p].assigned = 0;
    candidates_[p].option = 1;
    candidates_[p].work = Choice{};
    --assigned_;
  }
  c.assigned = 0;
  c.work = Choice{};
  --assigned_;
  --hits_;
}

// Each attempt goes through the holes in X order and lets every free one lead with its next option
// whose partners are free. The best attempt is copied to saved; then leads are undone from the end
// until one can try another option. It stops when the lower bound is met, an attempt pairs no
// holes, nothing is left to try or the attempt budget is spent, so the result need not be the
// fewest hits possible.
void SpindleAllocator::Solve() {
  // Stable sort by X (insertion sort keeps equal X in their order).
  for (std::size_t i = 1; i < candidates_.size(); ++i) {
    Candidate moving = candidates_[i];
    std::size_t j = i;
    while (j > 0 && candidates_[j - 1].x > moving.x) {
      candidates_[j] = candidates_[j - 1];
      --j;
    }
    candidates_[j] = moving;
  }
  const int n = static_cast<int>(candidates_.size());
  BuildOptions();
  lowerBound_ = CeilDiv(n, spindles_);
  best_ = n + 1;
  assigned_ = hits_ = 0;
  attempts_ = attemptOfBest_ = 0;
  for (Candidate& c : candidates_) {
    c.option = 1;
    c.assigned = 0;
    c.work = c.saved = Choice{};
  }
  if (n == 0) {
    best_ = 0;
    return;
  }
  for (;;) {
    ++attempts_;
    for (int k = 0; k < n; ++k) {
      Candidate& c = candidates_[k];
      if (c.assigned != 0) continue;
      for (;;) {
        const auto& option = c.options[c.option - 1];
        if (Taken(option.first) || Taken(option.second)) {
          ++c.option;
          continue;
        }
        c.assigned = 1;
        c.work = Choice{1, option.first, option.second, 0};
        ++assigned_;
        if (option.first >= 0) {
          candidates_[option.first].assigned = 1;
          candidates_[option.first].work = Choice{0, -1, -1, 1};
          ++assigned_;
        }
        if (option.second >= 0) {
          candidates_[option.second].assigned = 1;
          candidates_[option.second].work = Choice{0, -1, -1, 2};
          ++assigned_;
        }
        ++hits_;
        // Hits so far plus the fewest that could drill the rest: with 7 holes and 3 spindles, a
        // first hit of two holes gives 1 + 2 = 3.
        c.bound = hits_ + CeilDiv(n - assigned_, spindles_);
        break;
      }
    }
    if (hits_ < best_) {
      best_ = hits_;
      attemptOfBest_ = attempts_;
      for (Candidate& c : candidates_) c.saved = c.work;
    }
    if (candidates_[0].bound > lowerBound_) lowerBound_ = candidates_[0].bound;
    if (hits_ == n || lowerBound_ >= best_ || attempts_ >= kSpindleAttemptBudget) return;
    // Backtrack to the latest lead that may still reach the lower bound.
    bool resumed = false;
    for (int k = n - 1; k >= 0 && !resumed; --k) {
      Candidate& c = candidates_[k];
      if (c.assigned == 0 || c.work.lead == 0) continue;
      Undo(k);
      if (c.bound <= lowerBound_ && c.option < static_cast<int>(c.options.size())) {
        ++c.option;
        resumed = true;
      } else {
        c.option = 1;
      }
    }
    if (!resumed) return;
  }
}

void SpindleAllocator::ResetLeadCursor() {
  leadCursor_ = -1;
  memberState_ = 0;
}

int SpindleAllocator::NextLead() {
  const int n = static_cast<int>(candidates_.size());
  for (int k = leadCursor_ + 1; k < n; ++k) {
    // Reads saved, not work, which holds whatever the last attempt left.
    if (candidates_[k].saved.lead != 0) {
      leadCursor_ = k;
      memberState_ = 0;
      return 1;
    }
  }
  leadCursor_ = n;
  return 0;
}

// Gives a member only after NextLead has returned 1. The index is the place in the hit, not a
// running count: a lead with only its second partner gives 0 and then 2, which AllocateSpindles
// uses to look up the spindle number.
int SpindleAllocator::NextMember(int* memberIndex, JobHole** hole) {
  if (leadCursor_ < 0 || leadCursor_ >= static_cast<int>(candidates_.size())) return 0;
  const Choice& lead = candidates_[leadCursor_].saved;
  while (memberState_ < 3) {
    const int state = memberState_++;
    int index = state == 0 ? leadCursor_ : state == 1 ? lead.partner1 : lead.partner2;
    if (index < 0) continue;
    if (memberIndex != nullptr) *memberIndex = state;
    if (hole != nullptr) *hole = candidates_[index].hole;
    return 1;
  }
  return 0;
}

int AllocateSpindles(DrillJob& job) {
  for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) {
    for (int& used : t->spindlesUsed) used = 0;
  }
  int total = 0;
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    for (RegionTool* rt = r->first; rt != nullptr; rt = rt->next) {
      DrillTool* tool = rt->tool;
      rt->slaveCount = 0;
      for (JobHole* h = rt->first; h != nullptr; h = h->next) {
        h->inRow = 0;
        h->slave = 0;
        h->nextInHit = nullptr;
        h->spindle = 1;
      }
      for (JobHole* h = rt->first; h != nullptr; h = h->next) {
        if (h->inRow != 0) continue;
        SpindleAllocator allocator;
        allocator.ConfigureSpindles(tool->spindleCount, tool->minSeparation, tool->maxSeparation);
        for (JobHole* g = h; g != nullptr; g = g->next) {
          // Each hole is compared with the row's first, so small Y differences cannot add up along
          // the row.
          if (g->inRow != 0 || std::fabs(g->position.y - h->position.y) >= kCoincidenceTolerance) continue;
          // A refused candidate stays a lead of its own on spindle 1.
          allocator.AddCandidate(g->position.x, g->position.y, g);
          g->inRow = 1;
        }
        allocator.Solve();
        allocator.ResetLeadCursor();
        while (allocator.NextLead() != 0) {
          ++total;
          int member = 0;
          JobHole* hole = nullptr;
          JobHole* previous = nullptr;
          while (allocator.NextMember(&member, &hole) != 0) {
            if (member == 0) {
              hole->slave = 0;
            } else {
              hole->slave = 1;
              ++rt->slaveCount;
              if (previous != nullptr) previous->nextInHit = hole;
            }
            hole->nextInHit = nullptr;
            hole->spindle = tool->spindleNumbers[member];
            tool->spindlesUsed[member] = 1;
            previous = hole;
          }
        }
      }
    }
  }
  return total;
}

namespace {

void Alone(DrillTool* t, int spindle) {
  t->spindleNumbers[0] = spindle;
  t->spindleNumbers[1] = 0;
  t->spindleNumbers[2] = 0;
  t->spindleCount = 1;
  t->minSeparation = 0;
  t->maxSeparation = 0;
}

void Pair(DrillTool* t, int lead, int partner, double min, double max) {
  t->spindleNumbers[0] = lead;
  t->spindleNumbers[1] = partner;
  t->spindleNumbers[2] = 0;
  t->spindleCount = 2;
  t->minSeparation = min;
  t->maxSeparation = max;
}

void ApplyLayout(DrillTool* a, DrillTool* b, int layout, double min, double max) {
  switch (layout) {
    case 1:
      Alone(a, 1);
      Pair(b, 2, 3, min, max);
      break;
    case 2:
      // Spindles 1 and 3 are two gaps apart, so their limits double: 80 to 300 becomes 160 to 600.
      Pair(a, 1, 3, 2 * min, 2 * max);
      Alone(b, 2);
      break;
    case 3:
      Alone(a, 2);
      Pair(b, 1, 3, 2 * min, 2 * max);
      break;
    default:
      Pair(a, 1, 2, min, max);
      Alone(b, 3);
      break;
  }
}

}  // namespace

// Handles one spindle, as many tools as spindles, a single tool, and two tools on three spindles,
// with s first brought into 1 to 3. Any other mix, such as three tools on two spindles, sets a
// message and returns 0.
int SetupSpindles(DrillJob& job, int s, double min, double max) {
  if (s < 1) s = 1;
  if (s > 3) s = 3;
  const int t = job.toolCount;
  if (s == 1) {
    for (DrillTool* tool = job.firstTool; tool != nullptr; tool = tool->next) Alone(tool, 1);
    return 1;
  }
  if (s == t) {
    int spindle = 0;
    for (DrillTool* tool = job.firstOrdered; tool != nullptr; tool = tool->orderedNext) Alone(tool, ++spindle);
    AllocateSpindles(job);
    return 1;
  }
  if (t == 1) {
    DrillTool* tool = job.firstOrdered;
    tool->spindleNumbers[0] = 1;
    tool->spindleNumbers[1] = s >= 2 ? 2 : 0;
    tool->spindleNumbers[2] = s >= 3 ? 3 : 0;
    tool->spindleCount = s;
    tool->minSeparation = min;
    tool->maxSeparation = max;
    AllocateSpindles(job);
    return 1;
  }
  if (t == 2 && s == 3) {
    DrillTool* a = job.firstOrdered;
    DrillTool* b = a->orderedNext;
    int bestLayout = 1;
    int bestHits = -1;
    for (int layout = 1; layout <= 4; ++layout) {
      ApplyLayout(a, b, layout, min, max);
      const int hits = AllocateSpindles(job);
      // On a tie the earlier layout stays.
      if (bestHits < 0 || hits < bestHits) {
        bestHits = hits;
        bestLayout = layout;
      }
    }
    // The job still holds the fourth layout's result, so the best one is applied and allocated
    // again.
    ApplyLayout(a, b, bestLayout, min, max);
    AllocateSpindles(job);
    return 1;
  }
  SetJobMessage(job, FormatC("Unable to allocate %i tools to %i spindles. Contact Orvane.", t, s));
  return 0;
}

}  // namespace korv
