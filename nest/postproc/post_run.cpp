#include "nest/postproc/post_run.h"

#include <memory>
#include <vector>

#include "common/instances/refresh.h"
#include "common/settings/program_id_counter.h"
#include "common/settings/settings.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/postproc/nest_entities.h"
#include "nest/postproc/post_factory.h"
#include "nest/postproc/post_walk_state.h"

namespace korv {

namespace {

bool HasSkeleton(const Element* nest) {
  for (const Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kSkeletonKind) return true;
  }
  return false;
}

// One pass of the walk over the nest.
class NestWalk {
 public:
  NestWalk(NestPostProcessor& pp, Element* nest, bool firstPass) : pp_(pp), nest_(nest), firstPass_(firstPass) {}

  void Run() {
    Element* e = nest_->nest.first;
    while (e != nullptr) e = Visit(e);
  }

 private:
  Element* Group() const { return groups_.empty() ? nullptr : groups_.back(); }
  bool GroupHasPath() const { return GroupHasOwnPath(Group()); }
  Point GroupOffset() const {
    Point offset{0, 0};
    for (const Element* g : groups_) {
      offset.x += g->nestElem.position.x;
      offset.y += g->nestElem.position.y;
    }
    return offset;
  }
  void ApplyGroupOffset() {
    const Point offset = GroupOffset();
    pp_.SetInstanceOffset(offset.x, offset.y);
  }

  // The entity after `e`: along the members of the group being walked, and
  // after its last member on with the entity after the group instance.
  Element* Advance(Element* e) {
    while (e->next == nullptr && !groups_.empty()) {
      e = groups_.back();
      groups_.pop_back();
      ApplyGroupOffset();
      pp_.SetInstanceNumberBase(groups_.empty() ? 0 : static_cast<int>(groups_.back()->order));
    }
    return e->next;
  }

  void Pump() { pp_.PumpOrAbandon(); }

  Element* Visit(Element* e) {
    // W1: nothing emitted for it, or the loop is closed.
    if (!IsCuttableEntity(e) || pp_.IsLoopClosed() != 0) {
      Draw(e);
      return Advance(e);
    }
    if (IsGroupInstance(e)) {
      // W2: walk into the group; a group without members is passed over.
      Element* first = e->nestElem.definition->group.first;
      if (first == nullptr) return Advance(e);
      RefreshInstance(e);
      groups_.push_back(e);
      ApplyGroupOffset();
      pp_.SetInstanceNumberBase(static_cast<int>(e->order));
      return first;
    }
    PostWalkState& walk = PostWalk();
    if (e->kind == kNestElemKind) {
      Instance(e);
    } else if (e->kind == kIcmKind) {
      // W6.
      if (firstPass_) pp_.DrawVerifyElement(e, kPenBackground, GroupOffset());
      if (walk.pendingChainStart == nullptr && walk.lastChainMove == nullptr && !GroupHasPath()) {
        pp_.EmitMove(e, 0);
        Pump();
        if (e->icm.leadsIntoFeed != 0) walk.lastChainMove = e;
      }
    } else if (IsMarker(e)) {
      // W5: a marker interrupts an open chain.
      if (walk.pendingChainStart != nullptr && !GroupHasPath()) Flush(e);
      // W7.
      pp_.EmitMove(e, 0);
      Pump();
    } else if (IsMarkingText(e)) {
      if (pp_.IsMarkPlateFirst() == 0) {
        pp_.MarkText(e, 0, 0);
        Pump();
      }
    }
    return Advance(e);
  }

  // W3 and W4.
  void Instance(Element* e) {
    if (pp_.IsLoopActive() != 0) {
      Element* group = Group();
      if (group == nullptr) {
        if (e == pp_.FirstCuttable()) isFirst_ = 1;
        isLast_ = e == pp_.LastCuttable() ? 1 : 0;
      } else if (group->nestElem.definition->group.first == e) {
        if (group == pp_.FirstCuttable()) isFirst_ = 1;
        isLast_ = group == pp_.LastCuttable() ? 1 : 0;
      } else {
        isLast_ = 0;
      }
    }
    PostWalkState& walk = PostWalk();
    if (IsChainedInstance(Group(), e) != 0) {
      if (walk.pendingChainStart == nullptr) {
        walk.pendingChainStart = walk.lastChainMove != nullptr ? walk.lastChainMove : e;
        walk.pendingChainGroup = Group();
      }
      if (pp_.PunchAndMarkInstance(e, isFirst_, 0) != 0) isFirst_ = 0;
      Pump();
      return;
    }
    if (walk.pendingChainStart != nullptr) {
      if (pp_.PunchAndMarkInstance(e, isFirst_, isLast_) != 0) isFirst_ = 0;
      Pump();
      pp_.EndOperation();
      Replay(e);
      if (Element* group = Group()) RefreshInstance(group);
      ApplyGroupOffset();
      pp_.EndOperation();
      walk.Clear();
      return;
    }
    if (pp_.PunchAndMarkInstance(e, isFirst_, isLast_) != 0) isFirst_ = 0;
    Pump();
    if (walk.lastChainMove != nullptr) {
      bool firstMove = true;
      for (Element* m = walk.lastChainMove->next; m != nullptr && m != e; m = m->next) {
        if (m->kind != kIcmKind) continue;
        if (firstMove) {
          pp_.EmitMove(m, 1);
          Pump();
          firstMove = false;
        }
        pp_.EmitMove(m, 0);
        Pump();
      }
      walk.lastChainMove = nullptr;
    }
    Element* group = Group();
    if (group != nullptr && GroupHasPath() && group->nestElem.definition->group.first == e) {
      pp_.CutGroupPath(group, isFirst_, isLast_);
    } else {
      pp_.CutInstance(e, isFirst_, isLast_);
    }
    pp_.EndOperation();
    isFirst_ = 0;
    Pump();
  }

  // Walks the held-back chain from its first entity up to `end`, entering
  // and leaving groups on the way. `cut` sees each instance and move; it
  // returns false to end the walk.
  template <typename Cut>
  void WalkChain(Element* end, Cut cut) {
    const PostWalkState& walk = PostWalk();
    std::vector<Element*> groups;
    if (walk.pendingChainGroup != nullptr) {
      RefreshInstance(walk.pendingChainGroup);
      groups.push_back(walk.pendingChainGroup);
    }
    auto offset = [this, &groups] {
      Point o{0, 0};
      for (const Element* g : groups) {
        o.x += g->nestElem.position.x;
        o.y += g->nestElem.position.y;
      }
      pp_.SetInstanceOffset(o.x, o.y);
    };
    offset();
    Element* m = walk.pendingChainStart;
    while (m != nullptr) {
      if (IsGroupInstance(m) && IsCuttableEntity(m) && m->nestElem.definition->group.first != nullptr) {
        RefreshInstance(m);
        groups.push_back(m);
        offset();
        if (!cut(m, groups.back())) return;
        m = m->nestElem.definition->group.first;
        continue;
      }
      if (IsCuttableEntity(m) && !cut(m, groups.empty() ? nullptr : groups.back())) return;
      if (m == end) return;
      while (m->next == nullptr && !groups.empty()) {
        m = groups.back();
        groups.pop_back();
        offset();
      }
      m = m->next;
    }
  }

  // The end of a chain: its major profiles cut in one replay with the
  // moves between them.
  void Replay(Element* end) {
    WalkChain(end, [this](Element* m, Element* group) {
      if (IsGroupInstance(m)) {
        if (!GroupHasOwnPath(m)) return true;
        pp_.CutGroupPath(m, isFirst_, isLast_);
        return false;
      }
      // A chain that begins with the first member of a group with its own
      // path is that path.
      if (group != nullptr && GroupHasOwnPath(group) && group->nestElem.definition->group.first == m) {
        pp_.CutGroupPath(group, isFirst_, isLast_);
        return false;
      }
      if (m->kind == kNestElemKind) {
        const bool last = m == pp_.LastCuttable() || (group != nullptr && group == pp_.LastCuttable());
        pp_.CutInstance(m, isFirst_, isLast_ != 0 && last ? 1 : 0);
        isFirst_ = 0;
        Pump();
      } else if (m->kind == kIcmKind) {
        pp_.EmitMove(m, 0);
        Pump();
      }
      return true;
    });
  }

  // A chain interrupted by a marker: its held-back moves and the major
  // profiles of its held-back instances are cut before the marker.
  void Flush(Element* marker) {
    WalkChain(marker, [this, marker](Element* m, Element*) {
      if (m == marker) return false;
      if (IsComponentInstance(m)) {
        pp_.CutInstance(m, 0, 0);
        pp_.EndOperation();
        Pump();
      } else if (m->kind == kIcmKind) {
        pp_.EmitMove(m, 0);
        Pump();
      }
      return true;
    });
    ApplyGroupOffset();
    PostWalk().Clear();
  }

  // W8: drawn on the first pass only, at the group's place.
  void Draw(Element* e) {
    if (firstPass_) pp_.DrawVerifyElement(e, kPenNormal, GroupOffset());
  }

  NestPostProcessor& pp_;
  Element* nest_;
  bool firstPass_;
  std::vector<Element*> groups_;
  int isFirst_ = 0;
  int isLast_ = 0;
};

// Everything after the options were accepted; 1 when the tape, its copy
// and its queue entry were written where chosen.
int WriteNest(NestPostProcessor& pp, Element* nest, NestPostUi& ui, std::unique_ptr<CutSegmentSource>& skeleton) {
  UpdateMoveChainFlags(nest->nest.last);
  if (pp.OpenTapeOutput() == 0) return 0;
  const Configuration& config = ProgramConfiguration();
  pp.options.kerfProgrammed = config.user.Nest.AllowKerfProg && nest->nest.kerfProgrammed == 1 ? 1 : 0;
  ui.UpdateView();
  if (config.system.SkeletonCutting && HasSkeleton(nest)) skeleton = ui.MakeSkeletonCutter(nest);
  pp.StartProgram();
  pp.OpenVerifyDialog();
  bool firstPass = true;
  for (bool more = true; more; more = pp.Reclamp() != 0) {
    pp.SetInstanceOffset(0, 0);
    pp.SetInstanceNumberBase(0);
    if (pp.IsMarkPlateFirst() == 0) pp.EndOperation();
    pp.PunchFirstPass(nest);
    pp.MarkFirstPass(nest);
    pp.PrePiercePass(nest, skeleton.get());
    if (skeleton) pp.EmitSkeletonCuts(*skeleton, 0);
    NestWalk(pp, nest, firstPass).Run();
    firstPass = false;
  }
  pp.SetInstanceOffset(0, 0);
  if (pp.IsLoopActive() == 0) pp.FinishAtHome();
  pp.WriteEndCode();
  // The tape and its queue entry are written together.
  pp.EndProgram();
  // A copy or a queue entry that could not be written fails the run (each
  // told in its box); the one does not keep the other from being tried.
  const int copied = pp.CreateAuxiliaryTape();
  return copied != 0 && pp.QueueEntryResult() != 0 ? 1 : 0;
}

}  // namespace

int IsChainedInstance(const Element* groupInstance, const Element* instance) {
  if (groupInstance == nullptr || !GroupHasOwnPath(groupInstance)) return instance->nestElem.chain != 0 ? 1 : 0;
  for (const Element* m = instance->next; m != nullptr; m = m->next) {
    if (m->kind == kNestElemKind) return 1;
  }
  return groupInstance->nestElem.chain != 0 ? 1 : 0;
}

int PostProcessNest(Element* nest, NestPostUi& ui) {
  std::unique_ptr<NestPostProcessor> pp;
  std::unique_ptr<CutSegmentSource> skeleton;
  int result = 0;
  // The name the user would not have replace a queued tape: the options
  // dialog opens again on it, selected, for another one to be typed.
  // The machine stays the one chosen.
  std::string offered;
  int kind = 0;
  for (bool again = true; again;) {
    again = false;
    try {
      ui.InvalidateView();
      pp = CreatePostProcessor(ui, nest, kind);
      if (pp) pp->offeredTapeName = offered;
      if (pp && pp->RunOptionsDialog() != 0) result = WriteNest(*pp, nest, ui, skeleton);
    } catch (const TapeReplaceDeclined&) {
      offered = pp->tapeName;
      kind = pp->machineKind;
      again = true;
    } catch (const PostProcessAbort&) {
      ui.RefreshView();
      const std::string givenBack = pp ? pp->GiveBackReservedProgID() : std::string();
      ui.ShowWarning(givenBack.empty() ? std::string(kPostRunInterruptedText)
                                       : std::string(kPostRunInterruptedText) + "\n" + GivenBackProgIDText(givenBack));
      result = 0;
    }
    skeleton.reset();
    if (pp) pp->Cleanup();
    pp.reset();
  }
  return result;
}

}  // namespace korv
