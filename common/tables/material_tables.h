#pragma once
// The CAD programs' view of the material list of a production directory,
// the site's material types and its cutting processes: descriptions,
// thicknesses and densities of materials, and the process values for a
// plate thickness that new leads take. The files are read and written
// through tables/, with the CAD programs' defaults; what stays here is the
// programs' side: where the files lie, the sizes of the texts, the lead codes
// and angles of the record, the warnings and the kept descriptions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/model/lead_types.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// The process part that leads the component options record. Angles are in
// radians, lengths in millimetres, rates in millimetres per minute.
struct ProcessParameters {
  uint16_t leadInType = kLeadInLine;
  uint16_t leadOutType = kLeadOutNone;
  double rapidRate = 10;
  double lineMarkRate = 10;
  double pierceTime = 0;
  double feedRate = 0;
  double leadInLength = 0;
  double leadInAngle = 0;
  double leadOutLength = 0;
  double leadOutAngle = 0;
  double leadOutPercent = 0;
  double leadOutOverrun = 0;
  double nozzleSize = 0;
  int8_t majorDirection = 1;  // 1 anticlockwise, otherwise clockwise
  int8_t minorDirection = 1;
  int8_t minorOpenKerf = 1;   // 1 left, 0 centre, -1 right
  int32_t leadInExtension = 1;
  int32_t leadOutExtension = 0;
  int32_t addKerf = 0;
  int32_t lowPowerPierce = 0;
  int32_t lowPowerCut = 0;
};

// Files named the programs' way, from the configuration. A production
// directory that is not a plain folder name names no file (empty path).
std::string MaterialListPath(std::string_view prodDrive, std::string_view prodDir);
std::string MaterialTypesPath();
std::string ProcessTablePath();

// Type, Thickness and Process of material `number` (counted from 0) of a
// production directory; empty when missing. At most size - 1 characters.
std::string GetMaterialType(std::string_view drive, std::string_view dir, int number, size_t size = 33);
std::string GetMaterialThickness(std::string_view drive, std::string_view dir, int number, size_t size = 20);
std::string GetMaterialProcess(std::string_view drive, std::string_view dir, int number, size_t size = 65);
std::string GetMaterialTypeDescription(std::string_view typeCode, size_t size = 80);

// The three material texts of a component's production directory and
// plate type (its material number); a null output is skipped.
void GetComponentMaterialFields(const Element& component, std::string* process, size_t processSize,
                                std::string* thickness, size_t thicknessSize, std::string* type, size_t typeSize);

// The thickness text read as "<number>mm"; 0 when it holds no number.
float GetMaterialThicknessValue(std::string_view drive, std::string_view dir, int number);
// The type's density in kilograms per cubic millimetre (default 7.85 g/cm3).
double GetMaterialDensity(std::string_view drive, std::string_view dir, int number);

// "type description, thickness, process", or the process alone in mode 1;
// none when any of the four is empty.
std::optional<std::string> FormatMaterialDescription(std::string_view drive, std::string_view dir, int number,
                                                     int mode);

// The descriptions of every material of a production directory up to the
// first incomplete one. When the directory lies on the configured remote
// drive the list is kept and given again for the same directory without
// reading the files.
std::vector<std::string> GetMaterialDescriptions(std::string_view drive, std::string_view dir);
void FreeMaterialDescriptionCache();

// Whether a folder of the data tree is a production folder: one whose
// material list gives at least one plate type. Components and nests are
// made in production folders only; others (upload, which holds what the
// machines send up, or a folder made by hand) have no plate for them.
bool IsProductionFolder(std::string_view drive, std::string_view dir);
// What the programs say when such a folder is chosen for a component or a
// nest, naming it and where production folders come from.
std::string NotProductionFolderText(std::string_view dir);

// The plate type (material number) of a production directory for a plate
// of `thickness` mm: of the materials the dialogs list with that thickness,
// the first whose type code or type description is `grade` (without regard
// to case), else the first of them; none when no material has it.
std::optional<int> FindPlateType(std::string_view drive, std::string_view dir, double thickness,
                                 std::string_view grade);

// Fills `record` with the values of `process` for `thickness`: exact row,
// interpolated between rows, or, outside the rows, a warning and 1.0 in the
// four row values. 0 when matched, 1 after the warning.
int ReadProcessRecord(std::string_view process, double thickness, ProcessParameters& record,
                      HWND owner = nullptr);
// Stores the lead values of `record` in `process`, and its lead-in length in
// the row of exactly `thickness` when there is one. 1 on success, 0 when a
// key could not be written (*error says which).
int WriteProcessValues(std::string_view process, double thickness, const ProcessParameters& record,
                       std::string* error = nullptr);

}  // namespace korv
