#pragma once
// The name a design is offered under in Save As after an import: the
// imported file's name without folders and extensions, in capitals
// (C:\DATA\PLATE.V2.NC1 gives PLATE).
#include <string>
#include <string_view>

namespace korv {

std::string ImportNameOf(std::string_view path);

}  // namespace korv
