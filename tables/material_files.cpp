/*
 * Reads the material types and material lists key by key into records, and writes them back as one
 * complete text. The readers count entries from Mat1 and stop at the first empty one, so a gap in
 * the numbering ends the table. Writing checks the records, formats them and replaces the file, in
 * that order, so a refused record leaves the file untouched. The Write functions take the file's
 * lock themselves, while the Replace functions rely on the caller's.
 */
#include "tables/material_files.h"

#include <system_error>

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/text/blanks.h"
#include "tables/material_keys.h"
#include "tables/table_text.h"

namespace korv::tables {
namespace {

constexpr const char* kLineEnd = "\r\n";
// A line of one carriage return, as the system manager separates sections.
constexpr const char* kCrLine = "\r\r\n";

// A table is read only where a plain file is reached beneath its drive: a
// link off the drive at its name or on its way counts as no table.
bool Exists(const std::filesystem::path& file) { return IsRegularFileNow(file); }

std::string Cut(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The length 3 is given because a view built from the bare literal would stop at its NUL and miss
// that character.
bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The lock object lives until the function returns, so it spans the write. A lock not acquired
// within the wait gives false before the file is touched.
bool WriteLocked(const std::filesystem::path& file, const std::string& bytes, std::string* error) {
  FileLock lock;
  if (lock.AcquireWithin(file, kSharedFileLockWaitMs, {}, error) != LockState::kAcquired) return false;
  return WriteFileAtomically(file, bytes, error).Confirmed();
}

// Sixty types pass and sixty-one fail; the first bad record refuses the whole table. A code
// becomes a section header and so must also pass the name test, while a description is a value and
// is checked for line breaks and NUL alone.
bool CheckMaterialTypes(const std::vector<MaterialTypeRecord>& types, std::string* error) {
  if (types.size() > kMaxMaterialTypes) {
    if (error) *error = "more than 60 material types";
    return false;
  }
  for (const MaterialTypeRecord& type : types) {
    if (HasLineBreakOrNul(type.Code) || HasLineBreakOrNul(type.Description)) {
      if (error) *error = "line breaks or NUL in material type " + CleanInputText(type.Code);
      return false;
    }
    if (!IsStorableName(type.Code)) {
      if (error) *error = "control characters or \"]\" in material type " + CleanInputText(type.Code);
      return false;
    }
  }
  return true;
}

// Both names are tested, but the message quotes the type code even when the process name is the
// one refused.
bool CheckMaterialList(const std::vector<MaterialRecord>& materials, std::string* error) {
  if (materials.size() > kMaxMaterials) {
    if (error) *error = "more than 200 materials";
    return false;
  }
  for (const MaterialRecord& material : materials) {
    if (!IsStorableName(material.TypeCode) || !IsStorableName(material.ProcessName)) {
      if (error) *error = "control characters or \"]\" in material " + CleanInputText(material.TypeCode);
      return false;
    }
  }
  return true;
}

}  // namespace

TableReadResult ReadMaterialTypeCodes(const std::filesystem::path& file, std::vector<std::string>& codes) {
  codes.clear();
  if (!Exists(file)) return TableReadResult::NotFound;
  for (size_t n = 1;; ++n) {
    std::string code = ReadListedMaterialTypeCode(file, n);
    if (code.empty()) return TableReadResult::Ok;
    // Tested after the empty check, so exactly 60 codes end with Ok when Mat61 is empty. A Mat61
    // with text gives TooBig, and the 60 codes read so far stay.
    if (codes.size() == kMaxMaterialTypes) return TableReadResult::TooBig;
    if (!IsStorableName(code)) {
      codes.clear();
      return TableReadResult::BadName;
    }
    // Trimming follows the cut because cutting can expose a blank: 31 letters, a space and more
    // text become 32 bytes, then 31.
    codes.push_back(std::string(TrimTrailingBlanks(Cut(code, kMaterialTypeCodeWidth))));
  }
}

// NotFound returns before the clear and keeps the caller's records, whereas BadName empties them.
// TooBig carries on with the 60 codes kept and is still returned at the end.
TableReadResult ReadMaterialTypes(const std::filesystem::path& file, std::vector<MaterialTypeRecord>& types) {
  std::vector<std::string> codes;
  TableReadResult result = ReadMaterialTypeCodes(file, codes);
  if (result == TableReadResult::NotFound) return result;
  types.clear();
  if (result == TableReadResult::BadName) return result;
  for (const std::string& code : codes) {
    MaterialTypeRecord type;
    type.Code = code;
    // The section is looked up by the shortened code, so a listed code over 32 bytes needs its
    // section under the cut name.
    std::string section(TrimTrailingBlanks(code));
    type.Description =
        Cut(ReadMaterialTypeDescription(file, section, kSystemManagerDefaults), kMaterialTypeDescriptionWidth);
    type.Density = static_cast<float>(LeadingNumber(ReadMaterialTypeDensity(file, section, kSystemManagerDefaults)));
    types.push_back(std::move(type));
  }
  return result;
}

std::string FormatMaterialTypesFile(const std::vector<MaterialTypeRecord>& types) {
  std::string out;
  out += "; MATTYPES.DAT";
  out += kLineEnd;
  out += "; Material types database.";
  out += kLineEnd;
  out += kCrLine;
  out += "; Densities are in tonnes/cubic metre";
  out += kLineEnd;
  out += kCrLine;
  // With no types the text ends after the header comments, without a [Materials] section.
  if (types.empty()) return out;
  out += "[Materials]";
  out += kLineEnd;
  for (size_t i = 0; i < types.size(); ++i) {
    // Index 0 is written as Mat1, and the numbers run without gaps because the reader stops at the
    // first missing one.
    out += "Mat" + std::to_string(i + 1) + "=" + FixedWidth(types[i].Code, kMaterialTypeCodeWidth) + kLineEnd;
  }
  for (const MaterialTypeRecord& type : types) {
    out += kCrLine;
    out += "[" + CleanInputText(FixedWidth(type.Code, kMaterialTypeCodeWidth)) + "]" + kLineEnd;
    out += "Description=" + FixedWidth(type.Description, kMaterialTypeDescriptionWidth) + kLineEnd;
    out += "Density=" + ShortDecimal(type.Density) + kLineEnd;
  }
  return out;
}

// The check runs first, so a refused table never waits for the lock.
bool WriteMaterialTypes(const std::filesystem::path& file, const std::vector<MaterialTypeRecord>& types,
                        std::string* error) {
  return CheckMaterialTypes(types, error) && WriteLocked(file, FormatMaterialTypesFile(types), error);
}

bool ReplaceMaterialTypes(const std::filesystem::path& file, const std::vector<MaterialTypeRecord>& types,
                          std::string* error) {
  return CheckMaterialTypes(types, error) && WriteFileAtomically(file, FormatMaterialTypesFile(types), error);
}

TableReadResult ReadMaterialList(const std::filesystem::path& file, std::vector<MaterialRecord>& materials) {
  materials.clear();
  if (!Exists(file)) return TableReadResult::NotFound;
  for (size_t n = 1;; ++n) {
    std::string type = ReadMaterialKey(file, n, MaterialKey::Type);
    if (type.empty()) return TableReadResult::Ok;
    // Each earlier pass added one record, so an n of 201 means 200 are already held; they stay in
    // the list.
    if (n > kMaxMaterials) return TableReadResult::TooBig;
    const std::string process = ReadMaterialKey(file, n, MaterialKey::Process);
    if (!IsStorableName(type) || !IsStorableName(process)) {
      materials.clear();
      return TableReadResult::BadName;
    }
    MaterialRecord material;
    material.TypeCode = std::string(TrimTrailingBlanks(Cut(type, kMaterialTypeCodeWidth)));
    // A missing thickness reads as empty, which holds no number: 0.
    material.Thickness = static_cast<float>(LeadingNumber(ReadMaterialKey(file, n, MaterialKey::Thickness)));
    material.ProcessName = std::string(TrimTrailingBlanks(Cut(process, kMaterialProcessNameWidth)));
    materials.push_back(std::move(material));
  }
}

std::string FormatMaterialListFile(const std::vector<MaterialRecord>& materials, MaterialListMode mode) {
  std::string out;
  out += "; MATERIAL.DAT";
  out += kLineEnd;
  out += "; Defaults Material Database";
  out += kLineEnd;
  out += "; Used for creating new directories";
  out += kLineEnd;
  for (size_t i = 0; i < materials.size(); ++i) {
    const MaterialRecord& m = materials[i];
    out += kCrLine;
    out += "[Mat" + std::to_string(i + 1) + "]" + kLineEnd;
    out += "Type=" + CleanInputText(FixedWidth(m.TypeCode, kMaterialTypeCodeWidth)) + kLineEnd;
    // The default list drops the number, and its bare "mm" reads back as 0. The other two modes
    // give the same text as each other.
    if (mode == MaterialListMode::SystemDefault) {
      out += "Thickness=mm";
    } else {
      out += "Thickness=" + AddLeadingZero(ShortDecimal(m.Thickness)) + "mm";
    }
    out += kLineEnd;
    out += "Process=" + CleanInputText(FixedWidth(m.ProcessName, kMaterialProcessNameWidth)) + kLineEnd;
  }
  return out;
}

bool WriteMaterialList(const std::filesystem::path& file, const std::vector<MaterialRecord>& materials,
                       MaterialListMode mode, std::string* error) {
  return CheckMaterialList(materials, error) && WriteLocked(file, FormatMaterialListFile(materials, mode), error);
}

bool ReplaceMaterialList(const std::filesystem::path& file, const std::vector<MaterialRecord>& materials,
                         MaterialListMode mode, std::string* error) {
  return CheckMaterialList(materials, error) &&
         WriteFileAtomically(file, FormatMaterialListFile(materials, mode), error);
}

}  // namespace korv::tables
