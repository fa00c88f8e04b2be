#pragma once
// The material-type table (mattypes.dat in the system folder) and the
// material lists (material.dat of the system folder and of each production
// directory) read and written whole, in the layout the system manager
// writes and the CAD programs read through the profile functions.
#include <filesystem>
#include <string>
#include <vector>

namespace korv::tables {

inline constexpr size_t kMaxMaterialTypes = 60;
inline constexpr size_t kMaxMaterials = 200;
inline constexpr size_t kMaterialTypeCodeWidth = 32;
inline constexpr size_t kMaterialTypeDescriptionWidth = 50;
inline constexpr size_t kMaterialProcessNameWidth = 64;

enum class TableReadResult {
  Ok,
  NotFound,  // no file of that name
  TooBig,    // more entries than the table holds; the first ones were kept
  BadName,   // a name holds a character the table cannot keep (see
             // IsStorableName); nothing was read, the table is empty
};

struct MaterialTypeRecord {
  std::string Code;         // at most 32 characters
  std::string Description;  // at most 50 characters
  float Density = 0;        // tonnes per cubic metre
};

// Reads [Materials] Mat1, Mat2, ... up to the first missing or empty one,
// with each type's Description and Density.
TableReadResult ReadMaterialTypes(const std::filesystem::path& file, std::vector<MaterialTypeRecord>& types);
// The whole file; false with *error when there are more than 60 types or
// the file cannot be written (it is then left as it was).
bool WriteMaterialTypes(const std::filesystem::path& file, const std::vector<MaterialTypeRecord>& types,
                        std::string* error = nullptr);
// The same for a caller that holds the file's lock (platform/fs/file_lock.h).
bool ReplaceMaterialTypes(const std::filesystem::path& file, const std::vector<MaterialTypeRecord>& types,
                          std::string* error = nullptr);
std::string FormatMaterialTypesFile(const std::vector<MaterialTypeRecord>& types);

// The codes alone, [Materials] Mat1, Mat2, ...
TableReadResult ReadMaterialTypeCodes(const std::filesystem::path& file, std::vector<std::string>& codes);

struct MaterialRecord {
  std::string TypeCode;     // at most 32 characters
  std::string ProcessName;  // at most 64 characters
  float Thickness = 0;      // millimetres
};

// Which material list is written: the system default list keeps no
// thicknesses ("Thickness=mm"); production directories do.
enum class MaterialListMode { SystemDefault = 1, NewProduction = 2, Production = 3 };

// Sections Mat1, Mat2, ... up to the first whose Type is missing or empty;
// TooBig when a 201st entry exists.
TableReadResult ReadMaterialList(const std::filesystem::path& file, std::vector<MaterialRecord>& materials);
bool WriteMaterialList(const std::filesystem::path& file, const std::vector<MaterialRecord>& materials,
                       MaterialListMode mode, std::string* error = nullptr);
// The same for a caller that holds the file's lock.
bool ReplaceMaterialList(const std::filesystem::path& file, const std::vector<MaterialRecord>& materials,
                         MaterialListMode mode, std::string* error = nullptr);
std::string FormatMaterialListFile(const std::vector<MaterialRecord>& materials, MaterialListMode mode);

}  // namespace korv::tables
