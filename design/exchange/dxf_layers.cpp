#include "design/exchange/dxf_layers.h"

namespace korv {

void DxfLayerTable::RegisterLayer(std::string_view name) {
  if (Full()) return;
  const int found = FindLayer(name);
  if (found >= 0) {
    ++layers_[static_cast<std::size_t>(found)].count;
    return;
  }
  DxfLayer layer;
  layer.name.assign(name);
  layer.index = static_cast<int>(layers_.size());
  layers_.push_back(std::move(layer));
}

int DxfLayerTable::FindLayer(std::string_view name) const {
  for (std::size_t i = layers_.size(); i-- > 0;) {
    if (layers_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int DxfLayerTable::IsLayerImported(std::string_view name) const {
  const int found = FindLayer(name);
  return found < 0 ? 0 : layers_[static_cast<std::size_t>(found)].imported;
}

int DxfLayerTable::LayerImported(int index) const {
  if (index < 0 || index >= static_cast<int>(layers_.size())) return 1;
  return layers_[static_cast<std::size_t>(index)].imported;
}

void DxfLayerTable::SetImported(int index, int imported) {
  if (index < 0 || index >= static_cast<int>(layers_.size())) return;
  layers_[static_cast<std::size_t>(index)].imported = imported;
}

}  // namespace korv
