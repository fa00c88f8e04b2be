#pragma once
// The nest a command line names: a path containing "\prod\" and "\nest\",
// split into the drive, the production directory and the nest's name. The
// nest is then always read from the configured data tree.
#include <string>
#include <string_view>

namespace korv {

inline constexpr std::size_t kNestCommandLineLimit = 260;

// 1 when the (lower-cased) path names a nest file of a production
// directory, else 0 and the outputs untouched. The directory and the name
// must each be one name of at most 50 characters that cannot step out of
// its folder.
int SplitNestPath(std::string_view path, std::string& drive, std::string& directory, std::string& name);

// The command-line rule: the lower-cased text when it may name a nest
// (shorter than 260 characters and containing ".nst"), else empty.
std::string NestCommandLineFile(std::string_view commandLine);

}  // namespace korv
