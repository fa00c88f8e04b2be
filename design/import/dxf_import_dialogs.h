#pragma once
// The DXF import's windows in the design program: the layer choice
// (DXFLAYERS), the question about 3D entities (DXFIMPORT), and the
// automatic profiling with the view zoomed to the design.
#include "design/exchange/dxf_import_ui.h"

namespace korv {

// Controls of DXFLAYERS.
inline constexpr int kDxfLayersLeftList = 258;   // layers not imported
inline constexpr int kDxfLayersRightList = 259;  // layers to import
inline constexpr int kDxfLayersImport = 260;
inline constexpr int kDxfLayersIgnore = 261;
inline constexpr int kDxfLayersImportAll = 262;
inline constexpr int kDxfLayersAvailableCount = 263;
inline constexpr int kDxfLayersImportCount = 264;

inline constexpr char kDxfLayerLineFormat[] = "%s (%d entities)\t%d";
inline constexpr char kDxfLayersAvailableFormat[] = "%d Layers Available.";
inline constexpr char kDxfLayersImportFormat[] = "%d Layers to Import.";

// The dialog procedure of DXFLAYERS; the parameter of WM_INITDIALOG is the
// import's DxfLayerTable, whose import flags OK sets. Each line carries its
// layer's index as item data: a layer name may hold any character, tabs
// included, so the line's text is never read back.
LRESULT DxfLayersDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

class DxfImportDialogs : public DxfImportUi {
 public:
  bool ChooseLayers(HWND owner, DxfLayerTable& layers) override;
  int AskUnsupportedEntity(HWND owner, const std::string& entityName) override;
  void ProfileImport(HWND owner, DesignDatabase& design) override;
};

}  // namespace korv
