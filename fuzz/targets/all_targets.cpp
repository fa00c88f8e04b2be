/*
 * Keeps the one list of fuzz targets and finds a target in it by exact name. The list is put
 * together on the first call and stays unchanged afterwards, with the fixed readers first and the
 * machine dialogues behind them.
 */
#include "fuzz/fuzz_targets.h"

namespace korv::fuzz {

const std::vector<FuzzTarget>& AllFuzzTargets() {
  static const std::vector<FuzzTarget> targets = [] {
    std::vector<FuzzTarget> all = {
        {"design_file", FuzzDesignFile},       {"component_file", FuzzComponentFile},
        {"process_table", FuzzProcessTable},   {"material_tables", FuzzMaterialTables},
        {"profile_reader", FuzzProfileReader}, {"avl_key_file", FuzzAvlKeyFile},
        {"avl_key_journal", FuzzAvlKeyJournal},
        {"tape_loader", FuzzTapeLoader},       {"tape_filter", FuzzTapeFilter},
        {"calculator", FuzzCalculator},         {"dstv_import", FuzzDstvImport},
        {"dxf_import", FuzzDxfImport},
        {"macro_run", FuzzMacroRun},            {"essi_import", FuzzEssiImport},
        {"line_mark_font", FuzzLineMarkFont},
#ifdef KORV_FUZZ_NEST_FILES
        {"nest_file", FuzzNestFile},            {"group_file", FuzzGroupFile},
#endif
    };
    // The returned vector lives until the loop ends, so its elements can be moved out.
    for (FuzzTarget& target : DncDialogueTargets()) all.push_back(std::move(target));
    return all;
  }();
  return targets;
}

const FuzzTarget* FindFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : AllFuzzTargets()) {
    // The pointer stays good because the list never grows once built.
    if (target.name == name) return &target;
  }
  return nullptr;
}

}  // namespace korv::fuzz
