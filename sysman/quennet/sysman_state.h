#pragma once
// The system manager's program-wide state: the settings read at start-up,
// what the main window tells the editors, and the tables the editors work
// on, each with its own changed flag.
#include <string>
#include <vector>

#include "tables/material_files.h"
#include "tables/process_file.h"
#include "sysman/core/material_list_store.h"
#include "sysman/core/nest_options.h"
#include "sysman/core/sysman_settings.h"

namespace korv {

struct SysManApp {
  SysManSettings settings;

  // Set by the CreateDir dialog for a new production directory.
  bool NewDirCreated = false;
  // 1 the system default list, 2 a production directory just created,
  // 3 an existing production directory.
  int MaterialListMode = 1;
  std::string MaterialDirPath;

  // The material types editor's table.
  std::vector<tables::MaterialTypeRecord> materialTypes;

  // The material list editor's list and what it checks entries against.
  MaterialListStore materialList;
  bool MaterialListChanged = false;
  NestOptions nestOptions;
  bool NestOptionsChanged = false;

  // The process editor's table.
  tables::ProcessTable processTable;
  // The table as the editor read it, which another user's changes since
  // are told from when it saves.
  tables::ProcessTable processTableAsRead;
  int CurrentProcess = 0;
  bool ProcessTableChanged = false;
};

}  // namespace korv
