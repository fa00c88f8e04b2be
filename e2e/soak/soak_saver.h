#pragma once
// The system manager of the soak, a process of its own on the shop floor's
// Windows folder: every 15 to 30 s its user changes the nest options (the
// four switches at random, the pre-piercing thickness from a few) and
// saves them through the system manager's own save, then reads them back.
// Each save is written to the record file as it ends.
#include <cstdint>
#include <filesystem>

namespace korv::soak {

int RunSaver(const std::filesystem::path& records, std::int64_t endWallMs, std::uint64_t seed);

}  // namespace korv::soak
