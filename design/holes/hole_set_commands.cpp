#include "design/holes/hole_set_commands.h"

#include <cmath>

#include "common/holes/hole_set.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/tolerances.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/message_ids.h"
#include "design/holes/hole_set_dialogs.h"
#include "platform/win/dialog.h"

namespace korv {

namespace {

const char* KindName(int setKind) {
  static const char* const kNames[] = {"Rectangular", "Circular", "Linear", "Grid", "Random"};
  return setKind >= 0 && setKind <= 4 ? kNames[setKind] : "Random";
}

void Status(DesignDatabase& design, const std::string& text) {
  if (design.program != nullptr && design.program->status != nullptr) design.program->status->ShowStatusText(text);
}

void Draw(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (dc != nullptr) dc->DrawElement(design, *element, kPenByState);
}

// Keeps the confirmed values as the next dialog's start.
void Remember(const HoleSetDialogValues& values) {
  HoleSetDialogValues& memory = HoleSetMemory();
  memory.hole = values.hole;
  // A set's blind depth is its own: a new set drills through.
  memory.hole.depth = 0;
  switch (values.setKind) {
    case kRectangularSet:
      memory.rectangular = values.rectangular;
      break;
    case kCircularSet:
      memory.circular = values.circular;
      break;
    case kLinearSet:
      memory.linear = values.linear;
      break;
    case kGridSet:
      memory.grid = values.grid;
      break;
    default:
      break;
  }
}

Element* AppendSet(DesignDatabase& design, const HoleSet& block) {
  Element* set = AppendElement(design, kSetKind);
  set->set.basePoint = block.base;
  set->set.showExcluded = 0;
  set->set.params = block.params;
  set->set.first = set->set.last = nullptr;
  set->set.users = 0;
  for (int& slot : set->set.excluded) slot = 0;
  return set;
}

int CreateRandomSet(HWND window, DrawSink* dc, DesignDatabase& design) {
  HoleSetDialogValues values = HoleSetMemory();
  values.setKind = kRandomSet;
  // Uniform: all points, or all full circles of one radius.
  const Element* first = nullptr;
  bool uniform = true;
  double smallest = 0;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (!IsHoleSource(e)) continue;
    if (first == nullptr) {
      first = e;
      smallest = e->kind == kCircleKind ? e->circle.radius : 0;
      continue;
    }
    if (e->kind != first->kind ||
        (e->kind == kCircleKind && std::fabs(e->circle.radius - first->circle.radius) >= kCoincidenceTolerance)) {
      uniform = false;
    }
    if (e->kind == kCircleKind && e->circle.radius < smallest) smallest = e->circle.radius;
  }
  if (uniform) {
    if (first != nullptr && first->kind == kCircleKind) values.hole.diameter = 2 * smallest;
  } else {
    const int answer = MessageBox(window, kGroupQuestion, kGroupCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) return GroupSelectionIntoRandomSets(design, dc) > 0 ? 1 : 0;
    if (answer != IDNO) return 0;
    values.hole.diameter = 0;
  }
  Status(design, " Enter Random Set Parameters. ");
  if (RunHoleSetDialog(window, values) == 0) return 0;
  Remember(values);
  Element* set = AppendSet(design, BuildHoleSetBlock(values, {0, 0}));
  if (GenerateSetHoles(design, set, dc) == 0) {
    ReleaseElement(design, set);
    return 0;
  }
  Draw(dc, design, set);
  return 1;
}

}  // namespace

int SetKindOfCommand(int command) {
  switch (command) {
    case kCommandRectangularSet:
      return kRectangularSet;
    case kCommandCircularSet:
      return kCircularSet;
    case kCommandLinearSet:
      return kLinearSet;
    case kCommandGridSet:
      return kGridSet;
    case kCommandRandomSet:
      return kRandomSet;
    default:
      return -1;
  }
}

int CreateHoleSetCommand(HWND window, DrawSink* dc, DesignDatabase& design, int setKind, double x, double y) {
  if (setKind == kRandomSet) return CreateRandomSet(window, dc, design);
  if (setKind < kRectangularSet || setKind > kGridSet) return 0;
  HoleSetDialogValues values = HoleSetMemory();
  values.setKind = setKind;
  Status(design, std::string(" Enter ") + KindName(setKind) + " Set Parameters. ");
  const int confirmed = RunHoleSetDialog(window, values);
  if (confirmed != 0) {
    Remember(values);
    Element* set = AppendSet(design, BuildHoleSetBlock(values, {x, y}));
    GenerateSetHoles(design, set, dc);
    Draw(dc, design, set);
  }
  // The picked origin is the active point from now on, after Cancel too:
  // the marker moves there, over the set, as a redraw of the design shows
  // it.
  if (design.marker != nullptr) DrawActivePointMarker(*design.marker, dc, {x, y});
  return confirmed != 0 ? 1 : 0;
}

int EditHoleSetCommand(HWND window, DrawSink* dc, DesignDatabase& design, Element* set) {
  if (set == nullptr || set->kind != kSetKind) return 0;
  if (set->set.users != 0) {
    if (design.program != nullptr && design.program->status != nullptr) {
      design.program->status->ShowError(kErrorNoHoleSet);
    }
    return 0;
  }
  const HoleSet old = GetHoleSetBlock(set);
  HoleSetDialogValues values = ValuesFromBlock(old, HoleSetMemory());
  Status(design, std::string(" Edit ") + KindName(values.setKind) + " Set Parameters. ");
  if (RunHoleSetDialog(window, values) == 0) return 0;
  Remember(values);
  HoleSet block = BuildHoleSetBlock(values, old.base);
  block.base = old.base;
  block.showExcluded = 0;
  if (dc != nullptr) dc->DrawElement(design, *set, dc->ErasePen());
  if (values.setKind == kRandomSet) {
    ApplyRandomSetParameters(set, block);
    design.modified = 1;
    Draw(dc, design, set);
    return 1;
  }
  std::int32_t excluded[16];
  for (int i = 0; i < 16; ++i) excluded[i] = set->set.excluded[i];
  DeleteSet(design, nullptr, set);
  Element* replacement = AppendSet(design, block);
  for (int i = 0; i < 16; ++i) replacement->set.excluded[i] = excluded[i];
  GenerateSetHoles(design, replacement, dc);
  Draw(dc, design, replacement);
  return 1;
}

Element* FirstSelectedSet(const DesignDatabase& design) { return GetFirstActive(design, kSetKind); }

void StartSetPointSelection(HWND, DrawSink* dc, DesignDatabase& design, Element* set) {
  if (set == nullptr) return;
  Status(design, " Select points to include/exclude. ");
  set->set.showExcluded = 1;
  for (Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    if (hole->setElem.excluded != 0) Draw(dc, design, hole);
  }
}

void ToggleSetHoleExclusion(HWND, DrawSink* dc, DesignDatabase& design, Element* set, Element* picked) {
  if (set == nullptr || picked == nullptr) return;
  ToggleHoleExclusion(design, dc, set, picked);
}

void EndSetPointSelection(DrawSink* dc, DesignDatabase& design, Element* set) {
  if (set == nullptr) return;
  // Left-out holes are shown only while holes are picked: their marks go.
  for (Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
    if (hole->setElem.excluded != 0 && dc != nullptr) dc->DrawElement(design, *hole, dc->ErasePen());
  }
  set->set.showExcluded = 0;
  Draw(dc, design, set);
}

}  // namespace korv
