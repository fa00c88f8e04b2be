#pragma once
// The keys of the material list (material.dat) and of the material types
// (mattypes.dat), named once for every program that reads them: the system
// manager reading a table whole, the CAD programs looking up one material or
// one type at a time.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "tables/table_defaults.h"

namespace korv::tables {

enum class MaterialKey { Type, Thickness, Process };

// The text of `key` of material `number` (from 1: section Mat<number>);
// empty when missing. A number from a damaged part file may be below 1 and
// names a section no list holds.
std::string ReadMaterialKey(const std::filesystem::path& file, long number, MaterialKey key);

// The code listed as Mat<n> in section Materials of the material types (n
// from 1); empty when missing.
std::string ReadListedMaterialTypeCode(const std::filesystem::path& file, size_t n);

// Description and Density of a type's section, as texts; a missing key
// reads as the family's default.
std::string ReadMaterialTypeDescription(const std::filesystem::path& file, std::string_view code,
                                        const SiteTableDefaults& defaults);
std::string ReadMaterialTypeDensity(const std::filesystem::path& file, std::string_view code,
                                    const SiteTableDefaults& defaults);

}  // namespace korv::tables
