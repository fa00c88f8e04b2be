#pragma once
// The user's nesting options, in section Nest of the user's nestuser.ini:
// the system manager edits them for each user and the nesting program reads
// them. Each key is named here once with what a missing key reads as, so
// that both families read one key with one default.
#include <string_view>

namespace korv::tables {

struct NestOptionKey {
  std::string_view key;
  std::string_view defaultValue;
};

inline constexpr std::string_view kNestOptionSection = "Nest";

inline constexpr NestOptionKey kAllowKerfProgKey{"AllowKerfProg", "0"};
inline constexpr NestOptionKey kNestCheckKey{"NestCheck", "0"};
inline constexpr NestOptionKey kTracePlateOutlineKey{"TracePlateOutline", "0"};
inline constexpr NestOptionKey kPrePiercingEnabledKey{"PrePiercingEnabled", "0"};
inline constexpr NestOptionKey kPrePiercingThicknessKey{"PrePiercingThickness", "50"};

}  // namespace korv::tables
