#pragma once
// A font configuration whose cache is a private copy of the system's.
// A program short of memory can fail to read the system's font caches and
// its fonts; the font library then writes a cache that lists no font over
// the system's own, and every later program on the machine finds no font.
// A program started under a memory limit uses this configuration instead.
#include <string>

namespace korv::desktop {

// Writes the configuration and the cache copy under `folder` and returns
// the configuration file's path, for FONTCONFIG_FILE.
std::string MakePrivateFontConfig(const std::string& folder);

}  // namespace korv::desktop
