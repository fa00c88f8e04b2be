#include <string>

#include "tables/material_files.h"
#include "tables/plate_process.h"
#include "tables/process_file.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"

namespace korv::fuzz {

namespace {

using namespace korv::tables;

// A lead type other than the three, or a direction other than -1 and 1,
// means none, and is written as none.
std::string LeadType(const std::string& field) {
  return field == "Line" || field == "Arc " || field == "A180" ? field : "    ";
}

int Direction(int value) { return value == -1 || value == 1 ? value : 0; }

void SameProcesses(const ProcessTable& a, const ProcessTable& b) {
  FuzzCheck(a.size() == b.size(), "every process is kept");
  for (std::size_t i = 0; i < a.size(); ++i) {
    FuzzCheck(a[i].Name == b[i].Name, "a process keeps its name");
    FuzzCheck(a[i].ThicknessCount == b[i].ThicknessCount, "a process keeps its rows");
    FuzzCheck(LeadType(a[i].Leadin) == LeadType(b[i].Leadin) && LeadType(a[i].Leadout) == LeadType(b[i].Leadout),
              "a process keeps its lead types");
    FuzzCheck(Direction(a[i].MajorDir) == Direction(b[i].MajorDir) && a[i].AddKerf == b[i].AddKerf,
              "a process keeps its settings");
  }
}

}  // namespace

// Reads the bytes as a process table; what is read is written and read again
// and must come back with every process and row.
void FuzzProcessTable(std::string_view bytes) {
  const std::filesystem::path file = ScratchFile("process.dat", bytes);
  ProcessTable table;
  if (ReadProcessDat(file, table) != TableReadResult::Ok) return;
  std::vector<ProcessSummary> list;
  ReadProcessList(file, list);
  // The CAD programs' reading of a process for a plate: its keys, and its
  // thickness rows walked and interpolated, below, between and above them.
  for (std::size_t i = 0; i < table.size() && i < 4; ++i) {
    for (double thickness : {0.0, 6.0, 25.0, 1e4}) {
      // Any section and any row text must be read without a fault the
      // sanitizers would catch; what it yields is the file's own business.
      (void)ReadPlateProcess(file, table[i].Name, thickness);
    }
  }
  ProcessTable written = table;
  if (!WriteProcessDat(file, written)) return;
  ProcessTable again;
  FuzzCheck(ReadProcessDat(file, again) == TableReadResult::Ok, "a written table reads again");
  SameProcesses(table, again);
}

// Reads the bytes as a material-type table and as a material list; each is
// written and read again and must come back whole.
void FuzzMaterialTables(std::string_view bytes) {
  const std::filesystem::path file = ScratchFile("material.dat", bytes);
  std::vector<MaterialTypeRecord> types;
  if (ReadMaterialTypes(file, types) == TableReadResult::Ok && WriteMaterialTypes(file, types)) {
    std::vector<MaterialTypeRecord> again;
    FuzzCheck(ReadMaterialTypes(file, again) == TableReadResult::Ok, "written material types read again");
    FuzzCheck(again.size() == types.size(), "every material type is kept");
    for (std::size_t i = 0; i < types.size(); ++i) {
      FuzzCheck(again[i].Code == types[i].Code, "a material type keeps its code");
    }
  }
  ScratchFile("material.dat", bytes);
  std::vector<MaterialRecord> materials;
  if (ReadMaterialList(file, materials) == TableReadResult::Ok &&
      WriteMaterialList(file, materials, MaterialListMode::Production)) {
    std::vector<MaterialRecord> again;
    FuzzCheck(ReadMaterialList(file, again) == TableReadResult::Ok, "a written material list reads again");
    FuzzCheck(again.size() == materials.size(), "every material is kept");
    for (std::size_t i = 0; i < materials.size(); ++i) {
      FuzzCheck(again[i].TypeCode == materials[i].TypeCode, "a material keeps its type");
      FuzzCheck(again[i].ProcessName == materials[i].ProcessName, "a material keeps its process");
    }
  }
}

}  // namespace korv::fuzz
