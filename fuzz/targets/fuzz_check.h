// What the fuzz targets share: a failed property aborts with a message, and
// readers that only take files get the input through one scratch file.
#pragma once

#include <filesystem>
#include <string_view>

namespace korv::fuzz {

// Aborts with `what` when `condition` is false, so the fuzzer keeps the input.
void FuzzCheck(bool condition, const char* what);

// A file in a private scratch folder (removed at exit) holding `bytes`.
std::filesystem::path ScratchFile(std::string_view name, std::string_view bytes);

}  // namespace korv::fuzz
