#pragma once
// What the DXF import asks the user through the design program's windows:
// the layer choice, what to do with a 3D entity it cannot read, and the
// automatic profiling after the import. Message boxes go through the
// design's message sink; without these services (a test, a fuzz run) every
// layer is imported, 3D entities are ignored and profiles are built without
// windows.
#include <string>

#include "common/model/design_database.h"
#include "design/exchange/dxf_layers.h"
#include "platform/win/win_types.h"

namespace korv {

// Buttons of the unsupported-entity question.
inline constexpr int kDxfIgnoreEntity = 800;
inline constexpr int kDxfIgnoreAllEntities = 801;
inline constexpr int kDxfCancelImport = 2;

class DxfImportUi {
 public:
  virtual ~DxfImportUi() = default;
  // Lets the user choose the layers to import (their import flags are set);
  // false when the user cancelled.
  virtual bool ChooseLayers(HWND owner, DxfLayerTable& layers) = 0;
  // Asks about an entity of the named kind that cannot be imported:
  // kDxfIgnoreEntity, kDxfIgnoreAllEntities or kDxfCancelImport.
  virtual int AskUnsupportedEntity(HWND owner, const std::string& entityName) = 0;
  // Builds profiles from the selected lines and arcs of the import, the
  // view zoomed to the whole design first.
  virtual void ProfileImport(HWND owner, DesignDatabase& design) = 0;
};

}  // namespace korv
