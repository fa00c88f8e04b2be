#include "common/model/design_database.h"

#include <unordered_set>

#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/empty_box.h"
#include "common/model/undo_history.h"
#include "common/program/program_state.h"
#include "platform/win/win_types.h"

namespace korv {

namespace {

ProgramHooks& StandInHooks() {
  static BareModelHooks hooks;  // stateless: constant answers
  return hooks;
}

void ShowBox(DesignDatabase& design, const char* text, unsigned style) {
  if (design.program->messages != nullptr) {
    design.program->messages->ShowMessageBox(text, kElementWarningCaption, style);
  }
}

// Second half of ResetDesign and ConstructDesign.
void InitialiseDesign(DesignDatabase& design) {
  design.first = nullptr;
  design.last = nullptr;
  design.container = nullptr;
  design.copyFirst = nullptr;
  design.copyLast = nullptr;
  design.spare[0] = design.spare[1] = 0;
  design.drive.clear();
  design.directory.clear();
  design.name.clear();
  design.proposedName.clear();
  design.folderFromSettings = false;
  design.lowerLeft = kEmptyBoxLowerLeft;
  design.upperRight = kEmptyBoxUpperRight;
  design.modified = 0;
  design.units = kUnitsMillimetres;
  design.elementCount = 0;
  design.warningFlag = 1;
  design.setCount = 0;
  design.marker = std::make_unique<ActivePointMarker>();
  design.undo = std::make_unique<UndoHistory>();
  CreateUndoHistory(*design.undo, design);
  design.dimensionStyle = DimensionStyle{};
  design.plateThickness = 0;
  design.plateGrade.clear();
  Hooks(design).ApplyConfiguredDefaults(design);
  BuildNumberFormat(design);
  Hooks(design).InitExtents();
  CreateActiveSet(design);
}

// Frees one record of the element list by kind and returns where the walk
// goes on. `pass` counts the walks over the list, from 1.
Element* ClearOneRecord(DesignDatabase& design, Element* element, int pass) {
  // From the third pass on no record waits for its uses any more, whatever
  // kind it is, so the clear always ends.
  if (pass >= 3) element->useCount = 0;
  switch (element->kind) {
    case kPointKind:
    case kLineKind:
    case kCircleKind:
    case kTextKind:
    case kDimLineKind:
    case kDimRadiusKind:
    case kDimAngleKind:
    case kDimDiameterKind:
      return ReleaseElement(design, element);
    case kProfileKind:
      // A profile still used by a component waits for the component; from
      // the third pass on nothing waits any more.
      if (pass >= 3) element->profile.users = 0;
      return DissolveProfile(design, element);
    case kComponentKind:
      return DissolveComponent(design, element, false);
    case kNestKind: {
      Element* saved = design.container;
      design.container = element;
      Element* next = DeleteContainer(design);
      design.container = (saved == element) ? nullptr : saved;
      return next;
    }
    case kSetKind:
      if (pass >= 3) element->set.users = 0;
      return DeleteSet(design, nullptr, element);
    case kGroupKind:
      return DeleteGroup(design, element, false);
    default:
      // A kind that does not belong in the element list: free it all the
      // same so the clear always ends.
      element->useCount = 0;
      return ReleaseElement(design, element);
  }
}

// Placed instances refer to their definitions without counting; freeing a
// container or a group could free a definition that another record still
// refers to, or that the walk is about to reach. Before the clear walk, every
// placed instance of a container or group drops its definition, and a
// definition that is not in the element list joins it, so the walk frees
// every record exactly once.
void DetachPlacedDefinitions(DesignDatabase& design) {
  std::vector<Element*> owners;
  for (Element* element = design.first; element != nullptr; element = element->next) {
    if (element->kind == kNestKind || element->kind == kGroupKind) owners.push_back(element);
  }
  // A drawing of loose geometry places nothing: its records need no set.
  if (owners.empty()) return;
  std::unordered_set<Element*> inList;
  for (Element* element = design.first; element != nullptr; element = element->next) inList.insert(element);
  for (std::size_t i = 0; i < owners.size(); ++i) {
    Element* owner = owners[i];
    Element* member = owner->kind == kNestKind ? owner->nest.first : owner->group.first;
    for (; member != nullptr; member = member->next) {
      if (member->kind != kNestElemKind) continue;
      Element* definition = member->nestElem.definition;
      member->nestElem.definition = nullptr;
      if (definition == nullptr || inList.count(definition) != 0) continue;
      inList.insert(definition);
      LinkAtTail(design, definition);
      if (definition->kind == kGroupKind) owners.push_back(definition);
    }
  }
}

}  // namespace

ProgramContext& DefaultProgramContext() { return ProgramMember<ProgramContext>(); }

DesignDatabase::DesignDatabase() : program(&DefaultProgramContext()) {}

DesignDatabase::~DesignDatabase() {
  if (first != nullptr || marker != nullptr || undo != nullptr) ClearDesign(*this);
  NotifyDesignDestroyed(this);
}

ProgramHooks& Hooks(DesignDatabase& design) {
  if (design.program != nullptr && design.program->hooks != nullptr) return *design.program->hooks;
  return StandInHooks();
}

void ConstructDesign(DesignDatabase& design, ProgramContext* program) {
  design.program = program != nullptr ? program : &DefaultProgramContext();
  design.dragFrame[0] = kEmptyBoxLowerLeft;
  design.dragFrame[1] = {kEmptyBoxUpperRight.x, kEmptyBoxLowerLeft.y};
  design.dragFrame[2] = {kEmptyBoxLowerLeft.x, kEmptyBoxUpperRight.y};
  design.dragFrame[3] = kEmptyBoxUpperRight;
  InitialiseDesign(design);
}

void ResetDesign(DesignDatabase& design) {
  ClearDesign(design);
  InitialiseDesign(design);
}

void DestroyDesign(DesignDatabase& design) { ClearDesign(design); }

void ClearDesign(DesignDatabase& design) {
  design.marker.reset();
  ClearActiveSet(nullptr, design);
  DetachPlacedDefinitions(design);

  int pass = 1;
  Element* element = design.first;
  while (design.first != nullptr) {
    if (element == nullptr) {
      element = design.first;
      ++pass;
      continue;
    }
    element = ClearOneRecord(design, element, pass);
  }
  design.last = nullptr;
  design.container = nullptr;
  design.copyFirst = nullptr;
  design.copyLast = nullptr;
  if (design.program != nullptr) design.program->cuttingInsertionPoint = nullptr;

  FreeActiveSet(design);
  if (design.undo != nullptr) {
    ClearUndoHistory(*design.undo);
    design.undo.reset();
  }
  design.name.clear();
  design.directory.clear();
  design.drive.clear();
  design.proposedName.clear();
}

void BuildNumberFormat(DesignDatabase& design) {
  design.numberFormat = "%." + std::to_string(design.dimensionStyle.decimalPlaces) + "f";
}

Element* AllocateElement(DesignDatabase& design, int kind) {
  if (design.warningFlag != 0 &&
      (design.elementCount > kElementWarningLimit || design.elementCount < 0)) {
    ShowBox(design, kElementWarningText, MB_OK | MB_ICONEXCLAMATION);
    design.warningFlag = 0;
  }
  Element* element = design.store.Make(kind);
  element->number = static_cast<std::uint32_t>(design.elementCount);
  ++design.elementCount;
  element->activeIndex = -1;
  design.modified = 1;
  return element;
}

void LinkAtTail(DesignDatabase& design, Element* element) {
  element->next = nullptr;
  element->prev = design.last;
  if (design.last != nullptr) {
    design.last->next = element;
  } else {
    design.first = element;
  }
  design.last = element;
}

Element* AppendElement(DesignDatabase& design, int kind) {
  Element* element = AllocateElement(design, kind);
  LinkAtTail(design, element);
  if (kind == kSetKind) ++design.setCount;
  return element;
}

void FreeElementRecord(DesignDatabase& design, Element* element) {
  // A freed record never stays behind in the selection.
  RemoveFromActiveSet(nullptr, design, element);
  if (element->kind == kNestElemKind) FreeLeadList(element);
  if (element->kind == kComponentKind || element->kind == kGroupKind) NotifyDefinitionFreed(element);
  ElementStore::Free(element);
  --design.elementCount;
  design.modified = 1;
}

Element* ReleaseElement(DesignDatabase& design, Element* element) {
  if (element == nullptr) return nullptr;
  Element* next = element->next;
  if (design.warningFlag == 0 && design.elementCount >= 0 &&
      design.elementCount < kElementWarningLimit) {
    ShowBox(design, kElementSafeText, MB_OK | MB_ICONINFORMATION);
    design.warningFlag = 1;
  }
  RemoveFromActiveSet(nullptr, design, element);
  if (element->useCount > 0) return next;

  // Owned texts go with the record itself.
  if (element->prev != nullptr) {
    element->prev->next = element->next;
  } else if (design.first == element) {
    design.first = element->next;
  }
  if (element->next != nullptr) {
    element->next->prev = element->prev;
  } else if (design.last == element) {
    design.last = element->prev;
  }
  if (design.container == element) design.container = nullptr;
  FreeElementRecord(design, element);
  return next;
}

void ReleaseElementsAfter(DesignDatabase& design, const Element* last) {
  for (Element* e = design.last; e != nullptr && e != last;) {
    Element* before = e->prev;
    ReleaseElement(design, e);
    e = before;
  }
}

}  // namespace korv
