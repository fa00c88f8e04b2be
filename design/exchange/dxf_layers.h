#pragma once
// The layers of a DXF file as the import knows them: at most 100, in the
// order first met, each with the number of times it was named and whether
// the user chose to import it.
#include <string>
#include <string_view>
#include <vector>

namespace korv {

inline constexpr int kMaxDxfLayers = 100;

struct DxfLayer {
  std::string name;
  int count = 1;     // occurrences in the file
  int index = 0;     // registration order from 0
  int imported = 0;  // 1 when chosen for import
};

class DxfLayerTable {
 public:
  // A name already in the table counts one more occurrence; a new one is
  // added while there is room. A full table changes no more.
  void RegisterLayer(std::string_view name);
  // The index of the last entry of that name, -1 when there is none.
  int FindLayer(std::string_view name) const;
  // The import flag of the entry of that name, 0 when there is none.
  int IsLayerImported(std::string_view name) const;
  // The import flag by index; -1 (no layer) answers imported.
  int LayerImported(int index) const;
  // Marks the layer of that index; an index outside the table does
  // nothing.
  void SetImported(int index, int imported);

  const std::vector<DxfLayer>& Layers() const { return layers_; }
  bool Full() const { return static_cast<int>(layers_.size()) >= kMaxDxfLayers; }

 private:
  std::vector<DxfLayer> layers_;
};

}  // namespace korv
