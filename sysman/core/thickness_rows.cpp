/*
 * Checks thicknesses against the range of rows each process has. ThicknessWithinRows limits a
 * value to that range, and ProcessesWithoutRow applies it to the process of each material entry to
 * collect those whose range misses the thickness. NoThicknessRowText turns that collection into
 * one message. The lists passed in are read and not changed.
 */
#include "sysman/core/thickness_rows.h"

#include "formshared/text_procedures.h"
#include "platform/text/ansi_case.h"
#include "sysman/core/material_list_store.h"

namespace korv {
namespace {

std::string Matchable(const std::string& text) {
  std::string cleaned = text;
  return UpperAnsi(CleanInputText(cleaned));
}

}  // namespace

// The pointer aims into `processes`, so it holds only as long as that vector is neither changed
// nor destroyed. Of several matching names the first wins.
const tables::ProcessSummary* FindListedProcess(const std::vector<tables::ProcessSummary>& processes,
                                                const std::string& name) {
  const std::string wanted = Matchable(name);
  for (const tables::ProcessSummary& p : processes) {
    if (Matchable(p.Name) == wanted) return &p;
  }
  return nullptr;
}

float ThicknessWithinRows(float thickness, const tables::ProcessSummary& process) {
  // With rows from 3 to 20, a 25 becomes 20 and a 1 becomes 3.
  if (thickness > process.MaxThickness) thickness = process.MaxThickness;
  if (thickness < process.MinThickness) thickness = process.MinThickness;
  return thickness;
}

std::vector<ProcessWithoutRow> ProcessesWithoutRow(const std::vector<tables::MaterialRecord>& materials,
                                                   const std::vector<tables::ProcessSummary>& processes,
                                                   float thickness) {
  std::vector<ProcessWithoutRow> missing;
  std::vector<const tables::ProcessSummary*> told;
  for (const tables::MaterialRecord& m : materials) {
    const tables::ProcessSummary* p = FindListedProcess(processes, m.ProcessName);
    if (p == nullptr) continue;
    const float used = ThicknessWithinRows(thickness, *p);
    // An exact comparison is enough, because the limit returns the value untouched when it lies
    // within the rows.
    if (used == thickness) continue;
    bool already = false;
    for (const tables::ProcessSummary* t : told) already = already || t == p;
    if (already) continue;
    told.push_back(p);
    missing.push_back({p->Name, p->MinThickness, p->MaxThickness, used});
  }
  return missing;
}

std::string NoThicknessRowText(float thickness, const std::vector<ProcessWithoutRow>& missing) {
  const std::string t = ThicknessText(thickness);
  std::string text = "The process table has no row for a " + t + " mm plate:";
  for (const ProcessWithoutRow& p : missing) {
    text += "\r" + p.name + ": its rows run from " + ThicknessText(p.firstRow) + " to " + ThicknessText(p.lastRow) +
            " mm; this folder's list will hold " + ThicknessText(p.used) + " mm.";
  }
  text += "\rTo cut " + t + " mm plate, add a " + t +
          " mm row first: Process... (System Wide Data), the process, Thickness Data, Add. Then open this "
          "folder with Material... and type " + t + " in its Thickness cells.";
  return text;
}

}  // namespace korv
