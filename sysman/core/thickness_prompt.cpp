/*
 * Suggests a starting thickness for a new directory from the digits in the last part of its path.
 */
#include "sysman/core/thickness_prompt.h"

#include "tables/table_text.h"

namespace korv {

std::string DirectoryNameOf(const std::string& materialDirPath) {
  const std::size_t slash = materialDirPath.rfind('\\');
  return slash == std::string::npos ? materialDirPath : materialDirPath.substr(slash + 1);
}

std::string OfferedThickness(const std::string& materialDirPath) {
  std::string name = DirectoryNameOf(materialDirPath);
  // Zero is not searched for, so leading zeros go too: "p05" is cut to "5".
  const std::size_t first = name.find_first_of("123456789");
  name = first == std::string::npos ? std::string() : name.substr(first);
  const auto value = static_cast<float>(tables::LeadingNumber(name));
  if (value > 0) return tables::ShortDecimal(value);
  return {};
}

}  // namespace korv
