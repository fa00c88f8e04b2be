/*
 * Turns a material number or type code into the section and key of one profile lookup, with empty
 * text or the caller's default standing in for a missing key.
 */
#include "tables/material_keys.h"

#include "platform/profile/profile.h"

namespace korv::tables {
namespace {

// A new enumerator needs its own case, or the lookup gets the empty key name returned after the
// switch.
const char* KeyName(MaterialKey key) {
  switch (key) {
    case MaterialKey::Type:
      return "Type";
    case MaterialKey::Thickness:
      return "Thickness";
    case MaterialKey::Process:
      return "Process";
  }
  return "";
}

}  // namespace

std::string ReadMaterialKey(const std::filesystem::path& file, long number, MaterialKey key) {
  return GetPrivateProfileString("Mat" + std::to_string(number), KeyName(key), "", file);
}

// Here the number forms a key, not a section as in ReadMaterialKey: 2 reads Mat2 of [Materials].
std::string ReadListedMaterialTypeCode(const std::filesystem::path& file, size_t n) {
  return GetPrivateProfileString("Materials", "Mat" + std::to_string(n), "", file);
}

std::string ReadMaterialTypeDescription(const std::filesystem::path& file, std::string_view code,
                                        const SiteTableDefaults& defaults) {
  return GetPrivateProfileString(code, "Description", defaults.materialTypeDescription, file);
}

std::string ReadMaterialTypeDensity(const std::filesystem::path& file, std::string_view code,
                                    const SiteTableDefaults& defaults) {
  return GetPrivateProfileString(code, "Density", defaults.materialTypeDensity, file);
}

}  // namespace korv::tables
