/*
 * Follows the torch over the current nest, adding up cut, rapid and marked lengths and pierces,
 * and shares the resulting time out among the parts. Run repeats Step, a state machine that cuts
 * the skeleton, then moves to and cuts one element after another, then returns to the start. The
 * search methods settle where the walk stands (group_, entity_, element_), MoveToEntity and
 * CutEntity measure from there, and AccumulateStepTime books the minutes to a record or to the
 * nest. ConsolidateRecords has to follow Run before NextRecord and the record getters give figures
 * per component. The nest statistics at the end read the header directly and need no walk.
 */
#include "nest/analysis/cut_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/component/component.h"
#include "common/geom/numeric.h"
#include "common/instances/refresh.h"
#include "common/model/lead_types.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/profile/profile_area.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "nest/model/nest_model.h"
#include "nest/postproc/line_mark_font.h"
#include "nest/skeleton/skeleton_cutter.h"
#include "nest/skeleton/skeleton_parameters.h"

namespace korv {

namespace {

constexpr double kMinutesPerSecond = 0.016666666666666666;
// Steps shorter than this in time are not charged.
constexpr double kNoTime = 0.0005;

// The kind sits in the low byte, so higher bits of the type are masked off before comparing; a
// lead-out's type is compared whole.
int LeadInKind(const LeadInRecord& in) { return in.type & 0xFF; }
// Both 0 and kLeadInNone mean there is no lead-in. CutEntity and MoveToEntity use this to decide
// whether the part instance overrides its component's lead-in.
bool HasLeadIn(const LeadInRecord& in) {
  const int kind = LeadInKind(in);
  return kind != 0 && kind != kLeadInNone;
}
bool HasLeadOut(const LeadOutRecord& out) { return out.type != 0 && out.type != kLeadOutNone; }

// Both arc kinds measure pi/2 times the stored length, so a length of 10 gives about 15.7 mm.
// Kinds not listed count as no length.
double LeadInLength(const LeadInRecord& in) {
  switch (LeadInKind(in)) {
    case kLeadInLine: return in.length;
    case kLeadInArc:
    case kLeadInA180: return HALF_PI * in.length;
    default: return 0.0;
  }
}
double LeadOutLength(const LeadOutRecord& out) {
  switch (out.type) {
    case kLeadOutLine: return out.length;
    case kLeadOutArc:
    case kLeadOutA180: return HALF_PI * out.length;
    default: return 0.0;
  }
}

bool IsMarkRole(const Element* e) { return e->cmpElem.role == kRoleLineMarked; }
bool IsMinorRole(const Element* e) { return e->cmpElem.role == kRoleMinor; }
// kRoleMajorWithPreCut is not included, so FirstMajor and the second pass of a chain step over it,
// while the walk outside a chain can still reach it as the next element in the list.
bool IsMajorRole(const Element* e) {
  return e->cmpElem.role == kRoleClosedMajor || e->cmpElem.role == kRoleOpenMajorPiece;
}

// The stored perimeters of a component's majors.
double MajorPerimeter(const Element* definition) {
  double sum = 0.0;
  if (definition == nullptr || definition->kind != kComponentKind) return sum;
  for (const Element* e = definition->cmp.first; e != nullptr; e = e->next) {
    if (IsMajorRole(e) && e->cmpElem.target != nullptr && e->cmpElem.target->kind == kProfileKind) {
      sum += e->cmpElem.target->profile.perimeter;
    }
  }
  return sum;
}

// A rate that is zero, negative or NaN gives no time, which keeps infinities out of the sums.
double Minutes(double length, double rate) { return rate > 0 ? length / rate : 0.0; }

}  // namespace

// The material number leads to the process, and the third plate dimension picks the record within
// it. A null header leaves the default rates.
AnalysisRates ReadNestRates(const Element* header) {
  AnalysisRates rates;
  if (header == nullptr) return rates;
  const std::string process = GetMaterialProcess(header->drive, header->directory, header->nest.materialNumber);
  ProcessParameters p;
  ReadProcessRecord(process, header->nest.size[2], p);
  rates.rapidRate = p.rapidRate;
  rates.lineMarkRate = p.lineMarkRate;
  rates.pierceTime = p.pierceTime;
  rates.feedRate = p.feedRate;
  return rates;
}

// The lengths are in mm and the rates in mm/min, but the pierce time is in seconds and is
// converted: 6000 mm at 3000 mm/min plus 30 pierces of 0.8 s is 2 + 0.4 = 2.4 minutes. The sum is
// linear, so pricing the parts separately gives the same total.
double AnalysisMinutes(double cut, double rapid, double mark, int pierces, const AnalysisRates& rates) {
  return Minutes(cut, rates.feedRate) + Minutes(rapid, rates.rapidRate) + Minutes(mark, rates.lineMarkRate) +
         rates.pierceTime * kMinutesPerSecond * pierces;
}

CutAnalysis::CutAnalysis(DesignDatabase& document)
    : CutAnalysis(document, ReadNestRates(CurrentNestHeader(document))) {}

// The header is looked up once here and used by Run and the later getters, so the analysis must
// not outlive that nest or be kept across a change of nest.
CutAnalysis::CutAnalysis(DesignDatabase& document, const AnalysisRates& rates)
    : document_(document), header_(CurrentNestHeader(document)), rates_(rates) {}

// Defined here, where the font and skeleton cutter types are complete, because deleting through an
// owning pointer needs the full type.
CutAnalysis::~CutAnalysis() = default;

// Clears the walk, the totals and the records, so it can be called again on the same object. The
// skeleton cutter and the font stay loaded.
void CutAnalysis::Run() {
  state_ = 0;
  attribution_ = 0;
  group_ = entity_ = element_ = nullptr;
  markingPhase_ = majorPhase_ = chainMode_ = chainSecond_ = continues_ = false;
  chainStart_ = chainStartGroup_ = nullptr;
  nestTime_ = totalCut_ = totalRapid_ = totalMark_ = 0;
  totalPierces_ = 0;
  records_.clear();
  iterating_ = false;
  // Lengths and pierces go into the totals even for a step whose time is too short to be booked.
  while (Step()) {
    totalCut_ += cut_;
    totalRapid_ += rapid_;
    totalMark_ += mark_;
    totalPierces_ += pierces_;
  }
}

bool CutAnalysis::Step() {
  // AccumulateStepTime chooses the account by the state being run, so that number is kept apart
  // from state_, which moves on. The step's figures start at zero because Run adds them up after
  // each step.
  executed_ = state_;
  cut_ = rapid_ = mark_ = 0;
  pierces_ = 0;
  // States 0 to 4 run once; then 6 (move), 7 (cut) and 5 (find the next) repeat until the search
  // fails, and 8 goes home. State 9 has no case, so the default ends the run.
  switch (state_) {
    case 0:
      if (header_ == nullptr) return false;
      state_ = 1;
      return true;
    case 1: {
      // The user's setting gives a corner of the plate as the start, and the first cuttable start
      // marker on the nest's own level replaces it.
      start_ = ProgramConfiguration().user.PostProcess.Start == kChoiceLeft ? Point{0, 0}
                                                                             : Point{0, header_->nest.size[1]};
      for (Element* e = FirstCuttableEntity(header_); e != nullptr; e = e->next) {
        if (e->kind == kStartKind && IsCuttableEntity(e)) {
          start_ = e->marker.position;
          break;
        }
      }
      current_ = start_;
      state_ = 2;
      return true;
    }
    case 2:
      if (!skeleton_) skeleton_ = MakeNestSkeletonCutter(document_);
      state_ = 3;
      return true;
    case 3:
      if (skeleton_) {
        skeleton_->ResetSkeletonCuts();
        // A skeleton cut is a rapid to its start, one pierce and a straight cut. From (0,0), a cut
        // from (100,0) to (100,50) adds 100 mm of rapid, 50 mm of cut and 1 pierce. The torch
        // stays at the last end, where the rapid to the first part begins.
        while (skeleton_->NextSkeletonCut(skeletonFrom_, skeletonTo_) != 0) {
          rapid_ += PointDistance(current_, skeletonFrom_);
          pierces_ += 1;
          cut_ += PointDistance(skeletonFrom_, skeletonTo_);
          current_ = skeletonTo_;
        }
        AccumulateStepTime();
      }
      state_ = 4;
      return true;
    case 4:
      state_ = FirstEntity() ? 6 : 8;
      return true;
    case 5:
      state_ = NextEntity() ? 6 : 8;
      return true;
    case 6:
      MoveToEntity();
      AccumulateStepTime();
      state_ = 7;
      return true;
    case 7:
      CutEntity();
      AccumulateStepTime();
      state_ = 5;
      return true;
    case 8:
      // The way home starts from wherever the last step left the torch and is booked to the nest.
      rapid_ += PointDistance(current_, start_);
      current_ = start_;
      AccumulateStepTime();
      state_ = 9;
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// The walk.

// Settles on the first cuttable entity from `e` on: the end of a group's
// members continues after the group instance, a group instance met on the
// nest's own level is entered.
Element* CutAnalysis::Seek(Element* e) {
  for (;;) {
    // Null ends the walk on the nest's level but inside a group just ends its members. group_ is
    // cleared before going on, so the elements behind the instance count as the nest's own again.
    if (e == nullptr) {
      if (group_ == nullptr) {
        entity_ = nullptr;
        return nullptr;
      }
      e = group_->next;
      group_ = nullptr;
      continue;
    }
    if (!IsCuttableEntity(e)) {
      e = e->next;
      continue;
    }
    // A group is entered from the nest's own level only; an instance met inside a group is
    // returned as an entity. An empty group gives null here and is left again on the next turn.
    if (group_ == nullptr && IsGroupInstance(e)) {
      group_ = e;
      e = e->nestElem.definition->group.first;
      continue;
    }
    entity_ = e;
    return e;
  }
}

Element* CutAnalysis::Advance() {
  if (entity_ == nullptr) return nullptr;
  return Seek(entity_->next);
}

bool CutAnalysis::IsPart(const Element* e) const { return e != nullptr && e->kind == kNestElemKind; }

// The leading '!' is a flag and is not drawn, so a lone "!" has nothing to mark and does not
// qualify.
bool CutAnalysis::IsMarkText(const Element* e) const {
  return e != nullptr && e->kind == kTextKind && e->text.size() >= 2 && e->text[0] == '!';
}

// Such a group is walked as a chain even if no chain flag is set: the members' markings and minors
// come first, then the group's path is cut in place of their majors.
bool CutAnalysis::GroupHasPath() const {
  return group_ != nullptr && group_->nestElem.definition->group.flagC != 0 &&
         group_->nestElem.definition->group.pathFirst != nullptr;
}

Element* CutAnalysis::FirstMember() const {
  if (group_ == nullptr) return nullptr;
  for (Element* m = group_->nestElem.definition->group.first; m != nullptr; m = m->next) {
    if (IsCuttableEntity(m)) return m;
  }
  return nullptr;
}

Element* CutAnalysis::LastMember() const {
  if (group_ == nullptr) return nullptr;
  for (Element* m = group_->nestElem.definition->group.last; m != nullptr; m = m->prev) {
    if (IsCuttableEntity(m)) return m;
  }
  return nullptr;
}

// Tells whether the chain runs on from the current entity to the next. Inside a group the last
// member answers with the group instance's flag, which ties the whole group to what follows it.
// Earlier members use their own flag, or go on regardless when the group has a path.
bool CutAnalysis::ChainTest() const {
  const Element* e = entity_;
  if (e == nullptr) return false;
  // Entities that are neither parts nor kIcmKind do not break a chain.
  auto own = [](const Element* x) {
    if (x->kind == kNestElemKind) return x->nestElem.chain != 0;
    if (x->kind == kIcmKind) return x->icm.feed != 0;
    return true;
  };
  if (group_ == nullptr) return own(e);
  const bool last = e == LastMember();
  if (GroupHasPath()) return last ? group_->nestElem.chain != 0 : true;
  return last ? group_->nestElem.chain != 0 : own(e);
}

// For a part whose definition is a group, the members' components are searched in order, one level
// deep; members that are groups themselves are passed over.
Element* CutAnalysis::FirstElementWhere(const Element* part, bool (*test)(const Element*)) const {
  if (!IsPart(part)) return nullptr;
  const Element* definition = part->nestElem.definition;
  if (definition == nullptr) return nullptr;
  if (definition->kind == kComponentKind) {
    for (Element* e = definition->cmp.first; e != nullptr; e = e->next) {
      if (test(e)) return e;
    }
    return nullptr;
  }
  if (definition->kind == kGroupKind) {
    for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
      if (m->kind != kNestElemKind || m->nestElem.definition == nullptr ||
          m->nestElem.definition->kind != kComponentKind) {
        continue;
      }
      for (Element* e = m->nestElem.definition->cmp.first; e != nullptr; e = e->next) {
        if (test(e)) return e;
      }
    }
  }
  return nullptr;
}

// The walk goes on from here through the next pointers to the end of the list without looking at
// roles. It relies on the majors standing before the markings and minors in the definition.
Element* CutAnalysis::FirstMarkOrMinor(const Element* part) const {
  Element* e = FirstElementWhere(part, IsMarkRole);
  return e != nullptr ? e : FirstElementWhere(part, IsMinorRole);
}

Element* CutAnalysis::FirstMajor(const Element* part) const { return FirstElementWhere(part, IsMajorRole); }

// A part reached by a search: a chain may start here; the walk begins with
// its markings and minors, else its majors (outside a chain) or nothing
// (a chain cuts its majors on the second pass).
void CutAnalysis::TakePart() {
  // A chain already under way keeps its start. Entity and group are stored together, because the
  // members of a group definition are shared by all its placings and the entity alone does not
  // tell which one is meant.
  if (chainStart_ == nullptr && (entity_->nestElem.chain != 0 || GroupHasPath())) {
    chainStart_ = entity_;
    chainStartGroup_ = group_;
    chainMode_ = true;
  }
  element_ = FirstMarkOrMinor(entity_);
  if (element_ != nullptr) {
    markingPhase_ = true;
  } else if (!chainMode_) {
    // A part without majors leaves element_ null; its move and cut then add nothing and the walk
    // goes on to the next entity.
    majorPhase_ = true;
    element_ = FirstMajor(entity_);
  }
}

// Group instance and entity together identify a record, so the same member in two placings of a
// group gets two.
void CutAnalysis::MakeRecord() {
  CutAnalysisRecord record;
  record.group = group_;
  record.entity = entity_;
  records_.push_back(record);
}

// Searches from the newest record back, as the current one is normally the last made; on a chain's
// second pass it finds the older ones.
CutAnalysisRecord* CutAnalysis::CurrentRecord() {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (it->group == group_ && it->entity == entity_) return &*it;
  }
  return nullptr;
}

// attribution_ is still 0 from Run, so the rapid from the start point or the skeleton to the first
// entity is booked to the nest.
bool CutAnalysis::FirstEntity() {
  group_ = element_ = nullptr;
  markingPhase_ = majorPhase_ = chainMode_ = chainSecond_ = false;
  chainStart_ = chainStartGroup_ = nullptr;
  // The skeleton cutter has turned the groups to each of their placings.
  broughtUpGroup_ = nullptr;
  entity_ = header_->nest.first != nullptr ? Seek(header_->nest.first->next) : nullptr;
  while (entity_ != nullptr) {
    if (IsPart(entity_)) {
      TakePart();
      MakeRecord();
      return true;
    }
    // Stops and kIcmKind entities are steps of the walk but get no record, so their time goes to
    // the nest.
    if (entity_->kind == kStopKind || entity_->kind == kIcmKind) return true;
    if (IsMarkText(entity_)) {
      MakeRecord();
      return true;
    }
    Advance();
  }
  return false;
}

// After advancing past a part or a chain: a part or text reached gets its
// record, then the normal search.
bool CutAnalysis::AfterPart() {
  // The record has to be made before the search, because NormalSearch takes a part it already
  // stands on without making one.
  Advance();
  if (IsPart(entity_) || IsMarkText(entity_)) MakeRecord();
  return NormalSearch();
}

bool CutAnalysis::NormalSearch() {
  while (entity_ != nullptr) {
    if (entity_->kind == kStartKind) {
      Advance();
      if (IsPart(entity_) || IsMarkText(entity_)) MakeRecord();
      continue;
    }
    if (IsMarkText(entity_) || entity_->kind == kStopKind || entity_->kind == kIcmKind) {
      // attribution_ says who pays for the coming move: 0 the nest, 1 the part itself, 2 the time
      // shared by a chain. A move to a text or stop is the nest's, a move to a part is that
      // part's.
      attribution_ = 0;
      return true;
    }
    if (IsPart(entity_)) {
      TakePart();
      attribution_ = 1;
      return true;
    }
    Advance();
  }
  return false;
}

// Moves the walk on by one element or entity and returns false at the end. For parts A and B with
// A chained to B, the steps are the markings and minors of A, those of B, the majors of A, those
// of B, and then the chain closes. Outside a chain a part gets its markings and minors, then its
// majors, before the next entity is sought.
bool CutAnalysis::NextEntity() {
  if (entity_ == nullptr) return false;
  if (chainMode_) {
    // First pass of a chain: markings and minors of every member.
    if (!IsPart(entity_) && !IsMarkText(entity_)) return Advance() != nullptr;
    attribution_ = 1;
    if (element_ != nullptr) element_ = element_->next;
    if (element_ != nullptr) return true;
    attribution_ = 2;
    // Members without markings or minors still get a record before being passed over. The second
    // pass books time to that record, and the averaging later counts it as a member.
    while (ChainTest()) {
      if (Advance() == nullptr) break;
      if (IsPart(entity_)) {
        MakeRecord();
        element_ = FirstMarkOrMinor(entity_);
        if (element_ != nullptr) return true;
      } else if (IsMarkText(entity_)) {
        MakeRecord();
        return true;
      }
    }
    // Back to the chain's start for the majors.
    entity_ = chainStart_;
    group_ = chainStartGroup_;
    chainMode_ = false;
    chainSecond_ = true;
    majorPhase_ = true;
    markingPhase_ = false;
    element_ = FirstMajor(entity_);
    // ConsolidateRecords averages from the record flagged as start to the one flagged as end. The
    // first pass made the chain's records one after another, so the last in the list is the
    // chain's end.
    for (CutAnalysisRecord& r : records_) {
      if (r.entity == chainStart_ && r.group == chainStartGroup_) {
        r.sharedStart = true;
        break;
      }
    }
    if (!records_.empty()) records_.back().sharedEnd = true;
    attribution_ = 2;
    return true;
  }
  if (chainSecond_) {
    if (IsPart(entity_)) {
      attribution_ = 1;
      // Just the major roles are cut in this pass; markings and minors were done in the first.
      while (element_ != nullptr) {
        element_ = element_->next;
        if (element_ != nullptr && IsMajorRole(element_)) return true;
      }
      attribution_ = 2;
      // Texts are passed over because the first pass marked them. Stops and kIcmKind entities are
      // taken here, since MoveToEntity and CutEntity ignore them while chainMode_ is set.
      while (ChainTest()) {
        if (Advance() == nullptr) break;
        if (IsPart(entity_)) {
          element_ = FirstMajor(entity_);
          return true;
        }
        if (entity_->kind == kIcmKind || entity_->kind == kStopKind) return true;
      }
      // The chain is closed.
      markingPhase_ = majorPhase_ = chainMode_ = chainSecond_ = false;
      chainStart_ = chainStartGroup_ = nullptr;
      element_ = nullptr;
      attribution_ = 0;
      return AfterPart();
    }
    if (entity_->kind == kStopKind || entity_->kind == kIcmKind) {
      while (Advance() != nullptr) {
        if (IsPart(entity_)) {
          element_ = FirstMajor(entity_);
          return true;
        }
        if (entity_->kind == kIcmKind || entity_->kind == kStopKind) return true;
      }
      return false;
    }
    return Advance() != nullptr;
  }
  if (!IsPart(entity_)) {
    Advance();
    if (IsPart(entity_) || IsMarkText(entity_)) MakeRecord();
    return NormalSearch();
  }
  if (markingPhase_) {
    attribution_ = 1;
    if (element_ != nullptr) element_ = element_->next;
    if (element_ != nullptr) return true;
    // After the last marking or minor the same part is visited again for its majors. True is
    // returned even when it has none, which costs one empty step.
    markingPhase_ = false;
    majorPhase_ = true;
    element_ = FirstMajor(entity_);
    return true;
  }
  if (majorPhase_ && element_ != nullptr) {
    element_ = element_->next;
    // The majors end at the first hole set, marking or minor; the last two were cut in the marking
    // phase.
    if (element_ != nullptr && element_->cmpElem.role != kRoleHoleSet && element_->cmpElem.role != kRoleLineMarked &&
        element_->cmpElem.role != kRoleMinor) {
      return true;
    }
  }
  majorPhase_ = false;
  element_ = nullptr;
  attribution_ = 0;
  return AfterPart();
}

// ---------------------------------------------------------------------------
// Moves and cuts.

// Turns the shared definitions to what the step cuts. The group instance
// the walk is in is refreshed when the walk comes to it (from the nest, from
// another group or another placing of the same one, or back to a chain's
// start): refreshing it refreshes every member for the group's extents, so
// doing it at every step of every member costs the square of the group's
// size, and nothing the walk refreshes inside the group turns the group's
// own definition (a group holds no placing of itself). The part is
// refreshed at every step, as the previous part may have turned its
// component.
void CutAnalysis::BringUpStep() {
  if (group_ != nullptr && group_ != broughtUpGroup_) {
    RefreshInstance(group_);
    broughtUpGroup_ = group_;
  }
  if (IsPart(entity_)) RefreshInstance(entity_);
}

void CutAnalysis::MoveToEntity() {
  BringUpStep();
  if (entity_ == nullptr) return;
  // Positions of group members are relative to the group, so its own position is added once for
  // them and is zero on the nest's level.
  const Point offset = group_ != nullptr ? group_->nestElem.position : Point{0, 0};
  bool move = false;
  bool toStop = false;
  Point target{0, 0};
  // The torch goes to the beginning of the group's path, which is cut in place of the members'
  // majors, and not to the first member's pierce point.
  if (GroupHasPath() && majorPhase_ && entity_ == FirstMember()) {
    target = group_->nestElem.definition->group.pathFirst->groupPath.start + offset;
    move = true;
  } else if (IsPart(entity_) && element_ != nullptr) {
    const ComponentElemData& ce = element_->cmpElem;
    const NestElemData& n = entity_->nestElem;
    if (ce.role == kRoleClosedMajor) {
      // The instance's own lead-in, if it has one, decides where a closed major is pierced; other
      // roles use the component's.
      target = HasLeadIn(n.leadIn) ? n.leadIn.pierce : ce.leadIn.pierce;
      move = true;
    } else if (ce.role == kRoleOpenMajorPiece || ce.role == kRoleLineMarked || ce.role == kRoleMinor) {
      target = ce.leadIn.pierce;
      move = true;
    }
    // Pierce points are stored relative to the part: (5,10) in a part at (100,200) of a group at
    // (1000,0) is pierced at (1105,210).
    if (move) target = target + n.position + offset;
  } else if (entity_->kind == kStopKind && !chainMode_) {
    target = entity_->marker.position + offset;
    move = toStop = true;
  } else if (entity_->kind == kIcmKind && !chainMode_) {
    target = entity_->icm.start + offset;
    move = true;
  }
  // An entity with nothing to go to leaves both the torch position and continues_ as they were.
  if (!move) return;
  const double d = PointDistance(current_, target);
  rapid_ += d;
  current_ = target;
  // A rapid shorter than a coincidence keeps the torch down: no new pierce follows.
  if (d >= kCoincidenceTolerance && !toStop) continues_ = false;
}

void CutAnalysis::CutGroupPath() {
  const GroupData& g = group_->nestElem.definition->group;
  double cut = 0, rapid = 0;
  int pierces = 0;
  bool previousCut = false;
  const Element* last = nullptr;
  for (const Element* s = g.pathFirst; s != nullptr; s = s->next) {
    if (s->kind != kGroupPathKind) continue;
    const GroupPathData& p = s->groupPath;
    const bool isCut = p.flag1 != 0;
    // A pierce is counted where cutting begins after a segment that was not cut: rapid, cut, cut,
    // rapid, cut makes 2.
    if (isCut && !previousCut) ++pierces;
    previousCut = isCut;
    if (p.segmentType == 2) {
      (isCut ? cut : rapid) += PointDistance(p.start, p.end);
    } else if (p.segmentType == 3 && isCut) {
      const double radius = PointDistance(p.centre, p.start);
      const double a1 = Atan2Positive(p.start.x - p.centre.x, p.start.y - p.centre.y);
      const double a2 = Atan2Positive(p.end.x - p.centre.x, p.end.y - p.centre.y);
      // Equal start and end angles mean a full circle, which would otherwise measure zero: radius
      // 10 gives about 62.8 mm.
      const double sweep = std::fabs(a1 - a2) < kCoincidenceTolerance ? TWO_PI : SweepAngle(a1, a2, p.dFlag);
      cut += std::fabs(radius * sweep);
    }
    last = s;
    if (s == g.pathLast) break;
  }
  cut_ += cut;
  rapid_ += rapid;
  // With the torch still down from the cut before, the first run of the path needs no pierce of
  // its own.
  if (continues_ && pierces > 0) --pierces;
  pierces_ += pierces;
  continues_ = true;
  if (last != nullptr) current_ = last->groupPath.end + group_->nestElem.position;
  // Jumping to the last member keeps the other members' majors from being cut as well. It is also
  // how AccumulateStepTime recognises the path, and it makes ChainTest ask the group's own chain
  // flag next.
  entity_ = LastMember();
  element_ = nullptr;
}

void CutAnalysis::CutEntity() {
  BringUpStep();
  if (entity_ == nullptr) return;
  const Point offset = group_ != nullptr ? group_->nestElem.position : Point{0, 0};
  if (GroupHasPath() && chainSecond_ && entity_ == FirstMember()) {
    CutGroupPath();
    return;
  }
  if (IsPart(entity_) && element_ != nullptr) {
    const ComponentElemData& ce = element_->cmpElem;
    const NestElemData& n = entity_->nestElem;
    const Element* profile = ce.target != nullptr && ce.target->kind == kProfileKind ? ce.target : nullptr;
    const std::string& name = n.definition->name;
    // For a placed group the perimeter is measured afresh and counts as cut whatever the role,
    // while a component's stored perimeter is used and split by role.
    if (name.find(".GRP") != std::string::npos || name.find(".grp") != std::string::npos) {
      if (profile != nullptr) cut_ += GetProfilePerimeter(profile, 0);
    } else if (profile != nullptr) {
      if (ce.role == kRoleLineMarked) {
        mark_ += profile->profile.perimeter;
      } else if (ce.role == kRoleMinor || IsMajorRole(element_)) {
        cut_ += profile->profile.perimeter;
      }
    }
    const Element* component = n.definition;
    // The instance's own leads apply to the first element of its component; later elements keep
    // the leads stored with them. The kind is tested first because cmp is meaningful just for a
    // component.
    const bool first = component->kind == kComponentKind && element_ == component->cmp.first;
    const LeadInRecord& in = first && HasLeadIn(n.leadIn) ? n.leadIn : ce.leadIn;
    const LeadOutRecord& out = first && HasLeadOut(n.leadOut) ? n.leadOut : ce.leadOut;
    if (ce.role != kRoleMajorWithPreCut && ce.role != kRoleLineMarked) cut_ += LeadInLength(in) + LeadOutLength(out);
    // A closed profile is cut on past its entry point by the lead-out's
    // overrun, or stops short of it by an underrun, as the post cuts it.
    if (profile != nullptr && (ce.role == kRoleClosedMajor || ce.role == kRoleMinor) &&
        (profile->profile.flags & kProfileOpen) == 0) {
      // The limit stops an underrun from taking off more than the profile has: with a perimeter of
      // 400, an overrun of 5 adds 5, -3 takes off 3, and -500 takes off 400.
      cut_ += std::max(out.overrun, -std::fabs(profile->profile.perimeter));
    }
    if (ce.role != kRoleMajorWithPreCut && ce.role != kRoleHoleSet && ce.role != kRoleLineMarked && !continues_) {
      pierces_ += 1;
    }
    // The torch counts as down from here on. MoveToEntity clears this after a real rapid, so
    // touching cuts in a chain share one pierce.
    continues_ = true;
    current_ = out.end + n.position + offset;
    return;
  }
  // In a chain the text was marked on the first pass and must not be charged again on the second.
  if (IsMarkText(entity_) && !chainSecond_) {
    MarkText(entity_);
    continues_ = false;
    return;
  }
  if (entity_->kind == kIcmKind && !chainMode_) {
    const IcmData& m = entity_->icm;
    const double length = PointDistance(m.start, m.end);
    // With feed it is a cut that needs a pierce only if the torch is up; without feed it is a
    // rapid and the next cut has to pierce anew.
    if (m.feed != 0) {
      cut_ += length;
      if (!continues_) pierces_ += 1;
      continues_ = true;
    } else {
      rapid_ += length;
      continues_ = false;
    }
    current_ = m.end + offset;
  }
}

void CutAnalysis::MarkText(const Element* text) {
  if (!fontTried_) {
    // The load is tried once per object. If it fails, later texts return at once and add neither
    // length nor time.
    fontTried_ = true;
    auto font = std::make_unique<LineMarkFont>();
    if (LoadLineMarkFontFile(*font)) font_ = std::move(font);
  }
  if (!font_ || !font_->loaded) return;
  const double h = font_->CellHeight();
  const double d = font_->Descent();
  // A font without a cell height places nothing.
  if (h == 0) return;
  const TextData& t = text->textData;
  const double size = t.height;
  int line = 0;
  double offset = 0;
  auto map = [&](double gx, double gy) {
    // Font units are scaled by size / h, and each new line drops by the text height. With h 20, d
    // 4 and size 10, gy = 5 lands at y = 0 on the first line and at -10 on the second. The turn by
    // the text's angle comes before the shift to its position, so the text turns about that point.
    const Point local{(gx + offset) * size / h, ((h - d) - 1.0 + (-line - 1) * h + gy) * size / h};
    Point turned;
    RotateVector(local, turned, t.angle);
    return turned + t.position;
  };
  auto startOf = [&](const LineMarkStroke& s) {
    const Point p = s.Start();
    return map(p.x, p.y);
  };
  for (std::size_t k = 1; k < text->text.size(); ++k) {
    // The cast through unsigned char keeps characters above 127 from becoming huge indices into
    // the glyph table.
    const unsigned code = static_cast<unsigned char>(text->text[k]);
    if (code == 10) {
      ++line;
      offset = 0;
      continue;
    }
    // A tab draws nothing and does not advance, unlike other control characters, which still add
    // their glyph's advance below.
    if (code == 9) continue;
    const LineMarkGlyph& glyph = font_->glyphs[code];
    if (code >= 32 && !glyph.strokes.empty()) {
      Point previous = startOf(glyph.strokes.front());
      rapid_ += PointDistance(current_, previous);
      current_ = previous;
      bool firstStroke = true;
      for (const LineMarkStroke& s : glyph.strokes) {
        const Point from = startOf(s);
        // Strokes that join are marked without a break; a gap is a rapid. Comparing exactly works
        // for a shared point, as both ends then come out of the same calculation.
        if (!firstStroke && (from.x != previous.x || from.y != previous.y)) {
          rapid_ += PointDistance(current_, from);
          current_ = from;
        }
        firstStroke = false;
        if (s.type == kStrokeLine) {
          const Point to = map(s.p3, s.p4);
          mark_ += PointDistance(current_, to);
          current_ = to;
          previous = to;
        } else if (s.type == kStrokeCircle) {
          // The distance between the two mapped points is the radius. The circle closes where it
          // began, so the torch position does not change.
          mark_ += TWO_PI * PointDistance(from, map(s.p1, s.p2));
          previous = from;
        }
      }
    }
    offset += glyph.advance;
  }
}

void CutAnalysis::AccumulateStepTime() {
  const double t = AnalysisMinutes(cut_, rapid_, mark_, pierces_, rates_);
  // 0.0005 minutes is 0.03 s. The test has two sides because an underrun can make a step's time
  // negative.
  if (t > -kNoTime && t < kNoTime) return;
  switch (executed_) {
    case 3:
    case 8:
      nestTime_ += t;
      return;
    case 6: {
      if (attribution_ == 0) {
        nestTime_ += t;
        return;
      }
      CutAnalysisRecord* r = CurrentRecord();
      if (r == nullptr) return;
      (attribution_ == 1 ? r->time : r->shared) += t;
      return;
    }
    case 7: {
      // CutGroupPath leaves the walk on the last member, which is what this looks for. For 6
      // minutes and majors of 1000 and 2000 mm, the members get 2 and 4; if no major has a length,
      // they share equally.
      if (GroupHasPath() && chainSecond_ && entity_ != nullptr && entity_ == LastMember()) {
        // The group's own path: its time goes to the members by the length
        // of their majors.
        double whole = 0;
        int members = 0;
        const Element* definition = group_->nestElem.definition;
        for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
          if (m->kind != kNestElemKind) continue;
          whole += MajorPerimeter(m->nestElem.definition);
          ++members;
        }
        for (Element* m = definition->group.first; m != nullptr; m = m->next) {
          if (m->kind != kNestElemKind) continue;
          // A backward search finds the newest record of the member in this placing of the group.
          for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
            if (it->group == group_ && it->entity == m) {
              it->time += whole > 0 ? t * MajorPerimeter(m->nestElem.definition) / whole : t / members;
              break;
            }
          }
        }
        return;
      }
      if (entity_ == nullptr) return;
      // A text's time stays on its own record for now; ConsolidateRecords passes it on to a part.
      if (IsPart(entity_) || entity_->kind == kTextKind) {
        if (CutAnalysisRecord* r = CurrentRecord()) r->time += t;
      } else if (entity_->kind == kIcmKind) {
        nestTime_ += t;
      }
      return;
    }
    default:
      return;
  }
}

// ---------------------------------------------------------------------------
// Consolidation and the records.

void CutAnalysis::ConsolidateRecords() {
  // Shared time, averaged over each chain.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (!records_[i].sharedStart) continue;
    std::size_t j = i;
    double sum = 0;
    for (; j < records_.size(); ++j) {
      sum += records_[j].shared;
      if (records_[j].sharedEnd) break;
    }
    // A chain with no end flag runs to the last record. Shared times of 2, 1 and 0 minutes add 1
    // minute to each of the three records.
    const std::size_t end = j < records_.size() ? j : records_.size() - 1;
    const double average = sum / static_cast<double>(end - i + 1);
    for (std::size_t k = i; k <= end; ++k) records_[k].time += average;
  }
  // Texts: their time goes to the next part.
  std::vector<CutAnalysisRecord> parts;
  double carry = 0;
  for (CutAnalysisRecord& r : records_) {
    if (r.entity == nullptr || r.entity->kind != kNestElemKind) {
      carry += r.time;
      continue;
    }
    r.time += carry;
    carry = 0;
    parts.push_back(r);
  }
  // Time of texts behind the last part has no part to go to, so it joins the nest's time and is
  // spread below.
  nestTime_ += carry;
  // One record per definition.
  std::vector<CutAnalysisRecord> merged;
  for (const CutAnalysisRecord& r : parts) {
    bool found = false;
    for (CutAnalysisRecord& m : merged) {
      // Records are matched by definition pointer, so a component placed singly and inside groups
      // ends up in one record.
      if (m.entity->nestElem.definition == r.entity->nestElem.definition) {
        m.quantity += r.quantity;
        m.time += r.time;
        found = true;
        break;
      }
    }
    if (!found) merged.push_back(r);
  }
  // Enslaved copies are cut by the same program run again.
  int total = 0;
  for (CutAnalysisRecord& m : merged) {
    const Element* definition = m.entity->nestElem.definition;
    // Copies add to the quantity but bring no time: a part with quantity 1 and 3 minutes and two
    // enslaved copies ends as 3 pieces of 1 minute each. Archived instances are left out, and a
    // group instance counts its matching members.
    for (const Element* e = header_->nest.first; e != nullptr; e = e->next) {
      if (e->kind != kNestElemKind || e->nestElem.enslaved == 0 || e->nestElem.archived != 0) continue;
      if (e->nestElem.definition == definition) ++m.quantity;
      if (IsGroupInstance(e)) {
        for (const Element* g = e->nestElem.definition->group.first; g != nullptr; g = g->next) {
          if (g->kind == kNestElemKind && g->nestElem.archived == 0 && g->nestElem.definition == definition) {
            ++m.quantity;
          }
        }
      }
    }
    total += m.quantity;
    m.time = m.quantity > 0 ? m.time / m.quantity : 0.0;
  }
  // The nest's own time is spread evenly by piece, whatever its size: 2 minutes over 20 parts adds
  // 0.1 to each. The test avoids dividing by zero in a nest without parts.
  if (total > 0) {
    for (CutAnalysisRecord& m : merged) m.time += nestTime_ / total;
  }
  // From here the records hold minutes per part. A second call without a new Run would divide by
  // the quantity and add the nest's time again.
  records_ = std::move(merged);
  iterating_ = false;
}

// The first call after consolidating selects the first record, so a plain while loop visits them
// all. Past the end it keeps returning false.
bool CutAnalysis::NextRecord() {
  if (!iterating_) {
    iterating_ = true;
    iterator_ = 0;
  } else if (iterator_ < records_.size()) {
    ++iterator_;
  }
  return iterator_ < records_.size();
}

// Null before the first NextRecord and after the last record; the getters then return an empty
// text or zero.
const CutAnalysisRecord* CutAnalysis::Selected() const {
  return iterating_ && iterator_ < records_.size() ? &records_[iterator_] : nullptr;
}

std::string CutAnalysis::RecordName() const {
  const CutAnalysisRecord* r = Selected();
  if (r == nullptr || r->entity->kind != kNestElemKind || r->entity->nestElem.definition == nullptr) return "";
  const std::string& name = r->entity->nestElem.definition->name;
  // Cuts at the first dot; a name without one is kept whole, because substr accepts npos as a
  // length.
  return name.substr(0, name.find('.'));
}

std::string CutAnalysis::RecordDescription() const {
  const CutAnalysisRecord* r = Selected();
  if (r == nullptr || r->entity->kind != kNestElemKind) return "";
  const Element* definition = r->entity->nestElem.definition;
  if (definition == nullptr) return "";
  if (definition->kind == kComponentKind) {
    return definition->cmp.description != nullptr ? definition->cmp.description->description.str() : "";
  }
  return definition->description;
}

int CutAnalysis::RecordQuantity() const {
  const CutAnalysisRecord* r = Selected();
  return r != nullptr ? r->quantity : 0;
}

double CutAnalysis::RecordTimePerPart() const {
  const CutAnalysisRecord* r = Selected();
  return r != nullptr ? r->time : 0.0;
}

double CutAnalysis::RecordTotalTime() const { return RecordQuantity() * RecordTimePerPart(); }

double CutAnalysis::RecordWeightPerPart() const {
  const CutAnalysisRecord* r = Selected();
  if (r == nullptr || r->entity->kind != kNestElemKind) return 0.0;
  // No conversion factor is applied, so the density has to be per cubic unit of the area and
  // thickness: 100000 mm² by 10 mm at 0.00000785 kg/mm³ is 7.85 kg.
  return ComponentArea(r->entity->nestElem.definition) * header_->nest.size[2] * header_->nest.density;
}

double CutAnalysis::RecordTotalWeight() const { return RecordQuantity() * RecordWeightPerPart(); }

// The totals are complete after Run, so this skips ConsolidateRecords, which matters just for the
// records.
AnalysisTotals RunCutAnalysis(DesignDatabase& document) {
  AnalysisTotals totals;
  CutAnalysis analysis(document);
  analysis.Run();
  totals.cut = analysis.TotalCutLength();
  totals.rapid = analysis.TotalRapidLength();
  totals.mark = analysis.TotalMarkLength();
  totals.pierces = analysis.TotalPierces();
  return totals;
}

// ---------------------------------------------------------------------------
// Nest statistics.

int NestPartCount(const Element* header) {
  if (header == nullptr) return 0;
  int count = 0;
  for (const Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind != kNestElemKind || e->nestElem.archived != 0) continue;
    // A group counts by its members and not as one: three single parts and a group of four make 7.
    if (IsGroupInstance(e)) {
      for (const Element* m = e->nestElem.definition->group.first; m != nullptr; m = m->next) {
        if (m->kind == kNestElemKind) ++count;
      }
    } else {
      ++count;
    }
  }
  return count;
}

double NestPartsWeight(const Element* header) {
  if (header == nullptr) return 0.0;
  double area = 0.0;
  for (const Element* e = NextPlacedInstance(header->nest.first); e != nullptr; e = NextPlacedInstance(e)) {
    if (e->nestElem.archived == 0) area += ComponentArea(e->nestElem.definition);
  }
  return area * header->nest.size[2] * header->nest.density;
}

double NestUsagePercent(const Element* header) {
  if (header == nullptr) return 0.0;
  const double plate = header->nest.size[0] * header->nest.size[1];
  // Written as a negation so that a NaN plate size returns zero too. A 3000 x 1500 plate with
  // 3600000 mm² of parts gives 80.
  if (!(plate > 0)) return 0.0;
  double area = 0.0;
  for (const Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) area += ComponentArea(e->nestElem.definition);
  }
  return area / plate * 100.0;
}

}  // namespace korv
