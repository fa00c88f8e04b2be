#pragma once
// The nest a command line names: a path of a production directory's nest
// folder, "...\prod\<directory>\nest\<name>", split into the drive, the
// directory and the nest's name. The nest is then always read from the
// configured data tree.
#include <string>
#include <string_view>

namespace korv {

inline constexpr std::size_t kNestCommandLineLimit = 260;

// 1 when the (lower-cased) path names a nest file of a production
// directory (ParseDataTreePath), else 0 and the outputs untouched. The
// directory and the name must each be at most 50 characters.
int SplitNestPath(std::string_view path, std::string& drive, std::string& directory, std::string& name);

// The command-line rule: the lower-cased text when it may name a nest
// (shorter than 260 characters and containing ".nst"), else empty.
std::string NestCommandLineFile(std::string_view commandLine);

}  // namespace korv
