/*
 * Finds and loads the three tables behind the material list editor, and words the message when one
 * fails. LoadSystemDataFiles reads them in a fixed order into the caller's store, passing a failed
 * result to TableLoadMessage, which asks DriveProblemLine for the cause when a file is not found.
 * Windows-style paths are kept for the messages and turned into host paths only for the readers.
 */
#include "sysman/core/material_list_store.h"

#include "tables/table_text.h"
#include "formshared/text_procedures.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/refusal_reason.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"

namespace korv {

std::string MaterialListFile(const SysManSettings& s, int mode, const std::string& materialDirPath) {
  if (mode == 1) return SystemFilePath(s.HomeDrive, s.RootDir, "material.dat");
  // Every mode but 1 comes here. The separator is added, so materialDirPath is expected without a
  // closing backslash.
  return materialDirPath + "\\material.dat";
}

std::string ProcessFile(const SysManSettings& s) { return SystemFilePath(s.HomeDrive, s.RootDir, "process.dat"); }

std::string MaterialTypesFile(const SysManSettings& s) {
  return SystemFilePath(s.HomeDrive, s.RootDir, "mattypes.dat");
}

std::string DriveProblemLine(const std::string& winPath) {
  std::string text = DriveProblemText(winPath);
  // A table refused for what stands at its name or on its way (a link off
  // the drive, a pipe, a folder) says so, and what to do.
  if (text.empty()) {
    if (const auto host = ResolveWinPath(winPath)) text = RefusalSentence(*host);
  }
  // The "\r" is added only when there is text, so callers can append the result without testing
  // it.
  return text.empty() ? text : "\r" + text;
}

std::string TableLoadMessage(const std::string& winPath, tables::TableReadResult result) {
  const std::string file = "File " + LowerAscii(winPath);
  switch (result) {
    case tables::TableReadResult::NotFound:
      return file + " is not found" + DriveProblemLine(winPath);
    case tables::TableReadResult::TooBig:
      return file + " is Too big";
    case tables::TableReadResult::BadName:
      return file + " holds a name that cannot be kept";
    // A table that loaded has no message, so the result is empty.
    case tables::TableReadResult::Ok:
      break;
  }
  return {};
}

bool LoadSystemDataFiles(const SysManSettings& s, int mode, const std::string& materialDirPath,
                         MaterialListStore& store, std::string* message) {
  // All four lists are emptied before the first read, so a load that fails early leaves no entries
  // from a previous one.
  store.processes.clear();
  store.typeCodes.clear();
  store.materials.clear();
  store.materialsAsRead.clear();
  const std::string processFile = ProcessFile(s);
  tables::TableReadResult r = tables::ReadProcessList(HostPath(processFile), store.processes);
  if (r != tables::TableReadResult::Ok) {
    if (message) *message = TableLoadMessage(processFile, r);
    return false;
  }
  const std::string typesFile = MaterialTypesFile(s);
  r = tables::ReadMaterialTypeCodes(HostPath(typesFile), store.typeCodes);
  if (r != tables::TableReadResult::Ok) {
    if (message) *message = TableLoadMessage(typesFile, r);
    return false;
  }
  // Only this third file depends on the mode; the process list and the type codes come from the
  // home drive in every mode.
  const std::string listFile = MaterialListFile(s, mode, materialDirPath);
  r = tables::ReadMaterialList(HostPath(listFile), store.materials);
  // Copied before the result is tested, so both lists agree even when the read failed partway.
  store.materialsAsRead = store.materials;
  if (r != tables::TableReadResult::Ok) {
    if (message) *message = TableLoadMessage(listFile, r);
    return false;
  }
  return true;
}

std::string ThicknessText(float thickness) { return AddLeadingZero(tables::ShortDecimal(thickness)); }

}  // namespace korv
