#pragma once
// A material list's thicknesses against the process table's rows. The CAD
// programs cut a plate with the values of its process's row for its
// thickness, or of the two rows around it; a plate thinner than the first
// row or thicker than the last has none, so the list keeps each entry's
// thickness within its process's rows. A thickness typed for a new
// production folder that some process has no row for is told, with the
// thickness the list will hold instead and how to add the row, before the
// list is saved.
#include <string>
#include <vector>

#include "tables/material_files.h"
#include "tables/process_file.h"

namespace korv {

inline constexpr char kNoThicknessRowCaption[] = "Thickness Not in Process Table";

// The process of that name (compared as the material list editor matches
// names: cleaned, without regard to case), or none.
const tables::ProcessSummary* FindListedProcess(const std::vector<tables::ProcessSummary>& processes,
                                                const std::string& name);

// The thickness, or the process's nearest row's when it lies outside them.
float ThicknessWithinRows(float thickness, const tables::ProcessSummary& process);

// A process of the list whose rows do not reach the thickness typed.
struct ProcessWithoutRow {
  std::string name;
  float firstRow = 0;
  float lastRow = 0;
  float used = 0;  // what the list's entries of it will hold
};

// The processes of the list's entries, each once in the order first met,
// that have no row for `thickness`; entries of processes the table does
// not list are left as they are and left out.
std::vector<ProcessWithoutRow> ProcessesWithoutRow(const std::vector<tables::MaterialRecord>& materials,
                                                   const std::vector<tables::ProcessSummary>& processes,
                                                   float thickness);

// The box's text: which processes have no row for the thickness, what their
// entries will hold, and how to add the row ("\r" between lines).
std::string NoThicknessRowText(float thickness, const std::vector<ProcessWithoutRow>& missing);

}  // namespace korv
