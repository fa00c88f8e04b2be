#include "nest/edit/add_component.h"

#include "common/component/component.h"
#include "common/filemgr/component_dialog.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/paths/data_paths.h"
#include "common/settings/settings.h"
#include "nest/model/nest_model.h"

namespace korv {

Element* PlaceComponentByName(DesignDatabase& document, const std::string& chosen) {
  Element* header = CurrentNestHeader(document);
  if (header == nullptr) return nullptr;
  std::string name = chosen;
  AppendFileExtension(name, kComponentFileKind);
  Element* definition = nullptr;
  double angle = 0.0;
  if (Element* placed = FindGroupByName(document, name); placed != nullptr && placed->kind == kNestElemKind) {
    definition = placed->nestElem.definition;
    angle = placed->nestElem.angle;
  } else {
    const UserSettings& user = ProgramConfiguration().user;
    definition = CreateComponent(document, user.CurrentProdDrive, user.CurrentProdDir, name, "", 0);
    if (definition == nullptr) return nullptr;
    if (FileManager().ReadComponentFile(document, definition) == 0) {
      DeleteComponent(document, definition);
      return nullptr;
    }
  }
  Element* instance = CreatePlacedInstance(document, definition, Point{0, 0}, angle, 1, 0, 0, 0);
  ProgramContext& program = *document.program;
  instance->order = static_cast<std::uint32_t>(program.nextCuttingOrder++);
  ClearActiveSet(nullptr, document);
  AddToActiveSet(nullptr, document, instance, false);
  return instance;
}

Element* AddComponentCommand(HWND /*window*/, DesignDatabase& document) {
  if (RunComponentDialog(document, kListFiles, kModeAddComponent) == 0) return nullptr;
  return PlaceComponentByName(document, ProgramComponentChoice().name);
}

}  // namespace korv
