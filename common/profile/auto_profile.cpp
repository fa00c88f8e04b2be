#include "common/profile/auto_profile.h"

#include <cmath>

#include "common/geom/circle_construct.h"
#include "common/geom/numeric.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/profile/profile_options.h"
#include "common/profile/profile_pick.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

bool IsFullCircle(const Element* e) { return e->kind == kCircleKind && e->circle.arc == 0; }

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

  void Chain(Element* current);
};

// Follows one chain from `current`; every element taken leaves the pool.
void Run::Chain(Element* current) {
  int end = 1;
  Element* profile = nullptr;
  bool secondTry = false;
  int guard = 20 * startCount + 100;
  bool search = true;  // false: the next step is a dead end already
  while (--guard > 0) {
    if (!Tick()) return;
    Point s{};
    Point e{};
    GetTraversalEnds(current, end, s, e);
    RemoveFromActiveSet(nullptr, design, current);
    if (profile == nullptr) {
      profile = CreateProfile(design);
      if (JoinTraversed(profile, current, end) == nullptr) return;
    }
    if (IsFullCircle(current) && profile->profile.count == 1) {
      if (CloseProfile(dc, design, profile, nullptr, tol) != 0) ++closed;
      Finish(profile);
      return;
    }
    if (search) {
      Point q = e;
      int nextEnd = 0;
      Element* next = pick::FindActiveElementAtPoint(design, q, tol, nextEnd);
      bool again = false;
      while (next != nullptr) {
        if (JoinTraversed(profile, next, nextEnd) != nullptr) {
          current = next;
          end = nextEnd;
          again = true;
          break;
        }
        // Mend the gap between the last element and the next one.
        Element* last = profile->profile.last->pfElem.base;
        Point s2{};
        Point e2{};
        GetTraversalEnds(next, nextEnd, s2, e2);
        if (last->kind == kLineKind && next->kind == kCircleKind) {
          double oldRadius = next->circle.radius;
          Point delta{e.x - s2.x, e.y - s2.y};
          if (oldRadius >= filletRadius) {
            SetCircleRadius(next, PointDistance(next->circle.centre, e));
          } else {
            Translate(next, delta);
          }
          if (JoinTraversed(profile, next, nextEnd) != nullptr) {
            current = next;
            end = nextEnd;
            again = true;
          } else if (oldRadius >= filletRadius) {
            SetCircleRadius(next, oldRadius);
          } else {
            Translate(next, {-delta.x, -delta.y});
          }
          break;
        }
        if (last->kind == kLineKind && next->kind == kLineKind) {
          // A parallel continuation: the line after it is joined to this one.
          current = next;
          end = nextEnd;
          RemoveFromActiveSet(nullptr, design, next);
          GetTraversalEnds(next, nextEnd, s2, e);
          q = e;
          next = pick::FindActiveElementAtPoint(design, q, tol, nextEnd);
          continue;
        }
        if (last->kind == kCircleKind && next->kind == kCircleKind) {
          RemoveFromActiveSet(nullptr, design, next);
          if (PointDistance(last->circle.centre, next->circle.centre) > kCoincidenceTolerance) {
            double oldRadius = next->circle.radius;
            SetCircleRadius(next, PointDistance(next->circle.centre, e));
            if (JoinTraversed(profile, next, nextEnd) != nullptr) {
              current = next;
              end = nextEnd;
              again = true;
              break;
            }
            SetCircleRadius(next, oldRadius);
          }
          q = e;
          next = pick::FindActiveElementAtPoint(design, q, tol, nextEnd);
          continue;
        }
        // An arc followed by a line: the arc is fitted to the line's end.
        int arcEnd = profile->profile.last->pfElem.direction == 1 ? 1 : 2;
        bool wasFirst = profile->profile.count == 1;
        Point arcStart{};
        Point arcFinish{};
        GetTraversalEnds(last, arcEnd, arcStart, arcFinish);
        CircleData saved = last->circle;
        if (RetraceProfile(nullptr, design, profile) == 0) profile = CreateProfile(design);
        bool moved = !wasFirst && saved.radius < filletRadius;
        int direction = arcEnd == 1 ? 1 : -1;
        if (moved) {
          Point delta{s2.x - e.x, s2.y - e.y};
          Translate(last, delta);
          Point movedStart{arcStart.x + delta.x, arcStart.y + delta.y};
          direction = PointDistance(last->circle.start, movedStart) <= kCoincidenceTolerance ? 1 : -1;
        } else {
          SetCircleRadius(last, PointDistance(last->circle.centre, s2));
        }
        int rejoinEnd = direction == 1 ? 1 : 2;
        if (JoinTraversed(profile, last, rejoinEnd) != nullptr &&
            JoinTraversed(profile, next, nextEnd) != nullptr) {
          current = next;
          end = nextEnd;
          again = true;
          break;
        }
        last->circle = saved;
        if (profile->profile.last == nullptr || profile->profile.last->pfElem.base != last) {
          if (JoinTraversed(profile, last, arcEnd) == nullptr) AddToActiveSet(nullptr, design, last, false);
        }
        break;
      }
      if (again) continue;
    }
    search = true;
    if (profile->profile.first == nullptr) {
      DeleteProfile(design, profile);
      return;
    }
    // Dead end.
    const ProfileData& p = profile->profile;
    if (p.count >= 2 && PointDistance(p.startPoint, e) <= tol) {
      if (CloseProfile(dc, design, profile, &e, tol) != 0) {
        ++closed;
        Finish(profile);
        return;
      }
      // Drop the first element back into the pool and go on from the end.
      Element* firstBase = p.first->pfElem.base;
      ReverseProfile(design, profile, false);
      RetraceProfile(nullptr, design, profile);
      ReverseProfile(design, profile, false);
      AddToActiveSet(nullptr, design, firstBase, false);
      if (profile->profile.first == nullptr) {
        DeleteProfile(design, profile);
        return;
      }
      current = profile->profile.last->pfElem.base;
      end = profile->profile.last->pfElem.direction == 1 ? 1 : 2;
      continue;
    }
    if (!secondTry) {
      secondTry = true;
      if (p.count == 1) {
        Element* only = p.first->pfElem.base;
        end = p.first->pfElem.direction == 1 ? 2 : 1;
        DissolveProfile(design, profile);
        profile = nullptr;
        current = only;
      } else {
        ReverseProfile(design, profile, false);
        current = profile->profile.last->pfElem.base;
        end = profile->profile.last->pfElem.direction == 1 ? 1 : 2;
      }
      continue;
    }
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
    profile->profile.last->pfElem.destination = e;
    ++incomplete;
    if (FixProfileEndPoint(nullptr, design, profile, profile->profile.last->pfElem.destination, tol) != 0 &&
        FixProfileEndPoint(nullptr, design, profile, profile->profile.last->pfElem.destination, tol) != 0) {
      --incomplete;
      ++completed;
    }
    Finish(profile);
    return;
  }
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
                                             caption, kMbOk | kMbIconInformation);
  }
  return 1;
}

}  // namespace korv
