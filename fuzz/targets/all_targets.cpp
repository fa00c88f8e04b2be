#include "fuzz/fuzz_targets.h"

namespace korv::fuzz {

const std::vector<FuzzTarget>& AllFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"design_file", FuzzDesignFile},     {"component_file", FuzzComponentFile},
      {"process_table", FuzzProcessTable}, {"material_tables", FuzzMaterialTables},
      {"profile_reader", FuzzProfileReader}, {"avl_key_file", FuzzAvlKeyFile},
      {"avl_key_journal", FuzzAvlKeyJournal},
      {"tape_loader", FuzzTapeLoader},     {"tape_filter", FuzzTapeFilter},
      {"calculator", FuzzCalculator},       {"dstv_import", FuzzDstvImport},
      {"dxf_import", FuzzDxfImport},
      {"macro_run", FuzzMacroRun},          {"essi_import", FuzzEssiImport},
      {"line_mark_font", FuzzLineMarkFont},
      {"dnc_burny", FuzzDncBurny},          {"dnc_burny4", FuzzDncBurny4},
      {"dnc_lynx", FuzzDncLynx},            {"dnc_farley", FuzzDncFarley},
      {"dnc_messer", FuzzDncMesser},        {"dnc_terminal", FuzzDncTerminal},
      {"dnc_esab", FuzzDncEsab},            {"dnc_rtu_btr", FuzzDncRtuBtr},
      {"dnc_kalt", FuzzDncKalt},            {"dnc_tnc", FuzzDncTnc},
      {"dnc_vorn", FuzzDncVorn},
#ifdef KORV_FUZZ_NEST_FILES
      {"nest_file", FuzzNestFile},          {"group_file", FuzzGroupFile},
#endif
  };
  return targets;
}

}  // namespace korv::fuzz
