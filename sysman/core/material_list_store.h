#pragma once
// The material list the material list editor works on, with the process
// names (and the thickness range of each) and the material type codes it
// checks entries against; loaded from the three table files before the
// editor opens and written back whole when it saves.
#include <string>
#include <vector>

#include "tables/material_files.h"
#include "tables/process_file.h"
#include "sysman/core/sysman_settings.h"

namespace korv {

struct MaterialListStore {
  std::vector<tables::MaterialRecord> materials;   // entries 1 to MaterialCount
  // The list as read, which another user's changes since are told from.
  std::vector<tables::MaterialRecord> materialsAsRead;
  std::vector<tables::ProcessSummary> processes;   // ProcessNames with their ranges
  std::vector<std::string> typeCodes;              // MaterialTypeCodes
};

// The Windows-style path of the list of a mode: the system default list in
// mode 1, the production directory's MATERIAL.DAT in modes 2 and 3.
std::string MaterialListFile(const SysManSettings& s, int mode, const std::string& materialDirPath);
std::string ProcessFile(const SysManSettings& s);       // ...\system\process.dat
std::string MaterialTypesFile(const SysManSettings& s); // ...\system\mattypes.dat

// A message's line ("\r" first) saying that the drive of `winPath` is not
// there or not in the drive map, or else what stands at the file's name or
// on its way that kept it from being read (a link off the drive, a pipe, a
// folder) and what to do; empty when nothing of that stands in the way.
std::string DriveProblemLine(const std::string& winPath);

// The message of a table file that could not be loaded: "File " + the path
// in lower case + " is not found" (with DriveProblemLine) or " is Too big".
std::string TableLoadMessage(const std::string& winPath, tables::TableReadResult result);

// Reads the process list, the type codes and the material list, in this
// order; the first failure ends it with *message set (the lists hold what
// was read up to it).
bool LoadSystemDataFiles(const SysManSettings& s, int mode, const std::string& materialDirPath,
                         MaterialListStore& store, std::string* message);

// The thickness as a cell shows it and a production list stores it.
std::string ThicknessText(float thickness);

}  // namespace korv
