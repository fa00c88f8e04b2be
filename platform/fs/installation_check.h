#pragma once
// Whether this user has an installation at all: a program started with no
// configuration in its Windows directory would show empty lists and menus,
// so it says where it looked instead.
#include <initializer_list>
#include <optional>
#include <string>

namespace korv {

// Empty when the Windows directory holds one of the configuration files
// named (matched without regard to case); otherwise the text to show: the
// folder searched, the file it lacks (or the one that stands there as no
// file) and how to name another folder.
std::optional<std::string> MissingInstallationText(std::initializer_list<const char*> configNames);

}  // namespace korv
