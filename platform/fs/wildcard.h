#pragma once
// File-name patterns with the programs' wildcard rules.
#include <string_view>

namespace korv {

// True when `name` matches `pattern`, "A" to "Z" compared without regard to
// case (a letter outside ASCII byte for byte, as a file name is). '*' matches any run of characters and '?' any one character; a '?'
// standing before a '.' or at the end of the pattern may also match nothing
// (so "a??.txt" matches "a.txt"). "*.*" matches every name, with or without
// a dot; "x.*" also matches "x"; a pattern ending in "." ("*.") matches only
// names without a dot.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace korv
