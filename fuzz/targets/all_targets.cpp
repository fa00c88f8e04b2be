#include "fuzz/fuzz_targets.h"

namespace korv::fuzz {

const std::vector<FuzzTarget>& AllFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"design_file", FuzzDesignFile},     {"component_file", FuzzComponentFile},
      {"process_table", FuzzProcessTable}, {"material_tables", FuzzMaterialTables},
      {"profile_reader", FuzzProfileReader}, {"avl_key_file", FuzzAvlKeyFile},
      {"tape_loader", FuzzTapeLoader},     {"tape_filter", FuzzTapeFilter},
      {"calculator", FuzzCalculator},       {"dstv_import", FuzzDstvImport},
      {"dxf_import", FuzzDxfImport},
      {"macro_run", FuzzMacroRun},
#ifdef KORV_FUZZ_NEST_FILES
      {"nest_file", FuzzNestFile},          {"group_file", FuzzGroupFile},
#endif
  };
  return targets;
}

}  // namespace korv::fuzz
