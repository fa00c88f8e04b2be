// Spindle allocation: machines with up to three spindles side by side along
// X drill several holes of one row at once. Each tool is given the spindles
// it uses, then every row of its holes is grouped into as few hits as the
// search finds.
#pragma once

#include <vector>

#include "design/drill/drill_job.h"

namespace korv {

inline constexpr int kMaxSpindleCandidates = 1000;
// Descents the search makes in one row before it settles for the best found.
inline constexpr int kSpindleAttemptBudget = 2000;

class SpindleAllocator {
 public:
  // Ignored unless spindles is 1 to 3.
  void ConfigureSpindles(int spindles, double minimum, double maximum);
  // 0 when 1000 candidates are held.
  int AddCandidate(double x, double y, JobHole* hole);
  void Solve();
  void ResetLeadCursor();
  int NextLead();
  // The lead (member 0), then its first (1) and second (2) partner.
  int NextMember(int* memberIndex, JobHole** hole);

  int Hits() const { return best_; }
  int Attempts() const { return attempts_; }

 private:
  struct Choice {
    int lead = 0;
    int partner1 = -1;
    int partner2 = -1;
    int member = 0;
  };
  struct Candidate {
    double x = 0, y = 0;
    JobHole* hole = nullptr;
    Choice work, saved;
    std::vector<std::pair<int, int>> options;
    int option = 1;
    int bound = 0;
    int assigned = 0;
  };
  void BuildOptions();
  bool Taken(int index) const { return index >= 0 && candidates_[index].assigned != 0; }
  void Undo(int index);

  int spindles_ = 1;
  double min_ = 0, max_ = 0;
  std::vector<Candidate> candidates_;
  int assigned_ = 0, hits_ = 0, lowerBound_ = 0, best_ = 0;
  int attempts_ = 0, attemptOfBest_ = 0;
  int leadCursor_ = -1, memberState_ = 0;
};

// Decides the spindles of every tool and groups the holes; 0 with the job's
// message when the tools cannot be placed on the spindles (every hole then
// stays a hit of its own on spindle 1). `spindles` is taken as 1 to 3.
int SetupSpindles(DrillJob& job, int spindles, double minimum, double maximum);
// Groups every region tool's holes by the tools' current spindle settings;
// the total number of hits.
int AllocateSpindles(DrillJob& job);

}  // namespace korv
