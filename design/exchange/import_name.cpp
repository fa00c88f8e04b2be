#include "design/exchange/import_name.h"

#include "common/model/design_database.h"
#include "platform/text/ansi_case.h"

namespace korv {

std::string ImportNameOf(std::string_view path) {
  // A drive path, or the host path of a drawing picked off the drives.
  const std::size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return UpperAscii(name.substr(0, kDocumentTextLength));
}

}  // namespace korv
