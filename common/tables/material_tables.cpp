#include "common/tables/material_tables.h"

#include <cmath>

#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "common/settings/string_list.h"
#include "platform/fs/data_tree_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "tables/material_keys.h"
#include "tables/plate_process.h"
#include "tables/table_defaults.h"

namespace korv {
namespace {

std::string Cut(std::string text, size_t size) {
  if (size == 0) return {};
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

std::string MaterialText(std::string_view drive, std::string_view dir, int number, tables::MaterialKey key,
                         size_t size) {
  return Cut(tables::ReadMaterialKey(HostPathFor(MaterialListPath(drive, dir)), long{number} + 1, key), size);
}

uint16_t LeadInCode(tables::LeadInKind kind) {
  switch (kind) {
    case tables::LeadInKind::Arc:
      return kLeadInArc;
    case tables::LeadInKind::A180:
      return kLeadInA180;
    case tables::LeadInKind::Line:
      break;
  }
  return kLeadInLine;
}

uint16_t LeadOutCode(tables::LeadOutKind kind) {
  switch (kind) {
    case tables::LeadOutKind::Arc:
      return kLeadOutArc;
    case tables::LeadOutKind::A180:
      return kLeadOutA180;
    case tables::LeadOutKind::Line:
      return kLeadOutLine;
    case tables::LeadOutKind::None:
      break;
  }
  return kLeadOutNone;
}

// A lead-in code other than the two arcs is stored as a line, a lead-out
// code other than none and the two arcs as a line.
tables::LeadInKind LeadInKindOf(uint16_t code) {
  return code == kLeadInArc    ? tables::LeadInKind::Arc
         : code == kLeadInA180 ? tables::LeadInKind::A180
                               : tables::LeadInKind::Line;
}

tables::LeadOutKind LeadOutKindOf(uint16_t code) {
  return code == kLeadOutNone   ? tables::LeadOutKind::None
         : code == kLeadOutArc  ? tables::LeadOutKind::Arc
         : code == kLeadOutA180 ? tables::LeadOutKind::A180
                                : tables::LeadOutKind::Line;
}

// The directory the kept material descriptions belong to; the texts are
// one of the program-wide lists, freed with the others at exit.
struct CachedMaterialDirectory {
  std::string path;
};

std::string& CachedDirectory() { return ProgramMember<CachedMaterialDirectory>().path; }

}  // namespace

// A production directory comes from the user settings or a part file: the
// path builder refuses one that could lead out of the data tree.
std::string MaterialListPath(std::string_view prodDrive, std::string_view prodDir) {
  return DataTreePath(prodDrive, ProgramConfiguration().system.NestRootDir, TreeSpelling::Small)
      .Production()
      .Directory(prodDir)
      .File("material.dat")
      .Text()
      .value_or(std::string());
}

std::string MaterialTypesPath() {
  const SystemSettings& s = ProgramConfiguration().system;
  return SystemFilePath(s.NestHomeDrive, s.NestRootDir, "mattypes.dat");
}

std::string ProcessTablePath() {
  const SystemSettings& s = ProgramConfiguration().system;
  return SystemFilePath(s.NestHomeDrive, s.NestRootDir, "process.dat");
}

std::string GetMaterialType(std::string_view drive, std::string_view dir, int number, size_t size) {
  return MaterialText(drive, dir, number, tables::MaterialKey::Type, size);
}

std::string GetMaterialThickness(std::string_view drive, std::string_view dir, int number, size_t size) {
  return MaterialText(drive, dir, number, tables::MaterialKey::Thickness, size);
}

std::string GetMaterialProcess(std::string_view drive, std::string_view dir, int number, size_t size) {
  return MaterialText(drive, dir, number, tables::MaterialKey::Process, size);
}

std::string GetMaterialTypeDescription(std::string_view typeCode, size_t size) {
  return Cut(tables::ReadMaterialTypeDescription(HostPathFor(MaterialTypesPath()), typeCode,
                                                 tables::kCadProgramDefaults),
             size);
}

void GetComponentMaterialFields(const Element& component, std::string* process, size_t processSize,
                                std::string* thickness, size_t thicknessSize, std::string* type, size_t typeSize) {
  const int number = component.cmp.plateType;
  if (process) *process = GetMaterialProcess(component.drive, component.directory, number, processSize);
  if (thickness) *thickness = GetMaterialThickness(component.drive, component.directory, number, thicknessSize);
  if (type) *type = GetMaterialType(component.drive, component.directory, number, typeSize);
}

float GetMaterialThicknessValue(std::string_view drive, std::string_view dir, int number) {
  std::string text = GetMaterialThickness(drive, dir, number);
  size_t used = 0;
  double value = StrToDoubleC(text, &used);
  return used == 0 ? 0.0f : static_cast<float>(value);
}

double GetMaterialDensity(std::string_view drive, std::string_view dir, int number) {
  std::string type = GetMaterialType(drive, dir, number);
  std::string density =
      Cut(tables::ReadMaterialTypeDensity(HostPathFor(MaterialTypesPath()), type, tables::kCadProgramDefaults), 20);
  return StrToDoubleC(density) * 1e-6;
}

std::optional<std::string> FormatMaterialDescription(std::string_view drive, std::string_view dir, int number,
                                                     int mode) {
  std::string type = GetMaterialType(drive, dir, number, 33);
  std::string description = type.empty() ? std::string() : GetMaterialTypeDescription(type, 80);
  std::string thickness = GetMaterialThickness(drive, dir, number, 20);
  std::string process = GetMaterialProcess(drive, dir, number, 65);
  if (type.empty() || description.empty() || thickness.empty() || process.empty()) return std::nullopt;
  if (mode == 1) return process;
  return type + " " + description + ", " + thickness + ", " + process;
}

std::vector<std::string> GetMaterialDescriptions(std::string_view drive, std::string_view dir) {
  const std::string remote = ProgramConfiguration().system.RemoteDrive;
  const bool caching = !remote.empty() && !drive.empty() && EqualsNoCase(remote.substr(0, 1), drive.substr(0, 1));
  StringListPtr& cache = ProgramStringList(FileNameList::MaterialDescriptions);
  if (caching) {
    if (cache && CachedDirectory() == dir) return *cache;
    CachedDirectory() = std::string(dir);
    NewStringList(cache);
  }
  std::vector<std::string> texts;
  for (int n = 0;; ++n) {
    std::optional<std::string> text = FormatMaterialDescription(drive, dir, n, 0);
    if (!text) break;
    texts.push_back(*text);
  }
  if (caching) *cache = texts;
  return texts;
}

std::optional<int> FindPlateType(std::string_view drive, std::string_view dir, double thickness,
                                 std::string_view grade) {
  std::optional<int> found;
  const int count = static_cast<int>(GetMaterialDescriptions(drive, dir).size());
  for (int n = 0; n < count; ++n) {
    if (std::fabs(GetMaterialThicknessValue(drive, dir, n) - thickness) >= kThicknessTolerance) continue;
    const std::string type = GetMaterialType(drive, dir, n);
    if (!grade.empty() && (EqualsNoCase(type, grade) || EqualsNoCase(GetMaterialTypeDescription(type), grade))) {
      return n;
    }
    if (!found) found = n;
  }
  return found;
}

bool IsProductionFolder(std::string_view drive, std::string_view dir) {
  return !dir.empty() && FormatMaterialDescription(drive, dir, 0, 0).has_value();
}

std::string NotProductionFolderText(std::string_view dir) {
  return "The folder " + std::string(dir) +
         " is not a production folder: it has no plate types (no material list), so nothing made in it can be "
         "nested or cut.\nChoose a production folder by its name in the folder list (the system manager makes "
         "them: Production Data, Create...).";
}

void FreeMaterialDescriptionCache() { FreeStringList(ProgramStringList(FileNameList::MaterialDescriptions)); }

int ReadProcessRecord(std::string_view process, double thickness, ProcessParameters& record, HWND owner) {
  const tables::PlateProcess read = tables::ReadPlateProcess(HostPathFor(ProcessTablePath()), process, thickness);
  const tables::PlateProcessKeys& k = read.keys;
  record.lowPowerPierce = 0;
  record.lowPowerCut = 0;
  record.rapidRate = k.Rapid;
  record.lineMarkRate = k.LineMarkRate;
  record.leadInType = LeadInCode(k.Leadin);
  record.leadInAngle = DegreesToRadians(k.Angle);
  record.leadInExtension = static_cast<int32_t>(k.Extension);
  record.leadOutType = LeadOutCode(k.Leadout);
  record.leadOutAngle = DegreesToRadians(k.Leadoutangle);
  record.leadOutExtension = static_cast<int32_t>(k.Leadoutextension);
  record.leadOutPercent = k.LeadoutPercent;
  record.leadOutOverrun = k.LeadoutOverrun;
  record.majorDirection = static_cast<int8_t>(k.MajorDir);
  record.minorDirection = static_cast<int8_t>(k.MinorDir);
  record.minorOpenKerf = static_cast<int8_t>(k.MinorOpenKerf);
  record.addKerf = k.AddKerf;
  record.pierceTime = read.row.PierceTime;
  record.feedRate = read.row.FeedRate;
  record.leadInLength = read.row.LeadinLength;
  record.nozzleSize = read.row.NozzleSize;
  if (read.match == tables::ThicknessMatch::Matched) {
    record.leadOutLength = record.leadInLength * record.leadOutPercent * 0.01;
    return 0;
  }
  const double defined = read.definedThickness;
  const std::string message =
      read.match == tables::ThicknessMatch::BelowMinimum
          ? FormatC("Thickness of %gmm is below minimum defined thickness of %gmm!\nSetting Feedrate etc. to 1",
                    thickness, defined)
          : FormatC("Thickness of %gmm is above maximum defined thickness of %gmm!\nSetting Feedrate etc. to 1",
                    thickness, defined);
  ShowSettingsWarning(owner, message);
  return 1;
}

int WriteProcessValues(std::string_view process, double thickness, const ProcessParameters& record,
                       std::string* error) {
  tables::PlateProcessKeys k;
  k.Leadin = LeadInKindOf(record.leadInType);
  k.Angle = RadiansToDegrees(record.leadInAngle);
  k.Extension = record.leadInExtension;
  k.Leadout = LeadOutKindOf(record.leadOutType);
  k.Leadoutangle = RadiansToDegrees(record.leadOutAngle);
  k.Leadoutextension = record.leadOutExtension;
  k.LeadoutOverrun = record.leadOutOverrun;
  k.MajorDir = record.majorDirection;
  k.MinorDir = record.minorDirection;
  k.MinorOpenKerf = record.minorOpenKerf;
  k.AddKerf = record.addKerf ? 1 : 0;
  return tables::WritePlateLeadValues(HostPathFor(ProcessTablePath()), process, thickness, k, record.leadInLength,
                                      error)
             ? 1
             : 0;
}

}  // namespace korv
