#include "common/tables/material_tables.h"

#include <cctype>

#include "common/geom/tolerances.h"
#include "common/model/element.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "common/settings/string_list.h"
#include "platform/fs/data_tree_path.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

std::string Cut(std::string text, size_t size) {
  if (size == 0) return {};
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

std::string MaterialKey(std::string_view drive, std::string_view dir, int number, const char* key, size_t size) {
  return Cut(GetPrivateProfileString("Mat" + std::to_string(number + 1), key, "",
                                     HostPathFor(MaterialListPath(drive, dir))),
             size);
}

// One thickness row, "%lfmm, %lf, %lf, %lf, %lf" as the C library scans it:
// the values that follow a value that does not scan keep 0.
struct ScannedRow {
  int count = 0;
  double values[5] = {0, 0, 0, 0, 0};
};

ScannedRow ScanThicknessRow(std::string_view text) {
  ScannedRow row;
  size_t pos = 0;
  auto number = [&](double& out) {
    size_t used = 0;
    out = StrToDoubleC(text.substr(pos), &used);
    if (used == 0) return false;
    pos += used;
    return true;
  };
  auto literal = [&](std::string_view expected) {
    if (text.substr(pos, expected.size()) != expected) return false;
    pos += expected.size();
    return true;
  };
  // Each number after the first follows "mm," or ",", then any blanks,
  // which the number scan skips itself.
  if (!number(row.values[0])) return row;
  row.count = 1;
  if (!literal("mm,")) return row;
  for (int i = 1; i < 5; ++i) {
    if (i > 1 && !literal(",")) {
      // scanf skips white space before a literal only when the format has it
      return row;
    }
    if (!number(row.values[i])) return row;
    row.count = i + 1;
  }
  return row;
}

bool ContainsText(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

double Degrees(double radians) { return radians * 180.0 / PI; }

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
  return MaterialKey(drive, dir, number, "Type", size);
}

std::string GetMaterialThickness(std::string_view drive, std::string_view dir, int number, size_t size) {
  return MaterialKey(drive, dir, number, "Thickness", size);
}

std::string GetMaterialProcess(std::string_view drive, std::string_view dir, int number, size_t size) {
  return MaterialKey(drive, dir, number, "Process", size);
}

std::string GetMaterialTypeDescription(std::string_view typeCode, size_t size) {
  return Cut(GetPrivateProfileString(typeCode, "Description", "", HostPathFor(MaterialTypesPath())), size);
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
  std::string density = Cut(GetPrivateProfileString(type, "Density", "7.85", HostPathFor(MaterialTypesPath())), 20);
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

void FreeMaterialDescriptionCache() { FreeStringList(ProgramStringList(FileNameList::MaterialDescriptions)); }

int ReadProcessRecord(std::string_view process, double thickness, ProcessParameters& record, HWND owner) {
  const std::filesystem::path file = HostPathFor(ProcessTablePath());
  auto text = [&](const char* key, const char* def) {
    std::string value = GetPrivateProfileString(process, key, def, file);
    if (value.size() > 79) value.resize(79);
    return value;
  };
  record.lowPowerPierce = 0;
  record.lowPowerCut = 0;
  record.rapidRate = StrToDoubleC(text("Rapid", "10"));
  if (record.rapidRate == 0) record.rapidRate = 10.0;
  record.lineMarkRate = StrToDoubleC(text("LineMarkRate", "10"));
  if (record.lineMarkRate == 0) record.lineMarkRate = 10.0;
  const std::string leadIn = text("LeadIn", "Line");
  record.leadInType = ContainsText(leadIn, "Arc") ? kLeadInArc : ContainsText(leadIn, "A180") ? kLeadInA180 : kLeadInLine;
  record.leadInAngle = StrToDoubleC(text("Angle", "0")) * PI / 180.0;
  record.leadInExtension = static_cast<int32_t>(AtoiC(text("Extension", "1")));
  const std::string leadOut = text("LeadOut", "");
  record.leadOutType = ContainsText(leadOut, "Arc")    ? kLeadOutArc
                       : ContainsText(leadOut, "A180") ? kLeadOutA180
                       : ContainsText(leadOut, "Line") ? kLeadOutLine
                                                       : kLeadOutNone;
  record.leadOutAngle = StrToDoubleC(text("LeadOutAngle", "0")) * PI / 180.0;
  record.leadOutExtension = static_cast<int32_t>(AtoiC(text("LeadOutExtension", "0")));
  record.leadOutPercent = StrToDoubleC(text("LeadOutPercent", "0"));
  if (!(record.leadOutPercent > 0)) record.leadOutPercent = 0;
  record.leadOutOverrun = StrToDoubleC(text("LeadOutOverrun", "0"));
  record.majorDirection = static_cast<int8_t>(AtoiC(text("MajorDir", "1")));
  record.minorDirection = static_cast<int8_t>(AtoiC(text("MinorDir", "1")));
  long kerf = AtoiC(text("MinorOpenKerf", "1"));
  record.minorOpenKerf = static_cast<int8_t>(kerf >= -1 && kerf <= 1 ? kerf : 1);
  record.addKerf = AtoiC(text("AddKerf", "0")) != 0 ? 1 : 0;

  // Walk the rows in file order; before the first the previous row is taken
  // as thickness 9999 with all values 0.
  double previousThickness = 9999.0;
  double previous[4] = {0, 0, 0, 0};
  double lastThickness = 0;
  std::string message;
  bool matched = false;
  for (int k = 1; !matched && message.empty(); ++k) {
    std::string row = GetPrivateProfileString(process, "Thickness" + std::to_string(k), "", file);
    if (row.empty()) break;
    ScannedRow scanned = ScanThicknessRow(row);
    const double t = scanned.values[0];
    const double* values = scanned.values + 1;
    lastThickness = t;
    if (thickness == t) {
      record.pierceTime = values[0];
      record.feedRate = values[1];
      record.leadInLength = values[2];
      record.nozzleSize = values[3];
      matched = true;
    } else if (thickness > previousThickness && thickness < t) {
      const double f = (thickness - previousThickness) / (t - previousThickness);
      record.pierceTime = previous[0] + (values[0] - previous[0]) * f;
      record.feedRate = previous[1] + (values[1] - previous[1]) * f;
      record.leadInLength = previous[2] + (values[2] - previous[2]) * f;
      record.nozzleSize = previous[3] + (values[3] - previous[3]) * f;
      matched = true;
    } else if (thickness <= previousThickness && thickness < t) {
      message = FormatC("Thickness of %gmm is below minimum defined thickness of %gmm!\nSetting Feedrate etc. to 1",
                        thickness, t);
    } else {
      previousThickness = t;
      for (int i = 0; i < 4; ++i) previous[i] = values[i];
    }
  }
  if (matched) {
    record.leadOutLength = record.leadInLength * record.leadOutPercent * 0.01;
    return 0;
  }
  if (message.empty()) {
    message = FormatC("Thickness of %gmm is above maximum defined thickness of %gmm!\nSetting Feedrate etc. to 1",
                      thickness, lastThickness);
  }
  ShowSettingsWarning(owner, message);
  record.pierceTime = 1.0;
  record.feedRate = 1.0;
  record.leadInLength = 1.0;
  record.nozzleSize = 1.0;
  return 1;
}

int WriteProcessValues(std::string_view process, double thickness, const ProcessParameters& record,
                       std::string* error) {
  const std::filesystem::path file = HostPathFor(ProcessTablePath());
  auto put = [&](const char* key, const std::string& value) {
    return WritePrivateProfileString(process, std::string_view(key), std::string_view(value), file, error);
  };
  const char* leadIn = record.leadInType == kLeadInArc ? "Arc" : record.leadInType == kLeadInA180 ? "A180" : "Line";
  const char* leadOut = record.leadOutType == kLeadOutNone  ? ""
                        : record.leadOutType == kLeadOutArc ? "Arc"
                        : record.leadOutType == kLeadOutA180 ? "A180"
                                                             : "Line";
  const bool ok = put("Leadin", leadIn) && put("Angle", FormatC("%g", Degrees(record.leadInAngle))) &&
                  put("Extension", FormatC("%d", record.leadInExtension)) && put("Leadout", leadOut) &&
                  put("Leadoutangle", FormatC("%g", Degrees(record.leadOutAngle))) &&
                  put("Leadoutextension", FormatC("%d", record.leadOutExtension)) &&
                  put("Leadoutoverrun", FormatC("%g", record.leadOutOverrun)) &&
                  put("MajorDir", FormatC("%d", record.majorDirection)) &&
                  put("MinorDir", FormatC("%d", record.minorDirection)) &&
                  put("MinorOpenKerf", FormatC("%d", record.minorOpenKerf)) &&
                  put("AddKerf", record.addKerf ? "1" : "0");
  if (!ok) return 0;
  for (int k = 1;; ++k) {
    const std::string key = "Thickness" + std::to_string(k);
    std::string row = GetPrivateProfileString(process, key, "", file);
    if (row.empty()) break;
    ScannedRow scanned = ScanThicknessRow(row);
    if (scanned.values[0] != thickness) continue;
    const double* v = scanned.values;
    if (!put(key.c_str(), FormatC("%gmm, %g, %g, %g, %g", v[0], v[1], v[2], record.leadInLength, v[4]))) return 0;
    break;
  }
  return 1;
}

}  // namespace korv
