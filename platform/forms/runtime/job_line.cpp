#include "platform/forms/runtime/job_line.h"

namespace korv {

std::string JobLineValue(std::string_view tapePath, long transmissions, std::optional<std::string_view> stamp,
                         std::optional<std::string_view> libraryName) {
  std::string value(tapePath);
  value += transmissions < 0 ? "," : ", ";
  value += std::to_string(transmissions);
  if (!stamp) return value;
  value += ',';
  value += *stamp;
  if (libraryName) {
    value += ',';
    value += *libraryName;
  }
  return value;
}

}  // namespace korv
