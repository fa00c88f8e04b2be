#include "common/profile/auto_profile.h"

#include <cmath>
#include <vector>

#include "common/geom/circle_construct.h"
#include "common/geom/numeric.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/profile/profile_options.h"
#include "common/profile/profile_pick.h"
#include "platform/text/c_locale.h"
#include "platform/win/win_types.h"

namespace korv {

namespace {

bool IsFullCircle(const Element* e) { return e->kind == kCircleKind && e->circle.arc == 0; }

// Whether an active line segment or arc other than `taken` ends within `tol`
// of the point: more than one way goes on from there.
bool AnotherActiveEndAt(const DesignDatabase& design, const Point& point, double tol, const Element* taken) {
  const ActiveSet& set = design.activeSet;
  for (int i = 0; i < set.count; ++i) {
    const Element* e = set.entries[static_cast<std::size_t>(i)];
    if (e == taken) continue;
    const bool piece = (e->kind == kLineKind && e->line.segment != 0) || (e->kind == kCircleKind && e->circle.arc != 0);
    if (!piece) continue;
    Point s{};
    Point f{};
    GetTraversalEnds(e, 1, s, f);
    if (PointDistance(s, point) <= tol || PointDistance(f, point) <= tol) return true;
  }
  return false;
}

void Translate(Element* circle, const Point& delta) {
  for (Point* p : {&circle->circle.centre, &circle->circle.start, &circle->circle.end}) {
    p->x += delta.x;
    p->y += delta.y;
  }
}

struct Run {
  DrawSink* dc;
  DesignDatabase& design;
  ProgressSink* progress;
  int startCount;
  double tol;
  double filletRadius;
  bool singleElement;
  int closed = 0;
  int completed = 0;
  int incomplete = 0;
  bool cancelled = false;
  // Where the chain being followed had more than one way on: the only
  // points it can come back to through other elements.
  std::vector<Point> branches{};

  bool Tick() {
    if (progress == nullptr) return true;
    int active = GetActiveCount(design);
    int percent = static_cast<int>((1.0 - static_cast<double>(active) / startCount) * 100.0);
    if (!progress->Step(percent)) cancelled = true;
    return !cancelled;
  }

  // Joins `element` traversed from `end` to the profile; null when it does
  // not meet the last element.
  Element* JoinTraversed(Element* profile, Element* element, int end) {
    Point s{};
    Point e{};
    GetTraversalEnds(element, end, s, e);
    Point at = s;
    Element* pe = JoinElementToProfile(dc, design, profile, element, at, false);
    if (pe == nullptr) return nullptr;
    pe->pfElem.destination = e;
    pe->pfElem.direction = end == 1 ? 1 : -1;
    return pe;
  }

  void Finish(Element* profile) {
    UpdateProfileBox(profile);
    if (dc != nullptr) dc->DrawElement(design, *profile, kPenByState);
  }

  void Chain(Element* first);

 private:
  // Where a chain stands: its profile, the element taken last, the end it
  // was entered by and the point where it is left.
  struct Walk {
    Element* current;
    Element* profile = nullptr;
    int end = 1;
    Point exit{};
    bool secondTry = false;
  };

  bool Take(Walk& w, Element* next, int nextEnd);
  bool CloseBeforeBranch(Walk& w);
  void SplitOffLoop(Walk& w);
  bool Extend(Walk& w);
  bool MendLineToArc(Walk& w, Element* next, int nextEnd, const Point& nextStart);
  void SkipParallelLine(Walk& w, Element* next, int nextEnd);
  bool MendArcToArc(Walk& w, Element* last, Element* next, int nextEnd);
  bool FitArcToLine(Walk& w, Element* last, Element* next, int nextEnd, const Point& nextStart);
  bool AtDeadEnd(Walk& w);
  bool CloseOrDropFirst(Walk& w);
  void TurnBack(Walk& w);
  void EndOpen(Walk& w);
};

// Follows one chain from `first`; every element taken leaves the pool.
void Run::Chain(Element* first) {
  Walk w{first};
  branches.clear();
  int guard = 20 * startCount + 100;
  while (--guard > 0) {
    if (!Tick()) return;
    Point s{};
    GetTraversalEnds(w.current, w.end, s, w.exit);
    RemoveFromActiveSet(nullptr, design, w.current);
    if (w.profile == nullptr) {
      w.profile = CreateProfile(design);
      if (JoinTraversed(w.profile, w.current, w.end) == nullptr) return;
    }
    if (IsFullCircle(w.current) && w.profile->profile.count == 1) {
      if (CloseProfile(dc, design, w.profile, nullptr, tol) != 0) ++closed;
      Finish(w.profile);
      return;
    }
    if (CloseBeforeBranch(w)) return;
    SplitOffLoop(w);
    if (Extend(w)) continue;
    if (!AtDeadEnd(w)) return;
  }
}

// Joins `next` as the chain's next element.
bool Run::Take(Walk& w, Element* next, int nextEnd) {
  if (JoinTraversed(w.profile, next, nextEnd) == nullptr) return false;
  w.current = next;
  w.end = nextEnd;
  return true;
}

// A chain back at its start where other elements go on is closed there:
// going on would pass the start a second time and make one figure-eight of
// two outlines that touch, whose areas cancel. False when it does not close.
bool Run::CloseBeforeBranch(Walk& w) {
  const ProfileData& p = w.profile->profile;
  if (p.count < 2 || PointDistance(p.startPoint, w.exit) > tol) return false;
  if (!AnotherActiveEndAt(design, w.exit, tol, nullptr)) return false;
  if (CloseProfile(dc, design, w.profile, &w.exit, tol) == 0) return false;
  ++closed;
  Finish(w.profile);
  return true;
}

// A chain that came back to a corner it passed, where it had more than one
// way on, has walked round a loop of its own since: that loop becomes a
// closed profile and the chain goes on from the corner, so no profile passes
// one point twice.
void Run::SplitOffLoop(Walk& w) {
  bool atBranch = false;
  for (const Point& b : branches) atBranch = atBranch || PointDistance(b, w.exit) <= tol;
  if (!atBranch) return;
  Element* tail = nullptr;
  int joint = 0;
  double nearest = tol;
  int index = 0;
  for (Element* pe = w.profile->profile.first; pe != nullptr && pe->next != nullptr; pe = pe->next, ++index) {
    const double d = PointDistance(pe->pfElem.destination, w.exit);
    if (d <= nearest) {
      nearest = d;
      tail = pe;
      joint = index;
    }
  }
  const int loopCount = w.profile->profile.count - 1 - joint;
  if (tail == nullptr || loopCount < 2) return;
  const Point corner = tail->pfElem.destination;
  struct Piece {
    Element* base;
    int end;
  };
  std::vector<Piece> loop(static_cast<std::size_t>(loopCount));
  for (int i = loopCount - 1; i >= 0; --i) {
    const Element* last = w.profile->profile.last;
    loop[static_cast<std::size_t>(i)] = {last->pfElem.base, last->pfElem.direction == 1 ? 1 : 2};
    RetraceProfile(nullptr, design, w.profile);
  }
  tail->pfElem.destination = corner;  // the retrace left the new tail ending half way
  Element* own = CreateProfile(design);
  for (const Piece& piece : loop) JoinTraversed(own, piece.base, piece.end);
  if (CloseProfile(dc, design, own, &corner, tol) != 0) {
    ++closed;
  } else {
    ++incomplete;
  }
  Finish(own);
  w.current = tail->pfElem.base;
  w.end = tail->pfElem.direction == 1 ? 1 : 2;
  w.exit = corner;
}

// Looks for the element that goes on from the chain's exit and joins it,
// mending a small gap by the kinds of the two elements. True when the chain
// goes on.
bool Run::Extend(Walk& w) {
  Point q = w.exit;
  int nextEnd = 0;
  Element* next = pick::FindActiveElementAtPoint(design, q, tol, nextEnd);
  if (next != nullptr && AnotherActiveEndAt(design, w.exit, tol, next)) branches.push_back(w.exit);
  while (next != nullptr) {
    if (Take(w, next, nextEnd)) return true;
    Element* last = w.profile->profile.last->pfElem.base;
    Point nextStart{};
    Point nextFinish{};
    GetTraversalEnds(next, nextEnd, nextStart, nextFinish);
    if (last->kind == kLineKind && next->kind == kCircleKind) return MendLineToArc(w, next, nextEnd, nextStart);
    if (last->kind == kLineKind && next->kind == kLineKind) {
      SkipParallelLine(w, next, nextEnd);
    } else if (last->kind == kCircleKind && next->kind == kCircleKind) {
      if (MendArcToArc(w, last, next, nextEnd)) return true;
    } else {
      return FitArcToLine(w, last, next, nextEnd, nextStart);
    }
    q = w.exit;
    next = pick::FindActiveElementAtPoint(design, q, tol, nextEnd);
  }
  return false;
}

// A line followed by an arc: a large arc is resized to pass through the
// line's end, a small one (a fillet) is moved there. Undone when the arc
// still does not join.
bool Run::MendLineToArc(Walk& w, Element* next, int nextEnd, const Point& nextStart) {
  const double oldRadius = next->circle.radius;
  const Point delta{w.exit.x - nextStart.x, w.exit.y - nextStart.y};
  if (oldRadius >= filletRadius) {
    SetCircleRadius(next, PointDistance(next->circle.centre, w.exit));
  } else {
    Translate(next, delta);
  }
  if (Take(w, next, nextEnd)) return true;
  if (oldRadius >= filletRadius) {
    SetCircleRadius(next, oldRadius);
  } else {
    Translate(next, {-delta.x, -delta.y});
  }
  return false;
}

// A parallel continuation of a line: it leaves the pool and the line after
// it is looked for from its far end.
void Run::SkipParallelLine(Walk& w, Element* next, int nextEnd) {
  w.current = next;
  w.end = nextEnd;
  RemoveFromActiveSet(nullptr, design, next);
  Point nextStart{};
  GetTraversalEnds(next, nextEnd, nextStart, w.exit);
}

// An arc followed by an arc: a concentric one leaves the pool, another is
// resized to pass through the chain's exit (and put back when it still does
// not join).
bool Run::MendArcToArc(Walk& w, Element* last, Element* next, int nextEnd) {
  RemoveFromActiveSet(nullptr, design, next);
  if (PointDistance(last->circle.centre, next->circle.centre) <= kCoincidenceTolerance) return false;
  const double oldRadius = next->circle.radius;
  SetCircleRadius(next, PointDistance(next->circle.centre, w.exit));
  if (Take(w, next, nextEnd)) return true;
  SetCircleRadius(next, oldRadius);
  return false;
}

// An arc followed by a line: the arc is fitted to the line's start (a small
// arc moved, a large one resized) and joined again with the line after it.
// When that fails the arc is put back as it was.
bool Run::FitArcToLine(Walk& w, Element* last, Element* next, int nextEnd, const Point& nextStart) {
  const int arcEnd = w.profile->profile.last->pfElem.direction == 1 ? 1 : 2;
  const bool wasFirst = w.profile->profile.count == 1;
  Point arcStart{};
  Point arcFinish{};
  GetTraversalEnds(last, arcEnd, arcStart, arcFinish);
  const CircleData saved = last->circle;
  if (RetraceProfile(nullptr, design, w.profile) == 0) w.profile = CreateProfile(design);
  const bool moved = !wasFirst && saved.radius < filletRadius;
  int direction = arcEnd == 1 ? 1 : -1;
  if (moved) {
    const Point delta{nextStart.x - w.exit.x, nextStart.y - w.exit.y};
    Translate(last, delta);
    const Point movedStart{arcStart.x + delta.x, arcStart.y + delta.y};
    direction = PointDistance(last->circle.start, movedStart) <= kCoincidenceTolerance ? 1 : -1;
  } else {
    SetCircleRadius(last, PointDistance(last->circle.centre, nextStart));
  }
  const int rejoinEnd = direction == 1 ? 1 : 2;
  if (JoinTraversed(w.profile, last, rejoinEnd) != nullptr && Take(w, next, nextEnd)) return true;
  last->circle = saved;
  if (w.profile->profile.last == nullptr || w.profile->profile.last->pfElem.base != last) {
    if (JoinTraversed(w.profile, last, arcEnd) == nullptr) AddToActiveSet(nullptr, design, last, false);
  }
  return false;
}

// Nothing goes on from the chain's exit: the profile is closed when the
// chain came back to its start, the chain is followed the other way once,
// or the profile ends open. True when the chain goes on.
bool Run::AtDeadEnd(Walk& w) {
  if (w.profile->profile.first == nullptr) {
    DeleteProfile(design, w.profile);
    return false;
  }
  const ProfileData& p = w.profile->profile;
  if (p.count >= 2 && PointDistance(p.startPoint, w.exit) <= tol) return CloseOrDropFirst(w);
  if (!w.secondTry) {
    TurnBack(w);
    return true;
  }
  EndOpen(w);
  return false;
}

// Closes a chain back at its start; when the profile will not close, its
// first element goes back into the pool and the chain goes on from its end.
bool Run::CloseOrDropFirst(Walk& w) {
  if (CloseProfile(dc, design, w.profile, &w.exit, tol) != 0) {
    ++closed;
    Finish(w.profile);
    return false;
  }
  Element* firstBase = w.profile->profile.first->pfElem.base;
  ReverseProfile(design, w.profile, false);
  RetraceProfile(nullptr, design, w.profile);
  ReverseProfile(design, w.profile, false);
  AddToActiveSet(nullptr, design, firstBase, false);
  if (w.profile->profile.first == nullptr) {
    DeleteProfile(design, w.profile);
    return false;
  }
  w.current = w.profile->profile.last->pfElem.base;
  w.end = w.profile->profile.last->pfElem.direction == 1 ? 1 : 2;
  return true;
}

// Follows the chain the other way from its first element.
void Run::TurnBack(Walk& w) {
  w.secondTry = true;
  const ProfileData& p = w.profile->profile;
  if (p.count == 1) {
    Element* only = p.first->pfElem.base;
    w.end = p.first->pfElem.direction == 1 ? 2 : 1;
    DissolveProfile(design, w.profile);
    w.profile = nullptr;
    w.current = only;
    return;
  }
  ReverseProfile(design, w.profile, false);
  w.current = w.profile->profile.last->pfElem.base;
  w.end = w.profile->profile.last->pfElem.direction == 1 ? 1 : 2;
}

// Ends the chain as an open profile, completed when both its ends can be
// fixed. A single element becomes a profile only as a line or arc piece
// when single-element profiles are wanted.
void Run::EndOpen(Walk& w) {
  Element* profile = w.profile;
  const ProfileData& p = profile->profile;
  if (p.count == 1) {
    Element* only = p.first->pfElem.base;
    bool piece = (only->kind == kLineKind && only->line.segment != 0) ||
                 (only->kind == kCircleKind && only->circle.arc != 0);
    if (!singleElement || !piece) {
      if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
      DissolveProfile(design, profile);
      return;
    }
    Point from = p.startPoint;
    Point to = p.first->pfElem.destination;
    if (FixProfileEndPoint(nullptr, design, profile, from, tol) != 0 &&
        FixProfileEndPoint(nullptr, design, profile, to, tol) != 0) {
      ++completed;
    }
    Finish(profile);
    return;
  }
  profile->profile.last->pfElem.destination = w.exit;
  ++incomplete;
  if (FixProfileEndPoint(nullptr, design, profile, profile->profile.last->pfElem.destination, tol) != 0 &&
      FixProfileEndPoint(nullptr, design, profile, profile->profile.last->pfElem.destination, tol) != 0) {
    --incomplete;
    ++completed;
  }
  Finish(profile);
}

}  // namespace

void GetTraversalEnds(const Element* element, int end, Point& start, Point& finish) {
  Point a{};
  Point b{};
  if (element->kind == kLineKind) {
    a = element->line.start;
    b = element->line.end;
  } else if (element->kind == kCircleKind && element->circle.arc == 0) {
    a = {element->circle.centre.x + element->circle.radius, element->circle.centre.y};
    b = a;
  } else if (element->kind == kCircleKind) {
    a = element->circle.start;
    b = element->circle.end;
  }
  start = end == 2 ? b : a;
  finish = end == 2 ? a : b;
}

std::string AutoProfileSummary(int closed, int completedOpen, int incompleteOpen) {
  if (closed == 0 && completedOpen == 0 && incompleteOpen == 0) return kNoProfilesConstructed;
  return FormatC(
      "%d closed profile(s) constructed,\n%d open profile(s) (Completed) constructed,\n%d open profile(s) "
      "(Incompleted) constructed",
      closed, completedOpen, incompleteOpen);
}

int AutoProfile(DrawSink* dc, DesignDatabase& design, ProgressSink* progress, const std::string& caption) {
  const ProfileOptions& options = GetProfileOptions();
  StatusSink* status = design.program != nullptr ? design.program->status : nullptr;
  if (status != nullptr) status->SetWaitCursor(true);
  int startCount = GetActiveCount(design);
  bool showProgress = startCount > 50 && progress != nullptr;
  if (showProgress) progress->Open(kAutoProfileProgressTitle);
  Run run{dc, design, showProgress ? progress : nullptr, startCount > 0 ? startCount : 1,
          options.tolerance, options.filletRadius, options.singleElementProfile != 0};
  // Every chain takes at least its first element from the pool; elements
  // handed back to it are bounded by the guard.
  int chains = 4 * run.startCount + 10;
  while (Element* current = GetFirstActiveLineOrCircle(design)) {
    if (--chains < 0) break;
    run.Chain(current);
    if (run.cancelled) break;
  }
  if (showProgress) progress->Close();
  if (status != nullptr) status->SetWaitCursor(false);
  if (run.cancelled) return 0;
  if (design.program != nullptr && design.program->messages != nullptr) {
    design.program->messages->ShowMessageBox(AutoProfileSummary(run.closed, run.completed, run.incomplete),
                                             caption, MB_OK | MB_ICONINFORMATION);
  }
  return 1;
}

}  // namespace korv
