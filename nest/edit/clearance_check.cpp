/*
 * Flags the parts and feed moves of the current nest that come too close to a part or leave the
 * plate, and returns how many cut parts carry the flag. CheckNestClearance saves the old flags,
 * counts the work and starts a Checker, which tests the parts first and the feed moves second.
 * Boxes sort out distant pairs before outlines, leads and offset outlines are compared piece by
 * piece. The results live in the elements' own tooClose fields, which an incremental run also
 * reads to choose what to test again.
 */
#include "nest/edit/clearance_check.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/point_math.h"
#include "common/settings/settings.h"
#include "nest/edit/offset_part.h"
#include "nest/edit/part_openings.h"
#include "nest/edit/part_outline.h"
#include "nest/model/nest_model.h"
#include "platform/clock/clock.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

struct RunState {
  bool running = false;
};
RunState& Run() { return ProgramMember<RunState>(); }

bool IsCandidateMove(const Element* e) { return e->kind == kIcmKind && e->icm.feed != 0 && e->icm.archived == 0; }

// A part that a pair test may flag. Parts that are not enslaved and are archived, or are
// components without a lead-in, get no flag from a pair, but candidates are still tested against
// them.
bool IsCandidate(const Element* e) {
  return IsPlacedInstance(e) && (e->nestElem.enslaved != 0 || IsClearanceCutPart(e));
}

// The major profiles of a placed part at its place, a group's member by
// member.
void CollectMajor(Element* instance, Outline& out, bool dropDegenerate = false) {
  VisitPlacedComponents(instance, Point{0, 0}, [&](Element* placed, const Point& here) {
    AppendProfileOutline(MajorProfileOf(placed->nestElem.definition), here, out, dropDegenerate);
  });
}

// A placed part's leads as pieces.
void CollectLeads(Element* instance, Outline& out) {
  VisitPlacedComponents(instance, Point{0, 0},
                        [&](Element* placed, const Point& here) { AppendLeadOutline(placed, here, out); });
}

// Widens the box by the lead points of a placed part.
void WidenByLeads(Element* instance, OutlineBox& box) {
  VisitPlacedComponents(instance, Point{0, 0},
                        [&](Element* placed, const Point& here) { WidenByLeadPoints(placed, here, box); });
}

bool AnyCross(const Outline& a, const Outline& b) {
  for (const OutlinePiece& p : a) {
    for (const OutlinePiece& q : b) {
      if (PiecesCross(p, q)) return true;
    }
  }
  return false;
}

long ProfileElementCount(const Element* instance) {
  const Element* profile = MajorProfileOf(instance->nestElem.definition);
  return profile != nullptr ? profile->profile.count : 0;
}

// Counts a group's member parts and feed moves (adding to the element
// total); none when it has no members.
long CountGroup(const Element* group, long& total) {
  long count = 0;
  for (const Element* m = group->group.first; m != nullptr; m = m->next) {
    if (IsGroupInstance(m)) {
      count += CountGroup(m->nestElem.definition, total);
    } else if (IsPlacedInstance(m)) {
      ++count;
      total += ProfileElementCount(m);
    } else if (IsCandidateMove(m)) {
      ++count;
      ++total;
    }
    // The walk ends at the group's own last member, whatever its next pointer holds.
    if (m == group->group.last) break;
  }
  return count;
}

void SetFlag(Element* e, std::int32_t value) {
  if (e->kind == kNestElemKind) e->nestElem.tooClose = value;
  if (e->kind == kIcmKind) e->icm.tooClose = value;
}

// The outlines of the solids one after the other.
Outline JoinedOutlines(const std::vector<PartSolid>& solids) {
  Outline joined;
  for (const PartSolid& solid : solids) joined.insert(joined.end(), solid.outline.begin(), solid.outline.end());
  return joined;
}

double DistanceToOutline(const Point& p, const Outline& outline) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const OutlinePiece& piece : outline) nearest = std::min(nearest, DistanceToPiece(piece, p));
  return nearest;
}

// One part's geometry for the pair tests, taken once.
struct PartShape {
  Element* instance = nullptr;
  OutlineBox extents;
  OutlineBox checkBox;  // extents grown by the clearance, widened by the leads
  // Empty in the list made by Boxes; ShapeOf and PairCrosses fill the solids and outlines when a
  // part is really tested.
  std::vector<PartSolid> solids;
  Outline major;
  Outline leads;
  bool candidate = false;
};

PartShape ShapeOf(Element* instance, double d) {
  PartShape s;
  s.instance = instance;
  s.extents = PlacedExtents(instance);
  s.checkBox = s.extents;
  // Grown before the leads widen it, so the clearance is added to the outline but not to the
  // leads, which are tested by plain crossing. Extents reaching to 10 with a distance of 2 go to
  // 12; a lead point at 13 then moves that side to 13, not 15.
  if (d >= kCoincidenceTolerance) s.checkBox.Grow(d);
  CollectLeads(instance, s.leads);
  WidenByLeads(instance, s.checkBox);
  s.solids = SolidsOf(instance);
  s.major = JoinedOutlines(s.solids);
  return s;
}

class Checker {
 public:
  Checker(ClearanceUi* ui, DesignDatabase& document, Element* header, bool incremental, long objects)
      : ui_(ui), document_(document), header_(header), incremental_(incremental), objects_(objects) {}

  void Run(bool progress) {
    progress_ = progress && ui_ != nullptr;
    if (progress_) {
      ui_->OpenProgress(kClearanceProgressText, kClearanceProgressTitle);
      step_ = objects_ > 0 ? 100.0 / static_cast<double>(objects_) : 100.0;
    }
    Element* nest = header_;
    Element* plate = nest->nest.first;
    // The passes of a full run only set flags, so old ones must go here. An incremental run clears
    // an element's flag when it comes to test it and leaves the others standing.
    if (!incremental_) {
      for (Element* e = plate != nullptr ? plate->next : nullptr; e != nullptr; e = e->next) SetFlag(e, 0);
    }
    PlateBox(plate);
    const Configuration& configuration = ProgramConfiguration();
    // A negative clearance counts as none. The offset parts are made from this value, while the
    // boxes and distance tests use the effective distance below.
    clearance_ = configuration.user.Nest.Clearance < 0 ? 0 : configuration.user.Nest.Clearance;
    d_ = EffectiveOffsetDistance(header_, clearance_);
    // The part pass must come first: in an incremental run it clears the flags of the parts it
    // tests, and would wipe out those the move pass sets.
    if (!interrupted_) PartPass(plate);
    if (!interrupted_) MovePass(plate);
    if (progress_) {
      if (!interrupted_) {
        ui_->ShowProgress(100);
        ui_->HoldProgress(500);
      }
      ui_->CloseProgress();
      if (interrupted_) ui_->ShowInterrupted();
    }
  }

 private:
  void PlateBox(Element* plate) {
    plate_ = OutlineBox{};
    if (plate != nullptr && plate->cmp.first != nullptr && plate->cmp.first->cmpElem.target != nullptr) {
      const ProfileData& p = plate->cmp.first->cmpElem.target->profile;
      plate_.Widen(p.lowerLeft);
      plate_.Widen(p.upperRight);
    } else if (header_->nest.size[0] > 0) {
      plate_.Widen({0, 0});
      plate_.Widen({header_->nest.size[0], header_->nest.size[1]});
    }
    // The tolerance lets a part that lies right on the plate's edge count as inside.
    plate_.Grow(kCoincidenceTolerance);
  }

  // An incremental run also takes parts already flagged, though not active: when an active part
  // has moved away from its neighbour, the neighbour's flag can only go if it is tested again.
  bool Tested(const Element* e) const {
    return !incremental_ || IsElementActive(e) || e->nestElem.tooClose != 0;
  }

  // One object done: false when the user cancelled.
  bool Done() {
    if (!progress_) return true;
    if (ui_->ProgressCancelled()) {
      interrupted_ = true;
      return false;
    }
    ++done_;
    int percent = static_cast<int>(static_cast<double>(done_) * step_);
    // More objects may be done than were counted: an incremental run also tests parts that an
    // earlier part flagged on the way.
    if (percent > 100) percent = 100;
    // Only growing full tens are shown. With 24 objects at about 4.17 percent each, the third
    // gives 12 and the fifth 20, so 10 is passed over.
    if (percent > shown_ && percent % 10 == 0) {
      shown_ = percent;
      ui_->ShowProgress(percent);
    }
    return true;
  }

  // Makes the offset part on first need and keeps it for later pairs of the same part. Nothing
  // here notes which part it was made for, so FreeOffset must run before another part is passed
  // in. When no offset part is made, the outline stays empty and crosses nothing.
  const Outline& OffsetOf(PartShape& a) {
    if (offset_ == nullptr) {
      offset_ = MakeOffsetPart(document_, header_, a.instance, clearance_);
      offsetOutline_.clear();
      if (offset_ != nullptr) CollectMajor(offset_, offsetOutline_, true);
    }
    return offsetOutline_;
  }

  void FreeOffset() {
    if (offset_ != nullptr) FreeOffsetPart(document_, header_, offset_);
    offset_ = nullptr;
    offsetOutline_.clear();
  }

  // Whether a part lies amiss on a host's solids: its outline, its leads
  // or its offset outline cross the edge of one of the host's openings, or
  // the opening's own leads cross the part; or the part lies inside the
  // host's outline in none of its openings (on its material), or in one
  // whose edge comes nearer than the clearance all round it (the offset
  // outline then holds the whole opening without crossing its edge).
  bool AmissOnHost(const PartShape& part, const Outline& offset, const std::vector<PartSolid>& host) const {
    for (const PartSolid& h : host) {
      for (const PartOpening& o : h.openings) {
        if (AnyCross(part.leads, o.edge) || AnyCross(part.major, o.edge) || AnyCross(offset, o.edge) ||
            AnyCross(o.leads, part.major)) {
          return true;
        }
      }
      if (!h.closed) continue;
      for (const PartSolid& p : part.solids) {
        Point at;
        // One point decides for the whole solid, as a crossing of an opening's edge has already
        // returned above. A solid that yields no such point is passed over.
        if (!PointOffEdges(p.outline, h, at) || !OutlineHolds(h.outline, at)) continue;
        const PartOpening* opening = OpeningHolding(h, at);
        if (opening == nullptr) return true;
        // One point of the edge is enough: without a crossing, the offset outline either lies
        // inside the opening or holds all of it. A disc of radius 9 in the middle of a hole of
        // radius 10, at a distance of 2, has an offset outline of radius 11 that crosses nothing,
        // yet the edge is only 1 away.
        if (d_ >= kCoincidenceTolerance && DistanceToOutline(opening->edge.front().a, part.major) < d_) return true;
      }
    }
    return false;
  }

  // The pair comes too close: each one's leads and offset outline against
  // the other's outline, and each one against the other's openings.
  bool PairCrosses(PartShape& a, const PartShape& bBoxes) {
    PartShape b = bBoxes;
    b.solids = SolidsOf(b.instance);
    b.major = JoinedOutlines(b.solids);
    if (a.checkBox.Overlaps(b.extents, kCoincidenceTolerance)) {
      if (AnyCross(a.leads, b.major)) return true;
      if (AnyCross(OffsetOf(a), b.major)) return true;
      if (AmissOnHost(a, OffsetOf(a), b.solids)) return true;
    }
    // The other way round, with the second part's clearance and leads. Its leads were in no test
    // so far, as the first half compares with its bare extents.
    if (!b.checkBox.Overlaps(a.extents, kCoincidenceTolerance)) return false;
    CollectLeads(b.instance, b.leads);
    if (AnyCross(b.leads, a.major)) return true;
    // Made for this pair alone and freed below, so no return may come between the two.
    Element* other = MakeOffsetPart(document_, header_, b.instance, clearance_);
    Outline otherOutline;
    if (other != nullptr) CollectMajor(other, otherOutline, true);
    const bool crosses = AnyCross(otherOutline, a.major) || AmissOnHost(b, otherOutline, a.solids);
    if (other != nullptr) FreeOffsetPart(document_, header_, other);
    return crosses;
  }

  // The boxes of every placed part, taken once for the whole check.
  std::vector<PartShape> Boxes(Element* plate) {
    std::vector<PartShape> parts;
    parts.reserve(static_cast<std::size_t>(header_->nest.count));
    for (Element* e = plate != nullptr ? plate->next : nullptr; e != nullptr; e = e->next) {
      if (!IsPlacedInstance(e)) continue;
      PartShape s;
      s.instance = e;
      s.candidate = IsCandidate(e);
      s.extents = PlacedExtents(e);
      s.checkBox = s.extents;
      if (d_ >= kCoincidenceTolerance) s.checkBox.Grow(d_);
      WidenByLeads(e, s.checkBox);
      parts.push_back(s);
    }
    return parts;
  }

  void PartPass(Element* plate) {
    const std::vector<PartShape> parts = Boxes(plate);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Element* a = parts[i].instance;
      if (!Tested(a)) continue;
      PartShape shape = ShapeOf(a, d_);
      if (incremental_) a->nestElem.tooClose = 0;
      // The plate test flags any tested part, candidate or not.
      if (!shape.checkBox.Inside(plate_)) a->nestElem.tooClose = 1;
      const bool aCandidate = parts[i].candidate;
      // A full run meets each pair once, as PairCrosses tests both ways and both flags are set. An
      // incremental run must look at all the others: earlier parts may have been skipped, and a
      // flag that an earlier pair set on this part has just been cleared. When A and B cross, A's
      // turn flags both, then B's turn clears its own flag and needs A again.
      for (std::size_t j = incremental_ ? 0 : i + 1; j < parts.size(); ++j) {
        Element* b = parts[j].instance;
        if (j == i) continue;
        const bool bCandidate = parts[j].candidate;
        if (!aCandidate && !bCandidate) continue;
        if (!parts[j].extents.Overlaps(shape.checkBox, kCoincidenceTolerance) &&
            !parts[j].checkBox.Overlaps(shape.extents, kCoincidenceTolerance)) {
          continue;
        }
        if (PairCrosses(shape, parts[j])) {
          if (aCandidate) a->nestElem.tooClose = 1;
          if (bCandidate) b->nestElem.tooClose = 1;
        }
      }
      // Runs before the next part and before a cancelled return, as the kept offset belongs to
      // this part only.
      FreeOffset();
      if (!Done()) return;
    }
  }

  void MovePass(Element* plate) {
    for (Element* m = plate != nullptr ? plate->next : nullptr; m != nullptr; m = m->next) {
      if (!IsCandidateMove(m)) continue;
      OutlineBox box;
      box.Widen(m->icm.start);
      box.Widen(m->icm.end);
      if (incremental_) m->icm.tooClose = 0;
      if (!box.Inside(plate_)) m->icm.tooClose = 1;
      for (Element* b = plate->next; b != nullptr; b = b->next) {
        if (!IsPlacedInstance(b) || !IsClearanceCutPart(b)) continue;
        // A level or upright move has a box of no height or width: it is
        // tested where it reaches into the part's box at all.
        if (!PlacedExtents(b).Overlaps(box, -kCoincidenceTolerance)) continue;
        if (MoveCrossesPart(m, b)) {
          m->icm.tooClose = 1;
          b->nestElem.tooClose = 1;
        }
      }
      if (!Done()) return;
    }
  }

  // The move crosses the part's outline or the edge of one of its openings.
  static bool MoveCrossesPart(const Element* move, Element* part) {
    auto crosses = [move](const Outline& outline) {
      for (const OutlinePiece& piece : outline) {
        if (MoveCrossesPiece(move->icm.start, move->icm.end, piece)) return true;
      }
      return false;
    };
    for (const PartSolid& solid : SolidsOf(part)) {
      if (crosses(solid.outline)) return true;
      for (const PartOpening& opening : solid.openings) {
        if (crosses(opening.edge)) return true;
      }
    }
    return false;
  }

  ClearanceUi* ui_;
  DesignDatabase& document_;
  Element* header_;
  bool incremental_;
  long objects_;
  bool progress_ = false;
  bool interrupted_ = false;
  double step_ = 0;
  long done_ = 0;
  int shown_ = -1;
  OutlineBox plate_;
  double clearance_ = 0;
  double d_ = 0;
  Element* offset_ = nullptr;
  Outline offsetOutline_;
};

// Clears the flag on each way out of CheckNestClearance, also when the user declines the question.
class RunGuard {
 public:
  RunGuard() { Run().running = true; }
  ~RunGuard() { Run().running = false; }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
};

// Gives 0 without a message sink. That is not IDYES, so a large check in debug mode then ends
// before it starts.
int Ask(DesignDatabase& document, const std::string& text, const char* caption, unsigned style) {
  MessageSink* messages = document.program->messages;
  return messages != nullptr ? messages->ShowMessageBox(text, caption, style) : 0;
}

}  // namespace

bool IsClearanceCutPart(const Element* e) {
  if (!IsPlacedInstance(e) || e->nestElem.enslaved != 0 || e->nestElem.archived != 0) return false;
  return e->nestElem.definition->kind == kGroupKind || PlacedComponentHasLeadIn(e);
}

bool ClearanceCheckRunning() { return Run().running; }

long CheckNestClearance(ClearanceUi* ui, DesignDatabase& document, bool report, bool incremental) {
  Element* header = CurrentNestHeader(document);
  if (header == nullptr) return -1;
  // The progress window pumps messages, so a second call can arrive in the middle of a run. It
  // must turn back before the loop below, which would overwrite the saved flags.
  if (Run().running) return 0;
  RunGuard guard;
  const std::int64_t started = SteadyNowMs();
  const bool debug = ProgramConfiguration().system.Debug != 0;
  Element* plate = header->nest.first;
  long count = 0;
  long total = 0;
  for (Element* e = plate != nullptr ? plate->next : nullptr; e != nullptr; e = e->next) {
    if (IsPlacedInstance(e)) {
      e->nestElem.previousTooClose = e->nestElem.tooClose;
      if (incremental && !IsElementActive(e) && e->nestElem.tooClose == 0) continue;
      if (IsGroupInstance(e)) {
        count += CountGroup(e->nestElem.definition, total);
      } else {
        ++count;
        total += ProfileElementCount(e);
      }
    } else if (IsCandidateMove(e)) {
      e->icm.previousTooClose = e->icm.tooClose;
      ++count;
      ++total;
    }
  }
  long failed = 0;
  if (count > 0) {
    const bool progress = count > kClearanceProgressObjects || total >= kClearanceProgressElements;
    if (progress && debug &&
        Ask(document, FormatC(kClearanceQuestionFormat, count), kClearanceCaption, MB_YESNO) != IDYES) {
      return 0;
    }
    Checker checker(ui, document, header, incremental, count);
    checker.Run(progress);
    // Enslaved parts and moves may carry a flag but do not add to the number. After an interrupted
    // run it counts the flags as they stand.
    for (Element* e = plate != nullptr ? plate->next : nullptr; e != nullptr; e = e->next) {
      if (IsClearanceCutPart(e) && e->nestElem.tooClose != 0) ++failed;
    }
  }
  if (debug && report) {
    const std::int64_t seconds = (SteadyNowMs() - started) / 1000;
    Ask(document, FormatC(kClearanceTimeFormat, static_cast<unsigned long>(seconds)), kClearanceTimeCaption, MB_OK);
  }
  if (report) Ask(document, FormatC(kClearanceReportFormat, failed), kClearanceCaption, MB_OK);
  if (ui != nullptr) ui->Repaint();
  return failed;
}

long RunAutoClearanceCheck(ClearanceUi* ui, DesignDatabase& document, bool incremental) {
  const Element* header = CurrentNestHeader(document);
  if (header == nullptr || header->nest.autoClearanceCheck != 1) return -1;
  return CheckNestClearance(ui, document, false, incremental);
}

}  // namespace korv
