#pragma once
// A shop's large word-address tape for the tape tools' benchmarks: the
// cutting program of square parts with a rounded corner, 100 mm each, 50
// to a row, until the tape holds `parts` of them (40,000 parts make about
// 10 MB), with CR LF line ends.
#include <filesystem>
#include <string>

namespace korv::testing {

inline constexpr long kShopTapeParts = 40000;

// `firstLine` opens the tape: "N1 G71" makes it a NUM tape.
std::string MakeWordAddressTape(const char* firstLine, long parts);
bool WriteWordAddressTape(const std::filesystem::path& path, long parts);

}  // namespace korv::testing
