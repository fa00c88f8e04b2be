#include "nest/edit/add_component.h"

#include "common/component/component.h"
#include "common/filemgr/component_dialog.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/paths/data_paths.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "nest/edit/cutting_state.h"
#include "nest/edit/selection_filters.h"
#include "nest/model/nest_model.h"
#include "nest/path/nest_order.h"
#include "nest/kerf/kerf.h"

namespace korv {

namespace {

struct PlacingState {
  Element* pendingMove = nullptr;
};
PlacingState& Placing() { return ProgramMember<PlacingState>(); }

bool InNest(const DesignDatabase& document, const Element* e) {
  if (document.container == nullptr || e == nullptr) return false;
  for (const Element* m = document.container->nest.first; m != nullptr; m = m->next) {
    if (m == e) return true;
  }
  return false;
}

bool ComponentHasLeadIn(const Element* definition) {
  return definition->kind != kComponentKind ||
         (definition->cmp.first != nullptr && (definition->cmp.first->cmpElem.leadIn.type & 0xFF) != 0);
}

// The move from the last element that is cut to the part about to be
// placed; none after the plate or the fixed run, or for a component
// without a lead-in.
void MakePendingMove(DesignDatabase& document, const Element* definition) {
  Placing().pendingMove = nullptr;
  Element* nest = document.container;
  if (nest->nest.count <= 1 || !ComponentHasLeadIn(definition)) return;
  Element* last = nest->nest.last;
  while (last != nullptr && (IsAnnotationElement(last) || IsSkeletonElement(last))) last = last->prev;
  if (last == nullptr || last->kind == kPlateKind || IsFixedRunEntity(last)) return;
  Element* move = AllocateElement(document, kIcmKind);
  move->icm.start = Sequence().GetElementEndPoint(last);
  move->icm.end = {0, 0};
  UpdateSegmentNormalForm(move);
  AppendToContainer(document, move);
  Placing().pendingMove = move;
}

Element* Place(DesignDatabase& document, Element* definition, double angle) {
  MakePendingMove(document, definition);
  Element* instance = CreatePlacedInstance(document, definition, Point{0, 0}, angle, 1, 0, 0, 0);
  ProgramContext& program = *document.program;
  if (definition->kind == kGroupKind) {
    instance->order = static_cast<std::uint32_t>(program.nextCuttingOrder - 1);
    program.nextCuttingOrder += Hooks(document).NumberNestEntities(definition);
  } else {
    instance->order = static_cast<std::uint32_t>(program.nextCuttingOrder++);
  }
  const Element* header = document.container;
  if (ProgramConfiguration().user.Nest.AllowKerfProg && header->nest.kerf > 0) {
    BuildInstanceKerf(document, instance, header->nest.kerf / 2);
    ApplyKerfToNest(document);
  }
  ClearActiveSet(nullptr, document);
  AddToActiveSet(nullptr, document, instance, false);
  return instance;
}

// A placed instance of the definition already in the nest (group members
// too): its definition and angle.
bool Reuse(DesignDatabase& document, const std::string& name, int kind, Element*& definition, double& angle) {
  Element* placed = FindGroupByName(document, name);
  if (placed == nullptr || placed->kind != kNestElemKind || placed->nestElem.definition == nullptr ||
      placed->nestElem.definition->kind != kind) {
    return false;
  }
  definition = placed->nestElem.definition;
  angle = placed->nestElem.angle;
  return true;
}

}  // namespace

Element* PlaceComponentByName(DesignDatabase& document, const std::string& chosen) {
  Element* header = CurrentNestHeader(document);
  if (header == nullptr) return nullptr;
  std::string name = chosen;
  AppendFileExtension(name, kComponentFileKind);
  Element* definition = nullptr;
  double angle = 0.0;
  if (!Reuse(document, name, kComponentKind, definition, angle)) {
    const UserSettings& user = ProgramConfiguration().user;
    definition = CreateComponent(document, user.CurrentProdDrive, user.CurrentProdDir, name, "", 0);
    if (definition == nullptr) return nullptr;
    if (FileManager().ReadComponentFile(document, definition) == 0) {
      DeleteComponent(document, definition);
      return nullptr;
    }
  }
  return Place(document, definition, angle);
}

Element* PlaceGroupByName(DesignDatabase& document, const std::string& chosen) {
  Element* header = CurrentNestHeader(document);
  if (header == nullptr) return nullptr;
  std::string name = chosen;
  AppendFileExtension(name, kGroupFileKind);
  Element* definition = nullptr;
  double angle = 0.0;
  if (!Reuse(document, name, kGroupKind, definition, angle)) {
    const UserSettings& user = ProgramConfiguration().user;
    ProgramHooks& hooks = Hooks(document);
    definition = hooks.CreateGroupDefinition(document, user.CurrentProdDrive, user.CurrentProdDir, name, "", 0);
    if (definition == nullptr || definition->kind != kGroupKind) return nullptr;
    // Reading the group's members leaves the cutting-order counter alone.
    const std::int32_t counter = document.program->nextCuttingOrder;
    const int read = hooks.LoadGroupDefinition(document, definition);
    document.program->nextCuttingOrder = counter;
    if (read == 0) {
      DeleteGroup(document, definition, true);
      return nullptr;
    }
  }
  return Place(document, definition, angle);
}

Element* AddComponentCommand(HWND /*window*/, DesignDatabase& document) {
  if (RunComponentDialog(document, kListFiles, kModeAddComponent) == 0) return nullptr;
  return PlaceComponentByName(document, ProgramComponentChoice().name);
}

Element* AddGroupCommand(HWND /*window*/, DesignDatabase& document) {
  if (RunComponentDialog(document, kListFiles, kModeAddGroup) == 0) return nullptr;
  return PlaceGroupByName(document, ProgramComponentChoice().name);
}

Element* PendingMove(const DesignDatabase& document) {
  Element* move = Placing().pendingMove;
  return InNest(document, move) ? move : nullptr;
}

void FinishPlacing(DrawSink* dc, DesignDatabase& document, Element* placed) {
  ArchiveInstancesWithoutLeadIn(dc, document);
  Element* move = PendingMove(document);
  Placing().pendingMove = nullptr;
  if (move == nullptr || placed == nullptr) return;
  Element* before = move->prev;
  while (before != nullptr && (IsAnnotationElement(before) || IsSkeletonElement(before))) before = before->prev;
  if (before != nullptr) move->icm.start = Sequence().GetElementEndPoint(before);
  move->icm.end = Sequence().GetElementStartPoint(placed, 0);
  UpdateSegmentNormalForm(move);
  if (dc != nullptr) dc->DrawElement(document, *move, kPenByState);
}

}  // namespace korv
