/*
 * Holds the model's two listeners and its display state as program members, and gives the default
 * answers of two program hooks. Each listener goes through one accessor that returns a reference,
 * so installing and notifying work on the same slot.
 */
#include "common/model/services.h"

#include "common/model/design_database.h"
#include "common/model/empty_box.h"
#include "common/program/program_state.h"

namespace korv {

namespace {

struct ModelListeners {
  DefinitionFreedListener definitionFreed = nullptr;
  DesignDestroyedListener designDestroyed = nullptr;
};

DefinitionFreedListener& FreedListener() { return ProgramMember<ModelListeners>().definitionFreed; }

DesignDestroyedListener& DestroyedListener() { return ProgramMember<ModelListeners>().designDestroyed; }

}  // namespace

DesignDestroyedListener SetDesignDestroyedListener(DesignDestroyedListener listener) {
  // Read before the slot is overwritten, so that a caller can put the earlier listener back later.
  DesignDestroyedListener previous = DestroyedListener();
  DestroyedListener() = listener;
  return previous;
}

void NotifyDesignDestroyed(const DesignDatabase* design) {
  if (DesignDestroyedListener listener = DestroyedListener()) listener(design);
}

DefinitionFreedListener SetDefinitionFreedListener(DefinitionFreedListener listener) {
  DefinitionFreedListener previous = FreedListener();
  FreedListener() = listener;
  return previous;
}

void NotifyDefinitionFreed(const Element* definition) {
  // With no listener installed this does nothing. The call must come while the record is still
  // alive, as the listener gets the bare pointer.
  if (DefinitionFreedListener listener = FreedListener()) listener(definition);
}

DisplayState& ProgramDisplay() { return ProgramMember<DisplayState>(); }

void ProgramHooks::GenerateSetHoles(DesignDatabase&, Element* set) {
  set->set.lowerLeft = kEmptyBoxLowerLeft;
  set->set.upperRight = kEmptyBoxUpperRight;
}

Element* ProgramHooks::CreateGroupDefinition(DesignDatabase& design, const std::string& drive,
                                             const std::string& directory, const std::string& name,
                                             const std::string& description, std::int32_t value) {
  Element* group = AppendElement(design, kGroupKind);
  // Longer texts are cut without notice, shorter or empty ones pass whole: a name of 60 characters
  // keeps its first 50.
  group->drive = drive.substr(0, 50);
  group->directory = directory.substr(0, 50);
  group->name = name.substr(0, 50);
  group->description = description.substr(0, 79);
  group->group.materialNumber = value;  // the material of the group's production directory
  return group;
}

}  // namespace korv
