#pragma once
// The plate thickness a new production directory's name suggests.
#include <string>

namespace korv {

// The directory's name (after the last backslash) without what comes before
// its first digit 1 to 9, read as a number: its trimmed number text when it
// is above 0, else empty. "p12mm" gives "12", "a0.75" gives "75".
std::string OfferedThickness(const std::string& materialDirPath);

// The directory's name, the part after the last backslash.
std::string DirectoryNameOf(const std::string& materialDirPath);

}  // namespace korv
