#pragma once
// A programming workstation of the soak, a process of its own on its own
// Windows folder (KORVALINE_WINDIR): every 2 to 6 s its user starts the
// nesting program, makes a new nest of one to eighteen parts, post-processes
// it for one of the machines into a tape file and that machine's job queue
// (the program number reserved from the shared counter), saves it and
// closes the program. The nesting program runs offscreen in this process,
// its dialogs answered as the user answers them; each post is written to
// the workstation's record file as it ends, and one that hangs is told in
// its hang file with the stacks of the process.
#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/soak/soak_site.h"

namespace korv::soak {

// Posts until the wall clock passes `endWallMs`; 0 when the workstation
// could post at all (each post's own outcome is in its record).
int RunPoster(const SiteLayout& site, const std::string& station, char nestLetter, std::int64_t endWallMs,
              std::uint64_t seed);

}  // namespace korv::soak
